#pragma once
// Pixmill, the reader engine's image codec: the engine's display settings, which live here for
// the whole process (the engine library "Leafscan" sets them through its entries; the reader
// control and the engine, linked to this library, read them when they ask their page workers
// for pages).
//
// Settings: the page background colour (COLORREF, white at first) and named integer options.
// "ForceBackground" non-zero draws pages on the background colour instead of white;
// "EnableStrictScale" is kept for the reader control (1: pages are drawn at their exact zoom
// every time, nothing scaled from a cached bitmap, and printed at their own size; 0: printed
// fitted to the paper). Every call is thread-safe.

#include <memory>
#include <string>

#include "Platform/Gdi/Gdi.h"
#include "Platform/Reader/Document.h"

#define PIXMILL_API __attribute__((visibility("default")))

namespace pixmill {

PIXMILL_API void SetBackground(COLORREF colour);
PIXMILL_API COLORREF Background();
PIXMILL_API void SetOption(const std::string& name, int value);
PIXMILL_API int Option(const std::string& name, int fallback = 0);
// The paper pages are drawn on: the background colour when "ForceBackground" is set, else
// white.
PIXMILL_API COLORREF Paper();

}  // namespace pixmill
