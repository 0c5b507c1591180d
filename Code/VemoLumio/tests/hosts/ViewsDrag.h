#pragma once
// Where the views' test host (host-vemolumio-views --row-point) lets a script grab a row of the
// literature list, for drags of its records into other windows (docs/test-hosts.md).

#include <cstdio>

#include "Code/VemoLumio/Views/ViewLiteratureList.h"

namespace demohost {

// Prints "row X Y": the middle of the row's widest shown cell in client coordinates of `top`
// (the window a script's coordinates are taken in); false when the row is not in view.
bool PrintRowPoint(View::CViewLiteratureList& list, HWND top, int row, std::FILE* out);

}  // namespace demohost
