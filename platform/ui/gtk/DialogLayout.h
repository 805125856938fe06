#pragma once
// The container of a dialog's controls: each child gets exactly the rectangle its template gives it,
// whatever size the widget would ask for, and the container asks for exactly the dialog's size. A
// control whose contents do not fit is clipped, as on the platform the templates were made for.
// GTK thread only.
#include <gtk/gtk.h>

namespace gtkui {

GtkWidget* DialogLayoutNew(int width, int height);
// Adds child at rect (pixels, relative to the layout); later children are drawn over earlier ones.
void DialogLayoutPut(GtkWidget* layout, GtkWidget* child, const GdkRectangle& rect);

}  // namespace gtkui
