#pragma once
// The account page (40202): the remembered web account, how much of its storage is used (the
// data server's attachment size against the web service's total, published on the notify bus
// as type 11 and shown as a text, a percentage and a bar), "更换账号" or "登录" to let the main
// program switch or sign in (the dialog closes, SYSOPT_ACCOUNT), and Apply storing a changed
// account after CloudGate checked it.

#include <cstdint>
#include <string>

#include "Code/SystemOptions/Options/SetPage.h"

// The usage line of `used` of `total` kilobytes: a used size above the total counts as the
// total; the percentage is computed in 64 bits and is 0 for a total of 0 or less (then the
// page keeps its resource texts).
struct SAccountUsage {
    bool known = false;  // false: a total of 0 or less
    std::wstring text;   // "您当前使用了 %s / %s"
    int percent = 0;
};
INSPECTOR_API SAccountUsage AccountUsage(int64_t usedKb, int64_t totalKb);

class CAccountSetDlg : public CSetPage<CAccountSetDlg> {
public:
    enum { IDD = 223 };
    HWND Create(HWND parent) override {
        m_owner = parent;
        return CSetPage<CAccountSetDlg>::Create(parent);
    }
    void LoadValues();
    BOOL Apply() override;

    BEGIN_MSG_MAP(CAccountSetDlg)
        COMMAND_CODE_HANDLER(EN_CHANGE, OnTextChange)
        COMMAND_HANDLER(1021, BN_CLICKED, OnAccountButton)
        COMMAND_HANDLER(1023, BN_CLICKED, OnAccountButton)
        CHAIN_MSG_MAP(CSetPage<CAccountSetDlg>)
    END_MSG_MAP()

private:
    LRESULT OnTextChange(WORD, WORD id, HWND, BOOL& handled);
    LRESULT OnAccountButton(WORD, WORD, HWND, BOOL&);
    void LoadUsage();

    std::wstring m_name, m_password;
    HWND m_owner = nullptr;
};
