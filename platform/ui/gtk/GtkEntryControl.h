#pragma once
// A single-line edit: a GtkEntry whose text, masking, limit and read-only state follow the framework.
// What the user types goes to the framework as the entry's whole new text.
#include "platform/ui/gtk/GtkControl.h"

namespace gtkui {

class GtkEntryControl : public GtkControl {
 public:
  GtkEntryControl(ControlHost& host, const WindowState& state);

  GtkWidget* FocusWidget() const override { return m_entry; }
  void Read(GtkControlView& view) const override;

 protected:
  void MirrorContents(const WindowState& state) override;

 private:
  static void OnChanged(GtkEditable* editable, gpointer self);

  GtkWidget* m_entry = nullptr;
};

}  // namespace gtkui
