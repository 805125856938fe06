#pragma once
// A framework message box shown as a GtkMessageDialog: the box's caption as title, its text, the icon
// of its MB_ICON* kind and its buttons. Buttons, keys and the close box go to the framework, which
// closes the box. GTK thread only.
#include <functional>

#include "platform/ui/gtk/GtkTopLevel.h"

namespace gtkui {

class GtkMessageBoxWindow : public GtkTopLevel {
 public:
  GtkMessageBoxWindow(const WindowState& state, GtkWindow* parent);
  ~GtkMessageBoxWindow() override;

  void Mirror(const WindowState& state, bool force) override;
  GtkWindow* Window() const override { return GTK_WINDOW(m_dialog); }
  // kMessageBoxTextId reads the message; button ids read the buttons.
  std::optional<GtkControlView> ReadControl(int controlId) const override;

  static GtkMessageType MessageType(UINT messageBoxType);

 private:
  static void OnResponse(GtkDialog*, int response, gpointer self);
  static gboolean OnKeyPress(GtkWidget*, GdkEventKey* event, gpointer self);
  static gboolean OnFocusIn(GtkWidget* button, GdkEvent*, gpointer self);

  const HWND m_hwnd;
  GtkWidget* m_dialog = nullptr;
  bool m_mirroring = false;
  bool m_shown = false;
  int m_seenFocus = 0;
};

}  // namespace gtkui
