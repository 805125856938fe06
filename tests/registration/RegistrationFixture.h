#pragma once
// What the registration tests share: a reference server on a fresh data folder that the program is
// pointed at, the rich-edit class registered, and the registration form's fields with a way to fill
// them and to write the body they must produce.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

#include "net/ServerUrl.h"
#include "platform/os/TextConvert.h"
#include "platform/ui/Afx.h"
#include "platform/ui/script/ScriptRenderer.h"
#include "res/Resource.h"
#include "server/DataFolderBuilder.h"
#include "server/ReferenceServer.h"
#include "tests/support/TempDir.h"

namespace koru::test {

// Users of the test server, all with the password "demo".
inline constexpr const char* kUnregistered = "1001";
inline constexpr const char* kPending = "1002";
inline constexpr const char* kRegistered = "1003";

class TestServer {
 public:
  TestServer() : m_data(m_dir.path() / "server"), m_server(m_dir.path() / "server") {
    m_data.AddUser(kUnregistered, "demo", server::RegistrationState::Unregistered)
        .AddUser(kPending, "demo", server::RegistrationState::Pending)
        .AddUser(kRegistered, "demo", server::RegistrationState::Registered)
        .AddFile("Reports\\table.css", "body{}");
    m_server.Start();
    SetServerBaseUrlForTesting(m_server.BaseUrl());
  }

  server::ReferenceServer* operator->() { return &m_server; }
  server::ReferenceServer& operator*() { return m_server; }
  server::DataFolderBuilder& Data() { return m_data; }

 private:
  TempDir m_dir;
  server::DataFolderBuilder m_data;
  server::ReferenceServer m_server;
};

inline bool RegisterRichEditOnce() {
  static const bool registered = AfxInitRichEdit2() == TRUE;
  return registered;
}

// One field of the form: its control, its key on the wire and the text to type.
struct FormField {
  int controlId;
  const char* key;
  std::wstring value;
};

// The nine fields in the order in which they go out.
using FormValues = std::array<FormField, 9>;

inline FormValues TypicalForm() {
  return {{{IDC_REG_NAME, "name", L"山田 太郎"},
           {IDC_REG_COMPANY, "company", L"Koru & Sons = Ltd"},
           {IDC_REG_DISTRIBUTOR, "distributor", L"Garage Supply"},
           {IDC_REG_ZIP, "zip", L"1000001"},
           {IDC_REG_ADDRESS1, "address1", L"1-2-3 Chiyoda"},
           {IDC_REG_ADDRESS2, "address2", L"Tokyo"},
           {IDC_REG_PHONE, "phone", L"+81 3 1234 5678"},
           {IDC_REG_FAX, "fax", L"+81 3 1234 5679"},
           {IDC_REG_EMAIL, "email", L"taro@example.com"}}};
}

inline bool FillForm(ui::script::ScriptRenderer& script, HWND form, const FormValues& values) {
  for (const auto& field : values)
    if (!script.Type(form, field.controlId, field.value)) return false;
  return true;
}

// The url-encoded body the form must send: each value's UTF-8 bytes and a zero byte as upper-case
// hex, keys in the given order, then "lang=en" when asked for.
inline std::string ExpectedBody(const FormValues& values, bool langEn) {
  std::string body;
  for (const auto& field : values) {
    if (!body.empty()) body += '&';
    body += std::string(field.key) + '=';
    for (unsigned char byte : WideToUtf8(field.value)) {
      char hex[3];
      std::snprintf(hex, sizeof hex, "%02X", byte);
      body += hex;
    }
    body += "00";
  }
  if (langEn) body += "&lang=en";
  return body;
}

// The pieces of a piece list joined into the document they form.
inline std::string JoinPieces(const char* const* pieces) {
  std::string document;
  for (; *pieces; ++pieces) document += *pieces;
  return document;
}

}  // namespace koru::test
