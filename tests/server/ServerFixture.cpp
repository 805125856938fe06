/*
 * Builds the fixture's data folder, starts a reference server on it, and sends requests to that
 * server, packing each outcome into an HttpReply of libcurl result, HTTP status and body. Post,
 * Get, Login and Upload each reset the client's post state, set a URL, perform the request and
 * hand the client to Finish, which reads the status from the client's curl handle and copies the
 * client's buffered response. Raw instead owns a libcurl handle and header list for one call and
 * frees both before returning. The data builder and the server are given the same folder, so what
 * a test adds through data is what the server reads.
 */
#include "tests/server/ServerFixture.h"

#include "platform/os/TextConvert.h"

namespace koru::test {

namespace {

// libcurl write callback that appends each chunk to the std::string passed as WRITEDATA; returning
// the full size*count tells libcurl that every byte was taken, and any smaller return would make
// libcurl abort the transfer.
size_t Collect(char* data, size_t size, size_t count, void* target) {
  static_cast<std::string*>(target)->append(data, size * count);
  return size * count;
}

HttpReply Finish(CHttpClient& client, int result) {
  HttpReply reply;
  reply.result = result;
  // libcurl leaves the response code at 0 when no response was received, so a failed transfer
  // gives status 0 next to a non-zero result.
  curl_easy_getinfo(client.m_hCurl, CURLINFO_RESPONSE_CODE, &reply.status);
  // The body is copied by m_nSize rather than up to the first NUL, so binary replies such as the
  // file list keep their zero bytes; with no buffered data the body stays empty.
  if (client.m_pData) reply.body.assign(reinterpret_cast<const char*>(client.m_pData), client.m_nSize);
  return reply;
}

}  // namespace

// dir is declared before data and server, so it is built first and its path exists when both are
// given the "server" folder below it; all users and files are added before Start.
ServerFixture::ServerFixture() : data(dir.path() / "server"), server(dir.path() / "server") {
  data.AddUser("111", "demo", server::RegistrationState::Registered)
      .AddUser("222", "demo", server::RegistrationState::Unregistered)
      .AddUser("333", "demo", server::RegistrationState::Pending)
      .AddFile("Reports\\table.css", "abc", "201301010000001", 0)
      .AddFile("Data\\vehicles.dat", std::string("v\0\xFFw", 4), "7", 1)
      .SetClient(310, std::string("MZ\x90\0client", 10))
      .SetManual("%PDF-1.4\n%test manual\n");
  server.Start();
}

HttpReply ServerFixture::Post(CHttpClient& client, const std::string& path, const std::string& body) {
  client.ResetPost();
  // AddPostField is given the body as a wide string.
  client.AddPostField(Utf8ToWide(body));
  client.SetUrl(Url(path).c_str());
  return Finish(client, client.Perform());
}

HttpReply ServerFixture::Get(CHttpClient& client, const std::string& url) {
  client.ResetPost();
  client.SetUrl(url.c_str());
  return Finish(client, client.Perform());
}

HttpReply ServerFixture::Login(CHttpClient& client, const std::string& serial, const std::string& version) {
  return Post(client, "/script/update.php", "serial=" + serial + "&pwd=demo&clientversion=" + version);
}

HttpReply ServerFixture::Upload(CHttpClient& client,
                                const std::vector<std::pair<std::string, std::string>>& parts) {
  client.ResetPost();
  // AddFormPart is static and is called only while g_pUploadClient points at client; the pointer
  // is cleared again before the request is sent.
  g_pUploadClient = &client;
  for (const auto& [name, value] : parts) {
    // The empty check comes first so that value[0] is never read on an empty value; "@report.txt"
    // passes "report.txt" as a file path, and anything else goes as literal content.
    if (!value.empty() && value[0] == '@')
      CHttpClient::AddFormPart(name.c_str(), CURLFORM_FILE, value.c_str() + 1);
    else
      CHttpClient::AddFormPart(name.c_str(), CURLFORM_COPYCONTENTS, value.c_str());
  }
  g_pUploadClient = nullptr;
  client.SetUrl(Url("/script/logupload.php").c_str());
  return Finish(client, client.Perform());
}

HttpReply ServerFixture::Raw(const std::string& method, const std::string& path, const std::string& body,
                             const std::string& contentType) {
  HttpReply reply;
  CURL* curl = curl_easy_init();
  const std::string url = Url(path);
  const std::string header = "Content-Type: " + contentType;
  curl_slist* headers = curl_slist_append(nullptr, header.c_str());
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
  // Only a method other than GET carries the body, given with an explicit size so that it may
  // contain NULs, together with the Content-Type header.
  if (method != "GET") {
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  }
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply.body);
  reply.result = curl_easy_perform(curl);
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
  // The header list must outlive curl_easy_perform, so it is freed only after the transfer.
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  return reply;
}

// The same size-based copy as Finish, for a client whose request was performed elsewhere.
std::string ServerFixture::Reply(const CHttpClient& client) {
  return client.m_pData ? std::string(reinterpret_cast<const char*>(client.m_pData), client.m_nSize)
                        : std::string();
}

}  // namespace koru::test
