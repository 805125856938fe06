#pragma once
// The look of framework dialogs under the desktop's theme: controls as compact as the templates'
// cells need (themes size them for finger-sized layouts), and each dialog in its template's font.
// GTK thread only.
#include <gtk/gtk.h>

#include "platform/ui/gtk/DialogFont.h"

namespace gtkui {

class DialogStyle {
 public:
  // Gives the dialog window the compact look and the font; the style lasts for the process.
  static void Apply(GtkWidget* window, const DialogFont& font);
};

}  // namespace gtkui
