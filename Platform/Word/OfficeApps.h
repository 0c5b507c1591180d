#pragma once
// The spreadsheet and presentation stand-ins ("Excel.Application", "PowerPoint.Application"):
// as much of their object models as opening a file and writing it as PDF needs, the layout and
// the PDF being the engine's (Engine.h). The document itself is read by the engine only.
//
// Spreadsheet: Application Visible 558, Workbooks 572, Quit 302; Workbooks Count 118, Open
// 1923 (also 682); Workbook ExportAsFixedFormat 2493 (Type 0 PDF, Filename), Close 277,
// FullName 289. Presentation: Application Visible 2030, Presentations 2001, Quit 2021;
// Presentations Count 11, Open 2004 (FileName, ReadOnly, Untitled, WithWindow); Presentation
// SaveAs 2036 (FileName, FileFormat 32 PDF), Close 2039, FullName 2035. Members are answered
// by name as well; every other argument is accepted and ignored.

#include <string>

#include "Platform/Com/Dispatch.h"

namespace vemo::platform::word {

enum class OfficeKind { Spreadsheet, Presentation };

// A new Application object of that kind; the caller holds its one reference.
IDispatch* CreateOfficeApplication(OfficeKind kind);
// True once Quit was called on an application of CreateOfficeApplication.
bool OfficeQuitRequested(IDispatch* application);

}  // namespace vemo::platform::word
