#pragma once
// The office-to-PDF converter component's interface as the environment check uses it.
//
// The component is a COM class of its own ("Folio.ConverterHelper.1"); it is not in this
// program, so CreateConverterHelper fails with REGDB_E_CLASSNOTREG unless a class of that id
// was registered in the process (tests register configurable doubles).
//
// GetApplicationInfo(kind, state) fills one state byte: kinds 0 Word, 1 Excel, 2 PowerPoint:
// the major version of the application (0 not installed, 12 Office 2007); 3: the save-as-PDF
// add-in of Office 2007 is there (non-zero); 4: the print spooler runs (non-zero); 5: the
// NoteExpress Word add-in is installed (non-zero). A failed call answers a failure HRESULT.

#include "Platform/Com/ClassTable.h"
#include "Platform/Com/Unknown.h"

// {3B57C61A-12FF-4EC3-A16A-8DCB660B4706}
inline constexpr CLSID CLSID_ConverterHelper = {0x3B57C61A, 0x12FF, 0x4EC3,
                                                {0xA1, 0x6A, 0x8D, 0xCB, 0x66, 0x0B, 0x47, 0x06}};
// {BB128B2C-6E16-40FF-B53E-CFCF87B2DE88}
inline constexpr IID IID_IConverterHelper = {0xBB128B2C, 0x6E16, 0x40FF,
                                             {0xB5, 0x3E, 0xCF, 0xCF, 0x87, 0xB2, 0xDE, 0x88}};

struct IConverterHelper : IUnknown {
    virtual HRESULT GetApplicationInfo(int kind, BYTE* state) = 0;
};

// Makes the component with every context allowed, runs it (OleRun) and asks it for
// IConverterHelper; the first failure's HRESULT (E_NOINTERFACE when the interface is missing),
// with *helper null.
HRESULT CreateConverterHelper(IConverterHelper** helper);
