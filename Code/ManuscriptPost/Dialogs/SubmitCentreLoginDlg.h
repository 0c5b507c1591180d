#pragma once
// CSubmitCentreLoginDlg: the sign-in at the submission centre for one journal, on the page
// "登录.html" of the product folder's "投稿\".
//
// Contract:
//  - Set m_picture (the centre's picture address, may be empty), m_name ("p_cname") and
//    m_abbreviation ("p_ename") before the dialog runs. When its document completes, "JPic"
//    (an img) shows the picture when there is one, and "Title" reads "《" + name + "》" (not
//    written when a picture is set but "JPic" is missing or not an img).
//  - "login": an empty "UserName" shows "姓名不能为空。", an empty "Password" "密码不能为空。"
//    (caption "提示", owner the dialog) and the field gets the focus; otherwise the centre is
//    asked through INetCourier::JournalLogin. An http or https address in its answer is
//    shell-opened and the dialog ends with 1; anything else puts
//    "E-mail、姓名或密码错误，请重新输入！" into "Tip" and the dialog stays. Return never ends
//    the dialog by itself; Escape and closing end it with 2.
//  - "Register"/"ForgetPassword" shell-open SubmitCentreAddress of their key; the dialog stays.
//  - The password goes only to the centre: it is never logged.

#include <string>

#include "Code/ManuscriptPost/Dialogs/DlgHtmlOper.h"

class CSubmitCentreLoginDlg : public CDlgHtmlOper {
public:
    CSubmitCentreLoginDlg();
    void OnHtmlEvent(vemo::platform::html::PageNode* source) override;
    void OnDocumentComplete() override;

    std::wstring m_picture, m_name, m_abbreviation;

private:
    void Login();
    bool m_signedIn = false;
};

namespace vemo::manuscript {

// The text of the first element named key at any depth of an XML file ("" for a missing or
// unreadable file or no such element).
std::wstring ReadXmlConfigValue(const std::wstring& file, const std::wstring& key);

// The centre's page for a journal: the template of the key ("KelnWebServiceRegister",
// "KelnWebServiceForgetPassword") from "Vemo Lumio.ini" (read as XML, once per process),
// else the built-in one, its single "%s" replaced by the percent-encoded abbreviation; a
// template without exactly one "%s" is replaced by the built-in one. Empty when the result
// is not an http or https address, or for another key.
std::wstring SubmitCentreAddress(const std::wstring& key, const std::wstring& abbreviation);

// Makes the actions' login step run this dialog (the service's programs call it once).
void InstallSubmitCentreLogin();

}  // namespace vemo::manuscript
