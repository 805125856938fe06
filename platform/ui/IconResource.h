#pragma once
// Icons of the program's resources, as PNG images. Supplied by the resource library linked into the
// program. An HICON names one of these.
#include <cstddef>

#include "platform/ui/WinTypes.h"

struct IconResource {
  UINT id;
  const unsigned char* png;
  std::size_t size;
};

const IconResource* FindIconResource(UINT id);

inline const IconResource* IconFromHandle(HICON icon) { return reinterpret_cast<const IconResource*>(icon); }
