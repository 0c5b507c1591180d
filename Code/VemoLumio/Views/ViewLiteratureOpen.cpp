// The reading view's record shown: ShowItem with the reading state the view remembers, the full
// text opened in the reader or why it cannot be (the file asked from the data server when it
// holds one), a picture, a text or a web page in its window, the document's pages measured
// once it is open, the reading progress stored as pages turn, and the document closed.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "Code/VemoLumio/Reading/ReaderEngine.h"
#include "Code/VemoLumio/Views/ViewLiterature.h"
#include "Code/VemoLumio/Views/ViewLiteratureInternal.h"
#include "Code/VemoLumio/Workspace/GlobalRes.h"
#include "Header/DocReader/DocReaderIds.h"
#include "Header/Marginalia/ILiteratureNote.h"
#include "Header/Marginalia/IMarginalia.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/ZyMoudle.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/Controls/RichEdit.h"
#include "Platform/System/Path.h"

namespace View {

namespace {

constexpr int kNoAdjunct = 0x20001F59;
constexpr int kDownloadQueued = 0x20001F76;
constexpr wchar_t kAddFileHint[] = L"请从本地计算机上添加全文或从Vemo上下载全文。";
constexpr wchar_t kCommFailed[] = L"通讯失败，尝试重新打开，或重启软件";
constexpr wchar_t kNoLocalText[] = L"本地不存在该文档，您可以直接在此进行编辑并保存生成新文档";

namespace com = vemo::platform::com;

bool FileUsable(const std::wstring& path) { return IsReadableFile(path); }

}  // namespace

// Why the file at `path` cannot be shown, and the data server asked for it when it has it.
void CViewLiterature::ExplainMissingFile(const std::wstring& path, bool hideAddButtons) {
    const std::wstring title = WrapText(m_spLiterature ? m_spLiterature->sTitle : L"", 50);
    auto missing = [&] {
        m_strState = L"文献“" + title + L"”的全文不存在或不能正常访问，" + kAddFileHint;
        CGlobalRes::Instance().NotifyFrameCommand(reading_view::kCmdDownloadFullText, 1, false);
        ShowButtons(false, true, true);
    };
    if (IsLocalUser()) return missing();
    m_strState = L"文件正在打开...";
    std::shared_ptr<SAdjunctInfo> adjunct;
    const int rc = ISwitchboard::Instance().GetAdjunctInfo(adjunct, m_sObjGuid, L"");
    if (rc != 0 && rc != kNoAdjunct) {
        m_strState = kCommFailed;
        if (hideAddButtons) ShowButtons(false, false, false);
        return;
    }
    if (rc == 0 && !path.empty()) {
        const int d = ISwitchboard::Instance().MsgDownloadFileTask(ZySysUser::Instance().GetUser(), path,
                                                                   adjunct ? adjunct->sAdjunctGuid : L"", m_sObjGuid,
                                                                   L"", 0);
        ShowButtons(false, false, false);
        if (d != 0 && d != kDownloadQueued) {
            m_strState = L"通讯失败，文献“" + title + L"”同步失败";
        } else {
            m_strState = L"文献“" + title + L"”同步中";
            ShowLoading(true);
        }
        return;
    }
    missing();
}

bool CViewLiterature::CheckFullTextFile(const std::wstring& path) {
    ShowButtons(false, false, false);
    ShowLoading(false);
    std::wstring p = path;
    if (ZySysUser::Instance().GetUser() == L"vemolumio") p = p.substr(0, p.find_first_of(L"\r\n"));
    if (FileUsable(p)) return true;
    ExplainMissingFile(p, false);
    return false;
}

bool CViewLiterature::OpenFullText() {
    ShowButtons(false, false, false);
    ShowLoading(false);
    m_nOpenState = eOpenOk;
    const std::wstring path = m_spLiterature ? m_spLiterature->sPath : L"";
    if (path.empty() || !FileUsable(path)) {
        m_nOpenState = eOpenNoFile;
    } else {
        int supported = 0;
        const int openable = CheckDocumentType(path, &supported);
        if (!supported) {
            m_nOpenState = eOpenUnsupported;
        } else if (!openable || !m_spReader) {
            m_nOpenState = eOpenFailed;
        } else {
            wchar_t temp[MAX_PATH] = {};
            GetTempPathW(MAX_PATH, temp);
            Call(kReaderCache, {com::IntVariant(268435456), com::IntVariant(1000), com::TextVariant(std::wstring(temp) + L"cache"),
                                com::IntVariant(0), com::IntVariant(536870912), com::IntVariant(2000)});
            VARIANT ok;
            VariantInit(&ok);
            Call(kReaderOpen, {com::TextVariant(path)}, &ok);
            if (ok.vt != VT_BOOL || ok.boolVal != VARIANT_TRUE) m_nOpenState = eOpenFailed;
            VariantClear(&ok);
        }
    }
    m_strState = L"文件正在打开...";
    const std::wstring title = WrapText(m_spLiterature ? m_spLiterature->sTitle : L"", 50);
    switch (m_nOpenState) {
        case eOpenNoFile:
            ExplainMissingFile(path, true);
            return false;
        case eOpenUnsupported:
            m_strState = L"Vemo Lumio不支持文献“" + title + L"”的全文类型，请点击“打开文献”以默认应用程序打开。";
            ShowButtons(true, false, false);
            return false;
        case eOpenFailed:
            m_strState = L"文献“" + title + L"”打开失败，该全文可能是加密文件或文件已经损坏，请从本地计算机重新添加全文。";
            ShowButtons(false, false, true);
            return false;
        default:
            ShowButtons(false, false, false);
            return true;
    }
}

int CViewLiterature::ShowItem(std::shared_ptr<SItemData> item, const std::wstring& extra) {
    (void)extra;
    if (!item) return 0;
    m_settings.ReadForRecord();
    if (m_spReader) Call(kReaderFocusFlag, {com::IntVariant(0)});
    const bool same = item->sObjGuid == m_sObjGuid && item->sVunGuid == m_sVunGuid;
    if (same && (m_bOpened || m_bWebPage)) {
        // The same document shown again: as it is.
        RECT rc{};
        GetClientRect(m_hWnd, &rc);
        Relayout(rc.right, rc.bottom);
        return 1;
    }
    SetReaderEngineOption("EnableStrictScale", 1);
    m_spItem = item;
    m_sVunGuid = item->sVunGuid;
    m_sObjGuid = item->sObjGuid;
    ISwitchboard& sb = ISwitchboard::Instance();
    const std::wstring user = ZySysUser::Instance().GetUser();
    auto last = std::make_shared<SLiteratureInfo>();
    last->sLiterGuid = m_sObjGuid;
    last->sVunGuid = m_sVunGuid;
    sb.AddLastReadInfo(last, m_sVunGuid, user);
    // The property pane shows the record.
    auto shown = std::make_shared<SNotifyTreeLiteraData>();
    shown->sVunGuid = m_sVunGuid;
    shown->sUserId = user;
    shown->sLiterGuid = m_sObjGuid;
    IZyMoudle::Instance().Notify(ENotify_LiteratureOpened, shown);
    // The frame's note commands wait for a selection; "删除笔记素材" keeps its state.
    SetCommandEnabled(32846, IsCommandEnabled(32846));
    EnableNoteCommands(false, true);
    SetCommandEnabled(32978, false);
    CGlobalRes::Instance().NotifyFrameCommand(reading_view::kCmdDownloadFullText, 0, false);

    auto finish = [&](int result) {
        RECT rc{};
        GetClientRect(m_hWnd, &rc);
        Relayout(rc.right, rc.bottom);
        InvalidateRect(m_hWnd, nullptr, TRUE);
        return result;
    };
    const auto it = g_mapReadState.find(ReadStateKey(m_sObjGuid, m_sVunGuid));
    if (it != g_mapReadState.end()) {
        // A stored layout outside the four is the continuous one.
        m_nLayoutMode = it->second.nLayoutMode >= 1 && it->second.nLayoutMode <= 4 ? it->second.nLayoutMode : 1;
        m_mapLayoutZoom[m_nLayoutMode] = SLayoutZoom{it->second.nZoom, it->second.nZoomMode};
        m_nTool = it->second.nTool;
        m_nPaneMask = it->second.bCatalog | it->second.bLiteratureNote << 1 | it->second.bSearch << 2 |
                      it->second.bAnnotationSet << 3;
        m_bNoteColumn = it->second.bNoteColumn != 0;
    }
    std::shared_ptr<SLiteratureRelate> relate;
    if (sb.GetLiteratureAppendix(relate, m_sVunGuid, user, m_sObjGuid, -1) != 0) {
        m_strState = L"文献打开失败，请重试。\r\n错误原因：" + sb.GetLastErrorText();
        ShowAttachment(eShownState);
        return finish(0);
    }
    m_spReadInfo = relate;
    if (relate && relate->nFileType == 1) m_bWebPage = true;
    std::shared_ptr<SLiteratureInfo> record;
    if (sb.GetLiteratureInfo(record, m_sVunGuid, user, m_sObjGuid, -1, -1) != 0 || !record) {
        ShowAttachment(eShownState);
        return finish(0);
    }
    m_spLiterature = record;
    m_sFilePath = record->sPath;
    if (!m_bWebPage && IsPictureFile(m_sFilePath)) return finish(ShowPicture());
    if (!m_bWebPage && IsTextFile(m_sFilePath)) return finish(ShowText());
    if (m_bWebPage) return finish(ShowWebPage());
    if (!OpenFullText()) {
        ShowAttachment(eShownState);
        CheckLayoutMenu(m_nLayoutMode);
        CheckZoomMenu(ZoomMode());
        PostPaneChecks();
        EnableReadingCommands(false);
        if (m_toolbar.m_hWnd) m_toolbar.EnableControls(false);
        return finish(0);
    }
    AfterOpen();
    return finish(relate ? 1 : 0);
}

// One of the reader, the web window and the text box takes the view's place, or none (the
// state text and its buttons are painted by the view).
void CViewLiterature::ShowAttachment(EShown shown) {
    if (m_hReaderHost) ShowWindow(m_hReaderHost, shown == eShownReader ? SW_SHOWNA : SW_HIDE);
    if (m_wndWeb.m_hWnd) ShowWindow(m_wndWeb.m_hWnd, shown == eShownWeb ? SW_SHOWNA : SW_HIDE);
    if (m_hTextEdit) ShowWindow(m_hTextEdit, shown == eShownText ? SW_SHOWNA : SW_HIDE);
    if (m_hSaveButton) ShowWindow(m_hSaveButton, shown == eShownText && m_bTextEditable ? SW_SHOWNA : SW_HIDE);
    if (shown != eShownReader && m_hMarginalia) ShowWindow(m_hMarginalia, SW_HIDE);
    if (shown != eShownState) {
        ShowButtons(false, false, false);
        ShowLoading(false);
    }
    if (shown != eShownReader) HideFloatBar();
}

CViewLiterature::EShown CViewLiterature::Shown() const {
    auto visible = [](HWND h) { return h && (GetWindowLongW(h, GWL_STYLE) & WS_VISIBLE); };
    if (visible(m_hReaderHost)) return eShownReader;
    if (visible(m_wndWeb.m_hWnd)) return eShownWeb;
    if (visible(m_hTextEdit)) return eShownText;
    return eShownState;
}

// A picture goes to the web window, once its file is there.
int CViewLiterature::ShowPicture() {
    m_bWebLink = true;
    if (m_toolbar.m_hWnd) m_toolbar.EnableControls(false);
    if (!CheckFullTextFile(m_sFilePath)) {
        ShowAttachment(eShownState);
        return 0;
    }
    m_wndWeb.ShowNewUrl(m_sFilePath);
    ShowAttachment(eShownWeb);
    return FinishAttachmentShow();
}

// A text file goes to the text box; the local account edits it there, also one not yet written.
int CViewLiterature::ShowText() {
    m_bTextDoc = true;
    m_bTextEditable = ZySysUser::Instance().GetUser() == L"vemolumio";
    if (m_toolbar.m_hWnd) m_toolbar.EnableControls(false);
    if (m_hTextEdit) {
        SendMessageW(m_hTextEdit, EM_SETREADONLY, m_bTextEditable ? FALSE : TRUE, 0);
        if (m_bTextEditable) SetWindowTextW(m_hTextEdit, kNoLocalText);
    }
    const bool found = CheckFullTextFile(m_sFilePath);
    m_bTextWhole = true;
    if (found) LoadTextFile(m_sFilePath);
    if (!found && !m_bTextEditable) {
        ShowAttachment(eShownState);
        return 0;
    }
    ShowAttachment(eShownText);
    return FinishAttachmentShow();
}

// A saved web page: its file in the sync tree, else the address kept with the record.
int CViewLiterature::ShowWebPage() {
    if (m_toolbar.m_hWnd) m_toolbar.EnableControls(false);
    std::wstring path = m_sFilePath;
    if (path.rfind(L"webpage", 0) == 0) {
        // A page of the sync folder: its stored path comes with synced data and may not
        // lead out of that folder.
        std::wstring root;
        ISwitchboard::Instance().GetSyncRootPath(root, L"", ZySysUser::Instance().GetUser());
        if (!SyncFolderPagePath(root, m_sFilePath, &path)) {
            m_sFilePath.clear();
            m_bWebPage = false;
            m_nOpenState = eOpenNoFile;
            m_strState = L"文献“" + WrapText(m_spLiterature ? m_spLiterature->sTitle : L"", 50) +
                         L"”的全文不存在或不能正常访问，" + kAddFileHint;
            ShowButtons(false, true, true);
            ShowAttachment(eShownState);
            return 0;
        }
    } else if (path.find(L"webpage") == std::wstring::npos) {
        path.clear();
    }
    m_sFilePath = path;
    if (path.empty()) {
        m_wndWeb.ShowNewUrl(m_spLiterature ? m_spLiterature->sLink : L"");
    } else if (CheckWebPageFile()) {
        m_wndWeb.ShowNewUrl(path);
    } else {
        ShowAttachment(eShownState);
        return 0;
    }
    ShowAttachment(eShownWeb);
    return FinishAttachmentShow();
}

// Whether the web page's file is there; when it is not, the state text says why (and the
// data server is asked for it when it has it), and the view leaves web-page mode.
bool CViewLiterature::CheckWebPageFile() {
    ShowButtons(false, false, false);
    ShowLoading(false);
    if (FileUsable(m_sFilePath)) return true;
    m_bWebPage = false;
    const std::wstring title = WrapText(m_spLiterature ? m_spLiterature->sTitle : L"", 50);
    std::shared_ptr<SAdjunctInfo> adjunct;
    const int rc = IsLocalUser() ? kNoAdjunct : ISwitchboard::Instance().GetAdjunctInfo(adjunct, m_sObjGuid, L"");
    if (rc == 0) {
        const int d = ISwitchboard::Instance().MsgDownloadFileTask(ZySysUser::Instance().GetUser(), m_sFilePath,
                                                                   adjunct ? adjunct->sAdjunctGuid : L"", m_sObjGuid,
                                                                   L"", 0);
        if (d != 0 && d != kDownloadQueued) {
            m_strState = L"通讯失败，网页“" + title + L"”同步失败";
        } else {
            m_strState = L"网页“" + title + L"”同步中";
            ShowLoading(true);
        }
    } else if (rc == kNoAdjunct) {
        m_strState = L"文献“" + title + L"”的全文不存在或不能正常访问，" + kAddFileHint;
        CGlobalRes::Instance().NotifyFrameCommand(reading_view::kCmdDownloadFullText, 1, false);
        ShowButtons(false, true, true);
    } else {
        m_strState = kCommFailed;
    }
    return false;
}

// The time of this reading on the reading information, for a record shown outside the reader
// as for one in it; the reading information as it was (null when there is none).
std::shared_ptr<SLiteratureRelate> CViewLiterature::StampLastRead() {
    ISwitchboard& sb = ISwitchboard::Instance();
    const std::wstring user = ZySysUser::Instance().GetUser();
    std::shared_ptr<SLiteratureRelate> fresh;
    if (sb.GetLiteratureAppendix(fresh, m_sVunGuid, user, m_sObjGuid, -1) != 0 || !fresh) return nullptr;
    auto stamp = std::make_shared<SLiteratureRelate>();
    stamp->sLiterGuid = m_sObjGuid;
    SYSTEMTIME t{};
    GetLocalTime(&t);
    wchar_t when[32];
    swprintf(when, 32, L"%04d-%02d-%02d %02d:%02d:%02d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
    stamp->sLastReadTime = when;
    stamp->nMask = 1 << 2;
    sb.UpdateLiteratureAppendix(stamp, m_sVunGuid, user, L"", 1);
    return fresh;
}

int CViewLiterature::FinishAttachmentShow() {
    StampLastRead();
    CheckLayoutMenu(m_nLayoutMode);
    CheckZoomMenu(ZoomMode());
    PostPaneChecks();
    EnableReadingCommands(false);
    return 1;
}

// The check marks of the page-note column and the side panes, from what is shown.
void CViewLiterature::PostPaneChecks() {
    SetCommandChecked(reading_view::kCmdPageNotes, m_bNoteColumn);
    SetCommandChecked(32845, (m_nPaneMask & 2) != 0);
    SetCommandChecked(32836, (m_nPaneMask & 1) != 0);
    SetCommandChecked(32838, (m_nPaneMask & 8) != 0);
}

void CViewLiterature::AfterOpen() {
    m_bOpened = true;
    m_nOpenState = eOpenOk;
    // The page background of the reading settings.
    SetReaderEngineBackground(static_cast<COLORREF>(ReadBkColor()));
    SetReaderEngineOption("ForceBackground", ReadForceBkColor());
    Call(kReaderRedraw, {});
    if (m_toolbar.m_hWnd) m_toolbar.EnableControls(true);
    BuildNotePackage(m_spItem);
    m_nPageCount = IntCall(kReaderPageCount);
    const auto it = g_mapReadState.find(ReadStateKey(m_sObjGuid, m_sVunGuid));
    const bool remembered = it != g_mapReadState.end();
    SetShowNoteMarks(1);
    // The layout and zoom the document was left in, else a single page for a one-page
    // document and the continuous layout for others, at fit width.
    const SLayoutZoom zoom = remembered ? SLayoutZoom{it->second.nZoom, it->second.nZoomMode} : SLayoutZoom{100, 2};
    RestoreLayoutMode(m_nPageCount == 1, remembered ? &it->second : nullptr);
    m_mapLayoutZoom[m_nLayoutMode] = zoom;
    CheckZoomMenu(zoom.kind);
    EnableReadingCommands(true);
    SetCommandEnabled(32849, m_nLayoutMode != 2 && m_nLayoutMode != 3);
    // The text tool, or the tool the document was left with.
    const int tool = remembered ? it->second.nTool : 1;
    Call(kReaderTool, {com::IntVariant(tool)}, nullptr, DISPATCH_PROPERTYPUT);
    m_nTool = tool;
    UpdateToolChecks(ToolCommand(tool, remembered ? !it->second.bPenOff : false));
    // The page last read: the remembered one, else the stored one.
    int page = remembered ? it->second.nPage : 0;
    if (const auto fresh = StampLastRead(); fresh && !page) page = fresh->nLastReadPos;
    if (page >= 1 && page <= m_nPageCount) Call(kReaderGoToPage, {com::IntVariant(page), com::IntVariant(0)});
    m_nCurPage = std::max(1, IntCall(kReaderCurrentPage));
    // Every page's size in screen pixels (4 added to the width). Pages of one width are
    // fitted by the reader, others by the view from the current page; the facing layouts
    // start from the widest page.
    m_mapPageSize.clear();
    m_bUniformPageWidth = true;
    m_nWidestPage = 1;
    for (int p = 1, widest = -1; p <= m_nPageCount; ++p) {
        LONG w = 0, h = 0;
        Call(kReaderPageSize, {com::IntVariant(p), com::OutIntVariant(&w), com::OutIntVariant(&h)});
        const int pw = ScaleByDpi(w) + 4, ph = ScaleByDpi(h);
        m_mapPageSize.emplace(p, std::make_pair(pw, ph));
        if (p > 1 && pw != widest) m_bUniformPageWidth = false;
        if (pw >= widest) widest = pw, m_nWidestPage = p;
    }
    ReadPageSize(m_nCurPage);
    if (m_spMarginalia) m_spMarginalia->LoadNotes(m_sVunGuid, m_sObjGuid);
    if (m_spSidePanes) {
        // The reader is the catalogue source of the tree; the annotation set lists its marks.
        m_spSidePanes->SetCatalog(m_spReader);
        m_spSidePanes->LoadNoteSets(m_spReader);
        std::shared_ptr<ILiteratureNote> notes;
        m_spSidePanes->GetLiteratureNote(notes);
        if (notes) notes->InsertNotes(m_sVunGuid, m_sObjGuid);
    }
    // The note the item names (a note list's jump to the note's literature) is shown in the
    // page-note pane and the literature-note window.
    if (m_spItem) LocateNoteByGuid(m_spItem->sTarget, *m_spItem);
    ShowAttachment(eShownReader);
    if (m_spMarginalia) m_spMarginalia->SetCurrentPage(m_nCurPage);
    if (m_toolbar.m_hWnd) {
        m_toolbar.SetPageCount(m_nPageCount);
        m_toolbar.SetPage(m_nCurPage);
    }
    Call(kReaderOpened, {com::IntVariant(0)}, nullptr, DISPATCH_PROPERTYPUT);
    // The side panes the reading state remembers; a document with a table of contents shown
    // for the first time opens its catalogue.
    int panes = m_nPaneMask;
    if (!remembered && HasOutline()) panes |= 1;
    for (int k = 0; k < 4; ++k)
        if (panes & 1 << k) ShowSidePane(reading_view::kPaneCommands[k], true);
    PostPaneChecks();
    if (m_nPageCount == 1) StoreProgress();
    m_lastProgressWrite = std::chrono::steady_clock::now();
}

int CViewLiterature::ScaleByDpi(int value) {
    const int dpi = std::max(1, CGlobalRes::Instance().GetScreenDpi());
    return static_cast<int>(std::lround(value * static_cast<double>(dpi) / 7200));
}

bool CViewLiterature::HasOutline() {
    VARIANT r;
    VariantInit(&r);
    Call(kReaderOutline, {}, &r);
    LONG count = 0;
    ICatalogEntryList* list = nullptr;
    if (r.vt == VT_UNKNOWN && r.punkVal &&
        SUCCEEDED(r.punkVal->QueryInterface(IID_ICatalogEntryList, reinterpret_cast<void**>(&list)))) {
        list->get_Count(&count);
        list->Release();
    }
    VariantClear(&r);
    return count > 0;
}

// The page's size at 100 % in pixels of the screen (4 added to the width).
void CViewLiterature::ReadPageSize(int page) {
    auto it = m_mapPageSize.find(page);
    if (it == m_mapPageSize.end()) {
        LONG w = 0, h = 0;
        Call(kReaderPageSize, {com::IntVariant(page), com::OutIntVariant(&w), com::OutIntVariant(&h)});
        const int pw = ScaleByDpi(w) + 4;
        const int ph = ScaleByDpi(h);
        it = m_mapPageSize.emplace(page, std::make_pair(pw, ph)).first;
    }
    m_nPageW = it->second.first;
    m_nPageH = it->second.second;
}

void CViewLiterature::OnPageChanged(int page) {
    if (!m_bOpened || page < 1 || page == m_nCurPage) return;
    m_nCurPage = page;
    if (m_toolbar.m_hWnd) m_toolbar.SetPage(page);
    if (m_spMarginalia) m_spMarginalia->SetCurrentPage(page);
    // Turns store the progress at most every interval; the timer stores the last one.
    const auto now = std::chrono::steady_clock::now();
    const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(now - m_lastProgressWrite).count();
    if (since >= kProgressIntervalMs) {
        StoreProgress();
    } else if (!m_bProgressPending) {
        m_bProgressPending = true;
        SetTimer(m_hWnd, reading_view::kProgressTimer, static_cast<UINT>(kProgressIntervalMs - since), nullptr);
    }
    if (m_nLayoutMode == 1 || m_nLayoutMode == 4 || m_nLayoutMode == 0) ReadPageSize(page);
}

void CViewLiterature::SaveReadingProgress() {
    if (m_bOpened && m_spReader) StoreProgress();
}

void CViewLiterature::StoreProgress() {
    m_bProgressPending = false;
    if (m_hWnd) KillTimer(m_hWnd, reading_view::kProgressTimer);
    m_lastProgressWrite = std::chrono::steady_clock::now();
    ISwitchboard& sb = ISwitchboard::Instance();
    const std::wstring user = ZySysUser::Instance().GetUser();
    const int progress = ReadingProgress(m_nCurPage, m_nPageCount);
    if (!m_spReadInfo) {
        std::shared_ptr<SLiteratureRelate> relate;
        if (sb.GetLiteratureAppendix(relate, m_sVunGuid, user, m_sObjGuid, -1) != 0 || !relate) return;
        m_spReadInfo = relate;
    }
    m_spReadInfo->nMaxReadProcess = std::max(m_spReadInfo->nMaxReadProcess, progress);
    m_spReadInfo->nReadingProgress = progress;
    auto update = std::make_shared<SLiteratureRelate>();
    update->sLiterGuid = m_sObjGuid;
    update->nLastReadPos = m_nCurPage;
    update->nReadingProgress = progress;
    update->nMaxReadProcess = m_spReadInfo->nMaxReadProcess;
    update->nMask = 0x10401 | 1 << 9;
    // Read through most of it: the document is read from now on (its read flag is never taken
    // back here; the list's 阅读 cell does that).
    if (m_spReadInfo->nMaxReadProcess >= reading_view::kReadAtProgress && m_spReadInfo->nIsRead == 0) {
        m_spReadInfo->nIsRead = 1;
        update->nIsRead = 1;
        update->nMask |= 0x40;
    }
    sb.UpdateLiteratureAppendix(update, m_sVunGuid, user, L"", 1);
    auto last = std::make_shared<SLiteratureInfo>();
    last->sLiterGuid = m_sObjGuid;
    last->sVunGuid = m_sVunGuid;
    sb.AddLastReadInfo(last, m_sVunGuid, user);
}

void CViewLiterature::CloseDocument() {
    if (!m_bOpened || !m_spReader) return;
    StoreProgress();
    Call(kReaderFocusFlag, {com::IntVariant(0)});
    ConnectEvents(false);
    Call(kReaderClose, {});
    NewMarginalia();
    if (m_spSidePanes) m_spSidePanes->ClearPanes();
    const bool hadPanes = m_nPaneMask != 0;
    m_nPaneMask = 0;
    if (hadPanes && m_fnPaneState) m_fnPaneState(reading_view::kPaneCommands[0], 0);
    if (m_toolbar.m_hWnd) {
        m_toolbar.SetPageCount(0);
        m_toolbar.SetPage(0);
        m_toolbar.EnableControls(false);
    }
    ConnectEvents(true);
    m_bOpened = false;
    m_nCurPage = 1;
    m_nPageCount = 0;
    ShowAttachment(eShownState);
    m_strState = L"正在打开...";
    if (m_hWnd) InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CViewLiterature::SaveReadState(const std::wstring& literGuid, const std::wstring& vunGuid) {
    if (!m_bOpened || !m_spReader) return;
    const std::wstring key = ReadStateKey(literGuid, vunGuid);
    if (!g_mapReadState.count(key)) {
        SReadState s;
        s.bCatalog = m_nPaneMask & 1;
        s.bLiteratureNote = (m_nPaneMask >> 1) & 1;
        s.bSearch = (m_nPaneMask >> 2) & 1;
        s.bAnnotationSet = (m_nPaneMask >> 3) & 1;
        s.bNoteColumn = m_bNoteColumn;
        s.nTool = IntCall(kReaderTool);
        s.nLayoutMode = m_nLayoutMode;
        s.nZoomMode = ZoomMode();
        s.nZoom = ZoomPercent();
        s.nPage = m_nCurPage;
        g_mapReadState[key] = s;
    } else {
        g_mapReadState[key].nPage = m_nCurPage;
    }
    const int panes = m_nPaneMask;
    CloseDocument();
    m_nPaneMask = panes;
}

}  // namespace View
