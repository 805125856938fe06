#pragma once
// Multi-line edits and rich edits: a GtkTextView in a scrolled window. A multi-line edit's caret and
// selection follow the framework's and it scrolls to the caret when asked; a rich edit shows the
// formatting runs of its contents. What the user types goes to the framework as the whole new text.
#include "platform/ui/gtk/GtkControl.h"

namespace gtkui {

class GtkTextViewControl : public GtkControl {
 public:
  GtkTextViewControl(ControlHost& host, const WindowState& state);

  GtkWidget* FocusWidget() const override { return m_view; }
  void Read(GtkControlView& view) const override;
  // Whether Return typed here belongs to the text rather than to the dialog.
  bool WantsReturn() const { return m_wantsReturn; }

 protected:
  void MirrorContents(const WindowState& state) override;

 private:
  void ShowPlain(const WindowState& state);
  // The buffer position of a framework text index.
  GtkTextIter SelectionIter(const std::wstring& text, int index) const;
  void ShowRich(const RichText& rich);
  GtkTextTag* TagFor(const RichTextRun& run);
  std::string BufferText() const;
  static void OnChanged(GtkTextBuffer* buffer, gpointer self);

  bool m_rich;
  bool m_wantsReturn;
  GtkWidget* m_view = nullptr;
  GtkTextBuffer* m_buffer = nullptr;
};

}  // namespace gtkui
