#include "platform/ui/gtk/GtkEntryControl.h"

#include <algorithm>

#include "platform/os/TextConvert.h"
#include "platform/ui/Renderer.h"

namespace gtkui {

namespace {

// The longest text a GtkEntry can limit itself to.
constexpr int kEntryMaxLimit = 65535;

}  // namespace

GtkEntryControl::GtkEntryControl(ControlHost& host, const WindowState& state) : GtkControl(host, state) {
  m_entry = gtk_entry_new();
  gtk_entry_set_has_frame(GTK_ENTRY(m_entry), (state.style & WS_BORDER) != 0);
  gtk_entry_set_width_chars(GTK_ENTRY(m_entry), 1);
  g_signal_connect(m_entry, "changed", G_CALLBACK(OnChanged), this);
  gtk_widget_show(m_entry);
  SetWidgets(m_entry);
}

void GtkEntryControl::MirrorContents(const WindowState& state) {
  GtkEntry* entry = GTK_ENTRY(m_entry);
  const std::string text = WideToUtf8(state.text);
  // A limit set below the current text would cut the text; the framework keeps such a text whole
  // and only refuses further input, which it does itself.
  int limit = state.textLimit > 0 && state.text.size() <= static_cast<size_t>(state.textLimit)
                  ? std::min(state.textLimit, kEntryMaxLimit) : 0;
  if (gtk_entry_get_max_length(entry) != limit) gtk_entry_set_max_length(entry, limit);
  if (text != gtk_entry_get_text(entry)) gtk_entry_set_text(entry, text.c_str());

  gtk_entry_set_visibility(entry, state.passwordChar == 0);
  if (state.passwordChar) gtk_entry_set_invisible_char(entry, static_cast<gunichar>(state.passwordChar));
  gtk_editable_set_editable(GTK_EDITABLE(m_entry), !state.readOnly);

  // The selection is the framework's only when it changed there; otherwise the user's caret stays.
  if (state.selStart != m_seen.selStart || state.selEnd != m_seen.selEnd || state.text != m_seen.text)
    gtk_editable_select_region(GTK_EDITABLE(m_entry), state.selStart, state.selEnd);
}

void GtkEntryControl::Read(GtkControlView& view) const {
  GtkControl::Read(view);
  GtkEntry* entry = GTK_ENTRY(m_entry);
  view.text = Utf8ToWide(gtk_entry_get_text(entry));
  view.editable = gtk_editable_get_editable(GTK_EDITABLE(m_entry));
  view.textVisible = gtk_entry_get_visibility(entry);
  view.invisibleChar = static_cast<wchar_t>(gtk_entry_get_invisible_char(entry));
  view.maxLength = gtk_entry_get_max_length(entry);
  gtk_editable_get_selection_bounds(GTK_EDITABLE(m_entry), &view.selStart, &view.selEnd);
  if (view.selStart == view.selEnd) view.selStart = view.selEnd = gtk_editable_get_position(GTK_EDITABLE(m_entry));
}

void GtkEntryControl::OnChanged(GtkEditable* editable, gpointer self) {
  auto* control = static_cast<GtkEntryControl*>(self);
  if (control->m_host.Mirroring()) return;
  const std::wstring text = Utf8ToWide(gtk_entry_get_text(GTK_ENTRY(editable)));
  if (!ui::input::TypeText(control->m_host.Dialog(), control->m_id, text)) {
    control->m_host.InputRefused();
    return;
  }
  // What the framework now holds: the echo of this input must not move the user's caret.
  control->m_seen.text = text;
  control->m_seen.selStart = control->m_seen.selEnd = static_cast<int>(text.size());
}

}  // namespace gtkui
