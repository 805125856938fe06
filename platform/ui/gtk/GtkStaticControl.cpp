/*
 * Mirrors a static control or a group box as a GTK label. For a group box the label is the caption
 * of a frame, and that frame becomes the control's widget. Mirroring sets the label's mnemonic
 * text, and Read returns the text without mnemonic marks.
 */
#include "platform/ui/gtk/GtkStaticControl.h"

#include "platform/os/TextConvert.h"
#include "platform/ui/gtk/WidgetText.h"

namespace gtkui {

GtkStaticControl::GtkStaticControl(ControlHost& host, const WindowState& state) : GtkControl(host, state) {
  m_label = gtk_label_new(nullptr);
  gtk_widget_show(m_label);
  if (state.kind == WindowKind::GroupBox) {
    GtkWidget* frame = gtk_frame_new(nullptr);
    gtk_frame_set_label_widget(GTK_FRAME(frame), m_label);
    gtk_widget_show(frame);
    SetWidgets(frame);
  } else {
    // Top-left alignment keeps the text at the box's top-left corner, and WORD_CHAR wrapping
    // breaks a word too long for the width.
    gtk_label_set_xalign(GTK_LABEL(m_label), 0);
    gtk_label_set_yalign(GTK_LABEL(m_label), 0);
    gtk_label_set_line_wrap(GTK_LABEL(m_label), TRUE);
    gtk_label_set_line_wrap_mode(GTK_LABEL(m_label), PANGO_WRAP_WORD_CHAR);
    SetWidgets(m_label);
  }
}

void GtkStaticControl::MirrorContents(const WindowState& state) {
  const std::string label = MnemonicLabel(state.text);
  // The label is compared in its mnemonic form, so mirrors that leave the text unchanged do not
  // set it again.
  if (label != gtk_label_get_label(GTK_LABEL(m_label))) gtk_label_set_text_with_mnemonic(GTK_LABEL(m_label), label.c_str());
}

void GtkStaticControl::Read(GtkControlView& view) const {
  GtkControl::Read(view);
  view.text = Utf8ToWide(gtk_label_get_text(GTK_LABEL(m_label)));
}

}  // namespace gtkui
