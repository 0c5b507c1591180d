#pragma once
// The readers' public header, under the name the library's own files use.
#include "Header/CiteForge/ReferenceParser.h"
