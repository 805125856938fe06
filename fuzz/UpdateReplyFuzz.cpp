// The verdict of "/script/update.php": ClassifyUpdateReply and ClientUpdateUrl over any bytes.
//
// Beyond "no crash": the verdict follows the first byte alone; an accepted client URL is the end of
// the reply from its "http://" on, at most kMaxClientUrlBytes long, without a NUL, and reaches an HTTP
// client whole (SetUrl keeps it as it is); a refused one breaks one of those rules.
#include <algorithm>
#include <cstring>
#include <string_view>

#include "fuzz/FuzzSupport.h"
#include "net/CHttpClient.h"
#include "update/UpdateReply.h"

namespace {

using koru::fuzz::Printable;

constexpr std::string_view kPrefix = "Client Update: http://";

UpdateReplyKind KindOfFirstByte(std::uint8_t first) {
  switch (first) {
    case 'C': return UpdateReplyKind::ClientUpdate;
    case 'I': return UpdateReplyKind::InvalidLogin;
    case 'L': return UpdateReplyKind::FileList;
    case 'P': return UpdateReplyKind::RegistrationPending;
    case 'U': return UpdateReplyKind::Unregistered;
    default: return UpdateReplyKind::Invalid;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const ReplyBytes reply(data, size);
  const std::string_view text = koru::fuzz::AsText(data, size);

  const UpdateReplyKind kind = ClassifyUpdateReply(reply);
  FUZZ_CHECK(kind == (size < 2 ? UpdateReplyKind::Invalid : KindOfFirstByte(data[0])),
             "verdict of " + Printable(text));

  const std::optional<std::string> url = ClientUpdateUrl(reply);
  const bool prefixed = text.starts_with(kPrefix);
  if (url) {
    FUZZ_CHECK(prefixed, "a URL from a reply without the prefix: " + Printable(text));
    FUZZ_CHECK(kind == UpdateReplyKind::ClientUpdate, "a URL from a reply that is no client update");
    FUZZ_CHECK(url->starts_with("http://"), "URL " + Printable(*url));
    FUZZ_CHECK(url->size() <= kMaxClientUrlBytes, "URL of " + std::to_string(url->size()) + " bytes");
    FUZZ_CHECK(url->find('\0') == std::string::npos, "URL with a NUL: " + Printable(*url));
    FUZZ_CHECK(text.ends_with(*url) && url->size() == size - 15, "the URL is the reply from byte 15 on");

    // The URL must reach the download client whole, not cut or refused.
    static CHttpClient client;
    client.SetUrl(url->c_str());
    FUZZ_CHECK(std::strcmp(client.m_szUrl, url->c_str()) == 0, "the client did not keep " + Printable(*url));
  } else if (prefixed) {
    const std::string_view tail = text.substr(15);
    FUZZ_CHECK(tail.size() > kMaxClientUrlBytes || tail.find('\0') != std::string_view::npos,
               "a well-formed client update was refused: " + Printable(text));
  }
  return 0;
}
