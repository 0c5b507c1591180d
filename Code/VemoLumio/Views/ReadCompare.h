#pragma once
// Compare reading: View::CReadCompareSplit shows two documents side by side, each in its own
// pane CReadCompareLiterature (a reader control under a one-tab strip naming the document).
//
// Contract:
//   - ChooseLiterature asks the literature chooser (LinkAide) for the two records;
//     CompareLiterature takes the chooser's entries: the left pane shows the first, the right
//     one the second (the first again when there is only one); later entries are ignored.
//   - Each pane remembers the document of the *other* pane. Closing a pane's tab (the strip's
//     -565) calls the pane's close callback with that document; the view then sends bus type 9
//     (the main tab set closes its "对比阅读" tab) and asks the frame to open the other
//     document in an ordinary reading tab.
//   - A pane that cannot show its document says why in the pane ("全文不存在",
//     "不支持该全文文件类型", "全文打开失败，该全文可能是加密文件或文件已经损坏"), never in a
//     message box; its tab still names the document (titles over 15 characters cut to 12 and
//     " ...", the whole title as tooltip).
//   - The bar between the panes is 4 px wide and goes back to the middle at every resize; a bar
//     dragged by the user moves when the button is let go. While it is dragged a ghost bar (a
//     halftone of black and white pixels, over the panes) follows the pointer.
//   - Everything runs on the user-interface thread.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Code/VemoLumio/OwerDrawControl/CtrlViewTab.h"
#include "Code/VemoLumio/Views/ViewCommon.h"
#include "Header/LinkAide/ILinkAide.h"
#include "Platform/Com/Dispatch.h"
#include "Platform/Windows.h"

class CReadCompareLiterature {
public:
    static constexpr UINT kStripId = 111;
    static constexpr int kStripHeight = 25;
    static constexpr COLORREF kGround = RGB(251, 251, 251);
    static constexpr wchar_t kNoFile[] = L"全文不存在";
    static constexpr wchar_t kUnsupported[] = L"不支持该全文文件类型";
    static constexpr wchar_t kOpenFailed[] = L"全文打开失败，该全文可能是加密文件或文件已经损坏";

    CReadCompareLiterature() = default;
    ~CReadCompareLiterature();
    CReadCompareLiterature(const CReadCompareLiterature&) = delete;
    CReadCompareLiterature& operator=(const CReadCompareLiterature&) = delete;

    HWND Create(HWND parent);
    HWND GetHwnd() const { return m_hWnd; }
    void OpenLiterature(const SLiteratureStruct& entry);
    void SetCloseCallback(std::function<int(std::wstring, std::wstring)> fn) { m_fnOnClose = std::move(fn); }

    // The tab's text for a title: over 15 characters, the first 12 and " ...".
    static std::wstring TabText(const std::wstring& title);

    // State, for the view's owner and the tests.
    bool Opened() const { return m_bOpened; }
    const std::wstring& Message() const { return m_sMessage; }
    const RECT& MessageRect() const { return m_rcMessage; }
    OwerDrawControl::CCtrlViewTab& Strip() { return m_strip; }
    IDispatch* Reader() const { return m_spReader; }
    HWND ReaderHost() const { return m_hReaderHost; }

    std::wstring m_sOtherVunGuid;
    std::wstring m_sOtherLiteratureGuid;

private:
    friend LRESULT CALLBACK View::ObjectWndProc<CReadCompareLiterature>(HWND, UINT, WPARAM, LPARAM);
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam);
    void OnCreate();
    void Layout();
    void Paint(HDC dc);
    HRESULT Call(DISPID id, std::vector<VARIANT> args, VARIANT* result = nullptr, WORD flags = DISPATCH_METHOD);

    HWND m_hWnd = nullptr;
    HWND m_hReaderHost = nullptr;
    IDispatch* m_spReader = nullptr;
    OwerDrawControl::CCtrlViewTab m_strip;
    std::function<int(std::wstring, std::wstring)> m_fnOnClose;
    std::wstring m_sMessage = kNoFile;
    bool m_bOpened = false;
    RECT m_rcMessage{0, 0, 330, 200};
};

namespace View {

class CReadCompareSplit : public IViewCommon {
public:
    static constexpr int kBarWidth = 4;

    CReadCompareSplit() = default;
    ~CReadCompareSplit() override;

    HWND GetHwnd() override { return m_hWnd; }
    // The window as a child of the main tab set's document area (class "CReadCompareSplit").
    HWND CreateWindowIn(HWND parent, const RECT& rect);
    void CompareLiterature(const LiteratureStructList& entries);
    // The two records of a compare reading, chosen in the literature chooser ("选择对比文献",
    // at most 2) owned by `owner`; false when the user cancelled or chose nothing.
    static constexpr wchar_t kChooserTitle[] = L"选择对比文献";
    static constexpr int kChooserCount = 2;
    static bool ChooseLiterature(HWND owner, LiteratureStructList& chosen);
    void OnPaneClosed(const std::wstring& vunGuid, const std::wstring& literGuid);

    CReadCompareLiterature& Left() { return m_left; }
    CReadCompareLiterature& Right() { return m_right; }
    int BarPosition() const { return m_bar; }
    // The ghost bar's left edge while the bar is dragged, else -1.
    int GhostPosition() const { return m_ghost ? m_ghostPos : -1; }

private:
    friend LRESULT CALLBACK ObjectWndProc<CReadCompareSplit>(HWND, UINT, WPARAM, LPARAM);
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam);
    void Layout();
    // The ghost bar at the pointer's x (clamped to the view), shown over the panes.
    void MoveGhost(int x);
    void EndDrag();

    HWND m_hWnd = nullptr;
    CReadCompareLiterature m_left, m_right;
    int m_bar = 0;
    bool m_dragging = false;
    HWND m_ghost = nullptr;
    int m_ghostPos = -1;
};

}  // namespace View
