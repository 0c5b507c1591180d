#pragma once
// The style file and style field operations are shared with other deliverables.
#include "Header/CiteForge/StyleFile.h"
