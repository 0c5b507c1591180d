#pragma once
// Basic tools of the Toolbox library.

#include "Header/Toolbox/ToolboxExport.h"

class TOOLBOX_API CToolbox {
public:
    CToolbox();
    CToolbox& operator=(const CToolbox&);
};

// Starts at 0; nothing changes it.
extern TOOLBOX_API int nToolbox;

// Returns 42.
TOOLBOX_API int fnToolbox();
