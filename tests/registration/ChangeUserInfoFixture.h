#pragma once
// The main window on its own thread over a temporary card, pointed at a reference server, with the
// steps of a change of user information as a user takes them.
#include "tests/app/window/MainWindowFixture.h"
#include "tests/registration/RegistrationFixture.h"

class ChangeUserInfoTest : public MainWindowTest {
 protected:
  // Opens the main window once; later calls return the same window.
  HWND Window() {
    if (!m_window) m_window = Open();
    return m_window;
  }

  // Types the credentials and clicks "Change user info".
  void Start(const std::wstring& serial, const std::wstring& password = L"demo") {
    HWND h = Window();
    ASSERT_TRUE(h);
    ASSERT_TRUE(script.Type(h, IDC_SERIAL, serial));
    ASSERT_TRUE(script.Type(h, IDC_PASSWORD, password));
    ASSERT_TRUE(script.Click(h, IDC_CHANGE_USER_INFO));
  }

  // Start, then Accept in the agreement dialog.
  void StartAndAccept(const std::wstring& serial, const std::wstring& password = L"demo") {
    Start(serial, password);
    HWND policy = script.WaitForDialog(IDD_AGREEMENT);
    ASSERT_TRUE(policy);
    ASSERT_TRUE(script.Click(policy, IDOK));
  }

  // Fills the registration form that is about to open and presses OK.
  void SubmitForm(const koru::test::FormValues& values = koru::test::TypicalForm()) {
    HWND form = script.WaitForDialog(IDD_REGISTRATION);
    ASSERT_TRUE(form);
    ASSERT_TRUE(koru::test::FillForm(script, form, values));
    ASSERT_TRUE(script.Click(form, IDOK));
  }

  // Exit, and the window ends: the flow has returned to the main window's own loop, with nothing
  // left open.
  bool ExitEnds() {
    if (!script.Click(Window(), IDOK)) return false;
    return WaitForEnd();
  }

  koru::test::TestServer server;

 private:
  HWND m_window = nullptr;
};
