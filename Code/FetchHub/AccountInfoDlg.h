#pragma once
// CAccountInfoDlg: the account balance window of a paid document (template 201 "账户信息"),
// modal over the task-list window. It draws everything itself into an off-screen 32-bit
// bitmap: the balance panel with the nine recharge methods (blue; the one under the mouse
// underlined in light blue, each opening the recharge centre page through the shell), the
// document's title, source, billing, pages and price, what is to be paid or that the balance
// is too low, and the hints. Its one child is a picture button at (525, 250): buy (1000,
// image 20100) when the balance covers the price, else recharge (1001, image 20101), which
// opens the account site first. Results: 1000 buy, 1001 recharge, 2 closed (close box or
// Esc); Enter and every other command do nothing.
//
// Pages and the default hotline are HostBook values: "RechargeCenterUrl", "AccountSiteUrl",
// "DefaultHotline".

#include <memory>
#include <string>
#include <vector>

#include "Code/FetchHub/FileDownload.h"
#include "Header/PaneWorks/UIFactory.h"

namespace fetchhub {

struct SRechargeItem {
    RECT rc{};
    std::wstring url;
    std::wstring label;
};

class CAccountInfoDlg {
public:
    enum { IDD = 201 };
    static constexpr int kItems = 9;

    CAccountInfoDlg();
    INT_PTR DoModal(HWND owner);

    // The item under a client point (left and top edges inside, right and bottom outside);
    // -1 for none.
    int HitTest(POINT p) const;
    // Everything the window shows, drawn into `dc` over a client of that size.
    void Paint(HDC dc, int width, int height) const;

    SAccountInfo m_info;
    SRechargeItem m_items[kItems];
    int m_hot = -1;
    // For test hosts: the client picture written there when the window ends, and the pages
    // it opened.
    std::wstring m_pngAtEnd;
    std::vector<std::wstring> m_opened;

private:
    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void OnInitDialog();
    void OnMouseMove(POINT p);
    void OnLButtonDown(POINT p);
    void Open(const std::wstring& url);
    void End(int result);
    void Invalidate(int item);

    HWND m_hWnd = nullptr;
    HWND m_buy = nullptr;
    HWND m_recharge = nullptr;
    std::shared_ptr<Oru::IUIFactory> m_factory;
};

// Shows the window over `owner` with the page's fields; its result.
int ShowAccountInfo(HWND owner, const SAccountInfo& info);

}  // namespace fetchhub
