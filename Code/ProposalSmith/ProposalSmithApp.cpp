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
    if (working.size() > kMaxDecodedCommand) {
        PS_ALWAYS(kInit, L"命令过长（%u 个字符），不予执行", static_cast<unsigned>(working.size()));
        return Finish(kExitCheckFailed);
    }
    PS_DETAIL(kInit, L"%s", LogCut(working).c_str());

    WorkerCommand command;
    std::wstring why;
    if (!ParseCommand(working, &command, &why)) {
        PS_ALWAYS(kInit, L"命令不予执行：%s", why.c_str());
        return Finish(kExitCheckFailed);
    }
    PS_DETAIL(kInit, L"%s", command.type.c_str());
    if (!command.pipeName.empty()) PS_DETAIL(kInit, L"%s", command.pipeName.c_str());
    if (!command.dataFile.empty()) {
        std::wstring fromFile;
        if (!TakeDataFile(command.dataFile, &fromFile, &why)) {
            PS_ALWAYS(kInit, L"数据文件不可用：%s", why.c_str());
            return Finish(kExitCheckFailed);
        }
        command.data = std::move(fromFile);
    }
    if (!command.data.empty()) working = command.data;

    if (command.type == L"RestartLumio") {
        PS_DETAIL(kInit, L"重启主程序");
        RestartLumio(command.pid);
        return Finish(kExitNormal);
    }

    // The data layer: its errors are logged, the command runs all the same.
    std::wstring message;
    ISwitchboard::Initialize(-1);
    m_dataLayer = true;
    Sleep(100);
    RecordList<SVunInfo> units;
    const std::wstring user = ZySysUser::Instance().GetUser();
    if (ISwitchboard::Instance().GetAllVun(units, user, -1) != 0) {
        message = ISwitchboard::Instance().GetLastErrorText();
        PS_ALWAYS(kInit, L"%s", message.c_str());
        if (ISwitchboard::Instance().GetAllVun(units, user, -1) != 0)
            PS_ALWAYS(kInit, L"%s", ISwitchboard::Instance().GetLastErrorText().c_str());
    }

    if (!m_tracer.Open(vemo::text::WideToAnsi(command.pipeName)) && !command.pipeName.empty())
        PS_ALWAYS(kInit, L"管道连接失败");

    return Finish(Dispatch(command.type, working, message));
}

int CProposalSmithApp::Dispatch(const std::wstring& type, const std::wstring& data, std::wstring& message) {
    if (type == L"OpenDocument") {
        PS_DETAIL(kInit, L"打开文档");
        return HandlerEnd(OpenDocument(data, message));
    }
    if (type == L"CheckWordBit") {
        PS_DETAIL(kInit, L"检测word是32位还是64位");
        const int bits = CheckWordBit(message, m_tracer);
        if (bits < 0) {
            PS_DETAIL(kInit, L"检测wordnRet < 0");
            return kExitCheckFailed;
        }
        PS_DETAIL(kInit, L"检测wordnRet = %d", bits);
        return bits;
    }
    if (type == L"SaveAsWord") {
        PS_DETAIL(kInit, L"保存为word");
        if (SaveAsDoc(data, message)) return kExitNormal;
        PS_DETAIL(kInit, L"保存为word失败nRet = 20");
        return kExitSaveFailed;
    }
    if (type == L"ShowWord") {
        PS_DETAIL(kInit, L"显示word");
        if (ShowWord(message)) return kExitNormal;
        PS_DETAIL(kInit, L"显示word失败nRet = 21");
        return kExitShowFailed;
    }
    if (type == L"NewBlankDocument") {
        PS_DETAIL(kInit, L"新建空白word");
        return HandlerEnd(NewBlankDocument(message));
    }
    if (type == L"NewDocumentByTemplate") {
        PS_DETAIL(kInit, L"新建空白word");
        const DWORD attributes = GetFileAttributesW(data.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            PS_DETAIL(kInit, L"按模板新建空白word");
            return HandlerEnd(NewDocumentByTemplate(data, message));
        }
        PS_DETAIL(kInit, L"新建空白word");
        return HandlerEnd(NewBlankDocument(message));
    }
    if (type == L"SetReferenceStyle") {
        PS_DETAIL(kInit, L"设置引文样式");
        return HandlerEnd(SetReferenceStyle(data, message));
    }
    if (type == L"ProposalSmith" || type == L"OpenReportDot") {
        PS_DETAIL(kInit, L"生成开题报告或打开开题报告模板");
        if (!HasWordOperations(data)) {
            PS_DETAIL(kInit, L"数据格式不正确");
            return kExitNormal;
        }
        ReportData report;
        if (!ReadReportData(report, data)) {
            PS_DETAIL(kInit, L"数据格式失败");
            return kExitCheckFailed;
        }
        PS_DETAIL(kInit, L"生成开题报告");
        std::wstring reportMessage;
        return HandlerEnd(ProposalSmith(report, reportMessage));
    }
    if (type == L"InsertNotes") {
        PS_DETAIL(kInit, L"插入笔记到Word");
        if (!HasNoteId(data)) {
            PS_DETAIL(kInit, L"插入笔记数据格式不正确");
            // Notes data that are no XML at all are a failed command, not an empty list.
            return IsWellFormedXml(data) ? kExitNormal : kExitHandlerFailed;
        }
        PS_DETAIL(kInit, L"插入笔记");
        if (!InsertNotes(data)) return kExitHandlerFailed;
        PS_DETAIL(kInit, L"插入笔记成功");
        return kExitNormal;
    }
    if (type == L"InsertReferences") {
        PS_DETAIL(kInit, L"插入题录到word");
        if (!InsertReferences(data, true, true)) return kExitHandlerFailed;
        PS_DETAIL(kInit, L"插入题录到word成功");
        return kExitNormal;
    }
    // "SaveAsPdf", another type or none: nothing to do.
    return kExitNormal;
}

BOOL CProposalSmithApp::Finish(int code) {
    if (code == kExitNormal) PS_DETAIL(kInit, L"操作完成，返回：%d", code);
    if (m_dataLayer) ISwitchboard::Uninitialize();
    m_dataLayer = false;
    FlushLog();
    if (code != kExitNormal) ExitProcess(static_cast<UINT>(code));
    return FALSE;
}
