#pragma once
// The page-note pane the reading view makes: the page-note library's own, or what a test set
// in its place.

#include <functional>
#include <memory>

#include "Header/Marginalia/IMarginalia.h"

namespace View {

std::shared_ptr<IMarginalia> NewReadingMarginalia();

// Tests: every later NewReadingMarginalia of the process answers what `maker` makes (an empty
// maker goes back to the library's pane).
void SetReadingMarginaliaMakerForTests(std::function<std::shared_ptr<IMarginalia>()> maker);

}  // namespace View
