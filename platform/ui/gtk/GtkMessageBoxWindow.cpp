/*
 * Shows a framework message box as a GtkMessageDialog. The icon flags choose the message type and
 * a themed icon, and each push button child becomes a dialog button whose response id is its
 * control id. Mirror copies the title, the message text, the buttons' state and the focus with
 * m_mirroring set, so the signals it raises are not reported. Button clicks, the close box,
 * Return, Escape and focus changes go to the framework, which also decides when the box closes.
 */
#include "platform/ui/gtk/GtkMessageBoxWindow.h"

#include "platform/os/TextConvert.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/gtk/WidgetText.h"

namespace gtkui {

namespace {

// Object-data key under which each button keeps its control id, read back by ControlIdOf.
const char kControlIdKey[] = "koru-control-id";

const char* IconName(GtkMessageType type) {
  switch (type) {
    case GTK_MESSAGE_ERROR: return "dialog-error";
    case GTK_MESSAGE_WARNING: return "dialog-warning";
    case GTK_MESSAGE_INFO: return "dialog-information";
    case GTK_MESSAGE_QUESTION: return "dialog-question";
    // GTK_MESSAGE_OTHER has no icon name, so its box shows no image.
    default: return nullptr;
  }
}

// GTK 3 message dialogs show no icon of their own; the kind of a box is plainer with one. Themes
// that lack the full-colour icon have the symbolic one.
GtkWidget* IconImage(GtkMessageType type) {
  const char* name = IconName(type);
  if (!name) return nullptr;
  const std::string symbolic = std::string(name) + "-symbolic";
  const char* names[] = {name, symbolic.c_str(), nullptr};
  // The themed icon tries the names in order; -1 means the list ends at its null entry.
  GIcon* icon = g_themed_icon_new_from_names(const_cast<char**>(names), -1);
  GtkWidget* image = gtk_image_new_from_gicon(icon, GTK_ICON_SIZE_DIALOG);
  g_object_unref(icon);
  return image;
}

// A widget without the key gives 0.
int ControlIdOf(GtkWidget* widget) { return GPOINTER_TO_INT(g_object_get_data(G_OBJECT(widget), kControlIdKey)); }

}  // namespace

GtkMessageType GtkMessageBoxWindow::MessageType(UINT messageBoxType) {
  // Only the icon bits count; no icon flag, or one not listed, gives GTK_MESSAGE_OTHER.
  switch (messageBoxType & MB_ICONMASK) {
    case MB_ICONERROR: return GTK_MESSAGE_ERROR;
    case MB_ICONWARNING: return GTK_MESSAGE_WARNING;
    case MB_ICONINFORMATION: return GTK_MESSAGE_INFO;
    case MB_ICONQUESTION: return GTK_MESSAGE_QUESTION;
    default: return GTK_MESSAGE_OTHER;
  }
}

GtkMessageBoxWindow::GtkMessageBoxWindow(const WindowState& state, GtkWindow* parent) : m_hwnd(state.hwnd) {
  const GtkMessageType type = MessageType(state.messageBoxType);
  // With GTK_BUTTONS_NONE the only buttons are the template's; the null format leaves the text to
  // Mirror.
  m_dialog = gtk_message_dialog_new(parent, GTK_DIALOG_MODAL, type, GTK_BUTTONS_NONE, nullptr);
  g_object_ref_sink(m_dialog);
  gtk_window_set_position(GTK_WINDOW(m_dialog), parent ? GTK_WIN_POS_CENTER_ON_PARENT : GTK_WIN_POS_CENTER);
  gtk_window_set_deletable(GTK_WINDOW(m_dialog), (state.style & WS_SYSMENU) != 0);
  if (GtkWidget* image = IconImage(type)) {
    gtk_widget_show(image);
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gtk_message_dialog_set_image(GTK_MESSAGE_DIALOG(m_dialog), image);
    G_GNUC_END_IGNORE_DEPRECATIONS
  }
  for (const WindowState& c : state.children) {
    if (c.kind != WindowKind::PushButton) continue;
    // Using control ids as response ids lets OnResponse, Mirror and ReadControl find a button from
    // its id; children that are not push buttons get no button.
    GtkWidget* button = gtk_dialog_add_button(GTK_DIALOG(m_dialog), MnemonicLabel(c.text).c_str(), c.id);
    g_object_set_data(G_OBJECT(button), kControlIdKey, GINT_TO_POINTER(c.id));
    g_signal_connect(button, "focus-in-event", G_CALLBACK(OnFocusIn), this);
    // If several buttons are marked default, the last one set wins.
    if (c.isDefault) gtk_dialog_set_default_response(GTK_DIALOG(m_dialog), c.id);
  }
  g_signal_connect(m_dialog, "response", G_CALLBACK(OnResponse), this);
  g_signal_connect(m_dialog, "key-press-event", G_CALLBACK(OnKeyPress), this);
}

GtkMessageBoxWindow::~GtkMessageBoxWindow() {
  // Set so that the response or focus signals raised while destroying are not reported.
  m_mirroring = true;
  gtk_widget_destroy(m_dialog);
  g_object_unref(m_dialog);
}

void GtkMessageBoxWindow::Mirror(const WindowState& state, bool force) {
  m_mirroring = true;
  const std::string title = WideToUtf8(state.text);
  const char* shownTitle = gtk_window_get_title(GTK_WINDOW(m_dialog));
  if (!shownTitle || title != shownTitle) gtk_window_set_title(GTK_WINDOW(m_dialog), title.c_str());
  for (const WindowState& c : state.children) {
    if (c.id == kMessageBoxTextId) {
      // A message box shows its text as it is: no mnemonics, and CR LF is a line break.
      const std::string text = EditTextToView(c.text);
      gchar* shown = nullptr;
      g_object_get(m_dialog, "text", &shown, nullptr);
      // The text property is rewritten only when it differs from what is shown.
      if (!shown || text != shown) g_object_set(m_dialog, "text", text.c_str(), nullptr);
      g_free(shown);
    } else if (c.kind == WindowKind::PushButton) {
      // Buttons are found by response id; a child id without a button is skipped.
      if (GtkWidget* button = gtk_dialog_get_widget_for_response(GTK_DIALOG(m_dialog), c.id)) {
        gtk_widget_set_sensitive(button, c.enabled);
        gtk_widget_set_visible(button, c.visible);
      }
    }
  }
  if (!m_shown) {
    // Presented only once; later mirrors leave the window's place and stacking alone.
    gtk_window_present(GTK_WINDOW(m_dialog));
    m_shown = true;
  }
  if (force || state.focusId != m_seenFocus) {
    m_seenFocus = state.focusId;
    // A focus id that names no button moves nothing.
    GtkWidget* button = gtk_dialog_get_widget_for_response(GTK_DIALOG(m_dialog), state.focusId);
    if (button && !gtk_widget_is_focus(button)) gtk_widget_grab_focus(button);
  }
  m_mirroring = false;
}

std::optional<GtkControlView> GtkMessageBoxWindow::ReadControl(int controlId) const {
  GtkControlView view;
  GtkWidget* widget = nullptr;
  if (controlId == kMessageBoxTextId) {
    gchar* text = nullptr;
    g_object_get(m_dialog, "text", &text, nullptr);
    view.text = Utf8ToWide(text ? text : "");
    g_free(text);
    // For the message text, the position and size reported are those of the message area.
    widget = gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(m_dialog));
  } else {
    widget = gtk_dialog_get_widget_for_response(GTK_DIALOG(m_dialog), controlId);
    if (!widget) return std::nullopt;
    const char* label = gtk_button_get_label(GTK_BUTTON(widget));
    view.text = Utf8ToWide(label ? label : "");
    view.hasFocus = gtk_widget_is_focus(widget);
    view.isDefault = gtk_widget_has_default(widget);
  }
  view.visible = gtk_widget_get_visible(widget);
  view.sensitive = gtk_widget_get_sensitive(widget);
  // Coordinates are relative to the dialog window.
  gtk_widget_translate_coordinates(widget, m_dialog, 0, 0, &view.x, &view.y);
  view.width = gtk_widget_get_allocated_width(widget);
  view.height = gtk_widget_get_allocated_height(widget);
  return view;
}

void GtkMessageBoxWindow::OnResponse(GtkDialog*, int response, gpointer self) {
  auto* box = static_cast<GtkMessageBoxWindow*>(self);
  // Responses raised while mirroring or destroying are not the user's.
  if (box->m_mirroring) return;
  // Buttons answer with their control ids; GtkDialog turns the close box into a delete response. The
  // box stays until the framework closes it.
  if (response > 0)
    ui::input::Click(box->m_hwnd, response);
  else if (response == GTK_RESPONSE_DELETE_EVENT)
    ui::input::Close(box->m_hwnd);
}

// TRUE for Return and Escape keeps GtkDialog from acting on the key as well; the framework handles
// both.
gboolean GtkMessageBoxWindow::OnKeyPress(GtkWidget*, GdkEventKey* event, gpointer self) {
  auto* box = static_cast<GtkMessageBoxWindow*>(self);
  switch (event->keyval) {
    case GDK_KEY_Escape:
      ui::input::Escape(box->m_hwnd);
      return TRUE;
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter:
      ui::input::Enter(box->m_hwnd);
      return TRUE;
    default:
      return FALSE;
  }
}

gboolean GtkMessageBoxWindow::OnFocusIn(GtkWidget* button, GdkEvent*, gpointer self) {
  auto* box = static_cast<GtkMessageBoxWindow*>(self);
  if (box->m_mirroring) return FALSE;
  // Recorded so that Mirror does not grab the focus again when the framework echoes it.
  box->m_seenFocus = ControlIdOf(button);
  ui::input::Focus(box->m_hwnd, box->m_seenFocus);
  return FALSE;
}

}  // namespace gtkui
