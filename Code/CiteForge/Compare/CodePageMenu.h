#pragma once
// The encoding menu's public header, under the name the library's own files use.
#include "Header/CiteForge/CodePageMenu.h"
