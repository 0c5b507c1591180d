#pragma once
// The process shell of the web-access program: start-up, the single-instance lock, the
// process record, the firewall exception, the message loop and the download of the scholar
// search configuration.

#include <string>

#include "Platform/Base/WinTypes.h"

// The program entry; 0 always.
int WINAPI wWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPWSTR lpCmdLine, int nShowCmd);

namespace cloudgate {

// The message loop with the hidden compare dialog; the loop's exit code, or 0 when the dialog
// cannot be created.
int Run(LPWSTR lpCmdLine, int nShowCmd);

// Downloads the scholar search configuration (or takes the saved copy) and hands it to the
// global resources; 1 when a configuration was taken, 0 when neither worked.
int GetXmlIniFromWeb();

// Creates "Global\<name>" unless a mutex of that name exists (false then). The handle is
// never closed, so the mutex lives as long as the process.
bool CreateGlobalMutex(const std::wstring& name, bool openToEveryone);

// Adds the program to the firewall's authorised applications; always 0.
int AddFirewallException(const std::wstring& imagePath, const std::wstring& name);

// Writes the process record "<common documents>\Ostar\Vemo Lumio\<file name>.ini".
void WriteProcessRecord(const std::wstring& fileName, const std::wstring& userName);

// "%04d-%02d-%02d %02d:%02d:%02d" of a local time.
std::wstring FormatRecordTime(const SYSTEMTIME& time);

// libcurl for all features, and its clean-up at the end.
void InitializeCurl();
void CleanupCurl();

// The built-in address of the scholar search configuration.
extern const wchar_t kDefaultScholarConfigUrl[];

}  // namespace cloudgate
