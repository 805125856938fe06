#pragma once
// A framework file dialog shown as a GtkFileChooserDialog. The chooser only asks for a path: the
// framework applies the default extension and asks itself before a file is overwritten, so GTK's own
// confirmation is off. After an answer the chooser hides; it shows again when the framework asks
// anew (a new round), and goes when the framework closes the dialog. GTK thread only.
#include "platform/ui/gtk/GtkTopLevel.h"

namespace gtkui {

class GtkFileChooserWindow : public GtkTopLevel {
 public:
  GtkFileChooserWindow(const WindowState& state, GtkWindow* parent);
  ~GtkFileChooserWindow() override;

  void Mirror(const WindowState& state, bool force) override;
  GtkWindow* Window() const override { return GTK_WINDOW(m_dialog); }
  // Control 0: the name field as text and the filters' names as items.
  std::optional<GtkControlView> ReadControl(int controlId) const override;

  // "*.pdf;*.txt" as GTK patterns that match either case, as the file dialog of the templates'
  // platform does: "*.[pP][dD][fF]".
  static std::vector<std::string> CaseFreePatterns(const std::wstring& patterns);

 private:
  void Answer(const std::optional<std::wstring>& path);
  static void OnResponse(GtkDialog*, int response, gpointer self);

  const HWND m_hwnd;
  const bool m_save;
  GtkWidget* m_dialog = nullptr;
  bool m_shown = false;
  int m_seenRound = 0;
  // The last path answered: GTK's chooser forgets its folder when hidden, and a new round starts
  // where the previous one ended.
  std::string m_lastPath;
};

}  // namespace gtkui
