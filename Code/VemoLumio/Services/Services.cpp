// The module "VemoLumioServices": the calls of LateServices.h into the libraries the program
// loads only when first needed.
#include "Code/VemoLumio/Services/LateServices.h"
#include "Header/DocReader/DocReaderIds.h"
#include "Header/HostBook/IHostBook.h"
#include "Platform/Http/WinInet.h"
#include "Platform/Reader/Reader.h"

// C linkage keeps the plain name and default visibility exports it, so GetProcAddress in
// LateServices.cpp finds it by that exact text. Names and signatures must stay in step with the
// typedefs in LateServices.h, since the cast there checks neither.
#define VEMO_SERVICES_ENTRY extern "C" __attribute__((visibility("default")))

VEMO_SERVICES_ENTRY bool VemoLumioRegisterReaderControl() { return docreader::RegisterReaderControl(); }

VEMO_SERVICES_ENTRY IHostBook* VemoLumioHostBook() { return IHostBook::NewObj(); }

VEMO_SERVICES_ENTRY void VemoLumioDocumentDoi(const std::wstring& path, std::wstring* doi) {
    *doi = vemo::platform::reader::DocumentDoi(path);
}

VEMO_SERVICES_ENTRY void VemoLumioDocumentTitle(const std::wstring& path, std::wstring* title) {
    const auto info = vemo::platform::reader::PdfMetadata(path);
    // The iterator is tested before it is read, so a document without this key gives an empty
    // title.
    const auto it = info.find(L"Title");
    *title = it == info.end() ? std::wstring() : it->second;
}

VEMO_SERVICES_ENTRY BOOL VemoLumioCheckConnection(const wchar_t* url, DWORD flags, DWORD reserved) {
    return InternetCheckConnectionW(url, flags, reserved);
}
