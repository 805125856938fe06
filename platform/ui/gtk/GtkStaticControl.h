#pragma once
// Static text (a left-aligned label that wraps at its width) and group boxes (a frame with a caption).
#include "platform/ui/gtk/GtkControl.h"

namespace gtkui {

class GtkStaticControl : public GtkControl {
 public:
  GtkStaticControl(ControlHost& host, const WindowState& state);

  void Read(GtkControlView& view) const override;

 protected:
  void MirrorContents(const WindowState& state) override;

 private:
  GtkWidget* m_label = nullptr;  // the static's label, or the group box's caption
};

}  // namespace gtkui
