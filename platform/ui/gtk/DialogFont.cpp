/*
 * Resolves a template's font to a Pango family list and a point size, then measures the dialog
 * base units with that font. The ToPixels methods turn template coordinates into pixels, and Css
 * renders the font for GTK style sheets. Resolve creates and releases its own Pango context, so
 * each call measures afresh.
 */
#include "platform/ui/gtk/DialogFont.h"

#include <cmath>
#include <memory>

#include "platform/os/TextConvert.h"

namespace gtkui {

namespace {

constexpr char kCjkFamily[] = "Noto Sans CJK JP";

template <class T, void (*Free)(T*)>
struct GFree {
  void operator()(T* p) const { Free(p); }
};
using FontDescription = std::unique_ptr<PangoFontDescription, GFree<PangoFontDescription, pango_font_description_free>>;

// The desktop's interface font, as GTK's settings name it ("Sans 10" when nothing else is set).
FontDescription DesktopFont() {
  gchar* name = nullptr;
  g_object_get(gtk_settings_get_default(), "gtk-font-name", &name, nullptr);
  FontDescription desc(pango_font_description_from_string(name ? name : "Sans 10"));
  g_free(name);
  // A font string may omit its family or its size; each missing part gets the same default as an
  // unset setting.
  if (!pango_font_description_get_family(desc.get())) pango_font_description_set_family(desc.get(), "Sans");
  if (pango_font_description_get_size(desc.get()) <= 0) pango_font_description_set_size(desc.get(), 10 * PANGO_SCALE);
  return desc;
}

bool FamilyInstalled(PangoContext* context, const std::string& family) {
  PangoFontFamily** families = nullptr;
  int count = 0;
  pango_context_list_families(context, &families, &count);
  bool found = false;
  for (int i = 0; i < count && !found; ++i)
    found = g_ascii_strcasecmp(pango_font_family_get_name(families[i]), family.c_str()) == 0;
  // Only the array is freed; the family objects in it belong to Pango.
  g_free(families);
  return found;
}

std::string CssQuoted(const std::string& family) {
  std::string quoted = "\"";
  for (char c : family) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

}  // namespace

DialogFont DialogFont::Resolve(const std::wstring& templateFamily, int pointSize) {
  PangoContext* context = gdk_pango_context_get_for_screen(gdk_screen_get_default());
  FontDescription desktop = DesktopFont();

  std::string family = WideToUtf8(templateFamily);
  if (family.empty() || !FamilyInstalled(context, family)) family = pango_font_description_get_family(desktop.get());

  DialogFont font;
  font.m_families = family + "," + kCjkFamily;
  // Pango sizes are in PANGO_SCALE units: a desktop size of 10 * PANGO_SCALE gives 10.0 points.
  font.m_pointSize = pointSize > 0 ? pointSize : pango_font_description_get_size(desktop.get()) / double(PANGO_SCALE);

  // The base units are measured as the dialog manager of the templates' platform does: the average
  // width of the 52 Latin letters, rounded, and the height of a line of the font.
  FontDescription latin(pango_font_description_new());
  pango_font_description_set_family(latin.get(), family.c_str());
  pango_font_description_set_size(latin.get(), static_cast<int>(std::lround(font.m_pointSize * PANGO_SCALE)));
  PangoLayout* layout = pango_layout_new(context);
  pango_layout_set_font_description(layout, latin.get());
  pango_layout_set_text(layout, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", -1);
  int width = 0, height = 0;
  pango_layout_get_pixel_size(layout, &width, &height);
  g_object_unref(layout);
  g_object_unref(context);

  // Integer rounding of width / 52: 312 pixels gives (12 + 1) / 2 = 6 and 338 gives (13 + 1) / 2 =
  // 7. The floor of 1 keeps units from collapsing to zero.
  font.m_baseWidth = std::max(1, (width / 26 + 1) / 2);
  font.m_baseHeight = std::max(1, height);
  return font;
}

int DialogFont::ToPixelsX(int dialogUnits) const {
  // Four horizontal dialog units per base width: with a base width of 6, 14 units are 21 pixels.
  return static_cast<int>(std::lround(dialogUnits * double(m_baseWidth) / 4.0));
}

int DialogFont::ToPixelsY(int dialogUnits) const {
  // Eight vertical units per base height: with a 16-pixel line, 14 units are 28 pixels.
  return static_cast<int>(std::lround(dialogUnits * double(m_baseHeight) / 8.0));
}

GdkRectangle DialogFont::ToPixels(int x, int y, int cx, int cy) const {
  // Edges are scaled rather than sizes, so that controls that touch in dialog units touch on screen.
  const int left = ToPixelsX(x), top = ToPixelsY(y);
  // With base width 7, a control at x 5, cx 5 spans pixels 9 to 18, and one at x 10 starts at 18,
  // so the two touch.
  return GdkRectangle{left, top, ToPixelsX(x + cx) - left, ToPixelsY(y + cy) - top};
}

std::string DialogFont::Css() const {
  std::string families;
  size_t start = 0;
  // Splits at each comma and quotes every family, so "Sans,Noto Sans CJK JP" becomes "Sans", "Noto
  // Sans CJK JP".
  while (start <= m_families.size()) {
    size_t comma = m_families.find(',', start);
    if (comma == std::string::npos) comma = m_families.size();
    if (!families.empty()) families += ", ";
    families += CssQuoted(m_families.substr(start, comma - start));
    start = comma + 1;
  }
  char size[32];
  // g_ascii_formatd writes a dot as the decimal separator whatever the locale, which CSS needs.
  g_ascii_formatd(size, sizeof size, "%.1f", m_pointSize);
  return "font-family: " + families + "; font-size: " + size + "pt;";
}

}  // namespace gtkui
