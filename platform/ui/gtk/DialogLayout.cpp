/*
 * Defines a GtkFixed subclass whose preferred size is set once at creation and whose size_allocate
 * places each child at the rectangle DialogLayoutPut attached to it, offset by the layout's own
 * allocation. The rectangle travels as object data on the child, so the layout keeps no list of
 * its own.
 */
#include "platform/ui/gtk/DialogLayout.h"

namespace {

struct KoruDialogLayout {
  GtkFixed parent;
  int width;
  int height;
};

struct KoruDialogLayoutClass {
  GtkFixedClass parent;
};

GType koru_dialog_layout_get_type();
G_DEFINE_TYPE(KoruDialogLayout, koru_dialog_layout, GTK_TYPE_FIXED)

const char kRectKey[] = "koru-dialog-rect";

KoruDialogLayout* Self(GtkWidget* widget) {
  return G_TYPE_CHECK_INSTANCE_CAST(widget, koru_dialog_layout_get_type(), KoruDialogLayout);
}

// Minimum and natural are equal, so the request is always exactly the size given to
// DialogLayoutNew.
void GetPreferredWidth(GtkWidget* widget, int* minimum, int* natural) {
  *minimum = *natural = Self(widget)->width;
}

void GetPreferredHeight(GtkWidget* widget, int* minimum, int* natural) {
  *minimum = *natural = Self(widget)->height;
}

void SizeAllocate(GtkWidget* widget, GtkAllocation* allocation) {
  gtk_widget_set_allocation(widget, allocation);
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  for (GList* l = children; l; l = l->next) {
    GtkWidget* child = GTK_WIDGET(l->data);
    auto* rect = static_cast<GdkRectangle*>(g_object_get_data(G_OBJECT(child), kRectKey));
    // Children added without DialogLayoutPut, and hidden ones, are not allocated here.
    if (!rect || !gtk_widget_get_visible(child)) continue;
    // GTK wants every widget measured before it is allocated, even when the measure is overruled.
    GtkRequisition ignored;
    gtk_widget_get_preferred_size(child, &ignored, nullptr);
    GtkAllocation a{allocation->x + rect->x, allocation->y + rect->y, rect->width, rect->height};
    gtk_widget_size_allocate(child, &a);
  }
  g_list_free(children);
}

void koru_dialog_layout_class_init(KoruDialogLayoutClass* klass) {
  GtkWidgetClass* widget = GTK_WIDGET_CLASS(klass);
  widget->get_preferred_width = GetPreferredWidth;
  widget->get_preferred_height = GetPreferredHeight;
  widget->size_allocate = SizeAllocate;

}

void koru_dialog_layout_init(KoruDialogLayout* self) {
  self->width = 0;
  self->height = 0;
}

}  // namespace

namespace gtkui {

GtkWidget* DialogLayoutNew(int width, int height) {
  auto* layout = static_cast<KoruDialogLayout*>(g_object_new(koru_dialog_layout_get_type(), nullptr));
  layout->width = width;
  layout->height = height;
  return GTK_WIDGET(layout);
}

void DialogLayoutPut(GtkWidget* layout, GtkWidget* child, const GdkRectangle& rect) {
  // The child owns a copy of the rectangle, freed with g_free when the child is finalized or the
  // key is set again.
  g_object_set_data_full(G_OBJECT(child), kRectKey, g_memdup2(&rect, sizeof rect), g_free);
  // The position gtk_fixed_put records is overruled by SizeAllocate, which uses the stored
  // rectangle.
  gtk_fixed_put(GTK_FIXED(layout), child, rect.x, rect.y);
}

}  // namespace gtkui
