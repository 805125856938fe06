#pragma once
// One control of a dialog shown as a GTK widget. The framework owns the control's state: the widget
// mirrors snapshots of it, and what the user does to the widget goes back through ui::input only.
// Every member runs on the GTK thread.
#include <gtk/gtk.h>

#include "platform/ui/WindowState.h"
#include "platform/ui/gtk/GtkViews.h"

namespace gtkui {

// What a control needs from the window that holds it.
class ControlHost {
 public:
  virtual HWND Dialog() const = 0;
  // True while state is being copied into the widgets: the signals this raises are not user input.
  virtual bool Mirroring() const = 0;
  // The framework refused the user's input: the window's widgets are to be mirrored again from the
  // framework's state, soon but not from inside the signal handler that saw the input.
  virtual void InputRefused() = 0;
  // The user moved the keyboard focus to a control.
  virtual void Focused(int controlId) = 0;

 protected:
  ~ControlHost() = default;
};

class GtkControl {
 public:
  GtkControl(ControlHost& host, const WindowState& state);
  virtual ~GtkControl() = default;
  GtkControl(const GtkControl&) = delete;
  GtkControl& operator=(const GtkControl&) = delete;

  int Id() const { return m_id; }
  // The widget placed in the dialog's layout.
  GtkWidget* Outer() const { return m_outer; }
  // The widget that takes the keyboard focus; null for controls that never have it.
  virtual GtkWidget* FocusWidget() const { return nullptr; }

  // Applies state unless it is the state last seen; force applies it regardless.
  void Mirror(const WindowState& state, bool force);
  virtual void Read(GtkControlView& view) const;

 protected:
  // Records the outer widget (the dialog's layout will own it) and watches the focus widget.
  void SetWidgets(GtkWidget* outer);
  virtual void MirrorContents(const WindowState& state) = 0;

  ControlHost& m_host;
  const int m_id;
  // The state last mirrored, or what the framework will hold once it has taken the user's input.
  WindowState m_seen;
  // The mirror under way was forced, or is the first: the widget may differ from m_seen.
  bool m_forced = true;

 private:
  static gboolean OnFocusIn(GtkWidget*, GdkEvent*, gpointer self);

  GtkWidget* m_outer = nullptr;
  bool m_mirrored = false;
};

}  // namespace gtkui
