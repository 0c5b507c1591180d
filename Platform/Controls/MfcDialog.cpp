// Our MFC dialogs and their data exchange (Afx.h).
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cwchar>
#include <limits>

#include "Platform/Controls/Afx.h"
#include "Platform/Controls/MessageBoxes.h"
#include "Platform/System/Error.h"

namespace {

// The dialog CDialog::DoModal / Create is making on this thread, bound on its first message.
thread_local CDialog* t_creatingDialog = nullptr;
// Whether the dialog procedure's object handled the message (its DefWindowProc clears it).
thread_local bool t_handled = true;

// What stops an exchange (CDataExchange::Fail).
struct ExchangeFailed {};

}  // namespace

// ---- Dialogs -------------------------------------------------------------------------------

INT_PTR CALLBACK CDialog::AfxDlgProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    // A window already bound to an object that is not a CDialog is left to the default handling.
    // An unbound one takes the dialog from t_creatingDialog, so messages sent before WM_INITDIALOG
    // reach the object too.
    CWnd* bound = CWnd::FromHandlePermanent(h);
    auto* self = dynamic_cast<CDialog*>(bound);
    if (!self && !bound) {
        self = t_creatingDialog;
        // DoModal and Create also pass the object as the creation parameter, and WM_INITDIALOG is
        // the message that delivers it.
        if (!self && m == WM_INITDIALOG) self = reinterpret_cast<CDialog*>(l);
        if (!self) return FALSE;
        // Cleared before the message is handled, so that a dialog made from inside this one's
        // handlers does not bind to this object.
        t_creatingDialog = nullptr;
        self->BindPermanent(h, nullptr);
    }
    if (!self) return FALSE;
    // A handler may send messages that come back in here on the same thread. The outer call's flag
    // is kept and put back below, so a nested message cannot change the outer one's outcome;
    // m_pCurrentMsg is treated the same way.
    const bool outer = t_handled;
    t_handled = true;
    MSG msg{h, m, w, l, 0, {0, 0}};
    const MSG* previous = self->m_pCurrentMsg;
    self->m_pCurrentMsg = &msg;
    const LRESULT r = self->WindowProc(m, w, l);
    self->m_pCurrentMsg = previous;
    const bool handled = t_handled;
    t_handled = outer;
    // The last message of a window. PostNcDestroy comes after the unbinding because an override
    // may delete the object; self is not touched after it.
    if (m == WM_NCDESTROY) {
        self->DisconnectControlSinks();
        self->Detach();
        self->PostNcDestroy();
        return FALSE;
    }
    // FALSE makes the dialog manager carry on with its own handling of the message.
    if (!handled) return FALSE;
    // For this message the return value is itself the answer: whether the system gives the first
    // control the focus.
    if (m == WM_INITDIALOG) return static_cast<INT_PTR>(r);
    // The handler may have destroyed the window, as EndDialog does for a modeless dialog, hence
    // the test.
    if (::IsWindow(h)) ::SetWindowLongPtrW(h, DWLP_MSGRESULT, r);
    return TRUE;
}

// WM_INITDIALOG goes straight to OnInitDialog and not through the message map. The event sinks are
// connected first, so they are in place while it runs.
LRESULT CDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        ConnectControlSinks();
        return OnInitDialog();
    }
    LRESULT r = CWnd::WindowProc(message, wParam, lParam);
    // The high word is 0 for a button click or a menu and 1 for an accelerator; higher codes are
    // other notifications of a control and must not close the dialog.
    if (message == WM_COMMAND && t_handled == false && HIWORD(wParam) <= 1) {
        // IDOK and IDCANCEL that the map left: the dialog's own answers.
        if (LOWORD(wParam) == IDOK) {
            // DefWindowProc cleared the flag on the way here. It is set again so that AfxDlgProc
            // answers TRUE and the dialog manager does nothing more with the command.
            t_handled = true;
            OnOK();
            return 0;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            t_handled = true;
            OnCancel();
            return 0;
        }
    }
    if (message == WM_DESTROY) DisconnectControlSinks();
    return r;
}

// Reached when nothing in the map took the message, or from a handler that passes it on. No system
// procedure is called here; the 0 is only a placeholder, since AfxDlgProc drops it and returns
// FALSE.
LRESULT CDialog::DefWindowProc(UINT, WPARAM, LPARAM) {
    t_handled = false;  // the dialog's default procedure goes on
    return 0;
}

BOOL CDialog::OnInitDialog() {
    if (!ExecuteDlgInit(TemplateName())) {
        // Initialisation data that cannot be given: the dialog does not run.
        EndDialog(-1);
        return FALSE;
    }
    // Runs after the initialisation data, since an index set by DDX_CBIndex can only be selected
    // once the strings it refers to are in the control.
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK() {
    // A refused exchange leaves the dialog open, with the focus already moved by Fail to the
    // control at fault.
    if (!UpdateData(TRUE)) return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

// m_modal is set before the window is made, so the choice is right even inside OnInitDialog. The
// modal call only marks the dialog as ended and its loop closes it later, whereas DestroyWindow
// acts at once: a caller must not count on the window after it.
void CDialog::EndDialog(int result) {
    if (m_modal) ::EndDialog(m_hWnd, result);
    else ::DestroyWindow(m_hWnd);
}

BOOL CDialog::ExecuteDlgInit(LPCWSTR templateName) {
    return vemo::platform::window::ExecuteDialogInit(m_hWnd, AfxFindResourceHandle(templateName, MAKEINTRESOURCEW(240)),
                                                     templateName);
}

void CDialog::NextDlgCtrl() const {
    HWND next = ::GetNextDlgTabItem(m_hWnd, ::GetFocus(), FALSE);
    if (next) ::SetFocus(next);
}

void CDialog::GotoDlgCtrl(CWnd* control) {
    if (control && control->m_hWnd) ::SetFocus(control->m_hWnd);
}

namespace {

// The bytes belong to the loaded module, so callers do not free them. *module is set even when
// null is returned.
const DLGTEMPLATE* TemplateBytes(LPCWSTR name, HINSTANCE* module) {
    *module = AfxFindResourceHandle(name, RT_DIALOG);
    HRSRC res = FindResourceW(*module, name, RT_DIALOG);
    HGLOBAL data = res ? LoadResource(*module, res) : nullptr;
    return data ? static_cast<const DLGTEMPLATE*>(LockResource(data)) : nullptr;
}

}  // namespace

// Returns the value given to EndDialog, such as IDOK or IDCANCEL, and -1 when there is no
// template, the dialog cannot be made or its initialisation data fails.
INT_PTR CDialog::DoModal() {
    HINSTANCE module = nullptr;
    const DLGTEMPLATE* bytes = TemplateBytes(TemplateName(), &module);
    if (!bytes) return -1;
    HWND parent = m_pParentWnd ? m_pParentWnd->GetSafeHwnd() : nullptr;
    if (!parent) {
        // Made without a parent: owned by the application's main window, else (a library's
        // dialog, whose application has none) by the thread's active window, as MFC picks the
        // owner; so the window it was opened from is disabled while it runs and active again
        // once it has ended.
        if (CWnd* main = AfxGetMainWnd()) parent = main->GetSafeHwnd();
        else parent = ::GetActiveWindow();
    }
    // Needed ahead of the call below, as the controls of the template are created inside it.
    AfxEnableControlContainer();
    m_modal = true;
    CDialog* previous = t_creatingDialog;
    t_creatingDialog = this;
    const INT_PTR result = ::DialogBoxIndirectParamW(module, bytes, parent, &CDialog::AfxDlgProc, reinterpret_cast<LPARAM>(this));
    // Still this object only if no message ever reached AfxDlgProc. The slot must then be given
    // back, or the next dialog on the thread would bind to this one.
    if (t_creatingDialog == this) t_creatingDialog = previous;
    m_modal = false;
    return result;
}

// Returns as soon as the window exists. The messages keep reaching this object up to WM_NCDESTROY,
// so it has to live as long as its window.
BOOL CDialog::Create(UINT templateId, CWnd* parent) {
    m_nIDHelp = templateId;
    m_lpszTemplateName = nullptr;
    m_pParentWnd = parent;
    HINSTANCE module = nullptr;
    const DLGTEMPLATE* bytes = TemplateBytes(TemplateName(), &module);
    if (!bytes) return FALSE;
    AfxEnableControlContainer();
    m_modal = false;
    CDialog* previous = t_creatingDialog;
    t_creatingDialog = this;
    HWND h = ::CreateDialogIndirectParamW(module, bytes, parent ? parent->GetSafeHwnd() : nullptr, &CDialog::AfxDlgProc,
                                          reinterpret_cast<LPARAM>(this));
    if (t_creatingDialog == this) t_creatingDialog = previous;
    return h != nullptr;
}

// ---- Data exchange ------------------------------------------------------------------------

BOOL CWnd::UpdateData(BOOL saveAndValidate) {
    // TRUE reads the controls into the members, FALSE writes them out. The first failure ends the
    // exchange: members read before it keep their new values, later ones stay as they were.
    CDataExchange dx(this, saveAndValidate);
    try {
        DoDataExchange(&dx);
    } catch (const ExchangeFailed&) {
        return FALSE;
    }
    return TRUE;
}

// Remembers the control for Fail and DDV_MaxChars, which is why a check has to follow directly the
// exchange of the item it checks. An id without a control gives null and does not throw.
HWND CDataExchange::PrepareCtrl(int id) {
    m_idLastControl = static_cast<UINT>(id);
    m_hWndLastControl = ::GetDlgItem(m_pDlgWnd->GetSafeHwnd(), id);
    return m_hWndLastControl;
}

void CDataExchange::Fail() {
    MessageBeep(0xFFFFFFFFu);
    if (m_hWndLastControl) {
        ::SetFocus(m_hWndLastControl);
        // An edit's whole text is selected, ready to be typed over.
        if (::SendMessageW(m_hWndLastControl, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
            ::SendMessageW(m_hWndLastControl, EM_SETSEL, 0, -1);
    }
    // Caught in UpdateData. Fail does not return, so the callers go on after a failed test without
    // a return of their own.
    throw ExchangeFailed{};
}

namespace {

std::wstring ItemText(HWND item) {
    const int n = ::GetWindowTextLengthW(item);
    std::wstring text(static_cast<size_t>(n) + 1, L'\0');
    ::GetWindowTextW(item, text.data(), n + 1);
    // The reported length may be larger than the text really is, so the string is cut at the
    // terminator.
    text.resize(std::wcslen(text.c_str()));
    return text;
}

bool Blank(wchar_t c) { return c == L' ' || c == L'\t'; }

// A number of the field: at most 31 characters read, leading blanks skipped, a decimal number
// followed only by blanks; a value of 0 counts only when the number starts with "0".
bool ReadNumber(const std::wstring& field, bool integer, double* value) {
    // Text beyond this is not looked at: "12", 29 blanks and an "x" reads as 12.
    std::wstring s = field.substr(0, 31);
    size_t b = 0;
    while (b < s.size() && Blank(s[b])) ++b;
    if (b == s.size()) return false;
    const wchar_t* start = s.c_str() + b;
    // Decimal only: no hexadecimal forms.
    const wchar_t* digits = start + (*start == L'+' || *start == L'-');
    // Matters for the floating-point case, where wcstod would take "0x10" as 16.
    if (digits[0] == L'0' && (digits[1] == L'x' || digits[1] == L'X')) return false;
    wchar_t* end = nullptr;
    double v;
    if (integer) {
        // An overflow stops at the limit of long long: for an int field, 99999999999999999999
        // becomes 9223372036854775807, which the range test in ExchangeNumber refuses.
        const long long n = std::wcstoll(start, &end, 10);
        v = static_cast<double>(n);
    } else {
        v = std::wcstod(start, &end);
    }
    if (end == start) return false;
    // So "0" and "0.0" pass, but "-0", ".0" and a value too small to hold, such as "1e-999", do
    // not.
    if (v == 0 && *start != L'0') return false;
    for (const wchar_t* p = end; *p; ++p) {
        if (!Blank(*p)) return false;
    }
    // wcstod accepts the words "inf" and "nan" and gives infinity for "1e999"; all of these are
    // refused.
    if (!std::isfinite(v)) return false;
    *value = v;
    return true;
}

// An item that does not exist fails a read but is passed over in a write.
template <class T>
void ExchangeNumber(CDataExchange* dx, int id, T& value, bool integer, const wchar_t* format) {
    HWND item = dx->PrepareEditCtrl(id);
    if (dx->m_bSaveAndValidate) {
        double v = 0;
        if (!item || !ReadNumber(ItemText(item), integer, &v)) dx->Fail();
        // Compared as doubles before the cast, because converting a value the type cannot hold is
        // undefined. For a UINT, "-1" fails here instead of wrapping to 4294967295.
        if (integer && (v < static_cast<double>(std::numeric_limits<T>::lowest()) ||
                        v > static_cast<double>(std::numeric_limits<T>::max())))
            dx->Fail();
        value = static_cast<T>(v);
    } else if (item) {
        wchar_t text[64];
        // The casts make the argument match the format, as a variadic call would not convert it:
        // every integer type goes out as long long for "%lld".
        if (integer) std::swprintf(text, 64, format, static_cast<long long>(value));
        else std::swprintf(text, 64, format, static_cast<double>(value));
        ::SetWindowTextW(item, text);
    }
}

// Both bounds are allowed: with 0 to 100, 100 passes and 100.5 fails. The exchange before it has
// already stored the value, so a refused one stays in the member while UpdateData returns FALSE.
template <class T>
void CheckRange(CDataExchange* dx, T value, T low, T high) {
    if (!dx->m_bSaveAndValidate) return;
    if (value < low || value > high) dx->Fail();
}

}  // namespace

void DDX_Text(CDataExchange* dx, int id, CString& value) {
    HWND item = dx->PrepareEditCtrl(id);
    if (!item) return;
    if (dx->m_bSaveAndValidate) value = CString(ItemText(item));
    else ::SetWindowTextW(item, value.c_str());
}
void DDX_Text(CDataExchange* dx, int id, int& value) { ExchangeNumber(dx, id, value, true, L"%lld"); }
void DDX_Text(CDataExchange* dx, int id, UINT& value) { ExchangeNumber(dx, id, value, true, L"%lld"); }
void DDX_Text(CDataExchange* dx, int id, long& value) { ExchangeNumber(dx, id, value, true, L"%lld"); }
void DDX_Text(CDataExchange* dx, int id, float& value) {
    wchar_t format[16];
    // FLT_DIG is 6, which makes "%.6g": 0.1f is shown as "0.1" and not with the digits of its
    // rounding error.
    std::swprintf(format, 16, L"%%.%dg", FLT_DIG);
    ExchangeNumber(dx, id, value, false, format);
}
void DDX_Text(CDataExchange* dx, int id, double& value) {
    wchar_t format[16];
    std::swprintf(format, 16, L"%%.%dg", DBL_DIG);
    ExchangeNumber(dx, id, value, false, format);
}

void DDX_Check(CDataExchange* dx, int id, int& value) {
    HWND item = dx->PrepareCtrl(id);
    if (!item) return;
    if (dx->m_bSaveAndValidate) value = static_cast<int>(::SendMessageW(item, BM_GETCHECK, 0, 0));
    else ::SendMessageW(item, BM_SETCHECK, static_cast<WPARAM>(value), 0);
}

// The id is that of the first button of the group and the value a position counted from 0: with
// the second of three checked it is 1. -1 stands for none, and writing it clears them all.
void DDX_Radio(CDataExchange* dx, int id, int& value) {
    HWND first = dx->PrepareCtrl(id);
    if (!first) return;
    HWND dialog = dx->m_pDlgWnd->GetSafeHwnd();
    if (dx->m_bSaveAndValidate) value = -1;
    int index = 0;
    HWND item = first;
    do {
        if (dx->m_bSaveAndValidate) {
            if (::SendMessageW(item, BM_GETCHECK, 0, 0) == BST_CHECKED) value = index;
        } else {
            ::SendMessageW(item, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
        }
        ++index;
        // The walk ends when it wraps round to the first button or meets the start of another
        // group. The test comes after the step because the first button normally carries WS_GROUP
        // itself.
        item = ::GetNextDlgGroupItem(dialog, item, FALSE);
    } while (item && item != first && !(::GetWindowLongW(item, GWL_STYLE) & WS_GROUP));
}

void DDX_CBIndex(CDataExchange* dx, int id, int& index) {
    HWND item = dx->PrepareCtrl(id);
    if (!item) return;
    // With nothing selected the message answers CB_ERR, which is -1; writing -1 clears the
    // selection. DDX_LBIndex works alike with LB_ERR.
    if (dx->m_bSaveAndValidate) index = static_cast<int>(::SendMessageW(item, CB_GETCURSEL, 0, 0));
    else ::SendMessageW(item, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void DDX_LBIndex(CDataExchange* dx, int id, int& index) {
    HWND item = dx->PrepareCtrl(id);
    if (!item) return;
    if (dx->m_bSaveAndValidate) index = static_cast<int>(::SendMessageW(item, LB_GETCURSEL, 0, 0));
    else ::SendMessageW(item, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void DDX_Control(CDataExchange* dx, int id, CWnd& control) {
    // UpdateData runs many times over a dialog's life, but a control may be subclassed only once;
    // later passes stop here.
    if (control.m_hWnd) return;
    HWND item = dx->PrepareCtrl(id);
    if (!item || !control.SubclassWindow(item)) dx->Fail();
}

void DDV_MinMaxInt(CDataExchange* dx, int value, int low, int high) { CheckRange(dx, value, low, high); }
void DDV_MinMaxUInt(CDataExchange* dx, UINT value, UINT low, UINT high) { CheckRange(dx, value, low, high); }
void DDV_MinMaxLong(CDataExchange* dx, long value, long low, long high) { CheckRange(dx, value, low, high); }
void DDV_MinMaxFloat(CDataExchange* dx, float const& value, float low, float high) { CheckRange(dx, value, low, high); }
void DDV_MinMaxDouble(CDataExchange* dx, double const& value, double low, double high) {
    CheckRange(dx, value, low, high);
}
void DDV_MaxChars(CDataExchange* dx, CString const& value, int count) {
    if (!dx->m_bSaveAndValidate) {
        // Uses the control of the exchange before it. The limit holds back typing only, not text
        // set by the program, so the length is tested again when saving.
        if (dx->m_hWndLastControl) ::SendMessageW(dx->m_hWndLastControl, EM_LIMITTEXT, static_cast<WPARAM>(count), 0);
        return;
    }
    if (value.GetLength() > count) dx->Fail();
}
