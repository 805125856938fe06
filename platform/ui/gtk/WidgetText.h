#pragma once
// Conversions between the framework's texts and what GTK widgets hold. The framework's texts are
// wide strings whose edit lines end with CR LF and whose captions mark mnemonics with '&'; GTK holds
// UTF-8 with '\n' line ends and '_' mnemonics. Offsets in GTK count characters.
#include <string>
#include <string_view>

namespace gtkui {

// "&Save" -> "_Save", "&&" -> "&", "_" -> "__": a caption for a widget that takes mnemonics.
std::string MnemonicLabel(std::wstring_view caption);

// Edit text to the text a GtkTextView shows: each CR LF becomes one '\n'.
std::string EditTextToView(std::wstring_view text);
// A GtkTextView's text back to edit text: each '\n' becomes CR LF.
std::wstring ViewTextToEdit(std::string_view utf8);
// The character offset in the view of index `index` of the edit text.
int EditIndexToViewOffset(std::wstring_view text, int index);

}  // namespace gtkui
