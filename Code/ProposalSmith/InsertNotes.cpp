// InsertNotes: the chosen notes typed at the user's cursor, each note with a source record
// followed by a citation of that record made by the add-in, whose callback is reached once for
// the run (the lookup of the other command, without its progress; a failure told as it tells it).
#include <memory>

#include "Code/ProposalSmith/CallbackInterface.h"
#include "Code/ProposalSmith/ProposalSmithApp.h"
#include "Code/ProposalSmith/WordAutomation.h"
#include "Code/ProposalSmith/WordSteps.h"
#include "Code/ProposalSmith/WorkerLog.h"
#include "Common/WordJob/ReportData.h"
#include "Header/Marginalia/NoteText.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/Com/ClassTable.h"

using namespace proposalsmith;

// Gets Word, a document and the cursor ready first, and only then reads the notes, so malformed
// data is found with Word already visible. Each note is typed at the selection, and one with a
// source record is followed at once by its citation, which keeps text and citation together. Notes
// that cannot be loaded are skipped; a failure to type ends the run.
bool CProposalSmithApp::InsertNotes(const std::wstring& data) {
    const wchar_t* fn = L"CProposalSmithApp::InsertNotes";
    CLSID clsid{};
    if (FAILED(CLSIDFromProgID(kWordProgId, &clsid))) {
        VEMO_DETAIL(L"ProposalSmith", fn, L"Word.Application不存在");
        return false;
    }
    m_tracer.Trace("2");
    VEMO_DETAIL(L"ProposalSmith", fn, L"Word.Application存在");
    CDispatchDriver app, documents, document, selection;
    bool started = false;
    const HRESULT reached = RunningOrNewWord(clsid, true, &app, &started);
    if (FAILED(reached)) {
        ShowWorkerMessage(HResultMessage(reached), L"插入笔记");
        VEMO_LOG_AS(L"ProposalSmith", fn, CXLOG_LEVEL_MESSAGE, L"创建Word失败");
        return false;
    }
    VEMO_DETAIL(L"ProposalSmith", fn, started ? L"需要创建Word" : L"Word进程存在");
    // Logs and returns false, nothing more. The later fail builds on it and also quits Word when
    // this run made the only document, so it can be defined only after created is settled.
    const auto failed = [&](const wchar_t* step, const CDispatchDriver& driver) {
        VEMO_LOG_AS(L"ProposalSmith", fn, CXLOG_LEVEL_MESSAGE, L"%s：%s", step, driver.FailureText().c_str());
        return false;
    };
    m_tracer.Trace("4");
    if (FAILED(app.GetChild(dispid::kDocuments, &documents))) return failed(L"获取Word documents", app);
    const long count = DocumentCount(documents);
    if (count < 0) return failed(L"获取Word document数量", documents);
    bool created = false;
    if (count == 0) {
        VEMO_DETAIL(L"ProposalSmith", fn, L"不存在Word documents");
        VEMO_DETAIL(L"ProposalSmith", fn, L"需要创建Word documents");
        // A plain document for the user's paper (never a new template).
        if (FAILED(AddDocument(documents, _variant_t(L""), _variant_t(false), _variant_t(0L), _variant_t(true),
                               &document)) ||
            !document) {
            VEMO_LOG_AS(L"ProposalSmith", fn, CXLOG_LEVEL_MESSAGE, L"创建Word documents失败");
            return false;
        }
        // Set only when the count was 0. With documents of the user's open it stays false, and
        // fail leaves Word running.
        created = true;
    }
    const auto fail = [&](const wchar_t* step, const CDispatchDriver& driver) {
        failed(step, driver);
        if (created) QuitWord(app);
        return false;
    };
    m_tracer.Trace("6");
    VEMO_DETAIL(L"ProposalSmith", fn, L"显示Word");
    if (FAILED(ShowApplication(app))) return fail(L"显示Word", app);
    // The collection is fetched afresh once Word is visible, into the same driver, which is
    // emptied first.
    documents.Release();
    if (FAILED(app.GetChild(dispid::kDocuments, &documents))) return fail(L"获取Word documents", app);
    _variant_t first(1L);
    // Word's collections count from 1, so an empty one fails here. The item only confirms that a
    // document exists; typing goes through the application's Selection, which belongs to the
    // active window and need not be in item 1.
    if (FAILED(documents.GetChild(dispid::kItem, &document, {&first}))) return fail(L"获取Word document", documents);
    if (FAILED(app.GetChild(dispid::kSelection, &selection))) return fail(L"获取Word selection", app);
    m_tracer.Trace("8");

    docbridge::NoteList notes;
    if (!docbridge::ReadNoteList(notes, data)) {
        VEMO_LOG_AS(L"ProposalSmith", fn, CXLOG_LEVEL_MESSAGE, L"笔记数据格式不正确");
        return false;
    }
    m_tracer.Trace("10");
    // Counts notes over all units: units with 2 and 3 notes give 5. The sum is the base of the
    // percentages, and ending early on 0 means the loop never computes one against an empty total.
    long total = 0;
    for (const auto& unit : notes) total += static_cast<long>(unit.second.size());
    VEMO_DETAIL(L"ProposalSmith", fn, L"ncount = %d", static_cast<int>(total));
    if (total <= 0) {
        m_tracer.Trace("100");
        ShowApplication(app);
        VEMO_DETAIL(L"ProposalSmith", fn, L"ncount = 0");
        return true;
    }
    m_tracer.Trace("12");
    const std::wstring user = ZySysUser::Instance().GetUser();
    ISwitchboard& board = ISwitchboard::Instance();
    long done = 0;
    // The deleter calls Release, as a COM object must not be deleted. It covers the return from
    // inside the loop as well, and being declared after app, the callback is given back before the
    // drivers are.
    std::unique_ptr<ICallbackInterface, void (*)(ICallbackInterface*)> callback(nullptr, [](ICallbackInterface* c) {
        if (c) c->Release();
    });
    for (const auto& [unit, ids] : notes) {
        for (const std::wstring& noteGuid : ids) {
            std::shared_ptr<SNoteInfo> note;
            // Both tests matter, since a zero result with an empty pointer would be dereferenced
            // below. The next note is tried after the error is logged.
            if (board.GetNoteInfo(note, unit, user, noteGuid, 0, -1) != 0 || !note) {
                VEMO_LOG_AS(L"ProposalSmith", fn, CXLOG_LEVEL_MESSAGE, L"%s", board.GetLastErrorText().c_str());
                continue;
            }
            VEMO_DETAIL(L"ProposalSmith", fn, L"GetNoteInfo success, noteguid:%s", noteGuid.c_str());
            // The plain text; a note stored without it has its body's text typed, never its HTML.
            const std::wstring text = note->sTxtContent.empty() ? NoteHtmlToText(note->sHtmlContent) : note->sTxtContent;
            _variant_t typed(text.c_str());
            // Ends the whole run, unlike a failed citation. Notes typed before it stay in the
            // document, and Word is not quit even if the document was made here.
            if (FAILED(selection.Invoke(dispid::kTypeText, DISPATCH_METHOD, {&typed}, nullptr)))
                return failed(L"输入笔记失败", selection);
            if (note->sLiterGuid.empty()) continue;
            VEMO_DETAIL(L"ProposalSmith", fn, L"有来源的笔记, literguid:%s", note->sLiterGuid.c_str());
            std::shared_ptr<SLiteratureInfo> record;
            // A record that cannot be read leaves the note in place without a citation, and the
            // note still counts towards the progress below.
            if (board.GetLiteratureInfo(record, unit, user, note->sLiterGuid, 1, 0) == 0 && record) {
                VEMO_DETAIL(L"ProposalSmith", fn, L"GetLiteratureInfo success, literguid:%s，DOI：%s",
                            note->sLiterGuid.c_str(), record->sDOI.c_str());
                const std::wstring request = docbridge::BuildCitationRequest(unit, record->sDOI);
                VEMO_DETAIL(L"ProposalSmith", fn, L"before InsertReferences: %s", request.c_str());
                // The add-in is reached once for the run (again after a failed attempt, which
                // told the user); a failed citation is told and the run goes on.
                const wchar_t* step = nullptr;
                if (!callback) callback.reset(ReachCallback(app, L"插入引文", false, &step));
                if (!callback) {
                    // ReachCallback sets step on each path that returns null, so there is a text
                    // to log here.
                    VEMO_LOG_AS(L"ProposalSmith", fn, CXLOG_LEVEL_MESSAGE, L"%s", step);
                } else {
                    // The catch sits inside the loop so that an exception costs one citation only.
                    // The callback stays held after it, and the next citation uses the same
                    // reference.
                    try {
                        CallInsertReferences(callback.get(), request);
                    } catch (const _com_error& e) {
                        const std::wstring text = ComErrorText(e);
                        ShowWorkerMessage(text, L"");
                        VEMO_LOG_AS(L"ProposalSmith", fn, CXLOG_LEVEL_MESSAGE, L"%s", text.c_str());
                    }
                }
                VEMO_DETAIL(L"ProposalSmith", fn, L"after InsertReferences");
            }
            ++done;
            m_tracer.Trace("%d", NotePercent(done, total, 14));
        }
    }
    VEMO_DETAIL(L"ProposalSmith", fn, L"插入笔记到word完成");
    // The result is ignored: the notes are already in the document, so trouble showing Word does
    // not turn the run into a failure.
    ShowApplication(app);
    BringWordToFront();
    return true;
}
