// The literature list's pop-up menu, its commands and the queries the menu and the frame use.
#include <algorithm>
#include <cwchar>

#include "Code/VemoLumio/Panes/ProgressDlg.h"
#include "Code/VemoLumio/Views/LiteratureClipboard.h"
#include "Code/VemoLumio/Views/ViewLiteratureList.h"
#include "Code/VemoLumio/Workspace/GlobalRes.h"
#include "Code/VemoLumio/Workspace/SystemOptions.h"
#include "Code/VemoLumio/Workspace/UsageRecords.h"
#include "Header/CiteForge/IBibliography.h"
#include "Header/NetCourier/INetCourier.h"
#include "Header/Records/SharedRecords.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/Com/Bstr.h"
#include "Platform/Controls/FileDialog.h"
#include "Platform/Controls/Menus.h"
#include "Platform/Xml/XmlDom.h"

namespace View {

namespace {

std::wstring User() { return ZySysUser::Instance().GetUser(); }

bool IsBuiltInUnit(const std::wstring& vun) { return vun == kTempReadGuid || vun == kBrowserImportGuid; }

bool IsRegularFile(const std::wstring& path) {
    if (path.empty()) return false;
    const DWORD a = GetFileAttributesW(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

// Only web and mail links go to the shell, and only as the document to open.
bool IsOpenableLink(const std::wstring& link) {
    std::wstring lower = link;
    for (wchar_t& c : lower) c = static_cast<wchar_t>(std::towlower(c));
    for (const wchar_t* scheme : {L"http://", L"https://", L"mailto:"})
        if (lower.rfind(scheme, 0) == 0 && lower.size() > std::wcslen(scheme)) return true;
    return false;
}

}  // namespace

int CViewLiteratureList::SelectedCount(GridKeyMap* out) {
    GridKeyMap keys;
    if (m_spGridView) m_spGridView->GetSelectedKeys(keys);
    int n = 0;
    for (const auto& [vun, set] : keys) n += static_cast<int>(set.size());
    if (out) *out = std::move(keys);
    return n;
}

CViewLiteratureList::SRowFacts& CViewLiteratureList::Facts(const std::wstring& vun, const std::wstring& guid) {
    return m_rowCache[{vun, guid}];
}

// The answers for every selected row not asked yet, from the list records the list holds
// (the records of one request 10047): a missing full text (no path, or no file at it) and a
// web link. The list keeps its records current through the data notices.
void CViewLiteratureList::AskNeedFileBatch(const GridKeyMap&) {
    if (!m_spGridView) return;
    std::vector<std::shared_ptr<SLiteratureListInfo>> records;
    m_spGridView->GetSelectedRecords(records);
    for (const auto& r : records) {
        if (!r) continue;
        SRowFacts& f = Facts(r->sVunGuid, r->sLiterGuid);
        if (f.askedFile) continue;
        f.askedFile = f.askedLink = true;
        f.needFile = !IsRegularFile(r->sPath);
        f.hasLink = !r->sLink.empty();
        ++m_nQueriesAsked;
    }
}

BOOL CViewLiteratureList::HasSelectionWithoutFullText() {
    GridKeyMap keys;
    if (SelectedCount(&keys) == 0) return FALSE;
    AskNeedFileBatch(keys);
    for (const auto& [vun, set] : keys)
        for (const auto& guid : set)
            if (Facts(vun, guid).needFile) return TRUE;
    return FALSE;
}

BOOL CViewLiteratureList::HasSelectionWithLink() {
    GridKeyMap keys;
    if (SelectedCount(&keys) == 0) return FALSE;
    AskNeedFileBatch(keys);
    for (const auto& [vun, set] : keys)
        for (const auto& guid : set)
            if (Facts(vun, guid).hasLink) return TRUE;
    return FALSE;
}

BOOL CViewLiteratureList::CanPaste() {
    if (m_nItemType == eItemVunOpened || m_nItemType == eItemTempRead || m_nItemType == eItemBrowserImport)
        return FALSE;
    ClipBrdItems items;
    if (!ReadClipboardItems(m_hWnd, items)) return FALSE;
    return std::any_of(items.begin(), items.end(), [](const auto& i) { return i && i->nType == eItemLiterature; });
}

BOOL CViewLiteratureList::UpdateCommandStates() {
    const int n = SelectedCount();
    CGlobalRes& res = CGlobalRes::Instance();
    res.NotifyFrameCommand(kCmdUpdateRecord, n > 0, false);
    res.NotifyFrameCommand(kCmdInsertToWord, n > 0, false);
    res.NotifyFrameCommand(kCmdDownloadFullText, HasSelectionWithoutFullText(), false);
    return TRUE;
}

HMENU CViewLiteratureList::BuildContextMenu() {
    GridKeyMap keys;
    const int n = SelectedCount(&keys);
    HMENU menu = CreatePopupMenu();
    int appended = 0;
    auto add = [&](UINT id, const wchar_t* text, UINT flags = 0) {
        AppendMenuW(menu, MF_STRING | flags, id, text);
        ++appended;
    };
    auto separator = [&] { AppendMenuW(menu, MF_SEPARATOR, 0, nullptr); };
    const bool exportable = !IsBuiltInUnit(m_sVunGuid);
    if (n > 0) add(kCmdExportFullText, L"导出全文");
    if (n == 1) {
        const auto& [vun, set] = *keys.begin();
        std::shared_ptr<SLiteratureInfo> record;
        if (ISwitchboard::Instance().GetLiteratureInfo(record, vun, User(), *set.begin(), 512, 0) == 0 && record &&
            !IsRegularFile(record->sPath))
            add(kCmdAttachFullText, L"添加全文");
    }
    if (n >= 1 && HasSelectionWithoutFullText()) add(kCmdDownloadFullText, L"下载全文");
    if (n >= 1) add(kCmdOpen, L"打开全文");
    if (appended > 0) separator();
    if (n > 0) {
        add(kCmdUpdateRecord, L"更新题录信息");
        add(kCmdInsertToWord, L"插入题录到Word");
        separator();
        add(kCmdOpenLink, L"打开原链接地址", HasSelectionWithLink() ? 0 : MF_DISABLED);
        separator();
    }
    if (n == 1 && m_nItemType == eItemVunOpened) add(kCmdLocateInFolder, L"打开文献所在文献夹位置");
    if (n > 0) {
        add(kCmdLocateOnDisk, L"打开文献所在本地位置");
        separator();
    }
    if (exportable) {
        add(kCmdExportRecords, L"导出文献题录");
        add(kCmdExportNotes, L"导出文献笔记");
    }
    if (n > 0) {
        separator();
        add(kCmdDelete, L"删除文献");
        add(kCmdCopy, L"复制");
    }
    if (n > 0 && m_nItemType != eItemVunOpened) add(kCmdCut, L"剪切");
    if (CanPaste()) add(kCmdPaste, L"粘贴");
    if (n == 1) add(kCmdProperties, L"属性");
    if (appended > 0) separator();
    if (exportable) {
        add(kCmdDuplicatesInUnit, L"学习单元内查重");
        add(kCmdDuplicatesAcrossUnits, L"学习单元间查重");
        separator();
    }
    add(kCmdSelectAll, L"全部选择");
    add(kCmdInvertSelection, L"反向选择");
    return menu;
}

void CViewLiteratureList::OnContextMenu(int x, int y) {
    if (!m_hGridWnd) return;
    RECT list;
    GetWindowRect(m_hGridWnd, &list);
    const POINT pt{x, y};
    if (!PtInRect(&list, pt)) return;
    HMENU menu = BuildContextMenu();
    ::TrackPopupMenu(menu, TPM_RIGHTBUTTON, CGlobalRes::MenuPointX(x, y), y, 0, m_hWnd, nullptr);
    DestroyMenu(menu);
}

void CViewLiteratureList::OnCommand(UINT id) {
    switch (id) {
        case kCmdExportFullText: ExportContent(); break;
        case kCmdAttachFullText: ImportLitera(); break;
        case kCmdDownloadFullText: DownloadFullText(); break;
        case kCmdOpen: OpenFullTexts(); break;
        case kCmdUpdateRecord: UpdateRecordInfo(); break;
        case kCmdInsertToWord: InsertToWord(); break;
        case kCmdOpenLink: OpenSourceLinks(); break;
        case kCmdLocateInFolder: LocateInFolder(); break;
        case kCmdLocateOnDisk: LocateOnDisk(); break;
        case kCmdExportRecords: ExportRecords(); break;
        case kCmdExportNotes: ExportNotes(); break;
        case kCmdDelete: DeleteSelected(); break;
        case kCmdCopy: CopySelected(); break;
        case kCmdCut: CutSelected(); break;
        case kCmdPaste: PasteLiterature(); break;
        case kCmdProperties: ShowProperties(); break;
        case kCmdDuplicatesInUnit: CheckDuplicates(false); break;
        case kCmdDuplicatesAcrossUnits: CheckDuplicates(true); break;
        case kCmdSelectAll:
            if (m_spGridView) m_spGridView->SelectAll();
            UpdateCommandStates();
            break;
        case kCmdInvertSelection:
            if (m_spGridView) m_spGridView->InvertSelection();
            UpdateCommandStates();
            break;
        default:
            break;
    }
}

void CViewLiteratureList::OpenFullTexts() {
    GridKeyMap keys;
    SelectedCount(&keys);
    for (const auto& [vun, set] : keys)
        for (const auto& guid : set) OpenLiterature(guid);
}

void CViewLiteratureList::OpenLiterature(const std::wstring& literGuid) {
    auto item = std::make_shared<SItemData>();
    item->nType = eItemLiterature;
    item->sVunGuid = m_sVunGuid;
    item->sObjGuid = literGuid;
    item->wpParentItem = m_spItem;
    CGlobalRes::Instance().SendNotifyToFrame(item, 0, true);
}

void CViewLiteratureList::LocateInFolder() {
    GridKeyMap keys;
    SelectedCount(&keys);
    for (const auto& [vun, set] : keys) {
        if (set.empty()) continue;
        std::vector<std::wstring> folders;
        if (ISwitchboard::Instance().GetVunAllContainedCategory(folders, vun, User(), *set.begin(), 0) != 0 ||
            folders.empty())
            return;
        auto item = std::make_shared<SItemData>();
        item->nType = eItemFolder;
        item->sVunGuid = vun;
        item->sObjGuid = folders.front();
        CGlobalRes::Instance().SendNotifyToFrame(item, 0, true);
        CGlobalRes::Instance().PostSelectRecords(set);
    }
}

void CViewLiteratureList::LocateOnDisk() {
    GridKeyMap keys;
    SelectedCount(&keys);
    for (const auto& [vun, set] : keys)
        for (const auto& guid : set) {
            std::shared_ptr<SLiteratureInfo> record;
            if (ISwitchboard::Instance().GetLiteratureInfo(record, vun, User(), guid, 512, 0) != 0 || !record ||
                !IsRegularFile(record->sPath))
                continue;
            // The record's own file, shown selected in the file manager; nothing is run.
            PIDLIST_ABSOLUTE pidl = nullptr;
            if (SUCCEEDED(SHParseDisplayName(record->sPath.c_str(), nullptr, &pidl, 0, nullptr)) && pidl) {
                SHOpenFolderAndSelectItems(pidl, 0, nullptr, 0);
                ILFree(pidl);
            } else {
                const size_t cut = record->sPath.find_last_of(L"\\/");
                const std::wstring folder = cut == std::wstring::npos ? record->sPath : record->sPath.substr(0, cut + 1);
                ShellExecuteW(nullptr, L"open", L"explorer.exe", folder.c_str(), nullptr, SW_SHOWNORMAL);
            }
        }
}

void CViewLiteratureList::OpenSourceLinks() {
    GridKeyMap keys;
    SelectedCount(&keys);
    for (const auto& [vun, set] : keys)
        for (const auto& guid : set) OpenLink(guid);
}

void CViewLiteratureList::OpenLink(const std::wstring& literGuid) {
    std::shared_ptr<SLiteratureInfo> record;
    if (ISwitchboard::Instance().GetLiteratureInfo(record, m_sVunGuid, User(), literGuid, 1024, 0) != 0 || !record ||
        record->sLink.empty())
        return;
    std::wstring link = record->sLink;
    const std::wstring from = L"trel/detail", to = L"vexta/detail";
    const size_t first = link.find(from);
    if (first != std::wstring::npos && first > 0)
        for (size_t at = link.find(from); at != std::wstring::npos; at = link.find(from, at + to.size()))
            link.replace(at, from.size(), to);
    // A link comes from the record (web sync can bring any text): only web and mail links
    // are opened, and the link is only ever the document, never the program.
    if (!IsOpenableLink(link)) return;
    const INT_PTR rc = reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"Open", L"iexplore.exe", link.c_str(), nullptr, SW_SHOW));
    if (rc == 2 || rc == 3 || rc == 5) ShellExecuteW(nullptr, L"Open", link.c_str(), nullptr, nullptr, SW_SHOW);
}

std::map<std::wstring, std::set<std::wstring>> CViewLiteratureList::CollectUpdateSets() {
    std::map<std::wstring, std::set<std::wstring>> sets;
    GridKeyMap keys;
    const int n = SelectedCount(&keys);
    if (n < 1) return sets;
    ISwitchboard& sb = ISwitchboard::Instance();
    const std::wstring user = User();
    auto unlock = [&](const std::wstring& vun, const std::wstring& guid) {
        std::shared_ptr<SLiteratureRelate> state;
        if (sb.GetLiteratureAppendix(state, vun, user, guid, 129) != 0 || !state) return false;
        state->nLocked = 0;
        state->nMask = 128;
        return sb.UpdateLiteratureAppendix(state, vun, user, L"", 1) == 0;
    };
    if (n == 1) {
        const auto& [vun, set] = *keys.begin();
        const std::wstring& guid = *set.begin();
        auto& out = sets[vun];
        std::shared_ptr<SLiteratureRelate> state;
        if (sb.GetLiteratureAppendix(state, vun, user, guid, 129) == 0 && state) {
            if (!state->nLocked) {
                out.insert(guid);
            } else if (CGlobalRes::Instance().MessageBox(m_hWnd, L"题录信息已锁定，\n是否解锁并更新题录信息?", L"更新题录",
                                                         MB_YESNO | MB_ICONINFORMATION) == IDYES &&
                       unlock(vun, guid)) {
                out.insert(guid);
            }
        }
        return sets;
    }
    for (const auto& [vun, set] : keys) {
        auto& out = sets[vun];
        for (const auto& guid : set) {
            std::shared_ptr<SLiteratureRelate> state;
            if (sb.GetLiteratureAppendix(state, vun, user, guid, 128) == 0 && state && !state->nLocked) out.insert(guid);
        }
        if (out.empty() &&
            CGlobalRes::Instance().MessageBox(m_hWnd, L"选中的多条题录信息已锁定，\n是否解锁并更新所有题录信息?",
                                              L"更新题录", MB_YESNO | MB_ICONINFORMATION) == IDYES) {
            for (const auto& guid : set)
                if (unlock(vun, guid)) out.insert(guid);
        }
    }
    return sets;
}

void CViewLiteratureList::UpdateRecordInfo() {
    for (const auto& [vun, set] : CollectUpdateSets())
        INetCourier::Instance().UpdateLiteratureTask(vun, User(), set, 0);
}

void CViewLiteratureList::InsertToWord() {
    GridKeyMap keys;
    if (SelectedCount(&keys) == 0) return;
    IXMLDOMDocumentPtr doc = IXMLDOMDocument::Create();
    if (!doc) return;
    IXMLDOMElementPtr root = doc->createElement(L"VunUuids");
    doc->appendChild(root);
    for (const auto& [vun, set] : keys) {
        IXMLDOMElementPtr unit = doc->createElement(L"VunUuid");
        unit->setAttribute(L"id", vun.c_str());
        root->appendChild(unit);
        for (const auto& guid : set) {
            std::shared_ptr<SLiteratureInfo> record;
            if (ISwitchboard::Instance().GetLiteratureInfo(record, vun, User(), guid, 1, 0) != 0 || !record) continue;
            IXMLDOMElementPtr doi = doc->createElement(L"DOI");
            doi->put_text(record->sDOI.c_str());
            unit->appendChild(doi);
        }
    }
    CGlobalRes::Instance().PostInsertRefsToWord(SysAllocString(m_sVunGuid.c_str()), SysAllocString(doc->xml().c_str()));
}

void CViewLiteratureList::ExportRecords() {
    auto bibliography = IBibliography::NewObj();
    if (!bibliography) return;
    GridKeyMap keys;
    if (SelectedCount(&keys) > 0) {
        for (const auto& [vun, set] : keys) bibliography->ExportReferences(m_hWnd, vun, FolderArgument(), set, 3);
    } else {
        bibliography->ExportReferences(m_hWnd, m_sVunGuid, FolderArgument(), {}, 3);
    }
    CollectOperation(26, L"");
}

void CViewLiteratureList::ExportNotes() {
    GridKeyMap keys;
    if (SelectedCount(&keys) == 0) return;
    const auto& [vun, set] = *keys.begin();
    std::vector<std::wstring> notes;
    for (const auto& guid : set) {
        RecordList<SNoteInfo> found;
        if (ISwitchboard::Instance().GetNoteInfoByLiterGuid(found, vun, User(), guid, -1) != 0) continue;
        for (const auto& note : found)
            if (note) notes.push_back(note->sNoteGuid);
    }
    if (auto bibliography = IBibliography::NewObj()) bibliography->ExportNotes(m_hWnd, vun, notes);
}

void CViewLiteratureList::CheckDuplicates(bool acrossUnits) {
    if (auto bibliography = IBibliography::NewObj()) bibliography->CheckDuplicates(nullptr, acrossUnits ? L"" : m_sVunGuid);
}

void CViewLiteratureList::ShowProperties() {
    // One record selected: its properties, with the folder that holds it unless the list is
    // that folder's own.
    GridKeyMap keys;
    if (SelectedCount(&keys) != 1) return;
    for (const auto& [vun, set] : keys) {
        if (set.empty()) continue;
        if (auto property = IProperty::NewObj())
            property->ShowVunProperty(m_hWnd, vun, eItemLiterature, *set.begin(), m_nItemType == eItemFolder ? 0 : 1);
        return;
    }
}

void CViewLiteratureList::DeleteSelected() {
    GridKeyMap keys;
    const int n = SelectedCount(&keys);
    // Nothing selected: no question and no operation.
    if (n == 0 || !m_spGridView) return;
    wchar_t question[256];
    swprintf(question, 256,
             m_nItemType == eItemTempRead || m_nItemType == eItemBrowserImport
                 ? L"是否删除选中的这 %d 篇文献？"
                 : L"是否删除选中的这 %d 篇文献？\r\n本地计算机上的文献仍然保留。",
             n);
    if (CGlobalRes::Instance().MessageBox(nullptr, question, L"确定删除文献", MB_YESNO | MB_ICONQUESTION) == IDNO) return;
    CProgressDlg progress;
    progress.DeleteToRecycleBin(eProgressDeleteToRecycleBin, keys, n, m_nItemType, m_sObjGuid, m_hWnd);
    m_spGridView->RemoveItems(keys);
    InvalidateRowCache();
}

ClipBrdItems CViewLiteratureList::SelectedClipItems() {
    GridKeyMap keys;
    SelectedCount(&keys);
    ClipBrdItems items;
    for (const auto& [vun, set] : keys)
        for (const auto& guid : set) {
            auto item = std::make_shared<SClipBrdData>();
            item->sLiterGuid = guid;
            if (m_nItemType == eItemVunOpened) {
                std::vector<std::wstring> folders;
                if (ISwitchboard::Instance().GetVunAllContainedCategory(folders, vun, User(), guid, 0) != 0 ||
                    folders.empty())
                    continue;
                item->sFolderGuid = folders.front();
            } else if (m_nItemType == eItemTempRead) {
                item->sFolderGuid = kTempReadGuid;
            } else if (m_nItemType == eItemBrowserImport) {
                item->sFolderGuid = kBrowserImportGuid;
            } else {
                item->sFolderGuid = m_sObjGuid;
            }
            item->nType = eItemLiterature;
            item->sVunGuid = vun;
            item->bCut = 0;
            items.push_back(item);
        }
    return items;
}

void CViewLiteratureList::CopySelected() { CopyLiteratureToClipboard(m_hWnd, SelectedClipItems()); }

void CViewLiteratureList::CutSelected() {
    CopySelected();
    ClipBrdItems items;
    ReadClipboardItems(m_hWnd, items);
    for (auto& item : items) item->bCut = 1;
    CopyLiteratureToClipboard(m_hWnd, items);
}

void CViewLiteratureList::PasteLiterature() {
    if (IsBuiltInUnit(m_sVunGuid) || m_nItemType == eItemVunOpened) return;
    ClipBrdItems items;
    ReadClipboardItems(m_hWnd, items);
    CProgressDlg progress;
    progress.PasteToList(eProgressPasteToList, items, m_spGridView, m_sVunGuid, m_sObjGuid, m_hWnd);
    InvalidateRowCache();
}

}  // namespace View
