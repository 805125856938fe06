/*
 * Builds the update's requests, posts them on a CHttpClient the caller owns, and exposes that
 * client's last reply as bytes. The update request and the file requests differ only in their URL
 * and the single form field they post.
 */
#include "update/UpdateExchange.h"

#include "BuildConfig.h"
#include "net/ServerUrl.h"

namespace {

// Frees the previous reply and clears the earlier post body first, so each request carries only
// its own field (for example "f=3") on the same client object.
int PostFileRequest(CHttpClient& client, const std::wstring& field) {
  client.FreeResponse();
  client.ResetPost();
  client.SetUrl(ServerUrl(L"/script/get.php"));
  client.AddPostField(field);
  return client.Perform();
}

}  // namespace

std::wstring BuildUpdateRequest(const std::wstring& serial, const std::wstring& password, bool news,
                                bool batch) {
  std::wstring body = L"serial=" + serial + L"&pwd=" + password;
  if (news) body += L"&notify=1";
  if (batch) body += L"&batch=1";
  // The macro must be a string literal, because it is joined to the literal before it at compile
  // time.
  body += L"&clientversion=" KORU_CLIENT_VERSION_NUMBER;
  return body;
}

int SendUpdateRequest(CHttpClient& client, const std::wstring& body) {
  client.ResetPost();
  client.AddPostField(body);
  client.SetUrl(ServerUrl(L"/script/update.php"));
  return client.Perform();
}

int RequestFile(CHttpClient& client, int index) {
  return PostFileRequest(client, L"f=" + std::to_wstring(index));
}

void SendClosingNotice(CHttpClient& client) { PostFileRequest(client, L"f=-1"); }

// A null buffer or a size of zero or less both give an empty span. The span points into the
// client's own buffer.
ReplyBytes ReplyOf(const CHttpClient& client) {
  if (!client.m_pData || client.m_nSize <= 0) return {};
  return ReplyBytes(client.m_pData, static_cast<std::size_t>(client.m_nSize));
}
