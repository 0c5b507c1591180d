// The document commands of the worker (open, new from a template, new blank, show, set the
// citation style) and the insertion of chosen references through the add-in. Each reaches the
// word processor (a running one first), writes its progress texts at fixed points and ends as
// a failure, never abnormally, when a word-processor call fails.
#include "Code/ProposalSmith/ProposalSmithApp.h"
#include "Code/ProposalSmith/WordAutomation.h"
#include "Code/ProposalSmith/WordSteps.h"
#include "Code/ProposalSmith/WorkerLog.h"
#include "Common/WordJob/ReportData.h"

using namespace proposalsmith;

namespace {

// Shown when the add-in lookup fails without a text of its own, and when the add-in is listed but
// exposes no object.
constexpr wchar_t kAddInMissing[] = L"没有找到“Vemo Lumio”的Word插件。";

// A failed word-processor call: logged, its text into the message, false.
bool CallFailed(const wchar_t* fn, const wchar_t* step, const CDispatchDriver& driver, std::wstring& message) {
    // The message is overwritten even when the driver holds no text, and it is set first because
    // the log line reads it. No box is shown here, so a caller that wants one shows it after this
    // call; the constant false lets a caller log and return in one statement.
    message = driver.FailureText();
    VEMO_LOG_AS(L"ProposalSmith", fn, CXLOG_LEVEL_MESSAGE, L"%s：%s", step, message.c_str());
    return false;
}

// Automation booleans are VT_BOOL, where true is VARIANT_TRUE (-1) and false is 0. The bool
// constructor of _variant_t makes that conversion; a long argument would arrive as VT_I4 instead.
_variant_t BoolArg(bool value) { return _variant_t(value); }

}  // namespace

// The path is checked before Word is touched, so a refused one starts no process and writes no
// progress. The drivers are locals: leaving on any path releases this worker's references, while
// the opened document stays with Word.
bool CProposalSmithApp::OpenDocument(const std::wstring& path, std::wstring& message) {
    const wchar_t* fn = L"CProposalSmithApp::OpenDocument";
    const wchar_t* caption = L"打开文档";
    if (!LocalDocumentPath(path)) {
        message = L"无法打开文档：" + LogCut(path);
        VEMO_LOG_AS(L"ProposalSmith", fn, CXLOG_LEVEL_MESSAGE, L"%s", message.c_str());
        ShowWorkerMessage(message, caption);
        return false;
    }
    ReachOptions reach{caption, "20", "35", nullptr, true, true};
    CDispatchDriver app, documents, document;
    bool started = false;
    if (!ReachWord(m_tracer, reach, message, &app, &started)) return false;
    m_tracer.Trace("60");
    if (FAILED(ShowApplication(app))) return CallFailed(fn, L"显示Word", app, message);
    if (FAILED(app.GetChild(dispid::kDocuments, &documents))) return CallFailed(fn, L"获取Word documents", app, message);
    _variant_t file(path.c_str()), readOnly = BoolArg(false), recent = BoolArg(true), revert = BoolArg(false);
    _variant_t format(0L), visible = BoolArg(true);
    VARIANT o = Omitted();
    // The sixteen arguments are matched by position alone, so an omitted one still needs its slot.
    // In the order of Word's Documents.Open, the third is ReadOnly, the fourth AddToRecentFiles,
    // the seventh Revert, the tenth Format and the twelfth Visible. One omitted VARIANT can fill
    // the other slots because arguments go by reference and it stands for no value.
    if (FAILED(documents.GetChild(dispid::kOpen, &document,
                                  {&file, &o, &readOnly, &recent, &o, &o, &revert, &o, &o, &format, &o, &visible, &o,
                                   &o, &o, &o}))) {
        // The failure text is read from documents, the driver that made the call; the box comes
        // second because CallFailed fills the message it shows.
        CallFailed(fn, L"打开文档失败", documents, message);
        ShowWorkerMessage(message, caption);
        return false;
    }
    m_tracer.Trace("95");
    BringWordToFront();
    return true;
}

// Success needs both a document made from the template and a working Activate on it. The path is
// tested first, so a refused template never reaches Word.
bool CProposalSmithApp::NewDocumentByTemplate(const std::wstring& path, std::wstring& message) {
    const wchar_t* fn = L"CProposalSmithApp::NewDocumentByTemplate";
    const wchar_t* caption = L"新建文档";
    if (!LocalDocumentPath(path)) {
        message = L"无法使用模板：" + LogCut(path);
        VEMO_LOG_AS(L"ProposalSmith", fn, CXLOG_LEVEL_MESSAGE, L"%s", message.c_str());
        ShowWorkerMessage(message, caption);
        return false;
    }
    ReachOptions reach{caption, "20"};
    CDispatchDriver app, documents, document;
    bool started = false;
    if (!ReachWord(m_tracer, reach, message, &app, &started)) return false;
    if (FAILED(ShowApplication(app))) return CallFailed(fn, L"显示Word", app, message);
    m_tracer.Trace("40");
    if (FAILED(app.GetChild(dispid::kDocuments, &documents))) return CallFailed(fn, L"获取Word documents", app, message);
    const HRESULT hr = AddDocument(documents, _variant_t(path.c_str()), Omitted(), Omitted(), Omitted(), &document);
    if (SUCCEEDED(hr)) m_tracer.Trace("80");
    // The 80 is written once the creation succeeds, so a failed Activate can still follow it. The
    // message below then comes from the driver whose call failed: documents for the creation,
    // document for Activate. When the creation reported success but gave no object, neither has a
    // text and string 106 is used.
    if (SUCCEEDED(hr) && document && SUCCEEDED(document.Invoke(dispid::kActivate, DISPATCH_METHOD, {}, nullptr))) {
        BringWordToFront();
        return true;
    }
    // No document made from the template: the failure shown, a word processor left without
    // documents quit.
    message = FAILED(hr) ? documents.FailureText() : (document ? document.FailureText() : WorkerString(106));
    VEMO_LOG_AS(L"ProposalSmith", fn, CXLOG_LEVEL_MESSAGE, L"添加Word document失败：%s", message.c_str());
    ShowWorkerMessage(message, caption);
    // Decided by what is open now, not by who started Word. If Activate failed on a new document
    // the count is at least 1 and Word stays; a count that could not be read is negative and
    // leaves Word running too.
    if (DocumentCount(documents) == 0) QuitWord(app);
    return false;
}

// The word processor shown and a blank document added: always, or only when none is open.
bool CProposalSmithApp::ShowWithBlankDocument(const wchar_t* fn, const wchar_t* caption, bool always,
                                              std::wstring& message) {
    m_tracer.Trace("2");
    ReachOptions reach{caption, "20", "35"};
    CDispatchDriver app, documents, document;
    bool started = false;
    if (!ReachWord(m_tracer, reach, message, &app, &started)) return false;
    if (FAILED(ShowApplication(app))) return CallFailed(fn, L"显示Word", app, message);
    m_tracer.Trace("65");
    if (FAILED(app.GetChild(dispid::kDocuments, &documents))) return CallFailed(fn, L"获取Word documents", app, message);
    bool add = always;
    if (!always) {
        const long count = DocumentCount(documents);
        // A negative count means the count itself could not be read. Without this test it would
        // pass as "not zero", and the command would end as a success with no document added.
        if (count < 0) return CallFailed(fn, L"获取Word document数量", documents, message);
        add = count == 0;
        if (add) VEMO_DETAIL(L"ProposalSmith", fn, L"Word document数量为0，添加一个空白文档");
    }
    // With always set, a blank document is added even beside open ones. Otherwise a count of 2
    // leaves add false and Word is only brought to the front, while a count of 0 adds one.
    // Template and new-template flag are omitted, so Word uses its defaults for them.
    if (add && FAILED(AddDocument(documents, Omitted(), Omitted(), _variant_t(0L), BoolArg(true), &document)))
        return CallFailed(fn, L"添加Word document失败", documents, message);
    m_tracer.Trace("80");
    BringWordToFront();
    return true;
}

bool CProposalSmithApp::NewBlankDocument(std::wstring& message) {
    return ShowWithBlankDocument(L"CProposalSmithApp::NewBlankDocument", L"新建空白文档", true, message);
}

bool CProposalSmithApp::ShowWord(std::wstring& message) {
    return ShowWithBlankDocument(L"CProposalSmithApp::ShowWord", L"启动Word", false, message);
}

// Walks from Word's COM add-ins to the add-in's own object and asks that for the callback
// interface, which then applies the style. A true result does not always mean a changed style: an
// add-in without the interface also ends as true. A style the add-in turns down gives false with
// no box and no new message.
bool CProposalSmithApp::SetReferenceStyle(const std::wstring& path, std::wstring& message) {
    const wchar_t* fn = L"CProposalSmithApp::SetReferenceStyle";
    const wchar_t* caption = L"设置参考文献样式";
    m_tracer.Trace("5");
    ReachOptions reach{caption, "20", nullptr, nullptr, false};
    CDispatchDriver app, addIns, addIn, object;
    bool started = false;
    if (!ReachWord(m_tracer, reach, message, &app, &started)) return false;
    m_tracer.Trace("30");
    m_tracer.Trace("40");
    // One ending for the three lookups below: no add-in collection, no entry for the ProgID, no
    // object on the entry. The user sees the same text for each, and the driver's own failure text
    // is not used.
    const auto noAddIn = [&] {
        message = WorkerString(107);
        VEMO_LOG_AS(L"ProposalSmith", fn, CXLOG_LEVEL_MESSAGE, L"%s", message.c_str());
        ShowWorkerMessage(message, caption);
        return false;
    };
    if (FAILED(app.GetChild(dispid::kComAddIns, &addIns))) return noAddIn();
    _variant_t progId(m_build.addInProgId);
    if (FAILED(addIns.GetChild(dispid::kItem, &addIn, {&progId}))) return noAddIn();
    m_tracer.Trace("50");
    if (FAILED(addIn.GetChild(dispid::kObject, &object))) return noAddIn();
    // The registration comes before the query here and in ReachCallback; keep that order when the
    // interface is asked for. GetChild fails when a property holds no object, so object.get() is
    // not null at this point.
    RegisterCallbackFaces();
    void* face = nullptr;
    if (FAILED(object.get()->QueryInterface(m_build.callbackIid, &face)) || !face) {
        VEMO_DETAIL(L"ProposalSmith", fn, L"加载项不提供引文接口，样式未改");
        return true;
    }
    // QueryInterface handed over a counted reference in a raw pointer. Nothing releases it
    // automatically, so the catch block and the normal path each call Release exactly once.
    auto* callback = static_cast<ICallbackInterface*>(face);
    bool updated = false;
    try {
        VEMO_DETAIL(L"ProposalSmith", fn, L"设置参考样式：%s", LogCut(path).c_str());
        updated = CallUpdateStyle(callback, path);
        VEMO_DETAIL(L"ProposalSmith", fn, L"设置参考样式：%s完成", LogCut(path).c_str());
    } catch (const _com_error& e) {
        callback->Release();
        message = ComErrorText(e);
        VEMO_LOG_AS(L"ProposalSmith", fn, CXLOG_LEVEL_MESSAGE, L"%s", message.c_str());
        ShowWorkerMessage(message, caption);
        return false;
    }
    callback->Release();
    if (!updated) {
        // The add-in could not use the style: the caller learns that nothing changed.
        VEMO_LOG_AS(L"ProposalSmith", fn, CXLOG_LEVEL_MESSAGE, L"设置参考样式失败：%s", LogCut(path).c_str());
        return false;
    }
    m_tracer.Trace("80");
    return true;
}

// Returns a callback reference that the caller must release, or null with *step set to a text for
// the log. The local drivers let go of the add-in objects on return; the callback holds its own
// reference and outlives them. Apart from a missing add-in collection, each failure has already
// shown its box, so callers only log the step. Log lines carry the name of InsertReferences
// whichever command calls.
ICallbackInterface* CProposalSmithApp::ReachCallback(proposalsmith::CDispatchDriver& app, const wchar_t* caption, bool progress,
                                                     const wchar_t** step) {
    const wchar_t* fn = L"CProposalSmithApp::InsertReferences";
    CDispatchDriver addIns, addIn, object;
    if (FAILED(app.GetChild(dispid::kComAddIns, &addIns))) {
        *step = L"不存在Word插件";
        return nullptr;
    }
    if (progress) m_tracer.Trace("20");
    _variant_t progId(m_build.addInProgId);
    // The entry is looked up by ProgID, not by index, so the order in which add-ins are listed
    // does not matter. The result is kept so that the log line is written for success and failure
    // alike.
    const HRESULT itemHr = addIns.GetChild(dispid::kItem, &addIn, {&progId});
    VEMO_DETAIL(L"ProposalSmith", fn, L"获取Lumio Word插件");
    if (FAILED(itemHr)) {
        const std::wstring text = addIns.FailureText().empty() ? kAddInMissing : addIns.FailureText();
        ShowWorkerMessage(text, caption);
        *step = L"获取Lumio Word插件失败";
        return nullptr;
    }
    // Reached when the add-in is registered with Word but gives out no automation object, so the
    // fixed text is used rather than the driver's.
    if (FAILED(addIn.GetChild(dispid::kObject, &object))) {
        ShowWorkerMessage(kAddInMissing, L"提示");
        *step = L"获取Lumio Word插件失败";
        return nullptr;
    }
    if (progress) m_tracer.Trace("30");
    RegisterCallbackFaces();
    void* face = nullptr;
    if (FAILED(object.get()->QueryInterface(m_build.callbackIid, &face)) || !face) {
        ShowWorkerMessage(L"Word插件实体创建失败", caption);
        *step = L"spCallback = NULL";
        return nullptr;
    }
    return static_cast<ICallbackInterface*>(face);
}

// Sends the citation data to the add-in in a document that is open, or in a new one. startWord
// permits two things: starting Word, and creating a document when none is open. With it false,
// either lack ends the command with string 105. There is no message parameter, so failures reach
// the user only through boxes shown here or in ReachCallback.
bool CProposalSmithApp::InsertReferences(const std::wstring& data, bool startWord, bool showProgress) {
    const wchar_t* fn = L"CProposalSmithApp::InsertReferences";
    const wchar_t* caption = L"插入引文";
    // Muted as a whole when showProgress is false. The text goes through "%s" so that it is never
    // read as a format string.
    const auto progress = [&](const char* text) {
        if (showProgress) m_tracer.Trace("%s", text);
    };
    progress("2");
    CLSID clsid{};
    if (FAILED(CLSIDFromProgID(kWordProgId, &clsid))) {
        ShowWorkerMessage(WorkerString(104), caption);
        VEMO_DETAIL(L"ProposalSmith", fn, L"Word.Application不存在");
        return false;
    }
    VEMO_DETAIL(L"ProposalSmith", fn, L"Word.Application存在");
    progress("4");

    CDispatchDriver app, documents, document;
    std::wstring failure;
    bool started = false;
    const HRESULT reached = RunningOrNewWord(clsid, startWord, &app, &started);
    // COM answers MK_E_UNAVAILABLE when no running instance is registered. It is tested before the
    // general failure so that the user gets the worker's own string and not the system's wording.
    if (reached == MK_E_UNAVAILABLE) {
        ShowWorkerMessage(WorkerString(105), caption);
        VEMO_DETAIL(L"ProposalSmith", fn, L"打开Word失败");
        return false;
    }
    if (FAILED(reached)) {
        ShowWorkerMessage(HResultMessage(reached), caption);
        VEMO_LOG_AS(L"ProposalSmith", fn, CXLOG_LEVEL_MESSAGE, L"CreateDispatch(Word.Application) FALSE");
        VEMO_LOG_AS(L"ProposalSmith", fn, CXLOG_LEVEL_MESSAGE, L"Word打开失败");
        return false;
    }
    VEMO_DETAIL(L"ProposalSmith", fn, started ? L"打开Word" : L"Word存在");

    progress("10");
    // The text lands in a local string and so in the log only; no box is shown for it.
    if (FAILED(app.GetChild(dispid::kDocuments, &documents))) return CallFailed(fn, L"获取Word documents", app, failure);
    VEMO_DETAIL(L"ProposalSmith", fn, L"获取Word documents");
    const long count = DocumentCount(documents);
    if (count < 0) return CallFailed(fn, L"获取Word document数量", documents, failure);
    // Becomes true only when no document was open and this run added one. With two documents open
    // it stays false and a later failure leaves Word alone; from a count of 0 the same failure
    // quits Word.
    bool created = false;
    if (count == 0) {
        VEMO_DETAIL(L"ProposalSmith", fn, L"不存在Word documents");
        if (!startWord) {
            ShowWorkerMessage(WorkerString(105), caption);
            VEMO_DETAIL(L"ProposalSmith", fn, L"不需要创建Word documents，插入引文失败");
            return false;
        }
        VEMO_DETAIL(L"ProposalSmith", fn, L"需要创建Word documents");
        // A plain document for the user's paper (never a new template).
        const HRESULT hr = AddDocument(documents, _variant_t(L""), BoolArg(false), _variant_t(0L), BoolArg(true),
                                       &document);
        VEMO_DETAIL(L"ProposalSmith", fn, L"创建Word documents");
        if (FAILED(hr) || !document) {
            ShowWorkerMessage(WorkerString(106), caption);
            VEMO_LOG_AS(L"ProposalSmith", fn, CXLOG_LEVEL_MESSAGE, L"创建Word documents失败");
            return false;
        }
        created = true;
    }
    // Every failure from here quits a word processor whose document this run made.
    const auto fail = [&](const wchar_t* step) {
        VEMO_LOG_AS(L"ProposalSmith", fn, CXLOG_LEVEL_MESSAGE, L"%s", step);
        if (created) QuitWord(app);
        return false;
    };

    progress("15");
    VEMO_DETAIL(L"ProposalSmith", fn, L"显示word");
    if (FAILED(ShowApplication(app))) return fail(L"显示Word失败");
    const wchar_t* step = nullptr;
    ICallbackInterface* callback = ReachCallback(app, caption, showProgress, &step);
    if (!callback) return fail(step);
    progress("60");
    VEMO_DETAIL(L"ProposalSmith", fn, L"before InsertReferences %s", LogCut(data).c_str());
    try {
        CallInsertReferences(callback, data);
    } catch (const _com_error& e) {
        // The reference is given back before fail, which may quit Word: the add-in should not
        // still be held by this process at that point.
        callback->Release();
        const std::wstring text = ComErrorText(e);
        ShowWorkerMessage(text, L"");
        return fail(text.c_str());
    }
    callback->Release();
    VEMO_DETAIL(L"ProposalSmith", fn, L"after InsertReferences");

    progress("80");
    _variant_t visible;
    // The type is checked before boolVal is read, since another type would leave that union member
    // meaningless. An unreadable or false Visible leads to one more attempt to show Word; its
    // result is ignored because the references are already in.
    if (FAILED(app.Invoke(dispid::kVisible, DISPATCH_PROPERTYGET, {}, &visible)) || visible.vt != VT_BOOL ||
        visible.boolVal == VARIANT_FALSE) {
        VEMO_DETAIL(L"ProposalSmith", fn, L"显示Word");
        ShowApplication(app);
    }
    BringWordToFront();
    progress("100");
    return true;
}

// Converts a page to a Word document: both paths are read from data, the source is opened
// read-only, saved under the target name and closed again. Word is reached before the source path
// is tested, so a refused path also ends through failed, which can quit a Word left empty.
bool CProposalSmithApp::SaveAsDoc(const std::wstring& data, std::wstring& message) {
    const wchar_t* fn = L"CProposalSmithApp::SaveAsDoc";
    const wchar_t* caption = L"保存为Word文档";
    // The version is looked up by ProgID, without a running Word, and later picks the file format:
    // 16 or 12 gives format 12, 11 gives format 0. A failed lookup that yields less than 12 gives
    // 0 as well.
    const int version = GetWordVersion(kWordProgId);
    m_tracer.Trace("2");
    std::wstring source, target;
    docbridge::ReadSaveAsPaths(data, &source, &target);
    ReachOptions reach{caption, "20", "35", nullptr};
    CDispatchDriver app, documents, document;
    bool started = false;
    if (!ReachWord(m_tracer, reach, message, &app, &started)) return false;
    m_tracer.Trace("55");
    if (FAILED(app.GetChild(dispid::kDocuments, &documents))) return CallFailed(fn, L"获取Word documents", app, message);
    m_tracer.Trace("60");
    // Word quits again when no document is left open (one it started for the conversion).
    const auto failed = [&](const std::wstring& text) {
        message = text;
        ShowWorkerMessage(message, caption);
        VEMO_LOG_AS(L"ProposalSmith", fn, CXLOG_LEVEL_MESSAGE, L"另存为文档失败：%s", message.c_str());
        // The count is taken after the callers have closed what they opened. With one document of
        // the user's still open it is 1 and Word keeps running.
        if (DocumentCount(documents) == 0) QuitWord(app);
        return false;
    };
    // Only a local page is opened: no URL, share or device.
    if (!LocalDocumentPath(source)) return failed(L"保存为Word文档失败。");
    _variant_t file(source.c_str()), readOnly(true), recent(false), revert(false), format(7L), visible(true);
    VARIANT o = Omitted();
    // The same positional order as in OpenDocument, but opened read-only and kept out of the
    // recent files list.
    const HRESULT opened = documents.GetChild(
        dispid::kOpen, &document,
        {&file, &o, &readOnly, &recent, &o, &o, &revert, &o, &o, &format, &o, &visible, &o, &o, &o, &o});
    m_tracer.Trace("65");
    if (FAILED(opened) || !document) return failed(L"保存为Word文档失败。");
    m_tracer.Trace("70");
    // The document format of the version: 12 (.docx) from 2007 on, else the classic one.
    _variant_t name(target.c_str()), fileFormat(version >= 12 ? 12L : 0L);
    if (FAILED(document.Invoke(dispid::kSaveAs, DISPATCH_METHOD,
                               {&name, &fileFormat, &o, &o, &o, &o, &o, &o, &o, &o, &o, &o, &o, &o, &o, &o}, nullptr))) {
        // Copied before the close, because a failing Close on the same driver would replace the
        // stored text.
        const std::wstring why = document.FailureText();
        // HRESULT dropped: the document is closed after a failure; the failure answered is the one before.
        (void)document.Invoke(dispid::kClose, DISPATCH_METHOD, {&o, &o, &o}, nullptr);
        return failed(why);
    }
    m_tracer.Trace("75");
    // The file has been saved by now, yet a document that will not close still makes the command a
    // failure; it then stays counted among the open ones.
    if (FAILED(document.Invoke(dispid::kClose, DISPATCH_METHOD, {&o, &o, &o}, nullptr)))
        return failed(document.FailureText());
    m_tracer.Trace("80");
    if (DocumentCount(documents) == 0) QuitWord(app);
    m_tracer.Trace("90");
    return true;
}
