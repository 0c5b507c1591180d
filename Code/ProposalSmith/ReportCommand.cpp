// The thesis-proposal report: a new document from the report template, the labelled notes
// typed under the template's bookmark of their label (each followed by a paragraph break),
// each note with a source record followed by a citation the add-in inserts.
#include <algorithm>
#include <vector>

#include "Code/ProposalSmith/ProposalSmithApp.h"
#include "Code/ProposalSmith/WordAutomation.h"
#include "Code/ProposalSmith/WordSteps.h"
#include "Code/ProposalSmith/WorkerLog.h"
#include "Common/Settings/CommonSettings.h"
#include "Header/Marginalia/NoteText.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/Com/ClassTable.h"
#include "Platform/System/SysInfo.h"
#include "Platform/Windows.h"

using namespace proposalsmith;

namespace {

constexpr wchar_t kAddInMissing[] = L"没有找到“Vemo Lumio”的Word插件。";

constexpr wchar_t kTemplateName[] = L"Vemo开题报告标准模板.dot";

bool IsFile(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The installed template under the product folder of the common documents folder; when the
// installation laid none down, the copy the build made (share/DefaultTemplate beside the
// programs' folder).
std::wstring ReportTemplatePath() {
    const std::wstring installed = GetProductFolder() + L"DefaultTemplate\\" + kTemplateName;
    if (IsFile(installed)) return installed;
    const std::wstring built = vemo::platform::ExecutableDir() + L"/../share/DefaultTemplate/" + kTemplateName;
    // With neither file present the installed path is returned, so the path that ProposalSmith
    // logs and hands to Word is the one under the product folder.
    return IsFile(built) ? built : installed;
}

}  // namespace

// Runs in one pass and stops at the first failed Word or add-in call; the document and the text
// typed so far then stay open in Word. The add-in and the bookmarks are touched only when there
// are notes to place. `data` is nested: bookmark label, then unit, then the note ids of that unit.
// A note that cannot be looked up is skipped and does not fail the report.
bool CProposalSmithApp::ProposalSmith(const docbridge::ReportData& data, std::wstring& message) {
    const wchar_t* fn = L"CProposalSmithApp::ProposalSmith";
    CLSID clsid{};
    if (FAILED(CLSIDFromProgID(kWordProgId, &clsid))) {
        message = WorkerString(104);
        VEMO_DETAIL(L"ProposalSmith", fn, L"Word.Application不存在");
        return false;
    }
    m_tracer.Trace("2");
    CDispatchDriver app, documents, document;
    bool started = false;
    const HRESULT reached = RunningOrNewWord(clsid, true, &app, &started);
    if (FAILED(reached)) {
        ShowWorkerMessage(HResultMessage(reached), L"生成开题报告");
        VEMO_LOG_AS(L"ProposalSmith", fn, CXLOG_LEVEL_MESSAGE, L"Word运行失败");
        return false;
    }
    VEMO_DETAIL(L"ProposalSmith", fn, L"Word成功运行");
    // Puts the driver's own error text into `message` and logs it with the step's name, then gives
    // false so that a caller can return it directly. The driver passed must be the one whose call
    // failed, as its FailureText is what gets reported. No message box is shown here.
    const auto failed = [&](const wchar_t* step, const CDispatchDriver& driver) {
        message = driver.FailureText();
        VEMO_LOG_AS(L"ProposalSmith", fn, CXLOG_LEVEL_MESSAGE, L"%s：%s", step, message.c_str());
        return false;
    };
    m_tracer.Trace("4");
    if (FAILED(app.GetChild(dispid::kDocuments, &documents))) return failed(L"获取Word documents", app);
    const std::wstring templatePath = ReportTemplatePath();
    VEMO_DETAIL(L"ProposalSmith", fn, L"开题报告模板路径：%s", templatePath.c_str());
    // The result is kept and tested further down, after Word is shown and the note count logged;
    // until that test `document` may be empty and must not be used.
    const HRESULT added = AddDocument(documents, _variant_t(templatePath.c_str()), _variant_t(false), _variant_t(0L),
                                      _variant_t(true), &document);
    VEMO_DETAIL(L"ProposalSmith", fn, L"Word添加模板");
    m_tracer.Trace("6");
    if (FAILED(ShowApplication(app))) return failed(L"显示Word", app);
    // Sums the notes over all labels and units: one label with units of 2 and 1 notes and another
    // with a unit of 3 give 6. Notes whose label has no bookmark in the template are counted too.
    long total = 0;
    for (const auto& [label, units] : data)
        for (const auto& [unit, notes] : units) total += static_cast<long>(notes.size());
    VEMO_DETAIL(L"ProposalSmith", fn, L"生成开题报告的笔记数量：%d", static_cast<int>(total));
    // No document from the template: a failure, not a report.
    if (FAILED(added) || !document) return failed(L"添加开题报告模板失败", documents);
    // Without notes the opened template itself is the result, so a missing add-in does not matter
    // on this path.
    if (total <= 0) {
        VEMO_DETAIL(L"ProposalSmith", fn, L"打开开题报告模板");
        BringWordToFront();
        return true;
    }
    if (FAILED(document.Invoke(dispid::kActivate, DISPATCH_METHOD, {}, nullptr))) return failed(L"激活文档", document);

    CDispatchDriver addIns, addIn, object;
    if (FAILED(app.GetChild(dispid::kComAddIns, &addIns))) return failed(L"Lumio Word插件不存在", app);
    // The entry is looked up by this build's ProgID. When the lookup fails without an error text
    // from Word, the fixed text about the missing add-in is shown in its place.
    _variant_t progId(m_build.addInProgId);
    if (FAILED(addIns.GetChild(dispid::kItem, &addIn, {&progId}))) {
        message = addIns.FailureText().empty() ? kAddInMissing : addIns.FailureText();
        ShowWorkerMessage(message, L"生成开题报告");
        VEMO_LOG_AS(L"ProposalSmith", fn, CXLOG_LEVEL_MESSAGE, L"Lumio Word插件不存在");
        return false;
    }
    if (FAILED(addIn.GetChild(dispid::kObject, &object))) {
        message = kAddInMissing;
        VEMO_LOG_AS(L"ProposalSmith", fn, CXLOG_LEVEL_MESSAGE, L"Lumio Word插件不存在");
        ShowWorkerMessage(message, L"提示");
        return false;
    }
    RegisterCallbackFaces();
    void* face = nullptr;
    // The result is not tested here: `face` stays null when the object lacks the interface. That
    // matters only once a citation is due, so a report whose notes have no source record is
    // finished without it.
    object.get()->QueryInterface(m_build.callbackIid, &face);
    // Owns the reference that QueryInterface returned, so each return below, the one in the catch
    // block included, releases it.
    std::unique_ptr<ICallbackInterface, void (*)(ICallbackInterface*)> callback(
        static_cast<ICallbackInterface*>(face), [](ICallbackInterface* c) {
            if (c) c->Release();
        });

    // The bookmark names first: typing over a bookmark's whole text removes it, which would
    // shift the indices of the ones after it.
    CDispatchDriver bookmarks;
    if (FAILED(document.GetChild(dispid::kBookmarks, &bookmarks))) return failed(L"获取书签", document);
    const long count = DocumentCount(bookmarks);
    if (count < 0) return failed(L"获取书签数量", bookmarks);
    std::vector<std::wstring> names;
    // Word's collections count from 1, so the loop runs from 1 up to and including `count`; index
    // 0 would fail.
    for (long i = 1; i <= count; ++i) {
        CDispatchDriver bookmark;
        _variant_t index(i);
        if (FAILED(bookmarks.GetChild(dispid::kItem, &bookmark, {&index}))) return failed(L"获取书签", bookmarks);
        names.push_back(GetDefaultPropertyText(bookmark));
    }

    const std::wstring user = ZySysUser::Instance().GetUser();
    ISwitchboard& board = ISwitchboard::Instance();
    long done = 0;
    // The sections are filled in the order in which the bookmarks collection gave their names, not
    // in the order of `data`. A bookmark without a matching label keeps the template's text.
    for (const std::wstring& name : names) {
        const auto section = data.find(name);  // exact, letter case included
        if (section == data.end()) continue;
        VEMO_DETAIL(L"ProposalSmith", fn, L"%s", name.c_str());
        CDispatchDriver bookmark;
        _variant_t key(name.c_str());
        // Fetched again by name, since indices may have shifted once text was typed over an
        // earlier bookmark. Selecting it sets the place where TypeText writes. If `bookmark` is
        // empty, the lookup failed and the error text is in `bookmarks`; otherwise Select failed
        // and the text is in `bookmark`.
        if (FAILED(bookmarks.GetChild(dispid::kItem, &bookmark, {&key})) ||
            FAILED(bookmark.Invoke(dispid::kSelect, DISPATCH_METHOD, {}, nullptr)))
            return failed(L"选择书签", bookmark ? bookmark : bookmarks);
        for (const auto& [unit, notes] : section->second) {
            for (const std::wstring& noteGuid : notes) {
                std::shared_ptr<SNoteInfo> note;
                // A nonzero result or an empty pointer skips the note altogether: no text, no
                // citation and no paragraph break.
                if (board.GetNoteInfo(note, unit, user, noteGuid, 0, -1) != 0 || !note) continue;
                VEMO_DETAIL(L"ProposalSmith", fn, L"GetNoteInfo success: %s", noteGuid.c_str());
                CDispatchDriver selection;
                if (FAILED(app.GetChild(dispid::kSelection, &selection))) return failed(L"获取Word selection", app);
                // The plain text is preferred; the HTML content is converted only when there is
                // none.
                const std::wstring text =
                    note->sTxtContent.empty() ? NoteHtmlToText(note->sHtmlContent) : note->sTxtContent;
                _variant_t typed(text.c_str());
                if (FAILED(selection.Invoke(dispid::kTypeText, DISPATCH_METHOD, {&typed}, nullptr)))
                    return failed(L"输入笔记失败", selection);
                if (!note->sLiterGuid.empty()) {
                    VEMO_DETAIL(L"ProposalSmith", fn, L"Note literGuid: %s", note->sLiterGuid.c_str());
                    std::shared_ptr<SLiteratureInfo> record;
                    // When the source record cannot be read, the note keeps its text and simply
                    // gets no citation.
                    if (board.GetLiteratureInfo(record, unit, user, note->sLiterGuid, 1, 0) == 0 && record) {
                        VEMO_DETAIL(L"ProposalSmith", fn, L"GetLiteratureInfo success, literguid=%s;doi=%s",
                                    note->sLiterGuid.c_str(), record->sDOI.c_str());
                        const std::wstring request = docbridge::BuildCitationRequest(unit, record->sDOI);
                        VEMO_DETAIL(L"ProposalSmith", fn, L"before InsertReferences %s", LogCut(request).c_str());
                        try {
                            // A missing interface is raised as a _com_error, so it takes the same
                            // path as a failed call: E_NOINTERFACE reaches the catch block, which
                            // tells the user and ends the run.
                            if (!callback) _com_issue_error(E_NOINTERFACE);
                            CallInsertReferences(callback.get(), request);
                        } catch (const _com_error& e) {
                            // The run stops at this note; what was typed stays.
                            message = ComErrorText(e);
                            ShowWorkerMessage(message, L"");
                            VEMO_LOG_AS(L"ProposalSmith", fn, CXLOG_LEVEL_MESSAGE, L"%s", message.c_str());
                            return false;
                        }
                        VEMO_DETAIL(L"ProposalSmith", fn, L"after InsertReferences");
                    }
                    ++done;
                    m_tracer.Trace("%d", NotePercent(done, total, 10));
                }
                // Typed after the citation call, so the add-in is asked for the citation while no
                // break has yet been written behind the note's text.
                _variant_t paragraph(L"\r\n");
                if (FAILED(selection.Invoke(dispid::kTypeText, DISPATCH_METHOD, {&paragraph}, nullptr)))
                    return failed(L"输入换行失败", selection);
            }
        }
    }
    VEMO_DETAIL(L"ProposalSmith", fn, L"生成开题报告完成");
    ShowApplication(app);
    BringWordToFront();
    return true;
}
