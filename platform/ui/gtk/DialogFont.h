#pragma once
// A dialog's font on this desktop and the dialog units it defines. Templates name fonts of the
// platform they were made for; a family this machine does not have ("MS Shell Dlg") becomes the
// desktop's sans font at the template's point size, followed by a CJK family so that Japanese
// captions render with Japanese glyph forms. GTK thread only.
#include <gtk/gtk.h>

#include <string>

namespace gtkui {

class DialogFont {
 public:
  // pointSize 0 keeps the desktop font's size.
  static DialogFont Resolve(const std::wstring& templateFamily, int pointSize);

  // Comma-separated family list, as Pango and CSS take it.
  const std::string& Families() const { return m_families; }
  double PointSize() const { return m_pointSize; }
  // The dialog base units: the average width of a Latin letter and the height of a line, pixels.
  int BaseWidth() const { return m_baseWidth; }
  int BaseHeight() const { return m_baseHeight; }

  int ToPixelsX(int dialogUnits) const;
  int ToPixelsY(int dialogUnits) const;
  GdkRectangle ToPixels(int x, int y, int cx, int cy) const;

  // A CSS rule body ("font-family: ...; font-size: ...pt;") for widgets that use this font.
  std::string Css() const;

 private:
  std::string m_families;
  double m_pointSize = 0;
  int m_baseWidth = 0;
  int m_baseHeight = 0;
};

}  // namespace gtkui
