#pragma once
// The office-to-PDF converter component "Folio.ConverterHelper" (build/bin/libFolio.so).
//
// A client creates ConverterHelper, queues conversions with AsynAddFileReq and learns the
// outcome of each from WM_CONVERT_RESULT, posted to the window it named, and from the event
// ConvertResult of _IConverterHelperEvents. Requests are converted one at a time, in the order
// they came, on the component's worker thread; those still queued when the object is released
// are dropped without a result.
//
// AsynAddFileReq(source, target, conversion type, file id, result window): the paths are
//   zero-terminated texts of the ANSI code page; the result window's handle travels in the last
//   argument (it is not a text). Null or empty paths queue nothing and answer S_FALSE;
//   otherwise S_OK at once.
// GetApplicationInfo(kind, result): writes one byte: 0 Word, 1 Excel, 2 PowerPoint: the
//   application's major version (0 when it is not registered); 3: 1 when the save-as-PDF
//   add-in of Office 2007 is there; 4: 1 when the print service of the applications' PDF
//   export is there (here the layout engine the office stand-ins write PDF with); 5: 1 when
//   the other vendor's Word add-in is set to load. Other kinds write nothing. S_FALSE with a
//   null result.
//
// WM_CONVERT_RESULT: wParam a ConvertResultInfo the receiver owns (FreeConvertResultInfo),
// lParam the file id. Result 3: converted; 0: not converted, with the environment flags
// (0x08 the save-as-PDF add-in of Office 2007 is missing, 0x10 Word, 0x20 Excel, 0x40
// PowerPoint older than 2007 or missing, 0x80 the other vendor's Word add-in loads with Word).

#include "Platform/Com/Dispatch.h"
#include "Platform/Window/Window.h"

// {FB95DAA7-4DDD-4A02-8B74-27D2BBB53D2A}
inline constexpr GUID LIBID_FolioLib = {0xFB95DAA7, 0x4DDD, 0x4A02, {0x8B, 0x74, 0x27, 0xD2, 0xBB, 0xB5, 0x3D, 0x2A}};
// {3B57C61A-12FF-4EC3-A16A-8DCB660B4706}
inline constexpr CLSID CLSID_ConverterHelper = {0x3B57C61A, 0x12FF, 0x4EC3,
                                                {0xA1, 0x6A, 0x8D, 0xCB, 0x66, 0x0B, 0x47, 0x06}};
// {BB128B2C-6E16-40FF-B53E-CFCF87B2DE88}
inline constexpr IID IID_IConverterHelper = {0xBB128B2C, 0x6E16, 0x40FF,
                                             {0xB5, 0x3E, 0xCF, 0xCF, 0x87, 0xB2, 0xDE, 0x88}};
// {2157898D-8AB2-4B9A-81BA-EC0D50E9815A}
inline constexpr IID DIID__IConverterHelperEvents = {0x2157898D, 0x8AB2, 0x4B9A,
                                                     {0x81, 0xBA, 0xEC, 0x0D, 0x50, 0xE9, 0x81, 0x5A}};

struct IConverterHelper : IDispatch {
    virtual HRESULT AsynAddFileReq(char* apSourcePath, char* apTargetPath, LONG alConvType, ULONG aulFileId,
                                   char* apDelFile) = 0;
    virtual HRESULT GetApplicationInfo(LONG alType, unsigned char* apResult) = 0;
};

// _IConverterHelperEvents::ConvertResult(LONG* apiResult, ULONG* aplFileId,
// char* apHandle, ULONG* aulEnvirment): DISPID 1, the four arguments by reference.
inline constexpr DISPID DISPID_ConvertResult = 1;

inline constexpr UINT WM_CONVERT_RESULT = WM_USER + 804;  // 1828

inline constexpr int kConvertFailed = 0;
inline constexpr int kConvertSucceeded = 3;

struct ConvertResultInfo {
    int result = 0;
    ULONG* flags = nullptr;  // a copy of the environment flags, or null
};

inline void FreeConvertResultInfo(ConvertResultInfo* info) {
    if (!info) return;
    delete info->flags;
    delete info;
}

// The window handle a request's last argument carries, and back.
inline char* WindowArgument(HWND window) { return reinterpret_cast<char*>(reinterpret_cast<UINT_PTR>(window)); }
inline HWND WindowOfArgument(const char* argument) {
    return reinterpret_cast<HWND>(reinterpret_cast<UINT_PTR>(argument));
}
