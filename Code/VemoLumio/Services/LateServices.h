#pragma once
// The program's services that live in libraries of their own, loaded at their first use: the
// document reader's control (DocReader, with the reader engine over Poppler, Tesseract and
// libcurl behind it), a document's DOI and title (the reader engine), the configured values (HostBook)
// and the connection check (WinInet, over libcurl). The program does not link those
// libraries, so starting it does not map them and all they depend on; the module
// "VemoLumioServices" beside the program holds the calls and is loaded by the first of them,
// from any thread (once per process, never unloaded).
//
// Without the module every call answers as its library would without a value: the reader's
// class not registered (false), no HostBook object (null), no DOI or title (empty), no connection
// (FALSE with ERROR_MOD_NOT_FOUND); the first failure to load it is written to standard error.

#include <string>

#include "Platform/Windows.h"

class IHostBook;

namespace vemo::lumio {

// docreader::RegisterReaderControl(): the reader's control class (CLSID_DocReader) registered
// in the process, so that "AtlAxWin140" hosts make it.
bool LateRegisterReaderControl();
// IHostBook::NewObj(): the process-wide object, owned by its library (never free it).
IHostBook* LateHostBook();
// vemo::platform::reader::DocumentDoi.
std::wstring LateDocumentDoi(const std::wstring& path);
// The "Title" of the document's information (vemo::platform::reader::PdfMetadata); empty when
// it has none or is no readable PDF.
std::wstring LateDocumentTitle(const std::wstring& path);
// InternetCheckConnectionW.
BOOL LateCheckConnection(const wchar_t* url, DWORD flags, DWORD reserved);

}  // namespace vemo::lumio

// The module's entries, by these names (C linkage, the program's own types).
extern "C" {
typedef bool (*VemoLumioRegisterReaderControlEntry)();
typedef IHostBook* (*VemoLumioHostBookEntry)();
typedef void (*VemoLumioDocumentDoiEntry)(const std::wstring& path, std::wstring* doi);
typedef void (*VemoLumioDocumentTitleEntry)(const std::wstring& path, std::wstring* title);
typedef BOOL (*VemoLumioCheckConnectionEntry)(const wchar_t* url, DWORD flags, DWORD reserved);
}
