#pragma once
// The office-to-PDF converter component ("Folio.ConverterHelper.1", Header/Folio) as the
// environment check uses it: only GetApplicationInfo.
//
// The component is an in-process server of its own (build/bin/libFolio.so, registered with
// vemo-regsvr); CreateConverterHelper fails with REGDB_E_CLASSNOTREG when it is not registered
// and no class of that id was registered in the process (tests register configurable doubles).
//
// GetApplicationInfo(kind, state) fills one state byte: kinds 0 Word, 1 Excel, 2 PowerPoint:
// the major version of the application (0 not installed, 12 Office 2007); 3: the save-as-PDF
// add-in of Office 2007 is there (non-zero); 4: the print spooler runs (non-zero); 5: the
// NoteExpress Word add-in is installed (non-zero). A failed call answers a failure HRESULT.

#include "Header/Folio/IConverterHelper.h"
#include "Platform/Com/ClassTable.h"
#include "Platform/Com/Unknown.h"

// Makes the component with every context allowed, runs it (OleRun) and asks it for
// IConverterHelper; the first failure's HRESULT (E_NOINTERFACE when the interface is missing),
// with *helper null.
HRESULT CreateConverterHelper(IConverterHelper** helper);
