/*
 * Shows a progress bar whose fill is the position's share of the window's range. The fill is set
 * on each mirror and read back as the bar's fraction.
 */
#include "platform/ui/gtk/GtkProgressControl.h"

#include <algorithm>

namespace gtkui {

GtkProgressControl::GtkProgressControl(ControlHost& host, const WindowState& state) : GtkControl(host, state) {
  m_bar = gtk_progress_bar_new();
  gtk_widget_show(m_bar);
  SetWidgets(m_bar);
}

double GtkProgressControl::Fraction(const WindowState& state) {
  if (state.rangeMax == state.rangeMin) return 0;
  // The sum is done in double, so there is no integer division. Example: range 10..20 at pos 15
  // gives 5/10 = 0.5, and pos 25 clamps to 1.
  const double share = (double(state.pos) - state.rangeMin) / (double(state.rangeMax) - state.rangeMin);
  return std::clamp(share, 0.0, 1.0);
}

void GtkProgressControl::MirrorContents(const WindowState& state) {
  gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(m_bar), Fraction(state));
}

void GtkProgressControl::Read(GtkControlView& view) const {
  GtkControl::Read(view);
  view.fraction = gtk_progress_bar_get_fraction(GTK_PROGRESS_BAR(m_bar));
}

}  // namespace gtkui
