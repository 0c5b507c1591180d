#pragma once
// The option pages of the options dialog: ICommonSetPage, through which the host makes,
// places, shows and applies a page, the page factory CreateSetPage and the base every page
// derives from.
//
// A page is a modeless child dialog made from one of the library's dialog templates. It
// loads its values when its window is made (WM_INITDIALOG) and writes nothing until Apply;
// a change by the user marks it dirty and calls the modified callback (the host enables its
// Apply button). Apply stores the values, clears the dirty flag and calls the notify callback
// with the page's ESysOptionNotify value (the start, notes and record update pages on every
// Apply, the others only when they stored something); it returns TRUE, 0 would be a refusal.
// Inside a page, IDOK and IDCANCEL commands are swallowed (so Enter and Escape neither close
// the page nor reach the host through it); every other notice of a child is reflected back to
// it (WM_CTLCOLOR* answered 0 by the child get the default colours).
//
// Calling order: CreateSetPage (constructed, window made, values loaded) -> SetCallbacks ->
// GetHwnd to move, show and hide -> Apply any number of times -> release. The page object
// must outlive its window (the window's messages go to it); its destructor does not destroy
// the window.

#include <functional>
#include <memory>

#include "Code/SystemOptions/UIFactoryHolder.h"
#include "Header/SystemOptions/ISysOption.h"
#include "Platform/Controls/DialogItems.h"
#include "Platform/Controls/Dialogs.h"
#include "Platform/Controls/Reflection.h"
#include "Platform/Window/WindowImpl.h"
#include "Platform/Windows.h"

namespace inspector {

// The library's own module (its dialog templates and icon).
INSPECTOR_API HINSTANCE ResourceModule();

}  // namespace inspector

class ICommonSetPage {
public:
    virtual ~ICommonSetPage() = default;
    virtual HWND GetHwnd() { return nullptr; }
    virtual BOOL Apply() = 0;
    virtual HWND Create(HWND parent) = 0;

    void SetCallbacks(std::function<void()> modified, SysOptionNotifyCallback notify) {
        m_funcModified = std::move(modified);
        m_funcNotify = std::move(notify);
    }

protected:
    ICommonSetPage() { CUIFactoryHolder::Instance().GetUIFactory(m_spUIFactory); }

    std::shared_ptr<Oru::IUIFactory> m_spUIFactory;
    std::function<void()> m_funcModified;
    SysOptionNotifyCallback m_funcNotify;
};

// The page of a page id 40201 to 40213 (its window made as a child of `parent`); empty for
// another id and for the pages this build does not have.
INSPECTOR_API std::shared_ptr<ICommonSetPage> CreateSetPage(HWND parent, int pageId);
// Tests: a maker asked first for every page id (an empty answer: the factory's own page).
INSPECTOR_API void SetPageMakerForTests(std::function<std::shared_ptr<ICommonSetPage>(HWND, int)> maker);

// The base of a page class T (which declares enum { IDD = <template> } and
//   void LoadValues();   fills the controls from the store
// and chains its message map to CSetPage<T> last).
template <class T>
class CSetPage : public CDialogImpl<T>, public ICommonSetPage {
public:
    static HINSTANCE GetResourceInstance() { return inspector::ResourceModule(); }

    HWND GetHwnd() override { return this->m_hWnd; }
    HWND Create(HWND parent) override { return CDialogImpl<T>::Create(parent, 0); }

    BEGIN_MSG_MAP(CSetPage)
        MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
        COMMAND_ID_HANDLER(IDOK, OnSwallowed)
        COMMAND_ID_HANDLER(IDCANCEL, OnSwallowed)
        if (uMsg >= WM_CTLCOLORMSGBOX && uMsg <= WM_CTLCOLORSTATIC) {
            BOOL reflected = TRUE;
            lResult = ::vemo::platform::controls::ReflectNotification(hWnd, uMsg, wParam, lParam, &reflected);
            if (reflected && lResult) return TRUE;
            return FALSE;
        }
        REFLECT_NOTIFICATIONS()
    END_MSG_MAP()

protected:
    // A change the user made: dirty, and the host told.
    void MarkChanged() {
        m_dirty = 1;
        if (m_funcModified) m_funcModified();
    }
    void Notify(ESysOptionNotify value) {
        if (m_funcNotify) m_funcNotify(value);
    }
    // The radio rule: picking another option than `current` marks the page changed (while it
    // is clean), then `picked` becomes current.
    void PickRadio(int& current, int picked) {
        if (!m_dirty && picked != current) MarkChanged();
        current = picked;
    }
    bool Checked(int id) const { return IsDlgButtonChecked(this->m_hWnd, id) == BST_CHECKED; }
    void Check(int id, bool on) { CheckDlgButton(this->m_hWnd, id, on ? BST_CHECKED : BST_UNCHECKED); }
    // The text of control `id`.
    std::wstring Text(int id) const {
        HWND h = ::GetDlgItem(this->m_hWnd, id);
        std::wstring text(static_cast<size_t>(::GetWindowTextLengthW(h)) + 1, L'\0');
        text.resize(static_cast<size_t>(::GetWindowTextW(h, text.data(), static_cast<int>(text.size()))));
        return text;
    }
    std::wstring SkinText(int id) const {
        const wchar_t* text = m_spUIFactory ? m_spUIFactory->GetStringText(id, 0) : nullptr;
        return text ? text : L"";
    }

    int m_dirty = 0;

private:
    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
        CenterInParent();
        const LONG_PTR ex = ::GetWindowLongPtrW(this->m_hWnd, GWL_EXSTYLE);
        if (!(ex & WS_EX_CONTROLPARENT)) ::SetWindowLongPtrW(this->m_hWnd, GWL_EXSTYLE, ex | WS_EX_CONTROLPARENT);
        static_cast<T*>(this)->LoadValues();
        m_dirty = 0;
        return TRUE;
    }
    LRESULT OnSwallowed(WORD, WORD, HWND, BOOL&) { return 0; }
    void CenterInParent() {
        HWND parent = ::GetParent(this->m_hWnd);
        RECT outer{}, own{};
        if (!parent || !::GetClientRect(parent, &outer) || !::GetWindowRect(this->m_hWnd, &own)) return;
        const int w = own.right - own.left, h = own.bottom - own.top;
        ::SetWindowPos(this->m_hWnd, nullptr, (outer.right - w) / 2, (outer.bottom - h) / 2, 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
};
