/*
 * Converts between the framework's wide texts and GTK's UTF-8: mnemonic captions, CR LF edit text
 * and '\n' view text, and edit indexes to view offsets, each by one pass over the characters.
 */
#include "platform/ui/gtk/WidgetText.h"

#include <algorithm>

#include "platform/os/TextConvert.h"

namespace gtkui {

std::string MnemonicLabel(std::wstring_view caption) {
  std::wstring label;
  label.reserve(caption.size() + 2);
  for (size_t i = 0; i < caption.size(); ++i) {
    wchar_t c = caption[i];
    if (c == L'&') {
      if (i + 1 < caption.size() && caption[i + 1] == L'&') {
        label += L'&';
        ++i;
      } else if (i + 1 < caption.size()) {
        label += L'_';
      }
    } else if (c == L'_') {
      label += L"__";
    } else {
      label += c;
    }
  }
  return WideToUtf8(label);
}

std::string EditTextToView(std::wstring_view text) {
  std::wstring view;
  view.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n')) view += text[i];
  return WideToUtf8(view);
}

std::wstring ViewTextToEdit(std::string_view utf8) {
  std::wstring view = Utf8ToWide(utf8);
  std::wstring edit;
  edit.reserve(view.size() + view.size() / 16);
  for (size_t i = 0; i < view.size(); ++i) {
    if (view[i] == L'\n' && (i == 0 || view[i - 1] != L'\r')) edit += L'\r';
    edit += view[i];
  }
  return edit;
}

int EditIndexToViewOffset(std::wstring_view text, int index) {
  const size_t end = std::min(text.size(), static_cast<size_t>(std::max(index, 0)));
  int offset = 0;
  for (size_t i = 0; i < end; ++i)
    if (!(text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n')) ++offset;
  return offset;
}

}  // namespace gtkui
