#pragma once
// Push buttons, check boxes and radio buttons. A click goes to the framework, which decides the check
// state; the widget's own toggling is overwritten by the next mirror of that state.
#include "platform/ui/gtk/GtkControl.h"

namespace gtkui {

class GtkButtonControl : public GtkControl {
 public:
  // noneOfGroup: for a radio button, the hidden member of its GTK group that is active while the
  // framework has no button of the group checked (a GTK group always has one active member).
  GtkButtonControl(ControlHost& host, const WindowState& state, GtkRadioButton* noneOfGroup);

  GtkWidget* FocusWidget() const override { return m_button; }
  void Read(GtkControlView& view) const override;

 protected:
  void MirrorContents(const WindowState& state) override;

 private:
  static void OnClicked(GtkButton* button, gpointer self);

  WindowKind m_kind;
  GtkWidget* m_button = nullptr;
  GtkRadioButton* m_noneOfGroup = nullptr;
};

}  // namespace gtkui
