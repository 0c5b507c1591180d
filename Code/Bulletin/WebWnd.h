#pragma once
// The push pop-up of Bulletin: a hidden topmost tool window ("CWebWnd") that checks the push
// description every half hour and slides each new entry's page up from the work area's
// bottom right corner, one entry after the other.
//
// Contract:
// - CheckPush reads the push address ("%APPDATA%\Ostar\Bulletin\ConfigUrl.ini", [PushIni]
//   PushUrl; else the product site's "/PelagoPush.ini", over https when HostBook's product site
//   is https) and GETs it. A 200 answer that is not empty and differs from the last one is
//   written to "%APPDATA%\Ostar\Bulletin\Bulletin.ini" (UTF-16LE after FF FE) and read back
//   through the ini functions: each section with a "PushUrl" not shown before becomes an entry
//   ("Height" 191, "Width" 270 read only with "Height", "WaitTime" 0 by default; sizes outside
//   1 .. the work area's take the default or the work area's size, a negative or unreadable wait
//   is 0). An entry is shown only when its URL is http or https and its host is the push
//   address's host or the product site's; others are skipped with a log line. Anything else
//   (another status, an empty or unchanged answer, a failed request) gives no entry and the
//   next check 30 minutes later.
// - Timers: 1 shows the current entry 1 s after the check (its page in the browser view, the
//   window 2 pixels in from the work area's right edge, rising from its bottom edge), 2 slides
//   it up 30 pixels every 100 ms, 3 slides it down after the entry's wait time and hides it at
//   the bottom edge, 4 goes to the next entry after 10 minutes (after the last one: a new
//   check), 5 is the next check, 6 forgets the entries and the shown URLs every 24 hours.
// - Every period is divided by the test setting VEMO_BULLETIN_TIME_SCALE (unset: 1).
// - Destroying the window ends the thread's message loop. A right-button release on the
//   window is swallowed. The page gets no context menu, opens no windows and never leaves
//   http and https.
// - With VEMO_UI_TRACE set, each step is traced as a line "bulletin" TIME EVENT ..., TIME the
//   program's milliseconds since the window was made (ticks times the scale), EVENT one of
//   "check URL STATUS ENTRIES", "skip URL REASON", "show INDEX URL", "place L,T,R,B", "hide",
//   "forget".

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Platform/Browser/Browser.h"
#include "Platform/Window/WindowImpl.h"

namespace vemo::bulletin {

// VEMO_BULLETIN_TIME_SCALE (read once): every wait and timer period is divided by it.
int TimeScale();
// A period of the program in milliseconds, scaled (at least 1 when ms is above 0).
UINT Scaled(UINT ms);

}  // namespace vemo::bulletin

struct PushItem {
    std::wstring url;
    int width = 270;
    int height = 191;
    int waitTime = 0;
};

class CWebWnd : public CWindowImpl<CWebWnd, CWindow, CWinTraits<WS_OVERLAPPEDWINDOW, WS_EX_PALETTEWINDOW>>,
                public vemo::platform::browser::Handler {
public:
    DECLARE_WND_CLASS(L"CWebWnd")

    enum : UINT_PTR { kShowTimer = 1, kUpTimer, kDownTimer, kNextTimer, kCheckTimer, kForgetTimer };

    BEGIN_MSG_MAP(CWebWnd)
        MESSAGE_HANDLER(WM_CREATE, OnCreate)
        MESSAGE_HANDLER(WM_TIMER, OnTimer)
        MESSAGE_HANDLER(WM_SIZE, OnSize)
        MESSAGE_HANDLER(WM_RBUTTONUP, OnRButtonUp)
        MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    END_MSG_MAP()

    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnTimer(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnRButtonUp(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&);

    // One check as described above; starts timer 1 or timer 5.
    void CheckPush();
    void ShowPushItem();

    // The check's parts, for tests and the benchmark.
    // The push address: the configuration's, else the default.
    std::wstring PushAddress() const;
    // The entries of a push description text (also fills the shown set), as CheckPush does
    // after its download.
    std::vector<PushItem> ReadDescription(const std::wstring& text, const std::wstring& pushAddress);
    const std::vector<PushItem>& Entries() const { return m_items; }
    // The folder of the configuration and the copy ("%APPDATA%\Ostar\Bulletin\").
    std::wstring ConfigFolder() const;

    // Browser view handler: the pop-up's policies.
    bool OnContextMenu(vemo::platform::browser::View&) override { return true; }
    bool OnNewWindow(vemo::platform::browser::View&, const std::string&, vemo::platform::browser::Disposition) override {
        return true;  // taken, and nothing opened
    }
    bool OnBeforeNavigate(vemo::platform::browser::View&, std::string& url) override;
    void OnCertificateError(vemo::platform::browser::View&, const std::string& url,
                            const vemo::platform::browser::CertificateInfo&) override;

private:
    void Place(int top);
    bool Allowed(const std::wstring& url, const std::vector<std::wstring>& hosts) const;

    RECT m_work{};
    int m_width = 270, m_height = 191;
    int m_visible = 0;
    int m_waitTime = 0;
    std::vector<PushItem> m_items;
    size_t m_index = 0;
    std::set<std::wstring> m_shown;
    std::wstring m_lastText;
    std::wstring m_appData;
    std::wstring m_name = L"Bulletin";
    std::shared_ptr<vemo::platform::browser::View> m_view;
};
