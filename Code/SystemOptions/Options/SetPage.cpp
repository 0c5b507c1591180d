// The page factory: the page object of a page id, its window made under the parent.
#include "Code/SystemOptions/Options/SetPage.h"

#include "Code/SystemOptions/Options/AccountSetDlg.h"
#include "Code/SystemOptions/Options/FileAssociationDlg.h"
#include "Code/SystemOptions/Options/GeneralPages.h"
#include "Code/SystemOptions/Options/KnowledgeSetDlg.h"
#include "Code/SystemOptions/Options/NetworkPages.h"
#include "Code/SystemOptions/Options/SyncSetDlg.h"
#include "Platform/System/SysInfo.h"

namespace inspector {

HINSTANCE ResourceModule() {
    static const HINSTANCE module = vemo::platform::ModuleHandleOfAddress(reinterpret_cast<const void*>(&ResourceModule));
    return module;
}

}  // namespace inspector

namespace {

template <class T>
std::shared_ptr<ICommonSetPage> Make() {
    return std::make_shared<T>();
}

std::function<std::shared_ptr<ICommonSetPage>(HWND, int)>& TestMaker() {
    static std::function<std::shared_ptr<ICommonSetPage>(HWND, int)> maker;
    return maker;
}

}  // namespace

void SetPageMakerForTests(std::function<std::shared_ptr<ICommonSetPage>(HWND, int)> maker) { TestMaker() = std::move(maker); }

std::shared_ptr<ICommonSetPage> CreateSetPage(HWND parent, int pageId) {
    if (TestMaker())
        if (auto made = TestMaker()(parent, pageId)) return made;
    std::shared_ptr<ICommonSetPage> page;
    switch (pageId) {
        case 40201: page = Make<CStartupSetDlg>(); break;
        case 40202: page = Make<CAccountSetDlg>(); break;
        case 40203: page = Make<CLiteratureDownloadDlg>(); break;
        case 40204: page = Make<CColorSetDlg>(); break;
        case 40205: page = Make<CFileAssociationDlg>(); break;
        case 40206: page = Make<CContentsSetDlg>(); break;
        case 40207: page = Make<CKnowledgeSetDlg>(); break;
        case 40208: page = Make<CDelFileSet>(); break;
        case 40209: page = Make<inspector::CSyncSetDlg>(); break;
        case 40210: page = Make<CNoteSetDlg>(); break;
        case 40211: page = Make<CUISetDlg>(); break;
        case 40212: page = Make<CUpdateCitationDlg>(); break;
        case 40213: page = Make<CProxySettingDlg>(); break;
        default: return nullptr;
    }
    page->Create(parent);
    return page;
}
