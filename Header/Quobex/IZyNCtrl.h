#pragma once
// The note-saving control Quobex as its hosts call it: class ZyNCtrl (no ProgID: made by its
// CLSID), a full control with the dual interface IZyNCtrl:
//   dispid 1 IsInstallPelago(out bool): whether the former generation's program is installed
//            (its open command for ".vun" files names a file that exists);
//   dispid 2 BatchDownload(xml, out bool): stores the records' XML as a notes exchange file
//            "SaveNotes_YYYYMMDDhhmmss.zyn" below "%APPDATA%\Ostar\" (in the encoding its
//            declaration names, UTF-8 without one) and opens it with the shell, after the
//            user agreed; see Code/Quobex/NotesFile.h for the rules.
// Both answer S_OK with the answer in the out value (E_POINTER for a null one).

#include "Platform/Com/Dispatch.h"

// {41FA987A-AFDA-40B4-BD7E-14FFEA287E1A}
inline const GUID LIBID_QuobexLib = {0x41FA987A, 0xAFDA, 0x40B4, {0xBD, 0x7E, 0x14, 0xFF, 0xEA, 0x28, 0x7E, 0x1A}};
// {9B6ED85B-9B53-4ED0-A27A-A970782CFEBD}
inline const CLSID CLSID_ZyNCtrl = {0x9B6ED85B, 0x9B53, 0x4ED0, {0xA2, 0x7A, 0xA9, 0x70, 0x78, 0x2C, 0xFE, 0xBD}};
// {483110B0-CEED-4DB1-BA35-A26D6F0B11B2}
inline const IID IID_IZyNCtrl = {0x483110B0, 0xCEED, 0x4DB1, {0xBA, 0x35, 0xA2, 0x6D, 0x6F, 0x0B, 0x11, 0xB2}};

inline constexpr DISPID DISPID_ISINSTALLPELAGO = 1;
inline constexpr DISPID DISPID_BATCHDOWNLOAD = 2;

struct IZyNCtrl : IDispatch {
    virtual HRESULT IsInstallPelago(VARIANT_BOOL* bInstall) = 0;
    virtual HRESULT BatchDownload(BSTR bsXML, VARIANT_BOOL* bSuccess) = 0;
};
