#include "Code/GridView/AdjunctDlg.h"

#include <algorithm>
#include <cwctype>
#include <vector>

#include "Code/GridView/GridViewModule.h"
#include "Code/GridView/PageText.h"
#include "Code/GridView/XmlItemStore.h"
#include "Common/Files/FileInfo.h"
#include "Common/Log/CxLog.h"
#include "Header/Leafscan/LeafscanEntries.h"
#include "Header/NetCourier/INetCourier.h"
#include "Header/Records/LiteratureInfo.h"
#include "Header/Records/SharedRecords.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Platform/Controls/FileDialog.h"
#include "Platform/Controls/Menus.h"
#include "Platform/Gdi/ImageList.h"
#include "Platform/System/CaughtException.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Xml/XmlDom.h"

namespace GridView {

const wchar_t kUnreadableAdjuncts[] = L"附件数据无法读取，只能查看，不能修改。";

namespace {

constexpr wchar_t kPrefix[] = L"Adjunct";
constexpr int32_t kAdjunctBit = 0x8;
constexpr int32_t kPathBit = 0x200;
constexpr int kLinkOffset = 4;
// The reader's own document types beside PDF: ".dov" documents, ".dovx" documents, ".dove"
// e-books.
constexpr const wchar_t* kReaderDocuments[] = {L".dov", L".dovx", L".dove"};

std::wstring Lower(std::wstring s) {
    for (wchar_t& c : s) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return s;
}

}  // namespace

std::wstring GetAdjunctTypeName(int code) {
    for (const auto& t : AttachmentTypes())
        if (t.id == code) return t.name;
    return {};
}

std::wstring LinkToOpen(const std::wstring& link) {
    // A scheme: a letter, then letters, digits, "+", "-" or ".", then "://".
    size_t scheme = 0;
    while (scheme < link.size() && (std::iswalpha(static_cast<wint_t>(link[scheme])) ||
                                    (scheme > 0 && (std::iswdigit(static_cast<wint_t>(link[scheme])) ||
                                                    link[scheme] == L'+' || link[scheme] == L'-' || link[scheme] == L'.'))))
        ++scheme;
    if (scheme == 0 || link.compare(scheme, 3, L"://") != 0) return L"http://" + link;
    const std::wstring name = Lower(link.substr(0, scheme));
    return name == L"http" || name == L"https" ? link : std::wstring();
}

std::wstring ReadDocumentDoi(const std::wstring& path) {
    wchar_t common[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_PROGRAM_FILES_COMMON, nullptr, SHGFP_TYPE_CURRENT, common))) return {};
    const std::wstring dir = std::wstring(common) + L"\\Ostar\\Bin\\";
    HMODULE libs[4] = {};
    const wchar_t* names[4] = {L"libeay32", L"Pixmill", L"freetype", L"Leafscan"};
    for (int i = 0; i < 4; ++i) libs[i] = LoadLibraryW((dir + names[i]).c_str());
    auto release = [&] {
        for (HMODULE m : libs)
            if (m) FreeLibrary(m);
    };
    HMODULE engine = libs[3];
    if (!engine) {
        release();
        return {};
    }
    auto open = reinterpret_cast<PFN_LeafscanOpenWide>(GetProcAddress(engine, MAKEINTRESOURCEA(kLeafscanOpenWide)));
    auto close = reinterpret_cast<PFN_LeafscanClose>(GetProcAddress(engine, MAKEINTRESOURCEA(kLeafscanClose)));
    auto length = reinterpret_cast<PFN_LeafscanMetadataLength>(
        GetProcAddress(engine, MAKEINTRESOURCEA(kLeafscanMetadataLength)));
    auto fetch = reinterpret_cast<PFN_LeafscanMetadata>(GetProcAddress(engine, MAKEINTRESOURCEA(kLeafscanMetadata)));
    std::wstring doi;
    if (open && close && length && fetch) {
        if (LeafscanHandle h = open(path.c_str())) {
            const int n = length(h);
            if (n > 0 && n < (64 << 20)) {
                std::vector<char> buffer(static_cast<size_t>(n) * 2 + 2, '\0');
                fetch(h, buffer.data(), static_cast<int>(buffer.size()));
                buffer[static_cast<size_t>(n)] = '\0';
                IXMLDOMDocumentPtr doc = IXMLDOMDocument::Create();
                // A "DOI" element, else the engine's entry named "doi" (what it found anywhere in
                // the document: its information, its XMP, its subject).
                if (doc && doc->loadXML(vemo::text::Utf8ToWide(buffer.data()).c_str()) == VARIANT_TRUE) {
                    if (IXMLDOMNodePtr node = doc->selectSingleNode(L".//DOI")) doi = node->text();
                    if (doi.empty())
                        if (IXMLDOMNodePtr entry = doc->selectSingleNode(L".//Entry[@name='doi' or @name='DOI']"))
                            doi = entry->text();
                }
            }
            close(h);
        }
    }
    release();
    return doi;
}

CAdjunctDlg::CAdjunctDlg() : CDialog(IDD) {
    ISwitchboard::Instance().AttachDataNotice(this);
    m_attached = true;
}

CAdjunctDlg::~CAdjunctDlg() {
    if (m_attached) ISwitchboard::Instance().DetachDataNotice(this);
    if (m_hWnd && ::IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
    if (m_imageList) ImageList_Destroy(m_imageList);
}

BOOL CAdjunctDlg::CreatePage(HWND parent) {
    CGridViewModuleState module;
    return Create(IDD, CWnd::FromHandle(parent));
}

BOOL CAdjunctDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    RECT c{};
    ::GetClientRect(m_hWnd, &c);
    m_listAdjunct.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_SHOWSELALWAYS | WS_CLIPSIBLINGS, c, m_hWnd,
                         IDC_LIST);
    HWND list = m_listAdjunct.GetHwnd();
    ::SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
                   LVS_EX_FULLROWSELECT | LVS_EX_SUBITEMIMAGES | LVS_EX_DOUBLEBUFFER);
    m_listAdjunct.m_bEditable = 0;
    m_listAdjunct.InsertColumn(0, L"标题", 100);
    m_listAdjunct.InsertColumn(1, L"类型", 50);
    m_listAdjunct.InsertColumn(2, L"链接", 100);
    m_listAdjunct.m_bEditable = 1;
    m_imageList = ImageList_Create(20, 20, ILC_COLOR24 | ILC_MASK, 0, 10);
    ::SendMessageW(list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(m_imageList));
    ::CreateWindowExW(0, L"Static", L"", WS_CHILD, 0, 0, c.right, 20, m_hWnd,
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_NOTE)), nullptr, nullptr);
    Layout(c.right, c.bottom);
    return TRUE;
}

BOOL CAdjunctDlg::PreTranslateMessage(MSG* msg) { return CDialog::PreTranslateMessage(msg); }

void CAdjunctDlg::Layout(int w, int h) {
    HWND note = ::GetDlgItem(m_hWnd, IDC_NOTE);
    const int top = note && ::IsWindowVisible(note) ? 22 : 0;
    if (note) ::MoveWindow(note, 4, 2, std::max(0, w - 8), 18, TRUE);
    if (m_listAdjunct.GetHwnd()) ::MoveWindow(m_listAdjunct.GetHwnd(), 0, top, w, std::max(0, h - top), TRUE);
}

std::vector<int> CAdjunctDlg::SelectedRows() const {
    std::vector<int> rows;
    HWND list = m_listAdjunct.GetHwnd();
    for (int i = -1; (i = static_cast<int>(::SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(i), LVNI_SELECTED))) >= 0;)
        rows.push_back(i);
    return rows;
}

void CAdjunctDlg::SetLiterature(const std::wstring& literGuid, const std::wstring& vunGuid) {
    HWND list = m_listAdjunct.GetHwnd();
    if (list) ::SendMessageW(list, kEndInPlaceEdit, 1, 0);
    if (m_imageList) ImageList_RemoveAll(m_imageList);
    m_listAdjunct.ClearCellTips();
    if (list) ::SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
    m_mapAdjunct.clear();
    m_nLastID = -1;
    m_strAdjunctXml.clear();
    m_bHasFullText = 0;
    SetFullTextRow(-1);
    m_sVunGuid = vunGuid;
    m_bUnreadable = false;
    if (HWND note = ::GetDlgItem(m_hWnd, IDC_NOTE)) ::ShowWindow(note, SW_HIDE);
    std::shared_ptr<SLiteratureInfo> record;
    if (ISwitchboard::Instance().GetLiteratureInfo(record, vunGuid, CurrentUser(), literGuid, -1, -1) != 0 || !record) {
        m_pLiterature.reset();
        m_sLiterGuid.clear();
    } else {
        m_pLiterature = record;
        m_sLiterGuid = literGuid;
        LoadAdjunct();
    }
    RECT c{};
    ::GetClientRect(m_hWnd, &c);
    Layout(c.right, c.bottom);
}

void CAdjunctDlg::SetFullTextRow(int row) {
    m_nFullTextRow = row;
    m_listAdjunct.m_nFullTextRow = row;
}

void CAdjunctDlg::ShowRow(int index, int id, const AdjunctItem& item, const std::wstring& typeName) {
    const int row = m_listAdjunct.InsertRow(index, item.Title);
    m_listAdjunct.SetCellText(row, 1, typeName);
    m_listAdjunct.SetRowTypeEditable(row);
    m_listAdjunct.SetCellText(row, 2, item.Link);
    LVITEMW lv{};
    lv.mask = LVIF_PARAM;
    lv.iItem = row;
    lv.lParam = id;
    ::SendMessageW(m_listAdjunct.GetHwnd(), LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&lv));
}

int CAdjunctDlg::AppendItem(const AdjunctItem& item) {
    int id = m_nLastID;
    const std::wstring xml = AppendXmlDataItem(kPrefix, m_strAdjunctXml, item.Title, item.Link, item.Type, id);
    if (xml == m_strAdjunctXml) return -1;
    m_strAdjunctXml = xml;
    m_nLastID = id;
    m_mapAdjunct[id] = item;
    return id;
}

void CAdjunctDlg::LoadAdjunct() {
    if (!m_pLiterature) return;
    std::shared_ptr<SLiteratureRelate> relate;
    if (ISwitchboard::Instance().GetLiteratureAppendix(relate, m_sVunGuid, CurrentUser(), m_pLiterature->sLiterGuid, -1) !=
            0 ||
        !relate) {
        // What is stored is unknown: nothing may be written over it.
        m_bUnreadable = true;
        return;
    }
    const std::wstring title = m_pLiterature->sTitle, path = m_pLiterature->sPath;
    m_strFullTextPath = path;
    m_strAdjunctXml = relate->sAdjunct;
    if (m_strAdjunctXml.empty()) {
        m_nLastID = 0;
        if (path.empty()) return;
        const int id = AppendItem(AdjunctItem{title, path, kFullTextType});
        if (id < 0) return;
        m_bHasFullText = 1;
        ShowRow(0, id, m_mapAdjunct[id], GetAdjunctTypeName(kFullTextType));
        SetFullTextRow(0);
        return;
    }
    XmlDataItems items;
    int lastId = 0;
    if (!ParseXmlDataItems(kPrefix, m_strAdjunctXml, items, lastId)) {
        m_bUnreadable = true;
        if (HWND note = ::GetDlgItem(m_hWnd, IDC_NOTE)) {
            ::SetWindowTextW(note, kUnreadableAdjuncts);
            ::ShowWindow(note, SW_SHOW);
        }
        return;
    }
    m_nLastID = lastId;
    bool dropped = false;
    int row = 0;
    for (const auto& [id, stored] : items) {
        AdjunctItem item{stored.Title, stored.Text, stored.Type};
        if (item.Type == kFullTextType) {
            if (path.empty() || m_bHasFullText) {
                int last = m_nLastID;
                m_strAdjunctXml = DeleteXmlDataItem(kPrefix, m_strAdjunctXml, id, last);
                m_nLastID = last;
                dropped = true;
                continue;
            }
            item.Link = path;
            m_mapAdjunct[id] = item;
            m_bHasFullText = 1;
            SetFullTextRow(row);
            ShowRow(row++, id, item, GetAdjunctTypeName(kFullTextType));
            continue;
        }
        m_mapAdjunct[id] = item;
        ShowRow(row++, id, item, GetAdjunctTypeName(item.Type >= kLinkOffset ? item.Type - kLinkOffset : item.Type));
    }
    if (dropped) {
        WriteStore();
        if (path.empty()) m_strFullTextPath.clear();
    }
    if (!m_bHasFullText && !path.empty()) {
        const int id = AppendItem(AdjunctItem{title, path, kFullTextType});
        if (id < 0) return;
        WriteStore();
        m_bHasFullText = 1;
        ShowRow(row, id, m_mapAdjunct[id], GetAdjunctTypeName(kFullTextType));
        SetFullTextRow(row);
    }
}

bool CAdjunctDlg::WriteStore() {
    if (m_bUnreadable || m_sLiterGuid.empty() || !m_pLiterature || m_strAdjunctXml.empty()) return false;
    auto relate = std::make_shared<SLiteratureRelate>();
    relate->sLiterGuid = m_pLiterature->sLiterGuid;
    relate->sAdjunct = m_strAdjunctXml;
    relate->nMask = kAdjunctBit;
    return ISwitchboard::Instance().UpdateLiteratureAppendix(relate, m_sVunGuid, CurrentUser(), L"", 1) == 0;
}

void CAdjunctDlg::WriteFullTextPath(const std::wstring& path) {
    if (!m_pLiterature) return;
    auto change = std::make_shared<SLiteratureInfo>();
    change->sLiterGuid = m_pLiterature->sLiterGuid;
    change->sPath = path;
    change->nMask = kPathBit;
    change->nMask2 = 0;
    m_pLiterature->sPath = path;
    ISwitchboard::Instance().UpdateLiteratureInfo(change, m_sVunGuid, CurrentUser(), L"");
}

std::wstring CAdjunctDlg::CopyToSyncFolder(const std::wstring& path) {
    std::wstring copy;
    if (ISwitchboard::Instance().CopyFileToSycPath(copy, path, CurrentUser(), m_sVunGuid) == 0 && !copy.empty())
        return copy;
    return path;
}

void CAdjunctDlg::AddFiles(const std::vector<std::wstring>& paths) {
    if (m_sLiterGuid.empty() || m_bUnreadable || !m_pLiterature) {
        ::MessageBoxW(m_hWnd, L"添加附件失败。", L"添加附件", MB_OK);
        return;
    }
    const std::wstring title = m_pLiterature->sTitle;
    int at = static_cast<int>(::SendMessageW(m_listAdjunct.GetHwnd(), LVM_GETITEMCOUNT, 0, 0));
    for (const std::wstring& chosen : paths) {
        CFileInfo parts(chosen);
        const std::wstring full = parts.GetFullPath(), name = parts.GetFileName(), ext = parts.GetExtension();
        bool fullText = false;
        if (m_nFullTextRow < 0) {
            fullText = !ReadDocumentDoi(full).empty() || name == title ||
                       std::find(std::begin(kReaderDocuments), std::end(kReaderDocuments), ext) != std::end(kReaderDocuments);
        }
        if (!fullText) {
            const int id = AppendItem(AdjunctItem{name, full, 0});
            if (id < 0) continue;
            ShowRow(at, id, m_mapAdjunct[id], GetAdjunctTypeName(0));
            if (INetCourier* net = INetCourier::Running()) net->OperationCollect(75, name);
        } else {
            const std::wstring shownName = title.empty() ? name : title + ext;
            const std::wstring link = CopyToSyncFolder(full);
            const int id = AppendItem(AdjunctItem{shownName, link, kFullTextType});
            if (id < 0) continue;
            m_bHasFullText = 1;
            ShowRow(at, id, m_mapAdjunct[id], GetAdjunctTypeName(kFullTextType));
            SetFullTextRow(at);
            m_strFullTextPath = link;
            WriteFullTextPath(link);
            WriteStore();
        }
        ++at;
    }
    WriteStore();
}

void CAdjunctDlg::DeleteRows(const std::vector<int>& rows) {
    if (m_sLiterGuid.empty() || m_bUnreadable) return;
    HWND list = m_listAdjunct.GetHwnd();
    int deleted = 0;
    for (int original : rows) {
        const int row = original - deleted;
        LVITEMW lv{};
        lv.mask = LVIF_PARAM;
        lv.iItem = row;
        if (!::SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&lv))) continue;
        const int id = static_cast<int>(lv.lParam);
        if (m_listAdjunct.GetCellText(row, 1) == GetAdjunctTypeName(kFullTextType)) {
            m_strFullTextPath.clear();
            WriteFullTextPath(L"");
            SetFullTextRow(-1);
            m_bHasFullText = 0;
        } else if (row < m_nFullTextRow && m_nFullTextRow > 0) {
            SetFullTextRow(m_nFullTextRow - 1);
        }
        int last = m_nLastID;
        m_strAdjunctXml = DeleteXmlDataItem(kPrefix, m_strAdjunctXml, id, last);
        m_nLastID = last;
        m_mapAdjunct.erase(id);
        if (::SendMessageW(list, LVM_DELETEITEM, static_cast<WPARAM>(row), 0)) {
            m_listAdjunct.RemoveRowTips(row);
            ++deleted;
        }
    }
    WriteStore();
}

void CAdjunctDlg::OnAdjunctCommand(UINT id) {
    if (id == kCmdAdd) {
        std::vector<wchar_t> buffer(26000, L'\0');
        OPENFILENAMEW ofn{};
        ofn.lStructSize = sizeof ofn;
        ofn.hwndOwner = m_hWnd;
        ofn.lpstrFilter = L"所有文件(*.*)\0*.*\0\0";
        ofn.lpstrTitle = L"添加附件";
        ofn.lpstrFile = buffer.data();
        ofn.nMaxFile = static_cast<DWORD>(buffer.size());
        ofn.Flags = OFN_HIDEREADONLY | OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST | OFN_ENABLESIZING | OFN_EXPLORER;
        if (!GetOpenFileNameW(&ofn)) return;
        std::vector<std::wstring> parts;
        for (const wchar_t* p = buffer.data(); *p; p += wcslen(p) + 1) parts.emplace_back(p);
        std::vector<std::wstring> paths;
        if (parts.size() == 1) {
            paths = parts;
        } else {
            std::wstring folder = parts[0];
            if (!folder.empty() && folder.back() != L'/' && folder.back() != L'\\') folder += L'/';
            for (size_t i = 1; i < parts.size(); ++i) paths.push_back(folder + parts[i]);
        }
        try {
            AddFiles(paths);
        } catch (...) {
            // The files added before the failure stay in the list; the user is told and may
            // add the others again.
            CXLOG_ERR(L"adding attachments failed: %s", vemo::platform::CaughtExceptionText().c_str());
            ::MessageBoxW(m_hWnd, L"添加附件失败。", L"添加附件", MB_OK);
        }
    } else if (id == kCmdDelete) {
        DeleteRows(SelectedRows());
    } else if (id == kCmdOpenFolder) {
        for (int row : SelectedRows()) {
            LVITEMW lv{};
            lv.mask = LVIF_PARAM;
            lv.iItem = row;
            ::SendMessageW(m_listAdjunct.GetHwnd(), LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&lv));
            auto item = m_mapAdjunct.find(static_cast<int>(lv.lParam));
            if (item != m_mapAdjunct.end() && item->second.Type >= kLinkOffset) {
                OnOpenAdjunct(row);
                continue;
            }
            const std::wstring link = m_listAdjunct.GetCellText(row, 2);
            PIDLIST_ABSOLUTE pidl = nullptr;
            if (SUCCEEDED(SHParseDisplayName(link.c_str(), nullptr, &pidl, 0, nullptr)) && pidl) {
                SHOpenFolderAndSelectItems(pidl, 0, nullptr, 0);
                ILFree(pidl);
            } else {
                CFileInfo parts(link);
                // The folder alone, as the shell's one document.
                ::ShellExecuteW(m_hWnd, L"open", parts.GetFolderPath().c_str(), nullptr, nullptr, SW_SHOWNORMAL);
            }
        }
    }
}

void CAdjunctDlg::OnOpenAdjunct(int row) {
    LVITEMW lv{};
    lv.mask = LVIF_PARAM;
    lv.iItem = row;
    if (!::SendMessageW(m_listAdjunct.GetHwnd(), LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&lv))) return;
    const std::wstring link = m_listAdjunct.GetCellText(row, 2);
    if (link.empty()) return;
    auto item = m_mapAdjunct.find(static_cast<int>(lv.lParam));
    if (item != m_mapAdjunct.end() && item->second.Type >= kLinkOffset) {
        const std::wstring url = LinkToOpen(link);
        if (!url.empty()) ::ShellExecuteW(m_hWnd, L"Open", url.c_str(), nullptr, nullptr, SW_SHOWDEFAULT);
        return;
    }
    const bool missing = ::GetFileAttributesW(link.c_str()) == INVALID_FILE_ATTRIBUTES;
    const auto r = missing ? 2 : reinterpret_cast<INT_PTR>(::ShellExecuteW(m_hWnd, L"Open", link.c_str(), nullptr, nullptr,
                                                                           SW_SHOWNORMAL));
    if (r == 2 || r == 3 || r == 5) {
        wchar_t text[1200];
        std::swprintf(text, 1200, L"要打开的文件 － %ls 不存在。", link.c_str());
        ::MessageBoxW(m_hWnd, text, L"系统提示", MB_ICONINFORMATION);
    }
}

int CAdjunctDlg::OnAdjunctTypeChanged(int type, int row) {
    if (m_bUnreadable) return 1;
    if (type == kFullTextType && m_nFullTextRow >= 0 && m_nFullTextRow != row) return 1;
    LVITEMW lv{};
    lv.mask = LVIF_PARAM;
    lv.iItem = row;
    if (!::SendMessageW(m_listAdjunct.GetHwnd(), LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&lv))) return 1;
    const int id = static_cast<int>(lv.lParam);
    const std::wstring title = m_listAdjunct.GetCellText(row, 0);
    std::wstring link = m_listAdjunct.GetCellText(row, 2);
    AdjunctItem& item = m_mapAdjunct[id];
    int last = m_nLastID;
    if (row == m_nFullTextRow && type != kFullTextType) {
        item = AdjunctItem{title, link, type};
        m_strAdjunctXml = UpdateXmlDataItem(kPrefix, m_strAdjunctXml, title, link, type, id, last);
        m_strFullTextPath.clear();
        WriteFullTextPath(L"");
        m_bHasFullText = 0;
        SetFullTextRow(-1);
    } else if (type == kFullTextType) {
        link = CopyToSyncFolder(link);
        item = AdjunctItem{title, link, kFullTextType};
        m_strAdjunctXml = UpdateXmlDataItem(kPrefix, m_strAdjunctXml, title, link, kFullTextType, id, last);
        m_strFullTextPath = link;
        WriteFullTextPath(link);
        m_bHasFullText = 1;
        SetFullTextRow(row);
    } else {
        item.Type = item.Type >= kLinkOffset ? type + kLinkOffset : type;
        m_strAdjunctXml = UpdateXmlDataItem(kPrefix, m_strAdjunctXml, item.Title, item.Link, item.Type, id, last);
    }
    m_nLastID = last;
    WriteStore();
    if (INetCourier* net = INetCourier::Running()) net->OperationCollect(78, m_pLiterature ? m_pLiterature->sTitle : L"");
    return 0;
}

void CAdjunctDlg::OnAdjunctTitleChanged(const std::wstring& title, int row) {
    if (m_bUnreadable) return;
    LVITEMW lv{};
    lv.mask = LVIF_PARAM;
    lv.iItem = row;
    if (!::SendMessageW(m_listAdjunct.GetHwnd(), LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&lv))) return;
    const int id = static_cast<int>(lv.lParam);
    AdjunctItem& item = m_mapAdjunct[id];
    item.Title = title;
    int last = m_nLastID;
    m_strAdjunctXml = UpdateXmlDataItem(kPrefix, m_strAdjunctXml, item.Title, item.Link, item.Type, id, last);
    m_nLastID = last;
    WriteStore();
}

void CAdjunctDlg::OnUpdateLiteratureInfoNotice(std::shared_ptr<SLiteratureInfo> liter) {
    // Notices of other records (a sync brings hundreds) cost nothing.
    if (!liter || m_sLiterGuid.empty() || m_bUnreadable || !SameKey(liter->sLiterGuid, m_sLiterGuid)) return;
    std::shared_ptr<SLiteratureInfo> read;
    ++m_nNoticeReads;
    if (ISwitchboard::Instance().GetLiteratureInfo(read, m_sVunGuid, CurrentUser(), m_sLiterGuid, kPathBit, 0) != 0 || !read)
        return;
    if (read->sPath == m_strFullTextPath) return;
    m_strFullTextPath = read->sPath;
    if (m_pLiterature) m_pLiterature->sPath = read->sPath;
    const std::wstring title = m_pLiterature ? m_pLiterature->sTitle : L"";
    if (m_nFullTextRow < 0) {
        if (read->sPath.empty()) return;
        const int id = AppendItem(AdjunctItem{title, read->sPath, kFullTextType});
        if (id < 0) return;
        WriteStore();
        m_bHasFullText = 1;
        const int row = static_cast<int>(::SendMessageW(m_listAdjunct.GetHwnd(), LVM_GETITEMCOUNT, 0, 0));
        ShowRow(row, id, m_mapAdjunct[id], GetAdjunctTypeName(kFullTextType));
        SetFullTextRow(row);
    } else {
        LVITEMW lv{};
        lv.mask = LVIF_PARAM;
        lv.iItem = m_nFullTextRow;
        ::SendMessageW(m_listAdjunct.GetHwnd(), LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&lv));
        const int id = static_cast<int>(lv.lParam);
        int last = m_nLastID;
        m_strAdjunctXml = UpdateXmlDataItem(kPrefix, m_strAdjunctXml, title, read->sPath, kFullTextType, id, last);
        m_nLastID = last;
        m_mapAdjunct[id] = AdjunctItem{title, read->sPath, kFullTextType};
        m_listAdjunct.SetCellText(m_nFullTextRow, 2, read->sPath);
        WriteStore();
        m_bHasFullText = 1;
    }
}

LRESULT CAdjunctDlg::WindowProc(UINT m, WPARAM w, LPARAM l) {
    switch (m) {
        case WM_SIZE: {
            const LRESULT r = CDialog::WindowProc(m, w, l);
            Layout(static_cast<short>(LOWORD(l)), static_cast<short>(HIWORD(l)));
            return r;
        }
        case WM_CONTEXTMENU: {
            if (m_listAdjunct.GetHwnd()) ::SendMessageW(m_listAdjunct.GetHwnd(), kEndInPlaceEdit, 1, 0);
            HMENU menu = ::CreatePopupMenu();
            ::AppendMenuW(menu, MF_STRING, kCmdAdd, L"添加附件");
            if (!SelectedRows().empty()) {
                ::AppendMenuW(menu, MF_STRING, kCmdOpenFolder, L"打开所在文件夹");
                ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
                ::AppendMenuW(menu, MF_STRING, kCmdDelete, L"删除附件");
            }
            ::TrackPopupMenu(menu, TPM_LEFTALIGN, static_cast<short>(LOWORD(l)), static_cast<short>(HIWORD(l)), 0, m_hWnd,
                             nullptr);
            ::DestroyMenu(menu);
            return 0;
        }
        case WM_COMMAND:
            if (HIWORD(w) == 0 && LOWORD(w) >= kCmdAdd && LOWORD(w) <= kCmdOpenFolder) {
                OnAdjunctCommand(LOWORD(w));
                return 0;
            }
            break;
        case kEndInPlaceEdit:
            return OnAdjunctTypeChanged(static_cast<int>(w), static_cast<int>(l));
        case kEditListDoubleClick:
            OnOpenAdjunct(static_cast<int>(w));
            return 0;
        case kEditListTitleChanged:
            OnAdjunctTitleChanged(w ? reinterpret_cast<const wchar_t*>(w) : L"", static_cast<int>(l));
            return 0;
        default:
            break;
    }
    return CDialog::WindowProc(m, w, l);
}

}  // namespace GridView
