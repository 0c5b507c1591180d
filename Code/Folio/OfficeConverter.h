#pragma once
// COfficeConverter: one document to PDF through the office application of its kind, driven by
// automation, and the environment checks that decide whether it may be tried.
//
// Kinds by the extension (the text after the last "."; the whole path without one), lower-cased:
// Word "doc" "dot" "docx" "docm" "odt" "wtf" "wpt" "wpd" "wps" "dotx" "wri" "txt" "rtf" and
// the web pages "htm" "html" "mht" "mhtml" (which the word processor opens); Excel "xls" "xlsx";
// PowerPoint "ppt" "pptx"; anything else none (nothing is attempted, no flag set).
//
// An application instance is closed and quit after the export only when the conversion
// started it (a process of its name that was not running before); an instance that already
// ran, the user's, serves the request and keeps running with the document open.

#include <atomic>
#include <functional>
#include <string>

#include "Platform/Base/WinTypes.h"

enum class DocumentKind { None, Word, Excel, PowerPoint };

namespace env_flag {
inline constexpr ULONG kNoPdfAddin = 0x08;
inline constexpr ULONG kOldWord = 0x10;
inline constexpr ULONG kOldExcel = 0x20;
inline constexpr ULONG kOldPowerPoint = 0x40;
inline constexpr ULONG kOtherWordAddin = 0x80;
}  // namespace env_flag

DocumentKind KindOfPath(const std::wstring& path);

// The major version from HKEY_CLASSES_ROOT\<ProgID>\CurVer ("Word.Application.16" gives 16);
// 0 when it cannot be read.
int GetAppVersion(const std::wstring& progId);
// "\Microsoft Shared\OFFICE12\EXP_PDF.DLL" below the common program files folder.
bool IsPdfAddinInstalled();
// HKEY_CURRENT_USER\Software\Microsoft\Office\Word\Addins\NEWordAddin2.WordAddIn2 has
// LoadBehavior 3.
bool IsNEWordAddinLoaded();
// Whether the service the applications' PDF export prints through is there. The office
// applications here write their PDF with the stand-ins' layout engine, which takes the print
// spooler's place: true when that engine is installed.
bool IsPdfExportServiceReady();

class COfficeConverter {
public:
    // 1 when the target file exists after the application ran, else 0.
    int Convert(const std::wstring& source, const std::wstring& target, ULONG* flags);
    // True when the conversion may be attempted (also for kind none); false with a flag set.
    bool CheckEnvironment(const std::wstring& source, DocumentKind* kind, ULONG* flags);

    int ConvertWord(const std::wstring& source, const std::wstring& target, int format);
    int ConvertExcel(const std::wstring& source, const std::wstring& target, int format);
    int ConvertPowerPoint(const std::wstring& source, const std::wstring& target, int format);

    // The process id of the application instance the running conversion started (0 while
    // none is known); the prompt watcher acts on that process's windows only.
    std::atomic<ULONG> startedProcess{0};
};
