#pragma once
// CLoginstate: the main frame's strip that shows who is signed in (skin window 900134): the
// account name as a link (32973; "离线 %s" off line), or the link "点击登录" for local use; the
// user-information arrow (32972), the used share of the web storage as a bar (32971) and in per
// cent (32974, with the storage mark 34012); and two switches of the workspace's detail display
// (32975 below, 32976 at the right; MainSetting\UIDetailShowSet "0" or "1").
//
// Contract:
// - Looks of 32973: an account on line ("t=pt,h=20,l=br+2,w=110", draw 51107, the name), off
//   line (the same with "离线 %s"), local use ("locallumio": "t=pt,h=20,l=pl+90,w=60", draws
//   51104-51106, "点击登录", the used-space controls hidden). An empty name empties the text
//   and changes nothing else. SetUser is the on-line look that also shows the used-space
//   controls again and asks for the sizes.
// - Sizes: the login time (data server), the attachment size (data server, 10107) and the total
//   (web service, command 154), for the current user; a failure is logged and answered, and
//   leaves the controls as they were. ShowUsedSize caps the used size at the total, writes
//   "%d%%" and "您当前使用了 %s / %s" as the tool tip, and draws 7 to 13 per cent as 13; a
//   total of 0 shows an empty bar, "0%" and the tool tip with the two sizes (no division).
// - Clicks: 32972 sends the frame 2056, 32973 2058, 34012 and 32974 2057 (through CGlobalRes,
//   only while the frame exists). A switch that is not already on writes the setting, checks
//   itself, unchecks the other, repaints and notifies the bus (type 4, 11).
// - A failed user switch (ReloadUser) leaves the link as it was and gives it the tool tip
//   "切换用户失败"; the next SetUser or ShowState clears it.
// - Bus: type 4 with 11 reads the setting again and follows it; type 11 shows its sizes while
//   an account (not local use) is the current user. Everything on the user-interface thread.
//
// FormatSizeKB is the settings store's FormatSizeText: below 1024 "%.0fKB", below 1048576
// "%.2fMB" of size/1024, else "%.2fGB".

#include <cstdint>
#include <memory>
#include <string>

#include "Common/Settings/SettingsStore.h"
#include "Header/PaneWorks/UIFactory.h"
#include "Header/Switchboard/ZyMoudle.h"
#include "Platform/Windows.h"

inline std::wstring FormatSizeKB(int64_t sizeKB) { return FormatSizeText(sizeKB); }

// The share the bar and the per-cent text show for the sizes (used capped at the total; 0 for
// a total of 0), and the bar's value (7 to 13 per cent drawn as 13).
struct SUsedShare {
    int percent = 0;
    int barValue = 0;
    std::wstring usedText, totalText;
};
SUsedShare ComputeUsedShare(uint32_t total, uint32_t used);

class CLoginstate : public IZyMoudleNotify {
public:
    enum : int {
        kWindowId = 900134,
        kBar = 32971,
        kUserMenu = 32972,
        kNameLink = 32973,
        kPercent = 32974,
        kStorageMark = 34012,
        kDetailBelow = 32975,
        kDetailRight = 32976,
    };
    // What the strip asks outside itself; the program's own asks the data server and the
    // web-access program.
    class ISizeSource {
    public:
        virtual ~ISizeSource() = default;
        virtual int GetUserLoginTime(const std::wstring& user, std::wstring& time) = 0;
        virtual int GetAdjunctFileSize(int& size, const std::wstring& user) = 0;
        virtual int GetTotalSize(int32_t& total, const std::wstring& user, const std::wstring& loginTime) = 0;
    };
    static ISizeSource& ProgramSizeSource();

    explicit CLoginstate(ISizeSource& sizes = ProgramSizeSource());
    ~CLoginstate();
    CLoginstate(const CLoginstate&) = delete;
    CLoginstate& operator=(const CLoginstate&) = delete;

    HWND Create(HWND parent, const RECT& rect, DWORD style, DWORD exStyle);
    void ShowState(const std::wstring& user, int online);
    void SetUser(const std::wstring& user);
    bool IsShowingCurrentUser();
    bool MoveStrip(int left, int top, int right, int bottom, BOOL repaint);
    void RefreshUsedSize();
    int GetUsedSize(int& used, int& total);
    void ShowUsedSize(uint32_t total, uint32_t used, const std::shared_ptr<Oru::ICtrlUnit>& bar,
                      const std::shared_ptr<Oru::ICtrlUnit>& percent);
    void ZyMoudleNotifyFunc(ENotifyType type, std::shared_ptr<SNotifyData>& data) override;
    int OnEvent(Oru::EVENTTYPE event, const std::shared_ptr<Oru::ICtrlUnit>& ctrl, UINT wParam, LPARAM lParam);
    void ShowSwitchFailed();
    // The strip whose window exists (the main frame's; null before it or after it).
    static CLoginstate* Current();

    HWND GetHWND() const { return m_hWnd; }
    int DetailDisplay() const { return m_nDetailShow; }
    std::shared_ptr<Oru::ICtrlUnit> Ctrl(int id);
    const std::shared_ptr<Oru::IUIWindow>& Window() const { return m_window; }

private:
    void ShowUsedControls(bool show);
    void Relayout();
    void CheckDetail(int value);

    ISizeSource& m_sizes;
    std::shared_ptr<Oru::IUIWindow> m_window;
    HWND m_hWnd = nullptr;
    int m_nDetailShow = 0;
};
