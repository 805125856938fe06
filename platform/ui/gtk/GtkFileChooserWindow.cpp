/*
 * Builds a GTK file chooser for an open or save file dialog. The framework's filters become
 * case-free patterns, and for saving the initial file name is split into folder and name. The
 * chooser is presented at the first Mirror and again at each new round, starting from the last
 * path answered. A response hides it and answers the framework with the chosen path, or with none
 * on cancel; if the framework refuses, the chooser is shown again.
 */
#include "platform/ui/gtk/GtkFileChooserWindow.h"

#include "platform/os/TextConvert.h"
#include "platform/ui/Renderer.h"

namespace gtkui {

GtkFileChooserWindow::GtkFileChooserWindow(const WindowState& state, GtkWindow* parent)
    : m_hwnd(state.hwnd), m_save(state.saveDialog) {
  m_dialog = gtk_file_chooser_dialog_new(WideToUtf8(state.text).c_str(), parent,
                                         m_save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN,
                                         "_Cancel", GTK_RESPONSE_CANCEL, m_save ? "_Save" : "_Open",
                                         GTK_RESPONSE_ACCEPT, nullptr);
  // Holding a reference of our own keeps the dialog valid until the destructor drops it after the
  // destroy.
  g_object_ref_sink(m_dialog);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(m_dialog);
  gtk_window_set_modal(GTK_WINDOW(m_dialog), TRUE);
  gtk_dialog_set_default_response(GTK_DIALOG(m_dialog), GTK_RESPONSE_ACCEPT);
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, FALSE);
  gtk_file_chooser_set_local_only(chooser, TRUE);

  for (const FileFilter& f : state.filters) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, WideToUtf8(f.description).c_str());
    for (const std::string& pattern : CaseFreePatterns(f.pattern)) gtk_file_filter_add_pattern(filter, pattern.c_str());
    gtk_file_chooser_add_filter(chooser, filter);  // takes the floating reference
  }

  const std::string initial = WideToUtf8(state.initialFileName);
  if (!initial.empty()) {
    if (m_save) {
      gchar* base = g_path_get_basename(initial.c_str());
      // A bare name keeps the chooser's current folder; a name with a slash also sets the folder.
      // Example: "docs/a.txt" sets folder "docs" and name "a.txt".
      if (initial.find('/') != std::string::npos) {
        gchar* folder = g_path_get_dirname(initial.c_str());
        gtk_file_chooser_set_current_folder(chooser, folder);
        g_free(folder);
      }
      gtk_file_chooser_set_current_name(chooser, base);
      g_free(base);
    } else {
      // For opening, the whole path selects the file in its folder.
      gtk_file_chooser_set_filename(chooser, initial.c_str());
    }
  }
  g_signal_connect(m_dialog, "response", G_CALLBACK(OnResponse), this);
}

GtkFileChooserWindow::~GtkFileChooserWindow() {
  // Handlers are disconnected first, so no response raised while the dialog is destroyed reaches
  // this object.
  g_signal_handlers_disconnect_by_data(m_dialog, this);
  gtk_widget_destroy(m_dialog);
  g_object_unref(m_dialog);
}

// Example: L"*.pdf; *.Txt" gives "*.[pP][dD][fF]" at the ';', skips the space, then gives
// "*.[tT][xX][tT]" at the end. Empty pieces, as between ";;", add nothing.
std::vector<std::string> GtkFileChooserWindow::CaseFreePatterns(const std::wstring& patterns) {
  std::vector<std::string> result;
  std::wstring current;
  auto flush = [&] {
    if (!current.empty()) result.push_back(WideToUtf8(current));
    current.clear();
  };
  for (wchar_t c : patterns) {
    if (c == L';') {
      flush();
    } else if (c == L' ' && current.empty()) {
      // "*.pdf; *.txt": the space after a separator is not part of the pattern
    } else if (c < 0x80 && g_ascii_isalpha(static_cast<char>(c))) {
      const char ch = static_cast<char>(c);
      current += L'[';
      current += static_cast<wchar_t>(g_ascii_tolower(ch));
      current += static_cast<wchar_t>(g_ascii_toupper(ch));
      current += L']';
    } else {
      current += c;
    }
  }
  flush();
  return result;
}

void GtkFileChooserWindow::Mirror(const WindowState& state, bool force) {
  const std::string title = WideToUtf8(state.text);
  const char* shownTitle = gtk_window_get_title(GTK_WINDOW(m_dialog));
  if (!shownTitle || title != shownTitle) gtk_window_set_title(GTK_WINDOW(m_dialog), title.c_str());
  // The chooser is presented on the first mirror and whenever the round number changes; other
  // mirrors only update the title.
  if (!m_shown || state.fileDialogRound != m_seenRound) {
    // At a new round, the chooser starts again from the last path answered.
    if (m_shown && !m_lastPath.empty()) {
      GtkFileChooser* chooser = GTK_FILE_CHOOSER(m_dialog);
      gchar* folder = g_path_get_dirname(m_lastPath.c_str());
      gtk_file_chooser_set_current_folder(chooser, folder);
      g_free(folder);
      if (m_save) {
        gchar* base = g_path_get_basename(m_lastPath.c_str());
        gtk_file_chooser_set_current_name(chooser, base);
        g_free(base);
      } else {
        gtk_file_chooser_set_filename(chooser, m_lastPath.c_str());
      }
    }
    m_shown = true;
    m_seenRound = state.fileDialogRound;
    gtk_window_present(GTK_WINDOW(m_dialog));
  }
}

std::optional<GtkControlView> GtkFileChooserWindow::ReadControl(int controlId) const {
  // Only control 0 exists; its text is filled only for a save dialog and stays empty when opening.
  if (controlId != 0) return std::nullopt;
  GtkControlView view;
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(m_dialog);
  if (m_save) {
    gchar* name = gtk_file_chooser_get_current_name(chooser);
    view.text = Utf8ToWide(name ? name : "");
    g_free(name);
  }
  GSList* filters = gtk_file_chooser_list_filters(chooser);
  for (GSList* l = filters; l; l = l->next) {
    const char* name = gtk_file_filter_get_name(GTK_FILE_FILTER(l->data));
    view.items.push_back(Utf8ToWide(name ? name : ""));
  }
  // Only the list is freed, not the filters, which the chooser owns.
  g_slist_free(filters);
  view.visible = gtk_widget_get_visible(m_dialog);
  view.sensitive = gtk_widget_get_sensitive(m_dialog);
  return view;
}

void GtkFileChooserWindow::Answer(const std::optional<std::wstring>& path) {
  // Hidden before answering, and shown again only if the framework refuses the answer.
  gtk_widget_hide(m_dialog);
  // Refused (the dialog is no longer reachable): the question stands, so the chooser stays.
  if (!ui::input::AnswerFileDialog(m_hwnd, path)) gtk_window_present(GTK_WINDOW(m_dialog));
}

void GtkFileChooserWindow::OnResponse(GtkDialog*, int response, gpointer self) {
  auto* window = static_cast<GtkFileChooserWindow*>(self);
  // Cancel, the close box and any other response answer with no path.
  if (response != GTK_RESPONSE_ACCEPT) {
    window->Answer(std::nullopt);
    return;
  }
  gchar* filename = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(window->m_dialog));
  // Remembered even if the conversion below fails, so the next round starts from this path.
  if (filename) window->m_lastPath = filename;
  gchar* utf8 = filename ? g_filename_to_utf8(filename, -1, nullptr, nullptr, nullptr) : nullptr;
  // A chosen name that cannot be read as text is no answer the framework could use; ask again.
  if (utf8) window->Answer(Utf8ToWide(utf8));
  g_free(utf8);
  g_free(filename);
}

}  // namespace gtkui
