// register.php and manual.php.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/os/TextConvert.h"
#include "tests/server/ServerFixture.h"

namespace koru::test {
namespace {

using server::RegistrationState;

// RegistrationBody pairs values[i] with kKeys[i], so the order here is the order fields are sent
// and stored.
const char* const kKeys[] = {"name", "company", "distributor", "zip", "address1",
                             "address2", "phone", "fax", "email"};

// The body the registration form sends: each value's UTF-8 bytes and a zero byte, in hex.
std::string RegistrationBody(const std::vector<std::string>& values, bool langEn) {
  // The client's own AddHexField builds the body, so the server sees exactly the client's
  // encoding; the appended zero byte turns an empty value into "00", as in "zip=00".
  CHttpClient builder;
  for (std::size_t i = 0; i < values.size(); ++i) {
    std::string bytes = values[i];
    bytes.push_back('\0');
    builder.AddHexField(Utf8ToWide(kKeys[i]), reinterpret_cast<const unsigned char*>(bytes.data()),
                        static_cast<int>(bytes.size()));
  }
  if (langEn) builder.AddPostField(L"lang=en");
  return WideToUtf8(builder.m_strPost);
}

class RegistrationEndpointTest : public ServerFixture {
 protected:
  const std::vector<std::string> m_values = {"\xE5\xB1\xB1\xE7\x94\xB0", "Koru & Co", "Shop", "",
                                             "1-2-3 Street", "Town", "0123", "4567",
                                             "user@example.com"};
};

TEST_F(RegistrationEndpointTest, RegistrationIsStoredAndTheUserWaitsForConfirmation) {
  // The same user is registered twice, reset to Unregistered each time, so two records accumulate;
  // the login reply's first byte goes from U to P.
  for (bool langEn : {true, false}) {
    SCOPED_TRACE(langEn);
    server.SetRegistrationState("222", RegistrationState::Unregistered);
    CHttpClient client;
    ASSERT_EQ(Login(client, "222").body[0], 'U');
    const HttpReply reply = Post(client, "/script/register.php", RegistrationBody(m_values, langEn));
    EXPECT_EQ(reply.body, " Done");
    EXPECT_EQ(server.RegistrationStateOf("222"), RegistrationState::Pending);
    EXPECT_EQ(Login(client, "222").body[0], 'P');

    const auto stored = server.Registrations("222");
    ASSERT_FALSE(stored.empty());
    EXPECT_EQ(stored.back().langEn, langEn);
    // The stored fields keep the order they were sent in, with their values decoded and no closing
    // zero byte.
    ASSERT_EQ(stored.back().fields.size(), 9u);
    for (std::size_t i = 0; i < 9; ++i) {
      EXPECT_EQ(stored.back().fields[i].first, kKeys[i]);
      EXPECT_EQ(stored.back().fields[i].second, m_values[i]);
    }
  }
  EXPECT_EQ(server.Registrations("222").size(), 2u);
  EXPECT_TRUE(std::filesystem::exists(server.DataRoot() / "registrations" / "222.json"));
}

TEST_F(RegistrationEndpointTest, MalformedRegistrationsAreRefused) {
  const std::string good = RegistrationBody(m_values, true);
  // Only the first match is replaced; each case changes the postal code, removes it, or appends a
  // field.
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string body = good;
    body.replace(body.find(from), from.size(), to);
    return body;
  };
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"odd number of digits", replaced("zip=00", "zip=000")},
      {"not hexadecimal", replaced("zip=00", "zip=ZZ00")},
      {"no closing zero byte", replaced("zip=00", "zip=6162")},
      {"zero byte inside", replaced("zip=00", "zip=61006200")},
      {"empty value", replaced("zip=00", "zip=")},
      {"field missing", replaced("&zip=00", "")},
      {"field twice", good + "&zip=00"},
      {"unknown field", good + "&admin=3100"},
      {"other language", replaced("lang=en", "lang=ja")},
      {"raw text instead of hex", replaced("zip=00", "zip=../../x")},
  };
  CHttpClient client;
  ASSERT_EQ(Login(client, "222").body[0], 'U');
  for (const auto& [name, body] : cases) {
    SCOPED_TRACE(name);
    const HttpReply reply = Post(client, "/script/register.php", body);
    EXPECT_EQ(reply.status, 400);
    EXPECT_NE(reply.body, " Done");
  }
  // None of the refused posts stored anything or moved the user out of Unregistered.
  EXPECT_TRUE(server.Registrations("222").empty());
  EXPECT_EQ(server.RegistrationStateOf("222"), RegistrationState::Unregistered);
}

TEST_F(RegistrationEndpointTest, ManualIsNamedAndServedToRegisteredUsers) {
  CHttpClient exchange;
  const HttpReply reply = Post(exchange, "/script/manual.php", "serial=111&pwd=demo");
  // The reply is "PDF AT: " followed by the URL; substr(8) strips that 8-character prefix.
  ASSERT_EQ(reply.body, "PDF AT: " + Url("/manual/manual_en.pdf"));

  CHttpClient download;
  EXPECT_EQ(Get(download, reply.body.substr(8)).body, "%PDF-1.4\n%test manual\n");
  EXPECT_EQ(Get(download, Url("/manual/other.pdf")).status, 404);

  // Wrong password, an unregistered user, a missing password and a missing serial are each refused
  // with no URL in the reply.
  for (const std::string body : {"serial=111&pwd=x", "serial=222&pwd=demo", "serial=111", "pwd=demo&x=1"}) {
    SCOPED_TRACE(body);
    const HttpReply refused = Post(exchange, "/script/manual.php", body);
    EXPECT_GE(refused.status, 400);
    EXPECT_EQ(refused.body.find("PDF AT: "), std::string::npos);
  }
}

TEST_F(RegistrationEndpointTest, NoManualInTheDataFolder) {
  // Without manual.json even valid credentials get 404.
  std::filesystem::remove(server.DataRoot() / "manual.json");
  CHttpClient exchange;
  EXPECT_EQ(Post(exchange, "/script/manual.php", "serial=111&pwd=demo").status, 404);
}

}  // namespace
}  // namespace koru::test
