#pragma once
// The service's questions: a task dialog with the contract of the platform's
// TaskDialogIndirect (a TASKDIALOGCONFIG in; the chosen button, the checked radio button and
// the verification state out; an HRESULT back).
//
// ShowTaskDialog fills a missing owner with the thread's active window, calls the platform's
// function when GetTaskDialogApi found one (its result when it is 0 or more) and otherwise
// runs CXTaskDialog, an emulation from ordinary controls. This layer has no such function, so
// the emulation always runs. A null configuration, or one whose cbSize is not
// sizeof(TASKDIALOGCONFIG), is E_INVALIDARG and shows nothing.
//
// The emulation: texts given as a string id (at most 0xFFFF) come from the configuration's
// instance; an empty title is the program's file name. The common buttons show the string
// resources 11000-11005 of the program when it has them ("确认", "是(&Y)", "否(&N)",
// "重试(&R)", "取消", "关闭(&C)" in the service), else "OK", "&Yes", "&No", "&Retry",
// "Cancel", "&Close"; without any button an OK button is shown. The standard icons are the
// program's icons 204 (warning), 201 (error), 205 (information) and 131 (shield), the
// system's pictures when the program has none; 130 and 132 are a command link's arrow,
// normal and hot. Layout: a white main area (the main instruction in RGB(0, 51, 153) at 1.5
// times the message font, content, expanded information, progress bar, radio buttons,
// command links), then the button band (verification box, push buttons right-aligned, the
// expando button) and the footer band, each band starting with a line of RGB(233, 233, 233)
// and a white line and filled with RGB(240, 240, 240). Esc and the close box count only
// with TDF_ALLOW_DIALOG_CANCELLATION or a Cancel button; a callback answering S_FALSE to
// TDN_BUTTON_CLICKED keeps the dialog open. Expanding moves the controls below the expanded
// information by its height + 10 and grows the window by as much. The TDN_ notifications and
// TDM_ messages follow the platform's meaning (TDM_NAVIGATE_PAGE is not supported); messages
// that controls send to the dialog come back to them as message + 0x2000 (OCM_).

#include <memory>
#include <string>
#include <vector>

#include "Platform/Controls/CommCtrl.h"
#include "Platform/Controls/Reflection.h"
#include "Platform/System/Resource.h"
#include "Platform/Window/WindowImpl.h"

typedef HRESULT(WINAPI* PFTASKDIALOGINDIRECT)(const TASKDIALOGCONFIG* config, int* button, int* radioButton,
                                               BOOL* verificationChecked);

// The platform's task dialog: "comctl32.dll" (loaded on first use) and its
// "TaskDialogIndirect", found once for the process.
struct TaskDialogApi {
    HMODULE module = nullptr;
    PFTASKDIALOGINDIRECT taskDialogIndirect = nullptr;
};
const TaskDialogApi& GetTaskDialogApi();

HRESULT ShowTaskDialog(const TASKDIALOGCONFIG* config, int* button, int* radioButton, BOOL* verificationChecked);

// Ids of the dialog's own controls (buttons and radio buttons keep the configuration's ids).
enum TaskDialogControlId : int {
    kTaskMainInstructionId = 0xFF01,
    kTaskContentId,
    kTaskExpandedId,
    kTaskFooterId,
    kTaskVerificationId,
    kTaskMainIconId,
    kTaskFooterIconId,
    kTaskProgressId,
    kTaskExpandoId,
};

// A static that paints its text in the dialog's colours (word-wrapped, no prefixes).
class CXTaskDialogStatic : public CWindowImpl<CXTaskDialogStatic> {
public:
    COLORREF m_text = RGB(0, 0, 0);
    COLORREF m_back = RGB(255, 255, 255);

    BEGIN_MSG_MAP(CXTaskDialogStatic)
        MESSAGE_HANDLER(WM_PAINT, OnPaint)
        MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBkgnd)
        MESSAGE_HANDLER(WM_SETTEXT, OnSetText)
    END_MSG_MAP()

    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEraseBkgnd(UINT, WPARAM, LPARAM, BOOL&) { return 1; }
    LRESULT OnSetText(UINT, WPARAM, LPARAM, BOOL&);
};

// A static that paints an icon at its size on the dialog's colour.
class CXTaskDialogIconStatic : public CWindowImpl<CXTaskDialogIconStatic> {
public:
    HICON m_icon = nullptr;  // not owned: the dialog's
    int m_size = 32;
    COLORREF m_back = RGB(255, 255, 255);

    void SetIcon(HICON icon);

    BEGIN_MSG_MAP(CXTaskDialogIconStatic)
        MESSAGE_HANDLER(WM_PAINT, OnPaint)
        MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBkgnd)
    END_MSG_MAP()

    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEraseBkgnd(UINT, WPARAM, LPARAM, BOOL&) { return 1; }
};

// A push, check, radio or expando button: the standard button, given its band's colour when
// its colour message comes back reflected.
class CXTaskDialogButton : public CWindowImpl<CXTaskDialogButton> {
public:
    HBRUSH m_brush = nullptr;  // not owned
    COLORREF m_back = RGB(240, 240, 240);
    bool m_elevated = false;

    BEGIN_MSG_MAP(CXTaskDialogButton)
        MESSAGE_HANDLER(OCM_CTLCOLORBTN, OnColor)
        MESSAGE_HANDLER(OCM_CTLCOLORSTATIC, OnColor)
    END_MSG_MAP()

    LRESULT OnColor(UINT, WPARAM, LPARAM, BOOL&);
};

// A custom button drawn as a command link (owner-drawn): the arrow 10 pixels from the left,
// the first line in the title font, the rest below in the note font, RGB(0, 51, 153), and
// RGB(7, 75, 229) inside a rounded frame while the mouse is over it and it is not pressed.
class CXTaskDialogCommandLink : public CWindowImpl<CXTaskDialogCommandLink> {
public:
    ~CXTaskDialogCommandLink() override;
    // The fonts are the link's own (copies of the given ones).
    void SetFonts(HFONT title, HFONT note);
    HICON m_arrow = nullptr, m_arrowHot = nullptr, m_shield = nullptr;  // not owned
    bool m_noIcon = false;
    bool m_elevated = false;
    bool m_hot = false;

    BEGIN_MSG_MAP(CXTaskDialogCommandLink)
        MESSAGE_HANDLER(OCM_DRAWITEM, OnDrawItem)
        MESSAGE_HANDLER(WM_MOUSEMOVE, OnMouseMove)
        MESSAGE_HANDLER(WM_MOUSELEAVE, OnMouseLeave)
    END_MSG_MAP()

    LRESULT OnDrawItem(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnMouseMove(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnMouseLeave(UINT, WPARAM, LPARAM, BOOL&);

private:
    HFONT m_title = nullptr, m_note = nullptr, m_hotTitle = nullptr;
};

class CXTaskDialog : public CDialogImpl<CXTaskDialog> {
public:
    enum { IDD = 0 };
    BEGIN_MSG_MAP(CXTaskDialog)
        MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
        MESSAGE_HANDLER(WM_COMMAND, OnCommand)
        MESSAGE_HANDLER(WM_CLOSE, OnClose)
        MESSAGE_HANDLER(WM_NOTIFY, OnNotify)
        MESSAGE_HANDLER(WM_TIMER, OnTimer)
        MESSAGE_HANDLER(WM_HELP, OnHelp)
        MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
        MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBkgnd)
        MESSAGE_RANGE_HANDLER(WM_CTLCOLORMSGBOX, WM_CTLCOLORSTATIC, OnCtlColor)
        MESSAGE_RANGE_HANDLER(TDM_NAVIGATE_PAGE, TDM_UPDATE_ICON, OnTaskMessage)
        REFLECT_NOTIFICATIONS()
    END_MSG_MAP()

    CXTaskDialog() = default;
    ~CXTaskDialog() override;
    CXTaskDialog(const CXTaskDialog&) = delete;
    CXTaskDialog& operator=(const CXTaskDialog&) = delete;

    HRESULT Run(const TASKDIALOGCONFIG* config, int* button, int* radioButton, BOOL* verificationChecked);
    // The common buttons' texts: the program's strings 11000-11005 where it has them.
    virtual void LoadButtonTexts();

    // One control of the in-memory template: kind 0 static, 1 push button, 2 edit, 3 static
    // (icon), 4 button (check box), 5 progress bar, 6 link, 7 radio button.
    struct TemplateItem {
        int kind = 0;
        int id = 0;
        RECT rect{};  // pixels
        std::wstring text;
        DWORD addStyle = 0;
        DWORD removeStyle = 0;
    };
    // The layout Run computed (for tests and the benchmark): the items, the client size, the
    // tops of the bands (button band, footer band, footer's expanded area; -1 when absent).
    const std::vector<TemplateItem>& Items() const { return m_items; }
    SIZE ClientSize() const { return m_client; }

    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnCommand(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnClose(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnNotify(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnTimer(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnHelp(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEraseBkgnd(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnCtlColor(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnTaskMessage(UINT, WPARAM, LPARAM, BOOL&);

    // Prepares texts, icons and the layout without showing anything (Run's first steps).
    HRESULT Prepare(const TASKDIALOGCONFIG* config);

private:
    struct CommonButton {
        int flag;
        int id;
        std::wstring text;
        UINT stringId;
    };

    HRESULT Notify(UINT notification, WPARAM w = 0, LPARAM l = 0);
    std::wstring Text(PCWSTR text) const;
    HICON LoadTaskIcon(PCWSTR icon, int size, bool handle);
    void Layout();
    std::vector<BYTE> BuildTemplate() const;
    void ClickButton(int id);
    void Toggle(bool animate);
    void MoveBelow(int fromY, int delta);
    bool CanCancel() const;
    bool InMainArea(HWND control) const;
    HBRUSH BrushAt(HWND control) const;
    HWND Control(int id) const { return ::GetDlgItem(m_hWnd, id); }

    const TASKDIALOGCONFIG* m_config = nullptr;
    CommonButton m_common[6] = {};
    std::wstring m_title, m_instruction, m_content, m_expanded, m_expandedShown, m_collapsedText, m_expandedText,
        m_verification, m_footer;
    std::wstring m_contentPlain, m_expandedPlain, m_footerPlain;  // link markup removed, for measuring
    HBRUSH m_white = nullptr, m_band = nullptr;
    HICON m_mainIcon = nullptr, m_footerIcon = nullptr, m_arrow = nullptr, m_arrowHot = nullptr, m_shield = nullptr;
    bool m_ownMainIcon = false, m_ownFooterIcon = false;
    HFONT m_font = nullptr, m_bigFont = nullptr;
    std::vector<TemplateItem> m_items;
    SIZE m_client{};
    int m_mainBottom = 0;
    std::vector<int> m_bandTops;  // y of each band's line, in order
    int m_expandedBandTop = -1;   // the footer's expanded area's line (shown only expanded)
    int m_expandedTop = 0, m_expandedHeight = 0;
    bool m_expandedState = false;
    int m_defaultButton = 0;
    DWORD m_tickStart = 0;
    int m_animationLeft = 0, m_animationStep = 0, m_animationSign = 0;
    int m_resultButton = 0, m_resultRadio = -1;
    BOOL m_resultVerification = FALSE;
    std::vector<std::unique_ptr<CXTaskDialogStatic>> m_statics;
    std::vector<std::unique_ptr<CXTaskDialogIconStatic>> m_icons;
    std::vector<std::unique_ptr<CXTaskDialogButton>> m_buttons;
    std::vector<std::unique_ptr<CXTaskDialogCommandLink>> m_links;
    std::vector<int> m_radioIds;
};
