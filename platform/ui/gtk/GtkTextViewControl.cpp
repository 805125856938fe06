#include "platform/ui/gtk/GtkTextViewControl.h"

#include <algorithm>

#include "platform/os/TextConvert.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/gtk/WidgetText.h"

namespace gtkui {

namespace {

bool SameRichText(const RichText& a, const RichText& b) {
  if (a.text != b.text || a.runs.size() != b.runs.size()) return false;
  for (size_t i = 0; i < a.runs.size(); ++i) {
    const RichTextRun &x = a.runs[i], &y = b.runs[i];
    if (x.start != y.start || x.length != y.length || x.bold != y.bold || x.italic != y.italic ||
        x.underline != y.underline || x.halfPoints != y.halfPoints)
      return false;
  }
  return true;
}

GtkTextIter IterAt(GtkTextBuffer* buffer, int offset) {
  GtkTextIter it;
  gtk_text_buffer_get_iter_at_offset(buffer, &it, offset);
  return it;
}

}  // namespace

GtkTextViewControl::GtkTextViewControl(ControlHost& host, const WindowState& state)
    : GtkControl(host, state),
      m_rich(state.kind == WindowKind::RichEdit),
      m_wantsReturn(state.kind == WindowKind::Edit && (state.style & ES_WANTRETURN)) {
  m_view = gtk_text_view_new();
  m_buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(m_view));
  gtk_text_view_set_left_margin(GTK_TEXT_VIEW(m_view), 2);
  gtk_text_view_set_right_margin(GTK_TEXT_VIEW(m_view), 2);
  // Tab moves through the dialog, as it does from an edit control in a dialog.
  gtk_text_view_set_accepts_tab(GTK_TEXT_VIEW(m_view), FALSE);
  // An edit without horizontal scrolling wraps its lines at its width.
  const bool scrollsSideways = (state.style & (ES_AUTOHSCROLL | WS_HSCROLL)) != 0;
  if (!m_rich) gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(m_view), scrollsSideways ? GTK_WRAP_NONE : GTK_WRAP_WORD_CHAR);
  g_signal_connect(m_buffer, "changed", G_CALLBACK(OnChanged), this);
  gtk_widget_show(m_view);

  GtkWidget* scroller = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_overlay_scrolling(GTK_SCROLLED_WINDOW(scroller), FALSE);
  gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(scroller),
                                      (state.style & WS_BORDER) ? GTK_SHADOW_IN : GTK_SHADOW_NONE);
  // A scroll bar of the style is always there, as the edit control shows it; without one the text
  // still scrolls with the caret.
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroller),
                                 (state.style & WS_HSCROLL) ? GTK_POLICY_ALWAYS : GTK_POLICY_EXTERNAL,
                                 (state.style & WS_VSCROLL) ? GTK_POLICY_ALWAYS : GTK_POLICY_EXTERNAL);
  gtk_container_add(GTK_CONTAINER(scroller), m_view);
  gtk_widget_show(scroller);
  SetWidgets(scroller);
}

void GtkTextViewControl::MirrorContents(const WindowState& state) {
  gtk_text_view_set_editable(GTK_TEXT_VIEW(m_view), !state.readOnly);
  if (m_rich) {
    gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(m_view), state.wrapLines ? GTK_WRAP_WORD_CHAR : GTK_WRAP_NONE);
    // The formatting is the framework's only when its contents changed there: typing here replaces
    // the framework's runs with plain text, but the formatting on screen stays as the user sees it.
    if (!SameRichText(state.rich, m_seen.rich) || EditTextToView(state.rich.text) != BufferText()) ShowRich(state.rich);
  } else {
    ShowPlain(state);
  }
}

void GtkTextViewControl::ShowPlain(const WindowState& state) {
  // Unless forced, the buffer holds m_seen's text (what was mirrored or typed here last). A log that
  // grows line by line then costs the new lines, not a new copy and layout of the whole text each time.
  bool changed = false;
  if (m_forced) {
    changed = EditTextToView(state.text) != BufferText();
    if (changed) gtk_text_buffer_set_text(m_buffer, EditTextToView(state.text).c_str(), -1);
  } else if (state.text != m_seen.text) {
    changed = true;
    const std::wstring& before = m_seen.text;
    // A CR at the old end may pair with an LF at the new start: such text is shown anew.
    const bool appended = state.text.size() > before.size() && state.text.compare(0, before.size(), before) == 0 &&
                          (before.empty() || before.back() != L'\r');
    if (appended) {
      const std::string tail = EditTextToView(std::wstring_view(state.text).substr(before.size()));
      GtkTextIter end;
      gtk_text_buffer_get_end_iter(m_buffer, &end);
      gtk_text_buffer_insert(m_buffer, &end, tail.c_str(), static_cast<int>(tail.size()));
    } else {
      gtk_text_buffer_set_text(m_buffer, EditTextToView(state.text).c_str(), -1);
    }
  }
  if (changed || state.selStart != m_seen.selStart || state.selEnd != m_seen.selEnd) {
    GtkTextIter start = SelectionIter(state.text, state.selStart);
    GtkTextIter end = SelectionIter(state.text, state.selEnd);
    // The insertion mark is the caret: it goes to the selection's end.
    gtk_text_buffer_select_range(m_buffer, &end, &start);
  }
  // Scrolling to a mark waits for the new text's line heights; scrolling at once would use the old
  // ones and stop short of the caret in a long log.
  if (state.caretScrolls != m_seen.caretScrolls)
    gtk_text_view_scroll_to_mark(GTK_TEXT_VIEW(m_view), gtk_text_buffer_get_insert(m_buffer), 0.0, FALSE, 0.0, 0.0);
}

void GtkTextViewControl::ShowRich(const RichText& rich) {
  gtk_text_buffer_set_text(m_buffer, EditTextToView(rich.text).c_str(), -1);
  for (const RichTextRun& run : rich.runs) {
    GtkTextTag* tag = TagFor(run);
    if (!tag) continue;
    const int from = EditIndexToViewOffset(rich.text, static_cast<int>(run.start));
    const int to = EditIndexToViewOffset(rich.text, static_cast<int>(run.start + run.length));
    GtkTextIter start = IterAt(m_buffer, from), end = IterAt(m_buffer, to);
    gtk_text_buffer_apply_tag(m_buffer, tag, &start, &end);
  }
  GtkTextIter begin;
  gtk_text_buffer_get_start_iter(m_buffer, &begin);
  gtk_text_buffer_place_cursor(m_buffer, &begin);
}

GtkTextTag* GtkTextViewControl::TagFor(const RichTextRun& run) {
  if (!run.bold && !run.italic && !run.underline && run.halfPoints <= 0) return nullptr;
  const std::string name = std::string("run") + (run.bold ? "-b" : "") + (run.italic ? "-i" : "") +
                           (run.underline ? "-u" : "") + "-" + std::to_string(run.halfPoints);
  GtkTextTagTable* table = gtk_text_buffer_get_tag_table(m_buffer);
  if (GtkTextTag* tag = gtk_text_tag_table_lookup(table, name.c_str())) return tag;
  GtkTextTag* tag = gtk_text_buffer_create_tag(m_buffer, name.c_str(), nullptr);
  if (run.bold) g_object_set(tag, "weight", PANGO_WEIGHT_BOLD, nullptr);
  if (run.italic) g_object_set(tag, "style", PANGO_STYLE_ITALIC, nullptr);
  if (run.underline) g_object_set(tag, "underline", PANGO_UNDERLINE_SINGLE, nullptr);
  if (run.halfPoints > 0) g_object_set(tag, "size-points", run.halfPoints / 2.0, nullptr);
  return tag;
}

GtkTextIter GtkTextViewControl::SelectionIter(const std::wstring& text, int index) const {
  GtkTextIter it;
  if (index >= static_cast<int>(text.size())) {
    gtk_text_buffer_get_end_iter(m_buffer, &it);  // the caret at the end of a log: no need to count
    return it;
  }
  return IterAt(m_buffer, EditIndexToViewOffset(text, index));
}

std::string GtkTextViewControl::BufferText() const {
  GtkTextIter start, end;
  gtk_text_buffer_get_bounds(m_buffer, &start, &end);
  gchar* text = gtk_text_buffer_get_text(m_buffer, &start, &end, FALSE);
  std::string result(text);
  g_free(text);
  return result;
}

void GtkTextViewControl::Read(GtkControlView& view) const {
  GtkControl::Read(view);
  view.text = Utf8ToWide(BufferText());
  view.editable = gtk_text_view_get_editable(GTK_TEXT_VIEW(m_view));
  GtkTextIter start, end;
  gtk_text_buffer_get_selection_bounds(m_buffer, &start, &end);
  view.selStart = gtk_text_iter_get_offset(&start);
  view.selEnd = gtk_text_iter_get_offset(&end);
  GtkAdjustment* vertical = gtk_scrollable_get_vadjustment(GTK_SCROLLABLE(m_view));
  view.scrollY = static_cast<int>(gtk_adjustment_get_value(vertical));
  view.scrollMax = static_cast<int>(gtk_adjustment_get_upper(vertical) - gtk_adjustment_get_page_size(vertical));
}

void GtkTextViewControl::OnChanged(GtkTextBuffer*, gpointer self) {
  auto* control = static_cast<GtkTextViewControl*>(self);
  if (control->m_host.Mirroring()) return;
  const std::wstring text = ViewTextToEdit(control->BufferText());
  if (!ui::input::TypeText(control->m_host.Dialog(), control->m_id, text)) {
    control->m_host.InputRefused();
    return;
  }
  // What the framework now holds: its echo must neither move the caret nor reset the formatting.
  control->m_seen.text = text;
  control->m_seen.selStart = control->m_seen.selEnd = static_cast<int>(text.size());
  if (control->m_rich) control->m_seen.rich = RichText{text, {}};
}

}  // namespace gtkui
