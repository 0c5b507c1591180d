// The commands on citations already in the document: editing one citation's records (in
// place or by renumbering), refreshing every citation from the library, editing the style's
// formats, and jumping between a mark and its list entry; and the in-place rewrite of one
// list entry.

#include <algorithm>
#include <cwchar>
#include <fstream>

#include "Header/CiteForge/StyleFile.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Code/WordLinkX64/Commands.h"
#include "Code/WordLinkX64/Connect.h"
#include "Code/WordLinkX64/Dialogs/AddinDialogs.h"
#include "Code/WordLinkX64/Dialogs/FormatDialog.h"
#include "Code/WordLinkX64/ToolBridge.h"
#include "Code/WordLinkX64/WordCalls.h"
#include "Common/Log/CxLog.h"
#include "Platform/Window/WindowFunctions.h"

namespace wordlink {

namespace {

using vemo::platform::com::IntVariant;
using vemo::platform::com::TextVariant;

void Say(UINT text, UINT caption) {
    MessageBoxW(nullptr, LoadText(text).c_str(), LoadText(caption).c_str(), MB_TASKMODAL);
}

// Stores a citation's XML into a field's data; a refusal is told as the word processor's
// failure and answers false.
bool StoreFieldData(IDispatch* field, const std::wstring& xml) {
    const HRESULT hr = Put(field, L"Data", TextVariant(xml));
    if (SUCCEEDED(hr)) return true;
    std::wstring reason = SystemText(hr);
    while (!reason.empty() && (reason.back() == L'\n' || reason.back() == L'\r')) reason.pop_back();
    MessageBoxW(nullptr, (reason + L"\r\n请确保Word是否激活。").c_str(), L"CConnect::SaveStyleToWord", MB_TASKMODAL);
    return false;
}

std::wstring FieldData(IDispatch* field) {
    Value data;
    // HRESULT dropped: a failed reading leaves the value empty, which the code reads as none.
    (void)Get(field, L"Data", data);
    return data.text();
}

// Replaces the key's entry in one citing field by the edited one and stores the field.
bool ReplaceEntryInField(CConnect& self, IDispatch* field, const std::wstring& key, const SCitationEntry& edited) {
    CitationKeys keys;
    CitationEntries entries;
    if (!self.ReadCitationField(field, keys, entries)) return true;
    const auto it = entries.find(key);
    if (it == entries.end()) return true;
    CopyCitationEntry(edited, it->second);
    return StoreFieldData(field, CreateXML(entries, keys));
}

}  // namespace

int CConnect::ChooseLibraryCandidate(const std::vector<LibraryCandidate>& candidates) {
    CSelectLiterDlg dialog;
    for (const LibraryCandidate& c : candidates) dialog.m_vecCandidates.push_back({nullptr, c.folderPath, c.referenceText});
    if (dialog.DoModal(::GetActiveWindow()) != IDOK) return -1;
    // OK without a row takes the first candidate.
    return dialog.m_nSelected >= 0 ? dialog.m_nSelected : static_cast<int>(candidates.size());
}

bool CConnect::EnsureDocumentStyle(const std::wstring& caption) {
    return ParseStyleFromField() || LoadDefaultStyle(caption);
}

void CConnect::LoadLibraryRecords() {
    m_libraryRecords.clear();
    m_libraryIndexValid = false;
    const std::wstring user = ZySysUser::Instance().GetUser();
    std::vector<std::shared_ptr<SVunInfo>> units;
    if (ISwitchboard::Instance().GetAllVun(units, user, -1) != 0) return;
    for (const auto& unit : units) {
        if (!unit || !IsGuidText(unit->sVunGuid)) continue;
        std::vector<std::shared_ptr<SLiteratureInfo>> records;
        if (ISwitchboard::Instance().GetLiteratureOfCategory(records, unit->sVunGuid, user, L"", -1, -1) != 0) continue;
        for (auto& r : records) {
            if (!r) continue;
            if (r->sVunGuid.empty()) r->sVunGuid = unit->sVunGuid;
            m_libraryRecords.push_back(std::move(r));
        }
    }
}

void CConnect::RefreshCitations(bool library) {
    if (!HasOpenDocument()) return;
    if (!EnsureDocumentStyle(LoadText(116))) return;
    if (library) LoadLibraryRecords();
    m_citationOrder.clear();
    m_citationData.clear();
    if (!SummarizingAllCitationData(m_citationOrder, m_citationData, {}, library ? 1 : 0)) return;
    if (m_citationOrder.empty()) {
        if (IDispatch* list = FindReferenceListField()) {
            Object field(list);
            ClearListBookmarks();
            Value deleted;
            // HRESULT dropped: refused, the document stays as it was and the command goes on.
            (void)Get(list, L"Delete", deleted);
        }
        return;
    }
    CreateReferenceListAndRemember(m_citationOrder, m_citationData);
}

void CConnect::UpdateRef() {
    if (!HasOpenDocument()) return;
    Object saved = SelectionRangeCopy(m_spApplication);
    const int screen = SetScreenUpdating(-1);
    RefreshCitations(true);
    Value selected;
    // HRESULT dropped: refused, the document stays as it was and the command goes on.
    (void)Get(saved.get(), L"Select", selected);
    SetScreenUpdating(screen);
    ReportOperation(102);
}

void CConnect::EditRef() {
    if (!HasOpenDocument()) return;
    if (!m_bLiteralBookmarksKnown) {
        m_bLiteralBookmarksKnown = 1;
        ScanLiteralBookmarks();
    }
    if (!EnsureDocumentStyle(LoadText(117))) return Say(152, 117);
    Object selection = Member(m_spApplication, L"Selection");
    Object field(GetSelectedField(selection.get()));
    if (!field) return Say(176, 117);
    Object saved = SelectionRangeCopy(m_spApplication);
    if (!IsDefinedField(field.get(), kCitationCodeMark)) return Say(176, 117);
    CitationKeys keys;
    CitationEntries entries;
    if (!ReadCitationField(field.get(), keys, entries) || keys.empty()) return;

    const size_t before = keys.size();
    int changes = 0;
    {
        CSelectCitationDlg dialog;
        dialog.m_pRecords = &entries;
        dialog.m_pCitationIds = &keys;
        dialog.m_pChangeCount = &changes;
        if (dialog.DoModal(::GetActiveWindow()) != IDOK || changes == 0) return;
    }
    VEMO_LOG_AS(L"Connect", L"CConnect::EditRef", CXLOG_LEVEL_MESSAGE, L"%d records, %d before",
                static_cast<int>(keys.size()), static_cast<int>(before));
    const int screen = SetScreenUpdating(-1);
    auto fail = [&] { SetScreenUpdating(screen); };

    // In place only where nothing but the entries' texts changes: the same records, a summary
    // held, and numbers as marks (author-year marks carry the authors and year, and their list
    // is sorted by them, so an edit there renumbers).
    const bool inPlace = (!m_citationOrder.empty() || !m_citationData.empty()) && keys.size() == before && IsNumericStyle();
    bool deleted = false;
    if (inPlace) {
        for (const auto& [key, edited] : entries) {
            if (edited.nModified != 1) continue;
            RefreshReferenceEntries(key, entries);
            for (const Object& citing : GetFieldsCitingLiteral(key))
                if (!ReplaceEntryInField(*this, citing.get(), key, edited)) return fail();
        }
    } else {
        std::wstring editedData;
        if (entries.empty()) {
            Value gone;
            // HRESULT dropped: refused, the document stays as it was and the command goes on.
            (void)Get(field.get(), L"Delete", gone);
            deleted = true;
        } else {
            editedData = CreateXML(entries, keys);
            if (!StoreFieldData(field.get(), editedData)) return fail();
            editedData = FieldData(field.get());
        }
        for (const auto& [key, edited] : entries) {
            if (edited.nModified != 1) continue;
            for (const Object& citing : GetFieldsCitingLiteral(key)) {
                if (!deleted && FieldData(citing.get()) == editedData) continue;
                if (!ReplaceEntryInField(*this, citing.get(), key, edited)) return fail();
            }
        }
        m_citationOrder.clear();
        m_citationData.clear();
        if (!SummarizingAllCitationData(m_citationOrder, m_citationData, entries, 0)) return fail();
        CreateReferenceListAndRemember(m_citationOrder, m_citationData);
    }
    SetScreenUpdating(screen);
    Value selected;
    // HRESULT dropped: refused, the document stays as it was and the command goes on.
    (void)Get(deleted ? saved.get() : field.get(), L"Select", selected);
    ReportOperation(101);
}

// ---- The in-place rewrite of one list entry -------------------------------------------------

void CConnect::RefreshReferenceEntries(const std::wstring& key, const CitationEntries& records) {
    if (!ParseStyleFromField() && !ParseStyleFromField()) return;
    IDispatch* listPtr = FindReferenceListField();
    if (!listPtr) return;
    Object list(listPtr);
    Value codes;
    // HRESULT dropped: refused, the document stays as it was and the command goes on.
    (void)Get(list.get(), L"ShowCodes", codes);
    // HRESULT dropped: a refused setting leaves the property as it was.
    if (codes.number() != 0) (void)Put(list.get(), L"ShowCodes", Flag(false));
    const auto name = m_literalBookmarks.find(key);
    if (name == m_literalBookmarks.end() || name->second.empty()) return;
    Object mark(FindBookmark(name->second));
    if (!mark) return;
    Object range = Member(mark.get(), L"Range");
    if (!range) return;
    // The bookmark must lie in the list; one another word processor moved elsewhere is not
    // written over.
    Object result = Member(list.get(), L"Result");
    Value inside;
    if (FAILED(Get(range.get(), L"InRange", inside, {vemo::platform::com::LentObjectVariant(result.get())})) ||
        inside.number() == 0)
        return;
    // The number is the key's place in the citation order (the old entry's text may carry
    // other affixes than brackets).
    int number = 0;
    for (size_t i = 0; i < m_citationOrder.size(); ++i)
        if (m_citationOrder[i] == key) number = static_cast<int>(i + 1);
    Object listFormat = Member(range.get(), L"ListFormat");
    if (listFormat) {
        Value removed;
        // HRESULT dropped: refused, the document stays as it was and the command goes on.
        (void)Get(listFormat.get(), L"RemoveNumbers", removed, {IntVariant(1)});
    }
    WriteReferenceEntry(number, range.get(), key, records);
    Value updated;
    // HRESULT dropped: refused, the document stays as it was and the command goes on.
    (void)Get(list.get(), L"Update", updated);
}

void CConnect::WriteReferenceEntry(int number, IDispatch* range, const std::wstring& key, const CitationEntries& records) {
    const auto it = records.find(key);
    if (it == records.end() || !it->second.record) return;
    Object doc(ActiveDocument());
    std::wstring text;
    std::vector<EntryRun> runs;
    ComposeReferenceEntry(*it->second.record, number, text, runs);
    Value start;
    // HRESULT dropped: a failed reading leaves the value empty, which the code reads as none.
    (void)Get(range, L"Start", start);
    if (FAILED(Put(range, L"Text", TextVariant(text)))) return;
    const long base = start.number();
    Object written = Member(doc.get(), L"Range", {IntVariant(base), IntVariant(base + static_cast<long>(text.size()))});
    if (!written) return;
    ApplyEntryRuns(doc.get(), base, runs);
    const auto& layout = m_style.ref_list_layout();
    Object paragraph = Member(written.get(), L"ParagraphFormat");
    if (paragraph) ApplyParagraphFormat(paragraph.get(), &layout.paragraph());
    // A bookmark of that name left elsewhere goes, and the name ends on the new entry.
    const std::wstring name = BookmarkNameOf(key);
    if (!name.empty() && AddEntryBookmark(name, written.get())) m_literalBookmarks[key] = name;
}

// ---- Locating -------------------------------------------------------------------------------

std::wstring CConnect::ChooseCitedLiteral(const CitationKeys& keys, const CitationEntries& entries) {
    std::map<std::wstring, std::wstring> titles;
    for (const std::wstring& key : keys) {
        const auto it = entries.find(key);
        if (it != entries.end() && it->second.record) titles[key] = it->second.record->sTitle;
    }
    CLocationDlg dialog;
    dialog.m_pEntries = &titles;
    dialog.m_strResult.clear();
    if (dialog.DoModal(::GetActiveWindow()) != IDOK) return L"";
    return dialog.m_strResult;
}

void CConnect::LocateRef() {
    if (!HasOpenDocument()) return;
    if (!m_bLiteralBookmarksKnown) {
        m_bLiteralBookmarksKnown = 1;
        ScanLiteralBookmarks();
    }
    Object selection = Member(m_spApplication, L"Selection");
    Object field(GetSelectedField(selection.get()));
    if (!field) return Say(177, 178);
    if (IsDefinedField(field.get(), kCitationCodeMark)) {
        IDispatch* listPtr = FindReferenceListField();
        if (!listPtr) return;
        Object list(listPtr);
        Value codes;
        // HRESULT dropped: refused, the document stays as it was and the command goes on.
        (void)Get(list.get(), L"ShowCodes", codes);
        if (codes.number() != 0) {
            Value selected;
            // HRESULT dropped: refused, the document stays as it was and the command goes on.
            (void)Get(list.get(), L"Select", selected);
        } else {
            CitationKeys keys;
            CitationEntries entries;
            if (!ReadCitationField(field.get(), keys, entries) || keys.empty()) return;
            const std::wstring key = keys.size() == 1 ? keys.front() : ChooseCitedLiteral(keys, entries);
            if (key.empty()) return;
            const auto name = m_literalBookmarks.find(key);
            if (name != m_literalBookmarks.end()) {
                if (IDispatch* markPtr = FindBookmark(name->second)) {
                    Object mark(markPtr);
                    Value selected;
                    // HRESULT dropped: refused, the document stays as it was and the command goes on.
                    (void)Get(markPtr, L"Select", selected);
                }
            }
        }
    } else if (IsDefinedField(field.get(), kReferenceListCodeMark)) {
        std::wstring taken;
        for (const auto& [key, name] : m_literalBookmarks) {
            IDispatch* markPtr = FindBookmark(name);
            if (!markPtr) continue;
            Object mark(markPtr);
            Object range = Member(markPtr, L"Range");
            Value inside;
            if (SUCCEEDED(Get(selection.get(), L"InRange", inside, {vemo::platform::com::LentObjectVariant(range.get())})) &&
                inside.number() != 0) {
                taken = key;
                break;
            }
        }
        if (!taken.empty()) {
            if (const Object citing = FindFirstFieldCitingLiteral(taken)) {
                Value selected;
                // HRESULT dropped: refused, the document stays as it was and the command goes on.
                (void)Get(citing.get(), L"Select", selected);
            }
        }
    } else {
        return Say(176, 178);
    }
    ReportOperation(103);
}

// ---- The format dialog ----------------------------------------------------------------------

bool CConnect::PrepareFormatDialog(CStyleDlg& dialog, const literalstyle::Style& copy, std::wstring& error) {
    if (copy.IsInitialized()) {
        dialog.m_workStyle.CopyFrom(copy);
        return true;
    }
    const std::wstring path = citeforge::DefaultStylePath(L"国标7714-2005.els");
    literalstyle::Style style;
    if (path.empty() || !citeforge::ReadStyleFile(path, style)) {
        error = LoadText(165);
        return false;
    }
    dialog.m_workStyle.CopyFrom(style);
    return true;
}

void CConnect::EditCommonFormat() {
    if (!HasOpenDocument()) return;
    const std::wstring caption = LoadText(158);
    if (!EnsureDocumentStyle(caption)) return;
    CStyleDlg dialog;
    std::wstring error;
    literalstyle::Style copy;
    copy.CopyFrom(m_style);
    if (!PrepareFormatDialog(dialog, copy, error)) {
        MessageBoxW(nullptr, error.c_str(), caption.c_str(), MB_TASKMODAL);
        return;
    }
    Object saved = SelectionRangeCopy(m_spApplication);
    if (dialog.DoModal(::GetActiveWindow()) == IDOK && SaveStyleToWord(dialog.m_workStyle) && ParseStyleFromField()) {
        const int screen = SetScreenUpdating(-1);
        RefreshCitations(false);
        SetScreenUpdating(screen);
        Value selected;
        // HRESULT dropped: refused, the document stays as it was and the command goes on.
        (void)Get(saved.get(), L"Select", selected);
    }
    ReportOperation(107);
}

}  // namespace wordlink
