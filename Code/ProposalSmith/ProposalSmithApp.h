#pragma once
// CProposalSmithApp: the report worker, one word-processor command per process.
//
// InitInstance: the command line URL-decoded into the working text (over 16 MB: refused,
// exit 2); the command read (a DOCTYPE or entity declaration: refused,
// exit 2); "RestartLumio" restarts the main program and ends (0). Every other command: the
// data-layer check (its errors logged and tried once more; the run goes on), the progress pipe
// (a failure logged as "管道连接失败" when a name was given; the run goes on), then the
// dispatch by exact type, ended by the exit codes of WorkerExit: 0 the normal end (also an
// unknown or missing type and "SaveAsPdf"), 1 when a handler failed (it has told the user),
// 2 a failed bitness test or report data that cannot be read, 20 and 21 the failed save and
// show, 32 and 64 the bitness. Data named by the command's "DataFile" are read from it (and
// the file deleted) in place of "Datas".
//
// The command handlers (OpenDocument ... InsertReferences) are the word-processor commands
// (DocumentCommands.cpp; those this build does not carry log that and fail, Handlers.cpp).

#include <memory>
#include <string>
#include <vector>

#include "Code/ProposalSmith/DispatchDriver.h"
#include "Code/ProposalSmith/Tracer.h"
#include "Code/ProposalSmith/WorkerBuild.h"
#include "Common/WordJob/ReportData.h"
#include "Platform/Controls/Afx.h"

class CProposalSmithApp : public CWinApp {
public:
    explicit CProposalSmithApp(const proposalsmith::WorkerBuild& build);
    ~CProposalSmithApp() override;

    BOOL InitInstance() override;

    // The command handlers: true on success.
    bool OpenDocument(const std::wstring& path, std::wstring& message);
    bool SaveAsDoc(const std::wstring& data, std::wstring& message);
    bool ShowWord(std::wstring& message);
    bool NewBlankDocument(std::wstring& message);
    bool NewDocumentByTemplate(const std::wstring& path, std::wstring& message);
    bool SetReferenceStyle(const std::wstring& path, std::wstring& message);
    bool ProposalSmith(const docbridge::ReportData& data, std::wstring& message);
    bool InsertNotes(const std::wstring& data);
    bool InsertReferences(const std::wstring& data, bool startWord = true, bool showProgress = true);

    // Waits for the main program to end (its process when the command names one, else its
    // single-instance mutex; about 10 s at most, then it is ended) and starts it again.
    void RestartLumio(unsigned processId);

    CTracer& Tracer() { return m_tracer; }
    const proposalsmith::WorkerBuild& Build() const { return m_build; }

    // The add-in's callback interface in the word processor `app`: its COMAddIns entry under
    // this build's ProgID, the entry's Object, the interface; progress "20" after the list and
    // "30" after the object when `progress` is given. A failure shows its message (caption
    // `caption`), names the step in *step and gives null.
    struct ICallbackInterface* ReachCallback(proposalsmith::CDispatchDriver& app, const wchar_t* caption, bool progress,
                                             const wchar_t** step);

private:
    bool ShowWithBlankDocument(const wchar_t* fn, const wchar_t* caption, bool always, std::wstring& message);
    // The exit code of one dispatched command.
    int Dispatch(const std::wstring& type, const std::wstring& data, std::wstring& message);
    // Ends the run: the data layer let go, the log on disk; codes other than 0 end the
    // process at once. Returns FALSE for InitInstance.
    BOOL Finish(int code);

    const proposalsmith::WorkerBuild& m_build;
    CTracer m_tracer;
    bool m_dataLayer = false;
};

// Terminates every process of the current user whose program is `exeName` (case ignored);
// false when the processes cannot be listed.
bool KillProcessByName(const std::wstring& exeName);
