// CSaveHtmlProcess: ISaveHtml over the save-page dialog and the progress window's web-page save.

#include "Header/CiteForge/ISaveHtml.h"

#include "Code/CiteForge/Capture/HtmlText.h"
#include "Code/CiteForge/Capture/TextFunctions.h"
#include "Code/CiteForge/Dialogs/DialogHelpers.h"
#include "Code/CiteForge/Dialogs/ProgressDlg.h"
#include "Code/CiteForge/Dialogs/SaveHtmlDlg.h"
#include "Code/CiteForge/Dialogs/WndSaveToNote.h"
#include "Code/CiteForge/Exchange/Md5Helper.h"
#include "Header/NetCourier/INetCourier.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Platform/Controls/Clipboard.h"
#include "Platform/Controls/Dialogs.h"
#include "Platform/System/Time.h"
#include "Platform/Text/Format.h"

namespace citeforge {
namespace {

constexpr int kCollectPage = 617, kCollectAddress = 618;
// Counted in wchar_t units of the plain text, not in words or bytes.
constexpr size_t kNoteTitleLength = 20;

// Blocks until the user closes the box. GetActiveWindow may return null, and MB_TASKMODAL then
// still disables the thread's top-level windows.
void Hint(const std::wstring& text) {
    MessageBoxW(GetActiveWindow(), text.c_str(), L"提示", MB_OK | MB_TASKMODAL | MB_ICONINFORMATION);
}

class CSaveHtmlProcess final : public ISaveHtml {
public:
    CSaveHtmlProcess() { INetCourier::Initialize(); }
    ~CSaveHtmlProcess() override { INetCourier::Uninitialize(); }
    // The constructor and destructor pair Initialize with Uninitialize. A copy would run the
    // second without having run the first, so copying is ruled out.
    CSaveHtmlProcess(const CSaveHtmlProcess&) = delete;
    CSaveHtmlProcess& operator=(const CSaveHtmlProcess&) = delete;

    // Returns the dialog's own result when it is not IDOK, with nothing saved. IDOK tells that the
    // user confirmed, not that the page was stored: neither save path passes its outcome back.
    int SaveHtmlToVun(HWND owner, const std::wstring& vunGuid, const std::wstring& folderGuid,
                      const std::wstring& title, const std::wstring& url) override {
        ISwitchboard& sb = ISwitchboard::Instance();
        const std::wstring user = UserOfUnit(sb, vunGuid);
        CSaveHtmlDlg dlg(sb, user);
        dlg.SetPage(vunGuid, folderGuid, title, url);
        const int result = static_cast<int>(dlg.DoModal(owner));
        if (result != IDOK) return result;
        if (dlg.WholePage()) {
            CProgressDlg progress(sb, user);
            // Destination and title are read back from the dialog, while the address stays the one
            // the caller passed.
            progress.SetTask(dlg.VunGuid(), dlg.FolderGuid(), eProgressSaveWebPage, dlg.Title(), url,
                             L"保存网页资料--Vemo Lumio...", {});
            progress.DoModal(GetActiveWindow());
            CollectTextOperation(kCollectPage, dlg.Title());
            return IDOK;
        }
        SaveAddress(sb, user, dlg.VunGuid(), dlg.FolderGuid(), dlg.Title(), url);
        return IDOK;
    }

    bool SaveHtmlToNote(HWND, const std::wstring& vunGuid, const std::wstring&, const std::wstring& url) override {
        std::wstring body, source;
        // This path serves clipboard content only. A non-empty url ends it before the clipboard is
        // read, and the user gets the same hint as for a clipboard without HTML.
        if (!url.empty() || !ReadClipboardHtml(body, &source)) {
            Hint(L"请先选择需要添加的笔记内容");
            return false;
        }
        ISwitchboard& sb = ISwitchboard::Instance();
        const std::wstring user = UserOfUnit(sb, vunGuid);
        auto note = std::make_shared<SNoteInfo>();
        note->sVunGuid = vunGuid;
        note->sPosID = MakeGuidText();
        // One call fills both fields, so a new note has identical creation and modification times;
        // two calls could straddle a second.
        note->sCreateTime = note->sModifyTime = GetLocalTimeText();
        note->sNoteSource = source;
        note->sNoteGuid.clear();
        note->sHtmlContent = body;
        note->sTxtContent = HtmlToText(body);
        // The title is cut from the text after HtmlToText, so no markup gets into it. Shorter text
        // is taken whole, and empty text gives an empty title.
        note->sTitle = note->sTxtContent.substr(0, kNoteTitleLength);
        note->nMask2 = -1;
        std::vector<std::wstring> labels;
        CWndSaveToNote window(sb, user);
        window.DoModal(GetActiveWindow(), note, &labels);
        // True means that the window was shown; its result and the labels are not passed on.
        return true;
    }

private:
    // A record holding only the page's address; one with the same key already there is added
    // again under a key made of the title and the time.
    static void SaveAddress(ISwitchboard& sb, const std::wstring& user, const std::wstring& vunGuid,
                            const std::wstring& folderGuid, const std::wstring& title, const std::wstring& url) {
        auto record = std::make_shared<SLiteratureInfo>();
        record->sTitle = title;
        record->sLink = url;
        record->sPath.clear();
        // Code 6 is the eBulletin row of g_ReferenceTypes.
        record->sStyle = L"6";
        int rc = sb.AddLiterature(record, vunGuid, user, folderGuid, 1, 1);
        if (rc == SWB_ERR_LITERATURE_EXISTS) {
            SYSTEMTIME now{};
            GetSystemTime(&now);
            // The parts are joined without padding or separators: hour 9, minute 5, second 7 add
            // "957". GetSystemTime gives UTC, not local time.
            const std::wstring key = vemo::text::FormatW(L"%s%d%d%d%d%d%d", title.c_str(), now.wYear, now.wMonth, now.wDay,
                                                         now.wHour, now.wMinute, now.wSecond);
            // The digest goes into sDOI, the only field changed before the second attempt. Without
            // it the record would meet the same duplicate again, so a failed digest ends the save.
            if (!CMd5Helper().TextMd5(key, record->sDOI)) {
                Hint(L"保存网页资料失败");
                return;
            }
            rc = sb.AddLiterature(record, vunGuid, user, folderGuid, 1, 1);
        }
        // Covers both attempts: an error other than a duplicate skips the retry, and a second
        // duplicate is reported like any other error.
        if (rc != 0) {
            // The caller still gets 1; the user learns that nothing was stored and why.
            Hint(L"保存网页资料失败：" + sb.GetLastErrorText());
            return;
        }
        Hint(L"保存网页资料成功");
        CollectTextOperation(kCollectAddress, record->sLink);
    }
};

}  // namespace
}  // namespace citeforge

// The class sits in an unnamed namespace, so other source files obtain it only through here.
// INetCourier stays initialized at least until the last shared owner releases the object.
std::shared_ptr<ISaveHtml> ISaveHtml::NewObj() { return std::make_shared<citeforge::CSaveHtmlProcess>(); }
