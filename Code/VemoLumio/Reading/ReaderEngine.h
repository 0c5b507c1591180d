#pragma once
// The main program's use of the reader engine (the libraries "libeay32", "Pixmill",
// "freetype" and "Leafscan" in the common program files folder + "\Ostar\Bin\"): each use
// loads the libraries, calls the engine's entries by ordinal and frees them again, so
// nothing stays loaded between uses. A library that does not load, or an entry the engine
// lacks, is skipped.
//
// The full-text type check: whether a file's type is one of the reader's (its extension),
// and whether the engine opens it.

#include <string>
#include <vector>

#include "Platform/Com/Dispatch.h"
#include "Platform/Windows.h"

// The reader's five document types, lower case with their dot: PDF, its own ".dov" and three
// further formats of its own (".dovx" documents, ".dovp" page packages, ".dove" e-books).
// Only PDF is drawn here: the engine refuses the others, so callers show their "open failed"
// texts for them.
extern const wchar_t* const kReaderDocumentTypes[5];

// The path's extension with its dot, lower case; an extension of more than nine characters
// (dot included) counts as none (empty).
std::wstring GetLowerCaseExtension(const std::wstring& path);
// True when the lower-cased extension is one of kReaderDocumentTypes.
bool IsSupportedFullTextExtension(const std::wstring& path);

// *supported: 1 when the type is the reader's, else 0 (and the result 0). The result: 1 when
// the engine opened the file (its handle closed at once) or the check cannot be made (no
// engine, or no entry 4), 0 when the engine did not open it or failed.
int CheckDocumentType(const std::wstring& path, int* supported);

// A call of the reader control by dispatch id with positional arguments (first to last; a
// property put when `flags` is DISPATCH_PROPERTYPUT); the text arguments are freed. E_POINTER
// without a reader.
HRESULT CallReader(IDispatch* reader, DISPID id, std::vector<VARIANT> args, VARIANT* result = nullptr,
                   WORD flags = DISPATCH_METHOD);
// Whether the full text at the path is a file that can be opened for reading.
bool IsReadableFile(const std::wstring& path);

// The engine folder: the common program files folder + "\Ostar\Bin\".
std::wstring ReaderEngineFolder();

// Engine settings, each a load, a call and a free: the page background (entry 0x15) and a
// named option (entry 0x51: "ForceBackground", "EnableStrictScale"). False when the engine or
// the entry is missing.
bool SetReaderEngineBackground(COLORREF colour);
bool SetReaderEngineOption(const char* name, int value);

namespace vemo::lumio {

// Puts the engine libraries built beside the program (Leafscan.so and Pixmill.so in `from`,
// the program's folder when empty) into the engine folder as links, as the installer puts
// them there; false when one cannot be placed. The test hosts and tests call it.
bool InstallReaderEngine(const std::wstring& from = L"");

}  // namespace vemo::lumio
