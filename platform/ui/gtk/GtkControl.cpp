/*
 * Holds what every control shares: the outer widget's visibility and sensitivity, skipping
 * snapshots already mirrored, the common part of reading a control back, and reporting keyboard
 * focus to the host. Subclasses call SetWidgets once their widgets exist and supply MirrorContents
 * for the rest.
 */
#include "platform/ui/gtk/GtkControl.h"

namespace gtkui {

GtkControl::GtkControl(ControlHost& host, const WindowState& state) : m_host(host), m_id(state.id) {}

void GtkControl::SetWidgets(GtkWidget* outer) {
  m_outer = outer;
  // FocusWidget is virtual, so this runs from the subclass constructor, after the subclass's
  // widget pointer is set.
  if (GtkWidget* focus = FocusWidget()) g_signal_connect(focus, "focus-in-event", G_CALLBACK(OnFocusIn), this);
}

void GtkControl::Mirror(const WindowState& state, bool force) {
  // A snapshot whose generation was already mirrored is skipped; the first mirror and forced ones
  // always run.
  if (m_mirrored && !force && state.generation == m_seen.generation) return;
  gtk_widget_set_visible(m_outer, state.visible);
  gtk_widget_set_sensitive(m_outer, state.enabled);
  // m_forced tells MirrorContents that the widget may not match m_seen. m_seen still holds the
  // previous state until it is replaced after MirrorContents.
  m_forced = force || !m_mirrored;
  MirrorContents(state);
  m_seen = state;
  m_mirrored = true;
}

void GtkControl::Read(GtkControlView& view) const {
  view.visible = gtk_widget_get_visible(m_outer);
  view.sensitive = gtk_widget_get_sensitive(m_outer);
  if (GtkWidget* focus = FocusWidget()) {
    view.hasFocus = gtk_widget_is_focus(focus);
    view.isDefault = gtk_widget_has_default(focus);
  }
  GtkWidget* top = gtk_widget_get_toplevel(m_outer);
  int x = 0, y = 0;
  // The position is relative to the toplevel; if translation fails, view keeps its own x and y.
  if (gtk_widget_translate_coordinates(m_outer, top, 0, 0, &x, &y)) {
    view.x = x;
    view.y = y;
  }
  GtkAllocation a;
  gtk_widget_get_allocation(m_outer, &a);
  view.width = a.width;
  view.height = a.height;
}

gboolean GtkControl::OnFocusIn(GtkWidget*, GdkEvent*, gpointer self) {
  auto* control = static_cast<GtkControl*>(self);
  if (!control->m_host.Mirroring()) control->m_host.Focused(control->m_id);
  // FALSE lets GTK go on handling the focus event.
  return FALSE;
}

}  // namespace gtkui
