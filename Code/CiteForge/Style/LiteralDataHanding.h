#pragma once
// The formatter is shared with the other deliverables that format references.
#include "Header/CiteForge/LiteralDataHanding.h"
