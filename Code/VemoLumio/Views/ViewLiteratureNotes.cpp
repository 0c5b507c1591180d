// The reading view's stored marks: the note package loaded into the reader when a record
// opens, the marks update of the reading record, and notes added elsewhere.

#include <cwctype>
#include <functional>

#include "Code/VemoLumio/Reading/NotePackage.h"
#include "Code/VemoLumio/Views/ViewLiterature.h"
#include "Common/Log/CxLog.h"
#include "Header/DocReader/DocReaderIds.h"
#include "Header/Marginalia/IMarginalia.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/Text/NoCase.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Xml/XmlDom.h"

namespace View {

namespace {

namespace com = vemo::platform::com;

std::wstring g_packageCopy;

VARIANT NullObject() { return com::LentObjectVariant(nullptr); }

constexpr int kNoteRequestAttempts = 3;

// One of the note requests of a package, asked again while it fails (a data server busy with
// other clients may refuse a connection or answer too late); the last code.
int AskNotes(const wchar_t* what, const std::function<int(RecordList<SNoteInfo>&)>& request,
             RecordList<SNoteInfo>& out) {
    int rc = 0;
    for (int attempt = 1; attempt <= kNoteRequestAttempts; ++attempt) {
        out.clear();
        if ((rc = request(out)) == 0) return 0;
        CXLOG_MSG(L"note package: %s failed %d(%x), attempt %d", what, rc, rc, attempt);
        if (attempt < kNoteRequestAttempts) Sleep(static_cast<DWORD>(100 * attempt));
    }
    return rc;
}

}  // namespace

void CViewLiterature::SetPackageCopyPath(const std::wstring& path) { g_packageCopy = path; }

IMarginalia* CViewLiterature::NotePane() {
    if (!m_spMarginalia && m_hWnd) NewMarginalia();
    return m_spMarginalia.get();
}

int CViewLiterature::BuildNotePackage(std::shared_ptr<SItemData> item) {
    if (!item) return 1;
    ISwitchboard& sb = ISwitchboard::Instance();
    const std::wstring user = ZySysUser::Instance().GetUser();
    RecordList<SNoteInfo> notes, noteItems, comments;
    const std::wstring& vun = item->sVunGuid;
    int rc = AskNotes(L"the notes", [&](RecordList<SNoteInfo>& out) {
        return sb.GetNoteInfoByLiterGuid(out, vun, user, m_sObjGuid, -1);
    }, notes);
    if (rc == 0)
        rc = AskNotes(L"the note items", [&](RecordList<SNoteInfo>& out) {
            return sb.GetNoteItemsOfLiterature(out, vun, user, m_sObjGuid, -1);
        }, noteItems);
    if (rc == 0)
        rc = AskNotes(L"the comments", [&](RecordList<SNoteInfo>& out) {
            return sb.GetCommentsByLiterGuid(out, vun, user, m_sObjGuid, -1);
        }, comments);
    if (rc != 0) {
        // A package without the notes that could not be read would show the record unmarked
        // and have its marks stored again as new notes: the reader gets none.
        CXLOG_MSG(L"the notes of %s could not be read (%d): no note package is loaded", m_sObjGuid.c_str(), rc);
        return 0;
    }
    const SNotePackage package =
        MergeNotePackage({&notes, &noteItems, &comments}, m_spLiterature ? m_spLiterature->sDOI : L"");
    MigrateStoredAnnotations(package.noteIds);

    // A private file of its own, never one beside the full text: a user's file of that name
    // stays, and a link planted in the shared folder cannot redirect the write.
    const std::string bytes = vemo::text::WideToUtf8(package.xml);
    const std::wstring path = WritePrivateTempFile(bytes);
    if (path.empty()) return 1;
    if (!g_packageCopy.empty()) CopyFileW(path.c_str(), g_packageCopy.c_str(), FALSE);
    VARIANT ok;
    VariantInit(&ok);
    Call(kReaderLoadNotes, {com::TextVariant(path), com::IntVariant(1), NullObject(), com::IntVariant(1),
                            com::IntVariant(1)},
         &ok);
    if (ok.vt == VT_BOOL && ok.boolVal == VARIANT_TRUE) {
        VARIANT lists;
        VariantInit(&lists);
        Call(kReaderNoteLists, {}, &lists);
        IDispatch* all = com::ArgObject(lists);
        const int n = ReaderListCount(all);
        if (IDispatch* last = n > 0 ? ReaderListItem(all, n - 1) : nullptr) {
            Call(kReaderLastNoteList, {com::LentObjectVariant(last)});
            last->Release();
        }
        VariantClear(&lists);
    }
    VariantClear(&ok);
    DeleteFileW(path.c_str());
    return 1;
}

void CViewLiterature::MigrateStoredAnnotations(const std::set<std::wstring>& existingIds) {
    ISwitchboard& sb = ISwitchboard::Instance();
    const std::wstring user = ZySysUser::Instance().GetUser();
    if (!m_spReadInfo) {
        std::shared_ptr<SLiteratureRelate> relate;
        if (sb.GetLiteratureAppendix(relate, m_sVunGuid, user, m_sObjGuid, -1) != 0 || !relate) return;
        m_spReadInfo = relate;
    }
    if (m_spReadInfo->sMarkPos.empty()) return;
    // Synced text: parsed without a document type or entities, and every id compared as a
    // value, never put into a query.
    IXMLDOMDocumentPtr doc = CreateDOMDocument();
    if (!doc || doc->loadXML(m_spReadInfo->sMarkPos) != VARIANT_TRUE) return;
    IXMLDOMNodeListPtr items = doc->selectNodes(L"//Item");
    if (!items || items->length() == 0) return;
    // The literature's annotation notes, read once: an item that has one is not added again.
    RecordList<SNoteInfo> comments;
    if (sb.GetCommentsByLiterGuid(comments, m_sVunGuid, user, m_sObjGuid, -1) != 0) return;
    std::set<std::wstring> commented;
    for (const auto& c : comments)
        if (c) commented.insert(c->sPosID);
    bool changed = false;
    for (long i = 0; i < items->length(); ++i) {
        IXMLDOMNodePtr item = items->item(i);
        const std::wstring id = item->getAttribute(L"id");
        if (id.empty()) continue;  // not converted: it stays
        bool converted = existingIds.count(id) != 0 || commented.count(id) != 0;
        if (!converted) {
            auto note = std::make_shared<SNoteInfo>();
            note->nMask = -1;
            note->nTypeId = 10;
            note->sComments = item->xml();
            note->sVunGuid = m_sVunGuid;
            note->sUserId = user;
            note->sLiterGuid = m_sObjGuid;
            note->sPosID = id;
            const int rc = sb.AddNote(note, {}, m_sVunGuid, user, 0);
            converted = rc == 0;
            if (!converted) CXLOG_MSG(L"stored annotation %s of %s not converted (%d): it stays", id.c_str(), m_sObjGuid.c_str(), rc);
        }
        if (!converted) continue;
        if (IXMLDOMNodePtr parent = item->parentNode()) parent->removeChild(item);
        changed = true;
    }
    if (!changed) return;
    // What is left: nothing once every item went, else the items that stay.
    IXMLDOMNodeListPtr left = doc->selectNodes(L"//Item");
    const std::wstring rest = left && left->length() > 0 ? doc->xml() : std::wstring();
    auto update = std::make_shared<SLiteratureRelate>();
    update->sLiterGuid = m_sObjGuid;
    update->sMarkPos = rest;
    update->nMask = 0x20;
    if (sb.UpdateLiteratureAppendix(update, m_sVunGuid, user, L"", 1) == 0) m_spReadInfo->sMarkPos = rest;
}

// A note of the open record that the reader lacks: the page-note pane shows it, and its
// items are marked in the reader.
void CViewLiterature::OnAddNoteNotice(std::shared_ptr<SNoteInfo> note, const std::vector<std::wstring>& labels,
                                      const std::wstring& vunGuid, const std::wstring& user) {
    (void)labels, (void)user;
    if (!note || !m_bOpened || !m_spReader || !m_spItem) return;
    if (vunGuid != m_spItem->sVunGuid || note->sLiterGuid != m_sObjGuid) return;
    VARIANT r;
    VariantInit(&r);
    Call(kReaderAnnotations, {}, &r);
    IDispatch* list = com::ArgObject(r);
    bool known = false;
    const int n = ReaderListCount(list);
    for (int i = 0; i < n && !known; ++i) {
        if (IDispatch* a = ReaderListItem(list, i)) {
            known = vemo::text::EqualsNoCaseInLocale(AnnotationId(a), note->sPosID);
            a->Release();
        }
    }
    VariantClear(&r);
    if (known) return;
    if (IMarginalia* pane = NotePane()) pane->SelectNote(note->sPosID.c_str(), 0);
    LoadNoteIntoReader(*note);
    if (m_spSidePanes) m_spSidePanes->RefreshNoteSets(m_spReader);
}

void CViewLiterature::LoadNoteIntoReader(const SNoteInfo& note) {
    const std::vector<std::shared_ptr<SNoteInfo>> one{std::make_shared<SNoteInfo>(note)};
    const SNotePackage package = MergeNotePackage({&one}, m_spLiterature ? m_spLiterature->sDOI : L"");
    if (!package.items) return;
    const std::wstring path = WritePrivateTempFile(vemo::text::WideToUtf8(package.xml));
    if (path.empty()) return;
    Call(kReaderLoadNotes, {com::TextVariant(path), com::IntVariant(1), NullObject(), com::IntVariant(1),
                            com::IntVariant(1)});
    DeleteFileW(path.c_str());
    Call(kReaderRedraw, {});
}

}  // namespace View
