#pragma once
// A progress bar: the position's share of the range.
#include "platform/ui/gtk/GtkControl.h"

namespace gtkui {

class GtkProgressControl : public GtkControl {
 public:
  GtkProgressControl(ControlHost& host, const WindowState& state);

  void Read(GtkControlView& view) const override;

  // The share of the range that pos covers, 0 for an empty range.
  static double Fraction(const WindowState& state);

 protected:
  void MirrorContents(const WindowState& state) override;

 private:
  GtkWidget* m_bar = nullptr;
};

}  // namespace gtkui
