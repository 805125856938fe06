// The reply of "/script/manual.php": ManualReplyUrl and OfferedManualName over any bytes.
//
// Beyond "no crash": a reply is taken exactly when it begins with "PDF AT: http://" and holds no NUL;
// the URL is then the reply after "PDF AT: " and reaches the download client whole; the
// offered name is at most 99 characters and comes from the end of that same URL (cut to its first 99
// characters when longer). A reply of 15 or 16 bytes has no '/' to stop at behind "http://" and
// offers the whole reply, as the cut rule gives.
#include <cstring>

#include "fuzz/FuzzSupport.h"
#include "manual/ManualDownload.h"
#include "net/CHttpClient.h"
#include "platform/os/TextConvert.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view reply = koru::fuzz::AsText(data, size);
  const std::string what = koru::fuzz::Printable(reply, 200);
  const std::optional<std::string> url = ManualReplyUrl(reply);
  const bool wellFormed = reply.starts_with("PDF AT: http://") && reply.find('\0') == std::string_view::npos;
  FUZZ_CHECK(url.has_value() == wellFormed, "taken or refused wrongly: " + what);
  if (!url) return 0;

  FUZZ_CHECK(url->starts_with("http://"), "URL " + koru::fuzz::Printable(*url));
  FUZZ_CHECK(*url == reply.substr(8), "the URL is not the reply after \"PDF AT: \"");
  if (url->size() < sizeof CHttpClient::m_szUrl) {
    static CHttpClient client;
    client.SetUrl(url->c_str());
    FUZZ_CHECK(std::strcmp(client.m_szUrl, url->c_str()) == 0, "the download client did not keep the URL");
  }

  const std::wstring name = OfferedManualName(reply);
  FUZZ_CHECK(name.size() <= kMaxOfferedNameLength, "offered name of " + std::to_string(name.size()) + " characters");
  if (size <= 16) {
    FUZZ_CHECK(name == Utf8ToWide(reply), "the short reply offers itself");
    return 0;
  }
  // The name is a suffix of the URL's text, or, when cut to 99 characters, the start of one.
  const std::wstring urlText = Utf8ToWide(*url);
  const bool fromUrl = name.size() < kMaxOfferedNameLength ? urlText.ends_with(name)
                                                            : urlText.find(name) != std::wstring::npos;
  FUZZ_CHECK(fromUrl, "the offered name does not come from the URL's end: " + what);
  return 0;
}
