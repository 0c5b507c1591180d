#pragma once
// CWndLiteratureProp: the detail pane of the workspace. Seven tabs on an owner-drawn strip
// choose what the list library's property manager (ILiteraturePropertyManage) shows of the
// selected record: "文献推送", "题录信息", "引文预览", "摘要", "属性", "附件", "备注"; the
// strip's selection is the page type handed to the manager.
//
// Contract:
// - Where the strip sits follows MainSetting\UIDetailShowSet (0 or missing: across the top, 25
//   pixels high; 1: a 35-pixel column at one side) and UITabCtrlState (in the column layout: 1
//   or missing the right edge, 0 the left). A value other than 0 or 1 counts as missing.
// - Creation makes the manager under the pane and selects "题录信息", so the manager first
//   shows page type 1. The manager takes the rest of the client area (WM_SIZE).
// - SetLiterature, and the bus notices 0 and 1 with an SNotifyTreeLiteraData, hand the unit,
//   the current tab, the record and the selected keys to the manager; an empty unit keeps the
//   unit given before. Notice 4 with an SNotifyIntData of 11 (display settings changed) reads
//   the settings again and moves the strip when they changed (ApplyLayoutSettings).
// - A tab picked on the strip asks the manager for its page (RefreshType). Keys of the pane's
//   windows go to the manager first (PreTranslateMessage, a filter of the thread's loop while
//   the pane exists).
// - Without a manager (NewObj gave none) the pane draws the strip and its band only.
// User-interface thread only; attached to the notify bus from construction to destruction.

#include <memory>
#include <set>
#include <string>

#include "Code/VemoLumio/OwerDrawControl/CtrlViewTab.h"
#include "Header/Switchboard/ZyMoudle.h"
#include "Platform/Window/WindowImpl.h"
#include "Platform/Windows.h"

class ILiteraturePropertyManage;

class CWndLiteratureProp : public CWindowImpl<CWndLiteratureProp>, public IZyMoudleNotify, public CMessageFilter {
public:
    DECLARE_WND_CLASS_EX(L"CWndLiteratureProp", 0, COLOR_WINDOW)

    static constexpr UINT kStripId = 1;
    static constexpr int kTabCount = 7;
    static const wchar_t* const kCaptions[kTabCount];
    // The strip's style bits besides WS_CHILD by layout (ViewTabLayout's kStyle* bits).
    static constexpr DWORD kStyleTop = 0x4010, kStyleRight = 0x4091, kStyleLeft = 0x4093;
    static constexpr int kStripHeight = 25, kColumnWidth = 35;

    CWndLiteratureProp();
    ~CWndLiteratureProp();
    CWndLiteratureProp(const CWndLiteratureProp&) = delete;
    CWndLiteratureProp& operator=(const CWndLiteratureProp&) = delete;

    BEGIN_MSG_MAP(CWndLiteratureProp)
        MESSAGE_HANDLER(WM_CREATE, OnCreate)
        MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
        MESSAGE_HANDLER(WM_SIZE, OnSize)
        MESSAGE_HANDLER(WM_SHOWWINDOW, OnShowWindow)
        MESSAGE_HANDLER(WM_PAINT, OnPaint)
        MESSAGE_HANDLER(WM_PRINTCLIENT, OnPaint)
        MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBkgnd)
        MESSAGE_HANDLER(WM_NOTIFY, OnNotify)
    END_MSG_MAP()

    HWND CreateIn(HWND parent);
    // The manager's answer; 0 without a manager.
    int SetLiterature(const std::wstring& vunGuid, const std::wstring& literGuid,
                      const std::set<std::wstring>& selected = {});
    void ApplyLayoutSettings();

    void ZyMoudleNotifyFunc(ENotifyType type, std::shared_ptr<SNotifyData>& data) override;
    BOOL PreTranslateMessage(MSG* msg) override;

    // What the pane shows, for its hosts and tests.
    OwerDrawControl::CCtrlViewTab& Strip() { return m_strip; }
    int CurrentTab() const { return m_strip.GetCurSel(); }
    const std::wstring& VunGuid() const { return m_vun; }
    const std::wstring& LiterGuid() const { return m_liter; }
    // 0 the strip across the top, 1 a column at the right, 2 a column at the left.
    int StripSide() const;
    RECT ManagerRect() const { return m_managerRect; }
    bool HasManager() const { return m_manager != nullptr; }

    // The settings as the pane reads them (outside 0/1: the default).
    static int ReadDetailLayout();
    static int ReadTabSide();

private:
    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnShowWindow(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
    // The ground below the tab band, where a page smaller than the pane's page area (the
    // citation preview, inset in it) leaves room, in the window colour; the band is WM_PAINT's.
    LRESULT OnEraseBkgnd(UINT, WPARAM wParam, LPARAM, BOOL&);
    LRESULT OnNotify(UINT, WPARAM, LPARAM, BOOL&);

    DWORD StripStyle() const;
    void Relayout();
    int Hand(const std::wstring& vunGuid, const std::wstring& literGuid, const std::set<std::wstring>& selected);

    std::shared_ptr<ILiteraturePropertyManage> m_manager;
    OwerDrawControl::CCtrlViewTab m_strip;
    std::wstring m_vun, m_liter;
    int m_detailLayout = 0;
    int m_tabSide = 1;
    bool m_filtered = false;
    RECT m_managerRect{0, 0, 0, 0};
};
