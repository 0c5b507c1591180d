/*
 * Runs one command taken from the process's command line and ends the process with an exit code
 * that tells the outcome. InitInstance decodes and parses the line, lets a data file replace
 * inline data, starts the data layer and opens the progress pipe, then passes the type and data to
 * Dispatch. Dispatch picks the handler by the type's text and turns its result into an exit code.
 * Each end of InitInstance goes through Finish, which undoes the data layer if m_dataLayer says it
 * was started and flushes the log before leaving.
 */
#include "Code/ProposalSmith/ProposalSmithApp.h"

#include "Code/ProposalSmith/WordAutomation.h"
#include "Code/ProposalSmith/WorkerLog.h"
#include "Common/WordJob/CommandProtocol.h"
#include "Common/WordJob/DataFile.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/Com/ClassTable.h"
#include "Platform/Text/CodePage.h"
#include "Platform/Windows.h"

using namespace proposalsmith;
using namespace docbridge;

namespace {

// The log name used by Dispatch and Finish too, so their lines appear under InitInstance.
constexpr const wchar_t* kInit = L"CProposalSmithApp::InitInstance";

// The handlers' ends: exit code of a handler's result.
int HandlerEnd(bool ok) { return ok ? kExitNormal : kExitHandlerFailed; }

}  // namespace

CProposalSmithApp::CProposalSmithApp(const WorkerBuild& build) : CWinApp(L"ProposalSmith"), m_build(build) {}

CProposalSmithApp::~CProposalSmithApp() = default;

BOOL CProposalSmithApp::InitInstance() {
    CWinApp::InitInstance();
    const LPCWSTR line = GetCommandLineW();
    std::wstring working = DecodeCommandLine(line ? line : L"");
    // The length is tested before the text is logged or parsed, so an oversized command costs no
    // further work. A command of exactly kMaxDecodedCommand characters still passes.
    if (working.size() > kMaxDecodedCommand) {
        VEMO_LOG_AS(L"ProposalSmith", kInit, CXLOG_LEVEL_MESSAGE, L"命令过长（%u 个字符），不予执行",
                    static_cast<unsigned>(working.size()));
        return Finish(kExitCheckFailed);
    }
    VEMO_DETAIL(L"ProposalSmith", kInit, L"%s", LogCut(working).c_str());

    WorkerCommand command;
    std::wstring why;
    if (!ParseCommand(working, &command, &why)) {
        VEMO_LOG_AS(L"ProposalSmith", kInit, CXLOG_LEVEL_MESSAGE, L"命令不予执行：%s", why.c_str());
        return Finish(kExitCheckFailed);
    }
    VEMO_DETAIL(L"ProposalSmith", kInit, L"%s", command.type.c_str());
    if (!command.pipeName.empty()) VEMO_DETAIL(L"ProposalSmith", kInit, L"%s", command.pipeName.c_str());
    if (!command.dataFile.empty()) {
        std::wstring fromFile;
        // The file's text replaces data given on the line itself. A file that cannot be taken
        // stops the command here, before the data layer or Word is involved.
        if (!TakeDataFile(command.dataFile, &fromFile, &why)) {
            VEMO_LOG_AS(L"ProposalSmith", kInit, CXLOG_LEVEL_MESSAGE, L"数据文件不可用：%s", why.c_str());
            return Finish(kExitCheckFailed);
        }
        command.data = std::move(fromFile);
    }
    // With data present, the handlers get only that. Without it, working stays the whole decoded
    // command line and is what Dispatch passes on.
    if (!command.data.empty()) working = command.data;

    // Handled before the data layer starts, so m_dataLayer is still false and Finish has nothing
    // to shut down.
    if (command.type == L"RestartLumio") {
        VEMO_DETAIL(L"ProposalSmith", kInit, L"重启主程序");
        RestartLumio(command.pid);
        return Finish(kExitNormal);
    }

    // The data layer: its errors are logged, the command runs all the same.
    std::wstring message;
    ISwitchboard::Initialize(-1);
    // Set right after Initialize so that Finish pairs it with one Uninitialize.
    m_dataLayer = true;
    Sleep(100);
    RecordList<SVunInfo> units;
    const std::wstring user = ZySysUser::Instance().GetUser();
    // A failed read is tried once more. The first failure's text stays in message, which goes on
    // to Dispatch, and a second failure is only logged.
    if (ISwitchboard::Instance().GetAllVun(units, user, -1) != 0) {
        message = ISwitchboard::Instance().GetLastErrorText();
        VEMO_LOG_AS(L"ProposalSmith", kInit, CXLOG_LEVEL_MESSAGE, L"%s", message.c_str());
        if (ISwitchboard::Instance().GetAllVun(units, user, -1) != 0)
            VEMO_LOG_AS(L"ProposalSmith", kInit, CXLOG_LEVEL_MESSAGE, L"%s",
                        ISwitchboard::Instance().GetLastErrorText().c_str());
    }

    // A missing pipe never stops the command; progress is an extra. The failure is logged only
    // when a pipe name was given.
    if (!m_tracer.Open(vemo::text::WideToAnsi(command.pipeName)) && !command.pipeName.empty())
        VEMO_LOG_AS(L"ProposalSmith", kInit, CXLOG_LEVEL_MESSAGE, L"管道连接失败");

    return Finish(Dispatch(command.type, working, message));
}

// Returns the process exit code. Most types map success to kExitNormal and failure to a failure
// code; an unknown type counts as success.
int CProposalSmithApp::Dispatch(const std::wstring& type, const std::wstring& data, std::wstring& message) {
    if (type == L"OpenDocument") {
        VEMO_DETAIL(L"ProposalSmith", kInit, L"打开文档");
        return HandlerEnd(OpenDocument(data, message));
    }
    if (type == L"CheckWordBit") {
        VEMO_DETAIL(L"ProposalSmith", kInit, L"检测word是32位还是64位");
        // Here the exit code carries the answer: a result of 0 or more is returned unchanged for
        // the caller to read, and only a negative one becomes kExitCheckFailed.
        const int bits = CheckWordBit(message, m_tracer);
        if (bits < 0) {
            VEMO_DETAIL(L"ProposalSmith", kInit, L"检测wordnRet < 0");
            return kExitCheckFailed;
        }
        VEMO_DETAIL(L"ProposalSmith", kInit, L"检测wordnRet = %d", bits);
        return bits;
    }
    if (type == L"SaveAsWord") {
        VEMO_DETAIL(L"ProposalSmith", kInit, L"保存为word");
        if (SaveAsDoc(data, message)) return kExitNormal;
        VEMO_DETAIL(L"ProposalSmith", kInit, L"保存为word失败nRet = 20");
        return kExitSaveFailed;
    }
    if (type == L"ShowWord") {
        VEMO_DETAIL(L"ProposalSmith", kInit, L"显示word");
        if (ShowWord(message)) return kExitNormal;
        VEMO_DETAIL(L"ProposalSmith", kInit, L"显示word失败nRet = 21");
        return kExitShowFailed;
    }
    if (type == L"NewBlankDocument") {
        VEMO_DETAIL(L"ProposalSmith", kInit, L"新建空白word");
        return HandlerEnd(NewBlankDocument(message));
    }
    if (type == L"NewDocumentByTemplate") {
        VEMO_DETAIL(L"ProposalSmith", kInit, L"新建空白word");
        const DWORD attributes = GetFileAttributesW(data.c_str());
        // A template that is missing, unreadable or a directory is no error: the user gets a blank
        // document, and the exit code then reports on that one.
        if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            VEMO_DETAIL(L"ProposalSmith", kInit, L"按模板新建空白word");
            return HandlerEnd(NewDocumentByTemplate(data, message));
        }
        VEMO_DETAIL(L"ProposalSmith", kInit, L"新建空白word");
        return HandlerEnd(NewBlankDocument(message));
    }
    if (type == L"SetReferenceStyle") {
        VEMO_DETAIL(L"ProposalSmith", kInit, L"设置引文样式");
        return HandlerEnd(SetReferenceStyle(data, message));
    }
    if (type == L"ProposalSmith" || type == L"OpenReportDot") {
        VEMO_DETAIL(L"ProposalSmith", kInit, L"生成开题报告或打开开题报告模板");
        // Data without any Word operation ends as success with nothing done, while data that has
        // them but cannot be read as a report is kExitCheckFailed.
        if (!HasWordOperations(data)) {
            VEMO_DETAIL(L"ProposalSmith", kInit, L"数据格式不正确");
            return kExitNormal;
        }
        ReportData report;
        if (!ReadReportData(report, data)) {
            VEMO_DETAIL(L"ProposalSmith", kInit, L"数据格式失败");
            return kExitCheckFailed;
        }
        VEMO_DETAIL(L"ProposalSmith", kInit, L"生成开题报告");
        std::wstring reportMessage;
        return HandlerEnd(ProposalSmith(report, reportMessage));
    }
    if (type == L"InsertNotes") {
        VEMO_DETAIL(L"ProposalSmith", kInit, L"插入笔记到Word");
        // Well-formed XML without a note id has nothing to insert and ends as kExitNormal without
        // reaching Word.
        if (!HasNoteId(data)) {
            VEMO_DETAIL(L"ProposalSmith", kInit, L"插入笔记数据格式不正确");
            // Notes data that are no XML at all are a failed command, not an empty list.
            return IsWellFormedXml(data) ? kExitNormal : kExitHandlerFailed;
        }
        VEMO_DETAIL(L"ProposalSmith", kInit, L"插入笔记");
        if (!InsertNotes(data)) return kExitHandlerFailed;
        VEMO_DETAIL(L"ProposalSmith", kInit, L"插入笔记成功");
        return kExitNormal;
    }
    if (type == L"InsertReferences") {
        VEMO_DETAIL(L"ProposalSmith", kInit, L"插入题录到word");
        if (!InsertReferences(data, true, true)) return kExitHandlerFailed;
        VEMO_DETAIL(L"ProposalSmith", kInit, L"插入题录到word成功");
        return kExitNormal;
    }
    // "SaveAsPdf", another type or none: nothing to do.
    return kExitNormal;
}

// The order matters: the data layer goes down first so that anything it logs is still flushed, and
// the flush precedes ExitProcess, which returns to no caller and runs no destructors of local
// objects. A normal end returns FALSE instead, which from InitInstance makes MFC close the
// application without a message loop. A non-negative CheckWordBit answer other than kExitNormal
// also leaves through ExitProcess.
BOOL CProposalSmithApp::Finish(int code) {
    if (code == kExitNormal) VEMO_DETAIL(L"ProposalSmith", kInit, L"操作完成，返回：%d", code);
    if (m_dataLayer) ISwitchboard::Uninitialize();
    m_dataLayer = false;
    FlushLog();
    if (code != kExitNormal) ExitProcess(static_cast<UINT>(code));
    return FALSE;
}
