#pragma once
// The steps the worker's word-processor commands share.
//
// - ReachWord: the class id of "Word.Application" (none: string 104 into the message and a
//   box with the command's caption, false), progress `afterClass`; the running word processor
//   (5 attempts, 1 s apart), progress `afterRunning`; none running: with `mayStart` a new one
//   (failure: string 106 into the message and its box, and the OLE failure's own box, first
//   when `failureFirst`; false), progress `afterStart`; without `mayStart` string 105 and its
//   box, false. A null progress text writes nothing.
// - BringWordToFront: the top-level "OpusApp" window (none: nothing), its last active pop-up
//   shown by its placement (show command 5) and made the foreground window, the main window
//   to the top, then placed topmost, not topmost and top without moving or sizing it.
// - Word calls that fail are answered as false with the call's text in the driver; the
//   commands end as failures there, never the process.
// - LocalDocumentPath: a path the word processor may open for the user: an existing regular
//   file named by a local path (no URL or "scheme:" form, no "\\server\share" or "\\.\" form,
//   no device name such as "CON" or "LPT1").

#include <string>

#include "Code/ProposalSmith/DispatchDriver.h"
#include "Platform/Com/ComSupport.h"
#include "Platform/Com/Remoting.h"

class CTracer;

namespace proposalsmith {

struct ReachOptions {
    const wchar_t* caption;
    const char* afterClass = nullptr;
    const char* afterRunning = nullptr;
    const char* afterStart = nullptr;
    bool mayStart = true;
    bool failureFirst = false;
};

bool ReachWord(CTracer& tracer, const ReachOptions& options, std::wstring& message, CDispatchDriver* application,
               bool* started);
void BringWordToFront();
// The running word processor (as ReachWord looks for it), else with mayStart a new one: S_OK
// (*started when new); MK_E_UNAVAILABLE when none runs and none may start; else the failure
// of the start.
HRESULT RunningOrNewWord(REFCLSID clsid, bool mayStart, CDispatchDriver* application, bool* started);

// Application.Visible = true.
HRESULT ShowApplication(CDispatchDriver& application);
// Documents.Count, -1 when it cannot be read.
long DocumentCount(CDispatchDriver& documents);
// Documents.Add(Template, NewTemplate, DocumentType, Visible), each argument as given (Omitted()
// for one left out). The arguments are the call's own copies: the call may write them back.
HRESULT AddDocument(CDispatchDriver& documents, _variant_t templatePath, _variant_t newTemplate, _variant_t type,
                    _variant_t visible, CDispatchDriver* document);

bool LocalDocumentPath(const std::wstring& path);

// The progress of the note commands: done / total * 100 in single precision, truncated, raised
// to `floor` when below it.
int NotePercent(long done, long total, int floor);

}  // namespace proposalsmith
