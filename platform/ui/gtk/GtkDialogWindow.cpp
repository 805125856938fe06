/*
 * Builds a framework dialog as a modal GtkWindow holding a fixed layout, with one control object
 * per template child at its dialog-unit rectangle, converted to pixels through the dialog's font.
 * Mirror copies each snapshot into the title, icon, controls and focus with m_mirroring set, so
 * the signals this raises are not taken for input. Controls report user input themselves and call
 * back through ControlHost; keys, the close box and minimising are reported here. Controls are
 * matched to snapshot children by index, so the children must keep the order they had at creation.
 */
#include "platform/ui/gtk/GtkDialogWindow.h"

#include "platform/os/TextConvert.h"
#include "platform/ui/IconResource.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/gtk/DialogLayout.h"
#include "platform/ui/gtk/DialogStyle.h"
#include "platform/ui/gtk/GtkButtonControl.h"
#include "platform/ui/gtk/GtkEntryControl.h"
#include "platform/ui/gtk/GtkProgressControl.h"
#include "platform/ui/gtk/GtkStaticControl.h"
#include "platform/ui/gtk/GtkTextViewControl.h"

namespace gtkui {

namespace {

// A radio button opens a new group when it carries WS_GROUP or follows a control of another kind, as
// the framework groups them.
bool StartsRadioGroup(const std::vector<WindowState>& children, size_t i) {
  // Example: children CheckBox, Radio, Radio, Radio with WS_GROUP. Index 1 starts a group because
  // it follows a check box, index 2 joins it, and index 3 starts another.
  return (children[i].style & WS_GROUP) || i == 0 || children[i - 1].kind != WindowKind::RadioButton;
}

// Decodes PNG bytes into a pixbuf owned by the caller, or returns null if decoding fails; the
// loader is closed on both paths before it is released.
GdkPixbuf* PixbufFromPng(const unsigned char* png, size_t size) {
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
  if (!loader) return nullptr;
  GdkPixbuf* pixbuf = nullptr;
  if (gdk_pixbuf_loader_write(loader, png, size, nullptr) && gdk_pixbuf_loader_close(loader, nullptr)) {
    pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
    // The loader owns its pixbuf; the extra reference keeps it alive after the loader is released.
    if (pixbuf) g_object_ref(pixbuf);
  } else {
    gdk_pixbuf_loader_close(loader, nullptr);
  }
  g_object_unref(loader);
  return pixbuf;
}

}  // namespace

GtkDialogWindow::GtkDialogWindow(const WindowState& state, GtkWindow* parent, std::function<void()> requestRefresh)
    : m_hwnd(state.hwnd),
      m_requestRefresh(std::move(requestRefresh)),
      m_font(DialogFont::Resolve(state.fontName, state.pointSize)) {
  m_window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  // Holding a reference of our own keeps the window object valid until the destructor drops it
  // after the destroy.
  g_object_ref_sink(m_window);
  GtkWindow* window = GTK_WINDOW(m_window);
  gtk_window_set_resizable(window, FALSE);
  // Without WS_SYSMENU the title bar shows no close box.
  gtk_window_set_deletable(window, (state.style & WS_SYSMENU) != 0);
  gtk_window_set_modal(window, TRUE);
  if (parent) {
    gtk_window_set_transient_for(window, parent);
    gtk_window_set_type_hint(window, GDK_WINDOW_TYPE_HINT_DIALOG);
    gtk_window_set_position(window, GTK_WIN_POS_CENTER_ON_PARENT);
  } else {
    // The program's main window: a taskbar entry of its own.
    gtk_window_set_skip_taskbar_hint(window, FALSE);
    gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  }
  DialogStyle::Apply(m_window, m_font);

  // The layout gets the template's client size, converted from dialog units to pixels by the font.
  const GdkRectangle client = m_font.ToPixels(0, 0, state.cx, state.cy);
  m_layout = DialogLayoutNew(client.width, client.height);
  gtk_container_add(GTK_CONTAINER(m_window), m_layout);
  CreateControls(state);

  g_signal_connect(m_window, "key-press-event", G_CALLBACK(OnKeyPress), this);
  g_signal_connect(m_window, "delete-event", G_CALLBACK(OnDelete), this);
  g_signal_connect(m_window, "window-state-event", G_CALLBACK(OnWindowState), this);
}

GtkDialogWindow::~GtkDialogWindow() {
  // No signal that destruction raises is the user's.
  m_mirroring = true;
  gtk_widget_destroy(m_window);
  g_object_unref(m_window);
  // The hidden radio members are never put in a container, so they are destroyed and released
  // here, apart from the window.
  for (GtkWidget* none : m_radioGroupNones) {
    gtk_widget_destroy(none);
    g_object_unref(none);
  }
}

void GtkDialogWindow::CreateControls(const WindowState& state) {
  const auto& children = state.children;
  ControlHost& host = *this;
  // The hidden member of the radio group under way, or null after a control of another kind.
  GtkRadioButton* group = nullptr;
  for (size_t i = 0; i < children.size(); ++i) {
    const WindowState& c = children[i];
    std::unique_ptr<GtkControl> control;
    switch (c.kind) {
      case WindowKind::PushButton:
      case WindowKind::CheckBox:
        control = std::make_unique<GtkButtonControl>(host, c, nullptr);
        break;
      case WindowKind::RadioButton:
        // Example: two runs of radio buttons separated by a label get two hidden members, each
        // heading its own GTK group.
        if (!group || StartsRadioGroup(children, i)) {
          GtkWidget* none = gtk_radio_button_new(nullptr);
          g_object_ref_sink(none);
          m_radioGroupNones.push_back(none);
          group = GTK_RADIO_BUTTON(none);
        }
        control = std::make_unique<GtkButtonControl>(host, c, group);
        break;
      case WindowKind::Edit:
        if (c.multiLine)
          control = std::make_unique<GtkTextViewControl>(host, c);
        else
          control = std::make_unique<GtkEntryControl>(host, c);
        break;
      case WindowKind::RichEdit:
        control = std::make_unique<GtkTextViewControl>(host, c);
        break;
      case WindowKind::Progress:
        control = std::make_unique<GtkProgressControl>(host, c);
        break;
      default:  // statics and group boxes; top-level kinds are never children
        control = std::make_unique<GtkStaticControl>(host, c);
        break;
    }
    if (c.kind != WindowKind::RadioButton) group = nullptr;
    // Each outer widget is placed at the child's rectangle in pixels, and m_controls stays
    // index-aligned with children, which the loops below and Mirror rely on.
    DialogLayoutPut(m_layout, control->Outer(), m_font.ToPixels(c.x, c.y, c.cx, c.cy));
    m_controls.push_back(std::move(control));
  }

  // Tab goes through the controls in template order: tab stops, and radio buttons, of which GTK
  // stops at the checked one of each group.
  GList* chain = nullptr;
  for (size_t i = 0; i < m_controls.size(); ++i) {
    const WindowState& c = children[i];
    // Only controls with a focus widget can join the chain; radio buttons join even without
    // WS_TABSTOP.
    if (m_controls[i]->FocusWidget() && ((c.style & WS_TABSTOP) || c.kind == WindowKind::RadioButton))
      chain = g_list_append(chain, m_controls[i]->Outer());
  }
  // gtk_container_set_focus_chain is deprecated, so the deprecation warning is silenced around it.
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gtk_container_set_focus_chain(GTK_CONTAINER(m_layout), chain);
  G_GNUC_END_IGNORE_DEPRECATIONS
  g_list_free(chain);

  // A label's mnemonic moves the focus to the control that follows it.
  for (size_t i = 0; i < m_controls.size(); ++i) {
    // The first later control with a focus widget becomes the label's target; a label with no such
    // control after it gets none.
    if (children[i].kind != WindowKind::Static) continue;
    for (size_t j = i + 1; j < m_controls.size(); ++j) {
      if (GtkWidget* focus = m_controls[j]->FocusWidget()) {
        gtk_label_set_mnemonic_widget(GTK_LABEL(m_controls[i]->Outer()), focus);
        break;
      }
    }
  }
}

void GtkDialogWindow::Mirror(const WindowState& state, bool force) {
  // Stays set for the whole mirror, so the controls' handlers ignore the signals it raises.
  m_mirroring = true;
  const std::string title = WideToUtf8(state.text);
  const char* shownTitle = gtk_window_get_title(GTK_WINDOW(m_window));
  if (!shownTitle || title != shownTitle) gtk_window_set_title(GTK_WINDOW(m_window), title.c_str());
  gtk_widget_set_sensitive(m_layout, state.enabled);
  MirrorIcon(state.icon);
  // Only the indexes present in both lists are mirrored; extra controls or children are left
  // alone.
  for (size_t i = 0; i < m_controls.size() && i < state.children.size(); ++i)
    m_controls[i]->Mirror(state.children[i], force || !m_shown);
  // The layout is shown only after its controls hold their first state.
  if (!m_shown) {
    gtk_widget_show(m_layout);
    m_shown = true;
  }
  gtk_widget_set_visible(m_window, state.visible);
  // A forced mirror forgets the focus already seen, so MirrorFocus moves the focus again, even to
  // the same control.
  if (force) m_seenFocus = 0;
  MirrorFocus(state.focusId);
  m_mirroring = false;
}

void GtkDialogWindow::MirrorIcon(HICON icon) {
  // An unchanged handle skips decoding; a handle with no icon resource clears the window icon.
  if (icon == m_seenIcon) return;
  m_seenIcon = icon;
  const IconResource* resource = IconFromHandle(icon);
  GdkPixbuf* pixbuf = resource ? PixbufFromPng(resource->png, resource->size) : nullptr;
  gtk_window_set_icon(GTK_WINDOW(m_window), pixbuf);
  // The window takes its own reference to the icon, so ours is released.
  if (pixbuf) g_object_unref(pixbuf);
}

void GtkDialogWindow::MirrorFocus(int focusId) {
  // m_seenFocus is also set by Focused, so when the framework echoes the user's focus it is not
  // grabbed again.
  if (focusId == m_seenFocus) return;
  m_seenFocus = focusId;
  GtkControl* control = Control(focusId);
  GtkWidget* focus = control ? control->FocusWidget() : nullptr;
  // Grabbing the focus again would select an entry's whole text under the user's caret.
  if (focus && !gtk_widget_is_focus(focus)) gtk_widget_grab_focus(focus);
}

GtkControl* GtkDialogWindow::Control(int controlId) const {
  // Linear search by control id; if ids repeat, the first match wins.
  for (const auto& c : m_controls)
    if (c->Id() == controlId) return c.get();
  return nullptr;
}

std::optional<GtkControlView> GtkDialogWindow::ReadControl(int controlId) const {
  GtkControl* control = Control(controlId);
  // An unknown id gives nullopt.
  if (!control) return std::nullopt;
  GtkControlView view;
  control->Read(view);
  return view;
}

// Only a request is made, because the refusal is seen inside a widget's signal handler.
void GtkDialogWindow::InputRefused() { m_requestRefresh(); }

void GtkDialogWindow::Focused(int controlId) {
  // Recorded before reporting, so the framework's echo of this focus does not make MirrorFocus
  // grab it again.
  m_seenFocus = controlId;
  ui::input::Focus(m_hwnd, controlId);
}

bool GtkDialogWindow::FocusWantsReturn() const {
  // Return stays with the focused widget only when it is a text view that wants it; focus anywhere
  // else, or no focus, gives Return to the dialog.
  GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(m_window));
  for (const auto& c : m_controls) {
    if (c->FocusWidget() != focus) continue;
    auto* text = dynamic_cast<GtkTextViewControl*>(c.get());
    return text && text->WantsReturn();
  }
  return false;
}

gboolean GtkDialogWindow::OnKeyPress(GtkWidget*, GdkEventKey* event, gpointer self) {
  auto* dialog = static_cast<GtkDialogWindow*>(self);
  switch (event->keyval) {
    case GDK_KEY_Escape:
      ui::input::Escape(dialog->m_hwnd);
      // TRUE keeps GTK from handling Escape as well.
      return TRUE;
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter:
      // The dialog's Return, which the framework gives to the focused or the default button; GTK's
      // own activation of the focused widget would report the same button a second time.
      if (dialog->FocusWantsReturn()) return FALSE;
      ui::input::Enter(dialog->m_hwnd);
      return TRUE;
    default:
      return FALSE;
  }
}

gboolean GtkDialogWindow::OnDelete(GtkWidget*, GdkEvent*, gpointer self) {
  // The framework decides whether the close box closes; the window goes when it says so.
  ui::input::Close(static_cast<GtkDialogWindow*>(self)->m_hwnd);
  // TRUE keeps GTK from destroying the window itself.
  return TRUE;
}

gboolean GtkDialogWindow::OnWindowState(GtkWidget*, GdkEventWindowState* event, gpointer self) {
  // Only changes of the minimised flag are reported; FALSE lets other handlers see the event.
  if (event->changed_mask & GDK_WINDOW_STATE_ICONIFIED)
    ui::input::SetIconic(static_cast<GtkDialogWindow*>(self)->m_hwnd,
                         (event->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0);
  return FALSE;
}

}  // namespace gtkui
