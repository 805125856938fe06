/*
 * Returns the embedded main icon image for IDR_MAINFRAME and null for any other id.
 */
#include "platform/ui/IconResource.h"
#include "res/Resource.h"
#include "res/koru-7.png.h"

const IconResource* FindIconResource(UINT id) {
  static const IconResource mainIcon{IDR_MAINFRAME, kKoru7Png, sizeof(kKoru7Png)};
  return id == IDR_MAINFRAME ? &mainIcon : nullptr;
}
