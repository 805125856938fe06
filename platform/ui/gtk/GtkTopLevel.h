#pragma once
// One framework top-level window shown with GTK. The renderer makes one per window it is told about
// and hands it fresh snapshots; every member runs on the GTK thread.
#include <gtk/gtk.h>

#include <optional>

#include "platform/ui/WindowState.h"
#include "platform/ui/gtk/GtkViews.h"

namespace gtkui {

class GtkTopLevel {
 public:
  virtual ~GtkTopLevel() = default;

  // Brings the widgets in line with the window's state; the first call also shows the window. Parts
  // whose state has not changed since the last call are skipped unless force is set.
  virtual void Mirror(const WindowState& state, bool force) = 0;
  virtual GtkWindow* Window() const = 0;
  virtual std::optional<GtkControlView> ReadControl(int controlId) const = 0;
  // False while the window is hidden on purpose, so that nobody waits for it to be drawn.
  virtual bool Showing() const { return gtk_widget_get_visible(GTK_WIDGET(Window())); }
};

}  // namespace gtkui
