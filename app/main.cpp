// The program: the application object runs the whole life of the process inside InitInstance; the
// GTK renderer shows its windows.
#include <clocale>
#include <cstdio>

#include "app/CTesselApp.h"
#include "platform/ui/gtk/GtkRenderer.h"

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  GtkRenderer renderer;
  if (!renderer.Start()) {
    std::fprintf(stderr, "koru-7: cannot open the display\n");
    return 1;
  }
  theApp.m_pszAppName = L"koru-7";
  return AfxWinMain(argc, argv, &renderer);
}
