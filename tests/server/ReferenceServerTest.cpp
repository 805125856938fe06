// Starting and stopping the server, as every test fixture does.
#include "server/ReferenceServer.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "server/DataFolderBuilder.h"
#include "tests/support/TempDir.h"

namespace koru::server {
namespace {

TEST(ReferenceServerTest, StopsAtOnceAfterStart) {
  test::TempDir dir;
  DataFolderBuilder data(dir.path() / "server");
  // A fresh server is started and stopped 20 times; each must get a port, and a second Stop must
  // return without trouble.
  for (int i = 0; i < 20; ++i) {
    ReferenceServer server(data.Root());
    server.Start();
    EXPECT_GT(server.Port(), 0);
    server.Stop();
    server.Stop();
  }
}

TEST(ReferenceServerTest, EachServerHasItsOwnPort) {
  test::TempDir dir;
  DataFolderBuilder data(dir.path() / "server");
  ReferenceServer first(data.Root());
  ReferenceServer second(data.Root());
  first.Start();
  second.Start();
  // Two servers on one data folder get distinct ports; a second Start throws logic_error, and a
  // port already taken makes Start throw runtime_error.
  EXPECT_NE(first.Port(), second.Port());
  EXPECT_EQ(first.BaseUrl(), "http://127.0.0.1:" + std::to_string(first.Port()));
  EXPECT_THROW(first.Start(), std::logic_error);

  ServerOptions taken;
  taken.port = first.Port();
  ReferenceServer third(data.Root(), taken);
  EXPECT_THROW(third.Start(), std::runtime_error);
}

}  // namespace
}  // namespace koru::server
