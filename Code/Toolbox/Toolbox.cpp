/*
 * Holds a zero global, a function returning 42 and CToolbox, whose assignment copies nothing.
 */
#include "Header/Toolbox/Toolbox.h"

int nToolbox = 0;

int fnToolbox() {
    return 42;
}

CToolbox::CToolbox() = default;

CToolbox& CToolbox::operator=(const CToolbox&) {
    return *this;
}
