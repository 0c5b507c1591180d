#pragma once
// The worker's word-processor automation: how it reaches the word processor (a running one
// first, else a new one), the word processor's and the system's bitness, the installed
// version, the add-in's automation object and the texts of automation failures.
//
// - FindRunningWord: up to 5 attempts of GetActiveWordObject, 1 s apart (no wait after the
//   last); StartNewWord: a new word processor by the ProgID. ReachWord (WordSteps.h) joins them
//   for the commands.
// - CheckWordBit: 32 at once on a 32-bit system; else "2", "20", "35" into the pipe around the
//   class lookup and the search for a running word processor, a new one started when none runs
//   (and quit again without saving), then the bitness of the first "winword.exe" process that
//   can be opened: 32 when it runs under WOW64, else 64; -1 on failure.
// - FindCallback: Application.COMAddIns.Item(ProgID).Object asked for the build's interface;
//   null when a step yields nothing (the add-in not registered or not loaded).
// - ComErrorText: "ErrorCode:%X。描述：" and the error object's description, or the HRESULT's
//   message when there is none ("IDispatch error #%d" for 0x80040201 to 0x8004FFFF, "Unknown
//   error 0x%0lX" for a code the system has no text of).

#include <string>

#include "Code/ProposalSmith/CallbackInterface.h"
#include "Code/ProposalSmith/DispatchDriver.h"
#include "Code/ProposalSmith/WorkerBuild.h"
#include "Platform/Com/ComSupport.h"

class CTracer;

namespace proposalsmith {

// Word's object model as the worker calls it.
namespace dispid {
inline constexpr DISPID kVisible = 23, kDocuments = 6, kSelection = 5, kComAddIns = 111, kQuit = 1105;
inline constexpr DISPID kCount = 2, kItem = 0, kAdd = 14, kOpen = 19;
inline constexpr DISPID kActivate = 113, kBookmarks = 4, kSaveAs = 376, kClose = 1105;
inline constexpr DISPID kName = 0, kSelect = 65535, kTypeText = 507, kObject = 7, kDescription = 0;
}  // namespace dispid

inline constexpr wchar_t kWordProgId[] = L"Word.Application";
inline constexpr wchar_t kWordWindowClass[] = L"OpusApp";

// String resources 104 to 107 of the worker's module.
std::wstring WorkerString(int id);
// The message box of the automation layer.
void ShowWorkerMessage(const std::wstring& text, const std::wstring& caption);

HRESULT GetActiveWordObject(REFCLSID clsid, void* reserved, IUnknown** unknown);
// The running word processor (up to 5 attempts, 1 s apart): S_OK and a reference in *running.
HRESULT FindRunningWord(REFCLSID clsid, IUnknown** running);
// A new word processor by the ProgID.
HRESULT StartNewWord(CDispatchDriver* application);
int CheckWordBit(std::wstring& message, CTracer& tracer);
// Application.Quit(SaveChanges false).
HRESULT QuitWord(CDispatchDriver& application);

int GetSystemBits();
int GetProcessIsWOW64(HANDLE process);
// The first running process of this machine (this root) whose program is exeName.
HANDLE FindProcessByName(const std::wstring& exeName);
// Whether two program file names are the same, case ignored.
bool SameExeName(const std::wstring& a, const std::wstring& b);
int GetWordVersion(const std::wstring& progId);
std::wstring GetDefaultPropertyText(CDispatchDriver& driver);

// A new reference, or null.
ICallbackInterface* FindCallback(CDispatchDriver& application, const WorkerBuild& build);
// The add-in's calls: its boolean result; a failing HRESULT throws _com_error.
bool CallUpdateStyle(ICallbackInterface* callback, const std::wstring& stylePath);
bool CallInsertReferences(ICallbackInterface* callback, const std::wstring& referencesXml);

std::wstring HResultMessage(HRESULT hr);
std::wstring ComErrorText(const _com_error& error);

}  // namespace proposalsmith
