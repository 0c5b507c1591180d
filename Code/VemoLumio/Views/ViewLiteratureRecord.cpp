// The reading view's commands on the shown record as a whole: getting its full text (the
// download service or the retrieval browser, or a local file attached), the state when the
// full text failed to synchronise, the record updated from the web, the reference handed to
// the word processor, the literature's notes exported, its folder and its file shown, its
// importance, the reading optimisation with its cache, and printing.

#include <cwctype>
#include <filesystem>

#include "Code/VemoLumio/Reading/ReaderEngine.h"
#include "Code/VemoLumio/Reading/ReadingSettings.h"
#include "Code/VemoLumio/Settings/Browser.h"
#include "Code/VemoLumio/Views/ViewLiterature.h"
#include "Code/VemoLumio/Views/ViewLiteratureList.h"
#include "Code/VemoLumio/Workspace/GlobalRes.h"
#include "Common/Log/CxLog.h"
#include "Common/Notify/DownloadTask.h"
#include "Header/CiteForge/IBibliography.h"
#include "Header/DocReader/DocReaderIds.h"
#include "Header/NetCourier/INetCourier.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Header/WebPane/IWebPane.h"
#include "Platform/Controls/FileDialog.h"
#include "Platform/SiteSettings/SiteSettings.h"
#include "Platform/System/Path.h"
#include "Platform/Text/Format.h"
#include "Platform/Xml/XmlDom.h"
#include "Common/Log/DetailLog.h"

namespace View {

namespace {

// Commands work on m_spItem, m_spLiterature and m_spReadInfo, which ShowItem fills, so the
// handlers that need a record return early until those are set. The unit comes from the item and
// the record from the literature, and together they address the store, the download service or the
// frame. Changes go out as records whose nMask names the fields they carry. Reader engine options
// are global calls, and switching the reading optimisation off also empties the folder
// OpenFullText gives the reader as its cache.
constexpr wchar_t kLogSource[] = L"ViewLiterature";
constexpr UINT kCmdFirstImportance = 32983;
// Bits for nMask, from two separate sets: the file path and importance belong to SLiteratureInfo,
// the lock to SLiteratureRelate. They must not be mixed: StoreProgress sets 1 << 9, also 0x200, on
// an SLiteratureRelate, where it is not the file path.
constexpr int kMaskFilePath = 0x200, kMaskImportance = 1 << 20, kMaskLocked = 0x80;
constexpr wchar_t kLockedQuestion[] = L"题录信息已锁定，\n是否解锁并更新题录信息?";
constexpr wchar_t kReaderLog[] = L"D:\\dovviewer.log";

std::wstring User() { return ZySysUser::Instance().GetUser(); }

bool IsTemporaryUnit(const std::wstring& unit) { return unit == L"TempRead" || unit == L"BroswerImport"; }

}  // namespace

// Deletes the files directly inside the folder and leaves subfolders alone. A missing folder ends
// it quietly, as symlink_status then reports no directory.
void DeleteFilesInFolder(const std::wstring& folder) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path root = vemo::platform::NativePath(folder);
    // A link in the cache's place is not followed out of it.
    if (!fs::is_directory(fs::symlink_status(root, ec))) return;
    // The increment overwrites ec, so a file that could not be examined or removed, for example
    // one still in use, does not stop the loop. Only a failure to open or advance the listing
    // does.
    for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::file_status st = fs::symlink_status(it->path(), ec);
        if (ec || fs::is_directory(st)) continue;
        // Windows reports a read-only file as lacking write permission, which can block its
        // deletion, so the permission is added first. Links are left out because fs::permissions
        // would change their target, while fs::remove takes away just the link.
        if (!fs::is_symlink(st) && (st.permissions() & fs::perms::owner_write) == fs::perms::none)
            fs::permissions(it->path(), fs::perms::owner_write, fs::perm_options::add, ec);
        fs::remove(it->path(), ec);
    }
}

void CViewLiterature::OnDownloadFullTextCmd() {
    if (!m_spLiterature || !m_spItem) return;
    DownloadLiterature::AddDownloadTask(m_spItem->sVunGuid, User(), {m_spLiterature->sLiterGuid});
}

void CViewLiterature::OnDownloadButton() {
    if (!m_spLiterature || !m_spItem) return;
    const std::wstring& link = m_spLiterature->sLink;
    // Only a web address is handed to the retrieval browser; the maker's site, a record
    // without an address and any other address go to the download service.
    if (!CViewLiteratureList::GoesToDownloadService(link, CViewLiteratureList::LiteratureSiteHosts()) &&
        IsWebAddress(link)) {
        // The browser task takes the record alone, with no unit argument, so the unit is written
        // into the shared record before it is handed over.
        m_spLiterature->sVunGuid = m_spItem->sVunGuid;
        webpane_dll::IWebPane::Instance()->AddDownloadTask({m_spLiterature});
        return;
    }
    // Reached for service addresses too, so the test is repeated: just a non-empty address that is
    // not a web address is logged.
    if (!link.empty() && !IsWebAddress(link))
        CXLOG_MSG(L"the address of %s is no web address: its full text goes to the download service", m_sObjGuid.c_str());
    OnDownloadFullTextCmd();
}

// Copies the chosen file into the sync folder first and stores the path of the copy, not the one
// chosen. A cancelled dialog or a failed copy leaves the record as it was.
void CViewLiterature::OnAddFullTextButton() {
    if (!m_spLiterature || !m_spItem) return;
    ISwitchboard& sb = ISwitchboard::Instance();
    const std::wstring chosen = CViewLiteratureList::ChooseFullTextFile(m_spLiterature->sTitle);
    if (chosen.empty()) return;
    // A folder, or a file that is not there (any more), adds nothing.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(vemo::platform::NativePath(chosen), ec)) return;
    std::wstring copied;
    if (sb.CopyFileToSycPath(copied, chosen, User(), m_spItem->sVunGuid) != 0) return;
    m_spLiterature->sPath = copied;
    // Assigned, not added, so the update names the path as its one changed field.
    m_spLiterature->nMask = kMaskFilePath;
    m_spLiterature->nMask2 = 0;
    sb.UpdateLiteratureInfo(m_spLiterature, m_spItem->sVunGuid, User(), L"");
    if (m_hWnd && IsWindowVisible(m_hWnd)) {
        CGlobalRes::Instance().SendNotifyToFrame(m_spItem, 0, true);
        RelayoutClient();
    }
}

// Notices can arrive for another record or after the document has opened; both are dropped, so the
// state text never replaces an open document.
void CViewLiterature::OnLiteratureFileNotice(std::shared_ptr<SLiteratureInfo> liter, Text error) {
    if (!m_spLiterature || !liter || liter->sLiterGuid != m_spLiterature->sLiterGuid || !m_spItem || m_bOpened) return;
    m_strState = L"文献“" + WrapText(m_spLiterature->sTitle, 50) + L"”的全文同步失败：" + error +
                 L"\r\n请从本地计算机上添加全文或从Vemo上下载全文。";
    CGlobalRes::Instance().NotifyFrameCommand(kCmdDownloadFullText, 1, false);
    // A picture or a text file gets the failure text without the download and add buttons.
    const bool hide = m_bWebLink || m_bTextDoc;
    ShowAttachment(eShownState);
    ShowButtons(false, !hide, !hide);
    ShowLoading(false);
    if (m_hWnd) InvalidateRect(m_hWnd, nullptr, TRUE);
    RelayoutClient();
}

void CViewLiterature::OnUpdateRecordCmd() {
    if (!m_spItem || !m_spReadInfo) return;
    ISwitchboard& sb = ISwitchboard::Instance();
    const std::wstring user = User();
    // The reading information may carry no guid of its own; the shown record's guid then stands
    // in.
    const std::wstring guid = m_spReadInfo->sLiterGuid.empty() ? m_sObjGuid : m_spReadInfo->sLiterGuid;
    std::shared_ptr<SLiteratureRelate> fresh;
    // The lock is read again before it is tested, since the copy held since opening may be out of
    // date. If the read fails, the held copy decides.
    if (sb.GetLiteratureAppendix(fresh, m_spItem->sVunGuid, user, guid, -1) == 0 && fresh) m_spReadInfo = fresh;
    if (!m_spReadInfo) return;
    std::set<std::wstring> update;
    if (m_spReadInfo->nLocked) {
        if (CGlobalRes::Instance().MessageBox(m_hWnd, kLockedQuestion, L"更新题录", MB_YESNO | MB_ICONINFORMATION) == IDYES) {
            // The unlock is sent as a copy, and the held flag is cleared only once the store has
            // accepted it. The record joins the update set under the same condition.
            auto unlock = std::make_shared<SLiteratureRelate>(*m_spReadInfo);
            unlock->nLocked = 0;
            unlock->nMask = kMaskLocked;
            if (sb.UpdateLiteratureAppendix(unlock, m_spItem->sVunGuid, user, L"", 1) == 0) {
                m_spReadInfo->nLocked = 0;
                update.insert(guid);
            }
        }
    } else {
        update.insert(guid);
    }
    m_lastUpdateTask = update;
    ++m_updateTasks;
    INetCourier::Instance().UpdateLiteratureTask(m_spItem->sVunGuid, user, update, 0);
}

// Builds a VunUuids element holding one VunUuid, with the unit as its id attribute and a DOI
// child. Going through the DOM escapes characters such as & or < that a DOI may contain.
void CViewLiterature::OnInsertRefToWord() {
    if (!m_bOpened || !m_spLiterature || !m_spItem) return;
    IXMLDOMDocumentPtr doc = CreateDOMDocument();
    IXMLDOMElementPtr root = doc->createElement(L"VunUuids");
    IXMLDOMElementPtr unit = doc->createElement(L"VunUuid");
    unit->setAttribute(L"id", m_spItem->sVunGuid);
    IXMLDOMElementPtr doi = doc->createElement(L"DOI");
    doi->put_text(m_spLiterature->sDOI);
    unit->appendChild(doi);
    root->appendChild(unit);
    doc->appendChild(root);
    const std::wstring xml = root->xml();
    CGlobalRes::Instance().PostInsertRefsToWord(SysAllocString(m_spItem->sVunGuid.c_str()), SysAllocString(xml.c_str()));
}

void CViewLiterature::OnExportNotes() {
    if (!m_spLiterature || !m_spItem) return;
    RecordList<SNoteInfo> notes;
    std::vector<std::wstring> ids;
    if (ISwitchboard::Instance().GetNoteInfoByLiterGuid(notes, m_spItem->sVunGuid, User(), m_spLiterature->sLiterGuid, -1) == 0)
        for (const auto& n : notes)
            if (n) ids.push_back(n->sNoteGuid);
    if (auto bibliography = IBibliography::NewObj()) bibliography->ExportNotes(m_hWnd, m_spItem->sVunGuid, ids);
}

// Command 32926 goes to a folder holding the record, 32927 to its file in Explorer.
void CViewLiterature::OnOpenPathCmd(UINT id) {
    if (!m_spReader || !m_bOpened || !m_spLiterature || !m_spItem) return;
    if (id == 32926) {
        if (IsTemporaryUnit(m_spItem->sVunGuid)) return;
        VEMO_DETAIL_AT(kLogSource, L"View::CViewLiterature::OnOpenPathCmd", 0,
                       L"Lumio 获取包含该文献的全部文献夹信息(开始)");
        std::vector<std::wstring> folders;
        ISwitchboard::Instance().GetVunAllContainedCategory(folders, m_spItem->sVunGuid, User(), m_spLiterature->sLiterGuid, 0);
        if (folders.empty()) return;
        auto item = std::make_shared<SItemData>();
        item->nType = eItemFolder;
        item->sVunGuid = m_spItem->sVunGuid;
        // A record may lie in several folders; the first one returned is shown.
        item->sObjGuid = folders.front();
        CGlobalRes::Instance().SendNotifyToFrame(item, 0, true);
    } else if (id == 32927) {
        if (m_spLiterature->sPath.empty()) return;
        PIDLIST_ABSOLUTE list = nullptr;
        if (SUCCEEDED(SHParseDisplayName(m_spLiterature->sPath.c_str(), nullptr, &list, 0, nullptr)) && list) {
            // With a count of 0 and no child items, the shell takes the list as the item itself:
            // it opens the parent folder and selects the file there.
            SHOpenFolderAndSelectItems(list, 0, nullptr, 0);
            ILFree(list);
        }
    }
}

// The level is the distance from the first command: 32983 gives "0", 32985 gives "2" and 32988
// gives "5". Ids outside that range are ignored.
void CViewLiterature::OnSetImportance(UINT id) {
    if (!m_spReader || !m_spLiterature || !m_spItem || id < kCmdFirstImportance || id > kCmdFirstImportance + 5) return;
    auto level = std::make_shared<SLiteratureInfo>();
    level->sLiterGuid = m_spLiterature->sLiterGuid;
    level->sImportant = std::to_wstring(id - kCmdFirstImportance);
    level->nMask = kMaskImportance;
    level->nMask2 = 0;
    ISwitchboard::Instance().UpdateLiteratureInfo(level, m_spItem->sVunGuid, User(), L"");
}

// Must match the cache path OpenFullText passes to the reader, or the clean-up would empty a
// different folder. GetTempPathW ends its result with a backslash, so "cache" is appended
// directly.
std::wstring CViewLiterature::ReadingCacheFolder() {
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    return std::wstring(temp) + L"cache";
}

void CViewLiterature::OnLiteratureOptimizeSet() {
    const int stored = ReadLiteratureOptimize(0);
    // A toggle: a stored 1 becomes 0, and any other value, including the default 0, becomes 1.
    const int state = stored == 1 ? 0 : 1;
    SetReaderEngineOption("EnableStrictScale", state);
    VEMO_DETAIL_AT(kLogSource, L"View::CViewLiterature::OnLiteratureOptimizeSet", 0,
                   L"EnableStrictScale的状态nState: %d设置完成", state);
    SaveLiteratureOptimizeSetting(state);
    // Cached files and the log are deleted only when the option has just been switched off.
    if (state != 0) return;
    DeleteFilesInFolder(ReadingCacheFolder());
    if (GetFileAttributesW(kReaderLog) != INVALID_FILE_ATTRIBUTES) DeleteFileW(kReaderLog);
    VEMO_DETAIL_AT(kLogSource, L"View::CViewLiterature::OnLiteratureOptimizeSet", 0, L"删除阅读缓存文件(完毕)");
}

VARIANT_BOOL CViewLiterature::PrintDocument() {
    VARIANT ok;
    // Starts as VT_EMPTY, so a call that returns no Boolean counts as not printed.
    VariantInit(&ok);
    Call(kReaderPrint, {}, &ok);
    const VARIANT_BOOL printed = ok.vt == VT_BOOL ? ok.boolVal : VARIANT_FALSE;
    VariantClear(&ok);
    return printed;
}

void CViewLiterature::OnPrint() {
    if (!m_bOpened || !m_spReader) return;
    // Must come before PrintDocument, so that the print call runs with strict scaling off.
    SetReaderEngineOption("EnableStrictScale", 0);
    PrintDocument();
    SetReaderEngineOption("EnableStrictScale", 1);
}

}  // namespace View
