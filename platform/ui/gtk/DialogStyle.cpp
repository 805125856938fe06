#include "platform/ui/gtk/DialogStyle.h"

#include <map>
#include <string>

namespace gtkui {

namespace {

constexpr char kDialogClass[] = "koru-dialog";

// Theme sizes are minimums that a 14-unit edit or button would not fit; the template decides sizes.
constexpr char kCompactCss[] = R"css(
.koru-dialog entry { min-height: 0; padding-top: 0; padding-bottom: 0; padding-left: 3px; padding-right: 3px; }
.koru-dialog button { min-height: 0; min-width: 0; padding: 0 4px; }
.koru-dialog checkbutton, .koru-dialog radiobutton { min-height: 0; padding: 0; }
.koru-dialog progressbar, .koru-dialog progressbar trough, .koru-dialog progressbar progress { min-height: 0; min-width: 0; }
.koru-dialog progressbar trough { border-radius: 0; }
.koru-dialog progressbar progress { border-radius: 0; }
.koru-dialog frame > border { border-radius: 0; }
)css";

void AddProvider(const std::string& css) {
  GtkCssProvider* provider = gtk_css_provider_new();
  gtk_css_provider_load_from_data(provider, css.c_str(), -1, nullptr);
  gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(provider),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(provider);
}

}  // namespace

void DialogStyle::Apply(GtkWidget* window, const DialogFont& font) {
  // Each distinct font gets one style class; programs use one or two fonts, so classes stay few.
  static std::map<std::string, std::string> fontClasses;
  if (fontClasses.empty()) AddProvider(kCompactCss);
  const std::string css = font.Css();
  auto it = fontClasses.find(css);
  if (it == fontClasses.end()) {
    const std::string name = "koru-font-" + std::to_string(fontClasses.size());
    AddProvider("." + name + " { " + css + " }");
    it = fontClasses.emplace(css, name).first;
  }
  GtkStyleContext* style = gtk_widget_get_style_context(window);
  gtk_style_context_add_class(style, kDialogClass);
  gtk_style_context_add_class(style, it->second.c_str());
}

}  // namespace gtkui
