#pragma once
// The style text conversions are shared with other deliverables.
#include "Header/CiteForge/StyleText.h"
