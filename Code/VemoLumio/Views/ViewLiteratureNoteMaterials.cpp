// The reading view's annotations and note materials: highlight and underline of the text
// selection, the excerpts for the three sections of a thesis proposal and the quick note
// (page notes of type "KnowledgePoint" with their label), the note written in the note
// editor, the deletion of the chosen page note, and the callbacks that keep the page-note
// pane, the literature-note window and the annotation set in step.
//
// A page note is made from the selection's note pieces (the reader marks one on each page of
// the selection and reports each as made, so the page-note pane holds them), anchored on the
// last one. A selection over three pages or more (its last page three or more after its
// first) is refused. The commands of the temporary units are refused before they get here
// (CViewLiterature::OnCommand).

#include "Code/VemoLumio/Reading/WndNoteEdit.h"
#include "Code/VemoLumio/Views/ViewLiterature.h"
#include "Code/VemoLumio/Workspace/GlobalRes.h"
#include "Code/VemoLumio/Workspace/UsageRecords.h"
#include "Header/DocReader/DocReaderIds.h"
#include "Header/Marginalia/ILiteratureNote.h"
#include "Header/Marginalia/IMarginalia.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/Text/Unicode.h"

namespace View {

namespace {

namespace com = vemo::platform::com;

constexpr UINT kCmdDeleteNote = 32846, kCmdDeleteAllOfNote = 32847, kCmdUnderline = 32978, kCmdLiteratureNote = 32845;
constexpr UINT kCmdAddNote = 32906;
constexpr int kLongSelectionPages = 3;
constexpr int kTitleUnits = 14;
constexpr int kAddNoteUsage = 600;
constexpr wchar_t kNoteType[] = L"KnowledgePoint";
constexpr wchar_t kTooLong[] = L"所选内容过长，请重新选择内容再进行此操作。";

struct SMaterial {
    UINT id;
    const wchar_t* label;
    int usageCode;
};
constexpr SMaterial kMaterials[] = {
    {32841, L"背景及意义", 807},
    {32842, L"国内发展现状", 805},
    {32843, L"国外发展现状", 806},
    {32844, L"", 808},
};

// The selection's text without its line breaks.
std::wstring JoinedLines(std::wstring text) {
    for (size_t at; (at = text.find(L"\r\n")) != std::wstring::npos;) text.erase(at, 2);
    return text;
}

// The first `count` UTF-16 code units of the text (a pair never cut).
std::wstring FirstUnits(const std::wstring& text, int count) {
    std::u16string units = vemo::text::WideToUtf16(text);
    if (units.size() > static_cast<size_t>(count)) {
        units.resize(static_cast<size_t>(count));
        if (!units.empty() && units.back() >= 0xD800 && units.back() < 0xDC00) units.pop_back();
    }
    return vemo::text::Utf16ToWide(units);
}

}  // namespace

bool CViewLiterature::IsLongSelection(const SReaderSelection& selection) {
    return selection.present && selection.lastPage - selection.firstPage >= kLongSelectionPages;
}

void CViewLiterature::ResetSelection() {
    Call(kReaderTool, {com::IntVariant(1)}, nullptr, DISPATCH_PROPERTYPUT);
    m_nTool = 1;
    m_nSelKind = 0;
    m_bTextSelected = false;
}

void CViewLiterature::CloseNoteCommands() {
    EnableNoteCommands(false, true);
    SetCommandEnabled(kCmdUnderline, false);
}

void CViewLiterature::SetCanDeleteNote(bool can) {
    m_bCanDeleteNote = can;
    SetCommandEnabled(kCmdDeleteNote, can);
}

void CViewLiterature::RefuseLongSelection() {
    ResetSelection();
    HideFloatBar();
    CloseNoteCommands();
    m_bCanDeleteNote = false;
    CGlobalRes::Instance().MessageBox(m_hWnd, kTooLong, L"提示", MB_OK | MB_ICONINFORMATION);
    SetCommandEnabled(kCmdDeleteNote, false);
}

IDispatch* CViewLiterature::MarkNotePieces(int mark) {
    m_pendingPieces.clear();
    m_bCollectPieces = true;
    VARIANT made;
    VariantInit(&made);
    Call(kReaderMarkSelection, {com::IntVariant(mark), com::IntVariant(-1)}, &made);
    m_bCollectPieces = false;
    IDispatch* piece = com::ArgObject(made);
    if (piece) piece->AddRef();
    VariantClear(&made);
    return piece;
}

void CViewLiterature::RemovePendingPieces() {
    for (const auto& [id, page] : m_pendingPieces)
        Call(kReaderRemoveAnnotation, {com::TextVariant(id), com::IntVariant(page)});
    m_pendingPieces.clear();
}

bool CViewLiterature::AddPageNote(const std::vector<std::wstring>& labels, bool highlight) {
    IMarginalia* pane = NotePane();
    if (!pane) return false;
    pane->BeginNoteSelection(1);
    if (highlight) Call(kReaderPen, {com::IntVariant(1)}, nullptr, DISPATCH_PROPERTYPUT);
    // The highlight's pieces stay highlights (the annotation set lists them so), the other
    // notes' are note pieces.
    IDispatch* piece = MarkNotePieces(highlight ? kReaderMarkHighlightNote : kReaderMarkNotePieces);
    const bool added = piece && pane->AddNoteFromSelection(piece, kNoteType, &labels) != 0;
    if (piece) piece->Release();
    ResetSelection();
    if (highlight) Call(kReaderPen, {com::IntVariant(0)}, nullptr, DISPATCH_PROPERTYPUT);
    m_pendingPieces.clear();
    return added;
}

void CViewLiterature::OnHighlight() {
    if (!m_bOpened || !m_bTextSelected || !m_spLiterature) return;
    if (m_spReader) {
        const int mode = ReadHighlightNoteSet(1);
        if (mode == 0) {
            VARIANT made;
            VariantInit(&made);
            Call(kReaderMarkSelection, {com::IntVariant(1), com::IntVariant(-1)}, &made);
            VariantClear(&made);
            ResetSelection();
        } else if (mode == 1) {
            AddPageNote({L""}, true);
        }
        if (mode == 0 || mode == 1) {
            CloseNoteCommands();
            SetCanDeleteNote(true);
        }
    }
    HideFloatBar();
}

void CViewLiterature::OnUnderline() {
    if (!m_bOpened || !m_bTextSelected || !m_spLiterature) return;
    if (m_spReader) {
        Call(kReaderPen, {com::IntVariant(0)}, nullptr, DISPATCH_PROPERTYPUT);
        VARIANT made;
        VariantInit(&made);
        Call(kReaderMarkSelection, {com::IntVariant(2), com::IntVariant(-1)}, &made);
        VariantClear(&made);
        ResetSelection();
        CloseNoteCommands();
        SetCanDeleteNote(false);
    }
    HideFloatBar();
}

void CViewLiterature::OnNoteMaterialCmd(UINT id) {
    if (!m_spLiterature || !m_spReader) return;
    if (id == kCmdAddNote) return AddNoteInEditor();
    const SMaterial* material = nullptr;
    for (const SMaterial& m : kMaterials)
        if (m.id == id) material = &m;
    if (!material) return;
    const SReaderSelection selection = ReaderSelection();
    const std::wstring text = selection.present ? JoinedLines(selection.text) : std::wstring();
    if (IsLongSelection(selection)) return RefuseLongSelection();
    if (selection.present) AddPageNote({material->label}, false);
    else ResetSelection();
    HideFloatBar();
    CollectOperation(material->usageCode, text);
    CloseNoteCommands();
    SetCanDeleteNote(true);
}

void CViewLiterature::AddNoteInEditor() {
    CWndNoteEdit editor(CWndNoteEdit::kEditorWindow);
    auto note = std::make_shared<SNoteInfo>();
    note->sVunGuid = m_sVunGuid;
    editor.MarkPrefilled();
    const SReaderSelection selection = ReaderSelection();
    if (IsLongSelection(selection)) return RefuseLongSelection();
    IMarginalia* pane = NotePane();
    if (selection.present && pane) {
        const std::wstring text = JoinedLines(selection.text);
        note->sTitle = FirstUnits(text, kTitleUnits);
        note->sHtmlContent = text;
        note->sTxtContent = text;
        note->sLiterGuid = m_sObjGuid;
        pane->BeginNoteSelection(1);
        IDispatch* piece = MarkNotePieces(kReaderMarkNotePieces);
        if (piece) {
            VARIANT v;
            if (com::GetProperty(piece, kAnnotationId, &v)) com::ArgText(v, &note->sPosID);
            VariantClear(&v);
        }
        std::set<std::wstring> chosen;
        if (!piece || !editor.EditNote(m_hWnd, note, 1, &chosen)) {
            // Not saved: the note's marks leave the document again, nothing is stored.
            if (piece) piece->Release();
            HideFloatBar();
            RemovePendingPieces();
            ResetSelection();
            SetCommandEnabled(kCmdDeleteNote, m_bCanDeleteNote);
            CloseNoteCommands();
            return;
        }
        std::vector<std::wstring> labels(chosen.begin(), chosen.end());
        if (labels.empty()) labels.emplace_back();
        pane->AddEditedNote(note, piece, kNoteType, &labels);
        piece->Release();
        m_pendingPieces.clear();
        ResetSelection();
        CollectOperation(kAddNoteUsage, text);
    }
    m_bCanDeleteNote = true;
    HideFloatBar();
    SetCommandEnabled(kCmdDeleteNote, true);
    CloseNoteCommands();
}

void CViewLiterature::OnDeleteNoteMaterial(UINT id) {
    IMarginalia* pane = NotePane();
    if (!pane) return;
    pane->DeleteNote(L"", id == kCmdDeleteAllOfNote ? 1 : 0, 1);
    SetCommandEnabled(kCmdDeleteNote, false);
}

// Reads the note the id names in the shown record's unit (query flags as the caller gives).
std::shared_ptr<SNoteInfo> CViewLiterature::ReadNote(const std::wstring& unitGuid, const std::wstring& id, int byPos,
                                                     int mask) {
    std::shared_ptr<SNoteInfo> note;
    if (ISwitchboard::Instance().GetNoteInfo(note, unitGuid, ZySysUser::Instance().GetUser(), id, byPos, mask) != 0)
        return nullptr;
    return note;
}

// The frame shows the note in the note list.
void CViewLiterature::OpenNoteInList(const std::wstring& posId) {
    if (!m_bOpened || !m_spReader || !m_spItem) return;
    const auto note = ReadNote(m_spItem->sVunGuid, posId, 1, 2);
    if (!note) return;
    auto item = std::make_shared<SItemData>();
    item->nType = eItemNoteRoot;
    item->sVunGuid = m_spItem->sVunGuid;
    item->sObjGuid = note->sNoteGuid;
    CGlobalRes::Instance().SendNotifyToFrame(item, 0, true);
}

int CViewLiterature::OnMarginaliaNotify(const std::wstring& id, int type, int value) {
    if (type == eNoteNotifySelected) {
        if (m_spLiteratureNote) m_spLiteratureNote->LocateNote(id.c_str());
        SetCanDeleteNote(value != 0);
    } else if (type == eNoteNotifyJump) {
        OpenNoteInList(id);
    } else if (type == eNoteNotifyOmit) {
        if (!(m_nPaneMask & 2)) OnCommand(kCmdLiteratureNote, 0);
    }
    return 1;
}

int CViewLiterature::OnLiteratureNoteNotify(const std::wstring& id, int type, int value) {
    IMarginalia* pane = m_spMarginalia.get();
    if (!pane) return 0;
    if (type == 1) {
        pane->SelectNote(id.c_str(), 1);
        SyncScrollPos();
        SetCanDeleteNote(value != 0);
    } else if (type == 2) {
        OpenNoteInList(id);
    }
    return 1;
}

void CViewLiterature::LocateNoteByGuid(const std::wstring& noteGuid, const SItemData& item) {
    if (noteGuid.empty()) return;
    const auto note = ReadNote(item.sVunGuid, noteGuid, 0, -1);
    if (!note) return;
    if (m_spLiteratureNote) m_spLiteratureNote->LocateNote(note->sPosID.c_str());
    if (m_spMarginalia) m_spMarginalia->SelectNote(note->sPosID.c_str(), 1);
    SyncScrollPos();
}

void CViewLiterature::OnDeleteNoteNotice(Text noteGuid, Text vunGuid, Text, int) {
    if (!m_bOpened || !m_spItem || m_spItem->sVunGuid != std::wstring(vunGuid) || !m_spMarginalia) return;
    if (std::wstring(noteGuid) == m_sObjGuid) return;
    if (const auto note = ReadNote(vunGuid, noteGuid, 0, 0x10002)) m_spMarginalia->DeleteNote(note->sPosID, 0, 0);
}

void CViewLiterature::OnRestoreRecycleNoteNotice(Text noteGuid, Text vunGuid) {
    if (!m_bOpened || !m_spItem || m_spItem->sVunGuid != std::wstring(vunGuid) || !m_spMarginalia) return;
    const auto note = ReadNote(vunGuid, noteGuid, 0, 0x10002);
    if (!note) return;
    if (note->sLiterGuid == m_sObjGuid) m_spMarginalia->RestoreNote(note->sPosID);
    if (m_spSidePanes) m_spSidePanes->LoadNoteSets(m_spReader);
}

}  // namespace View
