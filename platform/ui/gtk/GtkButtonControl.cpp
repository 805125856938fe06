/*
 * Builds the GTK button for a push button, check box or radio button, copies the framework's
 * label, check state and default status into it, reads them back, and passes user clicks to the
 * framework. The check state comes only from the framework's snapshot. A radio button the
 * framework unchecks is turned off by activating its group's hidden member. Clicks raised while
 * the host is mirroring are ignored, and a refused click on a toggle asks the host for a fresh
 * mirror, which undoes the widget's own toggling.
 */
#include "platform/ui/gtk/GtkButtonControl.h"

#include "platform/os/TextConvert.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/gtk/WidgetText.h"

namespace gtkui {

GtkButtonControl::GtkButtonControl(ControlHost& host, const WindowState& state, GtkRadioButton* noneOfGroup)
    : GtkControl(host, state), m_kind(state.kind), m_noneOfGroup(noneOfGroup) {
  switch (m_kind) {
    case WindowKind::CheckBox:
      m_button = gtk_check_button_new();
      break;
    case WindowKind::RadioButton:
      // Joining noneOfGroup's GTK group makes the buttons of one framework group exclude each
      // other; the new button starts inactive because the group already has an active member.
      m_button = gtk_radio_button_new_from_widget(noneOfGroup);
      break;
    default:
      m_button = gtk_button_new();
      // Only a push button the template marks as default may take the window's default;
      // MirrorContents grabs it later, once the button sits in a toplevel.
      if (state.isDefault) gtk_widget_set_can_default(m_button, TRUE);
      break;
  }
  gtk_button_set_use_underline(GTK_BUTTON(m_button), TRUE);
  gtk_widget_set_can_focus(m_button, TRUE);
  g_signal_connect(m_button, "clicked", G_CALLBACK(OnClicked), this);
  gtk_widget_show(m_button);
  SetWidgets(m_button);
}

void GtkButtonControl::MirrorContents(const WindowState& state) {
  const std::string label = MnemonicLabel(state.text);
  const char* current = gtk_button_get_label(GTK_BUTTON(m_button));
  // An unchanged label is not set again, so repeated snapshots leave the widget alone.
  if (!current || label != current) gtk_button_set_label(GTK_BUTTON(m_button), label.c_str());
  if (m_kind == WindowKind::CheckBox) {
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(m_button), state.check == BST_CHECKED);
  } else if (m_kind == WindowKind::RadioButton) {
    // A GTK group always keeps one member active, so unchecking this button means activating the
    // hidden member, which deactivates this one.
    if (state.check == BST_CHECKED)
      gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(m_button), TRUE);
    else if (gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(m_button)))
      gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(m_noneOfGroup), TRUE);
  } else if (state.isDefault && gtk_widget_get_can_default(m_button) && !gtk_widget_has_default(m_button) &&
             gtk_widget_is_toplevel(gtk_widget_get_toplevel(m_button))) {
    // Reached only for push buttons, and only when the snapshot marks the button default, it may
    // take the default, does not hold it yet, and is already inside a toplevel window.
    gtk_widget_grab_default(m_button);
  }
}

void GtkButtonControl::Read(GtkControlView& view) const {
  GtkControl::Read(view);
  const char* label = gtk_button_get_label(GTK_BUTTON(m_button));
  view.text = Utf8ToWide(label ? label : "");
  // Push buttons have no toggle state, so active is read only for check boxes and radio buttons.
  if (m_kind != WindowKind::PushButton) view.active = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(m_button));
}

void GtkButtonControl::OnClicked(GtkButton*, gpointer self) {
  auto* control = static_cast<GtkButtonControl*>(self);
  // Clicks raised while the snapshot is being copied in come from mirroring, not from the user.
  if (control->m_host.Mirroring()) return;
  // A radio button that the user checks unchecks the group's previous button with a click of its
  // own; only the button that ends up checked reports.
  if (control->m_kind == WindowKind::RadioButton &&
      !gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(control->m_button)))
    return;
  // A refused push button changes nothing in the widget. A refused check box or radio button has
  // already flipped its mark, so the host mirrors again to restore the framework's state.
  if (!ui::input::Click(control->m_host.Dialog(), control->m_id) && control->m_kind != WindowKind::PushButton)
    control->m_host.InputRefused();
}

}  // namespace gtkui
