#pragma once
// A framework dialog shown as a GtkWindow: one widget per control at its template position, dialog
// units scaled by the base units of the dialog's font. Keys, the close box and minimising go to the
// framework through ui::input. GTK thread only.
#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/gtk/DialogFont.h"
#include "platform/ui/gtk/GtkControl.h"
#include "platform/ui/gtk/GtkTopLevel.h"

namespace gtkui {

class GtkDialogWindow : public GtkTopLevel, private ControlHost {
 public:
  // parent: the window this one is shown over, or null for the program's main window.
  // requestRefresh: asks the renderer to mirror this window again from a fresh snapshot, later.
  GtkDialogWindow(const WindowState& state, GtkWindow* parent, std::function<void()> requestRefresh);
  ~GtkDialogWindow() override;

  void Mirror(const WindowState& state, bool force) override;
  GtkWindow* Window() const override { return GTK_WINDOW(m_window); }
  std::optional<GtkControlView> ReadControl(int controlId) const override;

  const DialogFont& Font() const { return m_font; }

 private:
  HWND Dialog() const override { return m_hwnd; }
  bool Mirroring() const override { return m_mirroring; }
  void InputRefused() override;
  void Focused(int controlId) override;

  void CreateControls(const WindowState& state);
  void MirrorIcon(HICON icon);
  void MirrorFocus(int focusId);
  GtkControl* Control(int controlId) const;
  bool FocusWantsReturn() const;

  static gboolean OnKeyPress(GtkWidget*, GdkEventKey* event, gpointer self);
  static gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean OnWindowState(GtkWidget*, GdkEventWindowState* event, gpointer self);

  const HWND m_hwnd;
  std::function<void()> m_requestRefresh;
  DialogFont m_font;
  GtkWidget* m_window = nullptr;
  GtkWidget* m_layout = nullptr;
  std::vector<std::unique_ptr<GtkControl>> m_controls;
  std::vector<GtkWidget*> m_radioGroupNones;  // one hidden member per radio group, owned here
  bool m_mirroring = false;
  bool m_shown = false;
  int m_seenFocus = 0;
  HICON m_seenIcon = nullptr;
};

}  // namespace gtkui
