// The general page "常规" (template 130): the style's name, publication type, subjects,
// reference system and description. Its choice of reference system tells the frame which
// pages to list (WMU_BUILD_TREE): on the first load always (the choice starts at -1), later
// only when it changes.

#include <vector>

#include "Code/ShapeCraft/Pages.h"
#include "Header/ViewerPlus/IKnowledgeList.h"

namespace shapecraft {
namespace {

// The five subject statics have consecutive ids, 230 to 234, because ShowSubjects computes them as
// kFirstSubject + k. The box they are spread over follows as 235.
enum : int {
    kName = 218, kType = 219, kSubjectLink = 206, kFirstSubject = 230, kSubjectBox = 235,
    kAuthorYear = 207, kNumeric = 208, kExample = 203, kBilingual = 214, kDescription = 210,
};
constexpr int kSubjectStatics = 5;

// The values of a subject list text: each starts after `val="` and ends before the next `"`
// directly followed by "><"; at most five.
std::vector<std::wstring> SubjectValues(const std::wstring& text) {
    std::vector<std::wstring> values;
    size_t at = 0;
    // Each round continues at the closing quote of the value before. In `val="a"><` the value
    // starts at 5, the quote is found at 6, and substr(5, 1) gives "a". A value with no `"><`
    // after it ends the search and is not returned.
    while (values.size() < kSubjectStatics) {
        const size_t start = text.find(L"val=\"", at);
        if (start == std::wstring::npos) break;
        const size_t from = start + 5;
        // Looking for all three characters lets a value contain a plain quote. An empty value is
        // returned as an empty string and still counts towards the five.
        const size_t end = text.find(L"\"><", from);
        if (end == std::wstring::npos) break;
        values.push_back(text.substr(from, end - from));
        at = end;
    }
    return values;
}

// The fields reach the style in SaveToStyle, but the subjects are written as soon as they are
// chosen and are not among the exchanged members.
class CDlgGeneral : public CPropPage<CDialog> {
public:
    CDlgGeneral() : CPropPage(130), m_subjects(IKnowledgeList::NewObj()) {}

    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        // Stops typing and pasting at 50 characters. The control does not apply this to text set
        // by the program, so DoDataExchange checks the length too.
        SendDlgItemMessage(kName, EM_LIMITTEXT, 50);
        m_tips = ::CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0, m_hWnd, nullptr, nullptr,
                                   nullptr);
        ::SendMessageW(m_tips, TTM_ACTIVATE, TRUE, 0);
        return TRUE;
    }

    // The subjects' tips see the statics' mouse messages (TTF_SUBCLASS), so nothing is relayed.
    void OnDestroy() {
        // The tip window is a bare handle that no MFC object owns, so it is destroyed by hand.
        // Clearing m_tips makes Tip return early from then on.
        if (m_tips) ::DestroyWindow(m_tips);
        m_tips = nullptr;
        Default();
    }

    void DoDataExchange(CDataExchange* pDX) override {
        DDX_Text(pDX, kName, m_name);
        DDV_MaxChars(pDX, m_name, 50);
        DDX_CBIndex(pDX, kType, m_type);
        // The index is 0 for kAuthorYear and 1 for kNumeric, and it is stored unchanged as the
        // RefSystem number.
        DDX_Radio(pDX, kAuthorYear, m_system);
        DDX_Text(pDX, kExample, m_example);
        DDX_Check(pDX, kBilingual, m_bilingual);
        DDX_Text(pDX, kDescription, m_description);
    }

    BOOL LoadFromStyle() override {
        const auto& info = m_style->common_info();
        // The text as converted for display is remembered, so SaveToStyle can tell an edit from a
        // text that merely passed through the conversion.
        m_name = m_loadedName = Wide(info.name());
        m_description = m_loadedDescription = Wide(info.description());
        // m_system still holds the choice of the previous load here, so loading the same system
        // again does not make the frame rebuild its list.
        if (static_cast<int>(info.reference_type()) != m_system) {
            m_system = static_cast<int>(info.reference_type());
            ::SendMessageW(m_frame, WMU_BUILD_TREE, static_cast<WPARAM>(m_system), 0);
        }
        SetExample();
        m_bilingual = m_style->common_rule().bilingual() ? 1 : 0;
        m_type = static_cast<int>(info.style_type());
        UpdateData(FALSE);
        ShowSubjects();
        return TRUE;
    }

    BOOL SaveToStyle() override {
        if (!UpdateData(TRUE)) return FALSE;
        auto* info = m_style->mutable_common_info();
        // A text left as shown keeps its stored bytes (bytes the code page cannot show come
        // back as replacement characters and would otherwise be written over).
        if (m_name != m_loadedName) info->set_name(Ansi(m_name));
        if (m_description != m_loadedDescription) info->set_description(Ansi(m_description));
        // The saved texts become the new reference, so a second save without an edit does not
        // write them again.
        m_loadedName = m_name;
        m_loadedDescription = m_description;
        if (literalstyle::RefSystem_IsValid(m_system)) info->set_reference_type(static_cast<literalstyle::RefSystem>(m_system));
        if (literalstyle::StyleType_IsValid(m_type)) info->set_style_type(static_cast<literalstyle::StyleType>(m_type));
        m_style->mutable_common_rule()->set_bilingual(m_bilingual != 0);
        return TRUE;
    }

    DECLARE_MESSAGE_MAP()

private:
    void OnSystem() {
        const int before = m_system;
        if (!UpdateData(TRUE)) return;
        // Posted, so the frame rebuilds its list after this click handler has finished.
        // LoadFromStyle sends the same message and waits for it.
        if (m_system != before) ::PostMessageW(m_frame, WMU_BUILD_TREE, static_cast<WPARAM>(m_system), 0);
        // The first UpdateData has read every field, so writing them all back shows the new
        // example without losing typed text.
        SetExample();
        UpdateData(FALSE);
    }

    void OnChooseSubjects(NMHDR*, LRESULT* result) {
        const std::wstring chosen = m_subjects->ChooseSubjects(Wide(m_style->common_info().subject()));
        // An empty result leaves the stored subjects as they are. A choice goes into the style at
        // once, since ShowSubjects reads it from there.
        if (!chosen.empty()) m_style->mutable_common_info()->set_subject(Ansi(chosen));
        ShowSubjects();
        *result = 0;
    }

    // The frame's focus request ends in the name field.
    LRESULT OnSetFocus(WPARAM, LPARAM) {
        if (CWnd* name = GetDlgItem(kName)) ::SetFocus(name->m_hWnd);
        return 0;
    }

    void SetExample() {
        m_example = m_system == 0
                        ? L"例:Model based methods have been compared with watershed methods.\r\n"
                          L"(Smith et al., 2001; Brown and Green, 1998)"
                        : L"例:model based methodsand watershed methods[1].";
    }

    // The chosen subjects spread over the box, one static each; the rest hidden.
    void ShowSubjects() {
        const auto values = SubjectValues(Wide(m_style->common_info().subject()));
        if (values.empty()) {
            for (int k = 0; k < kSubjectStatics; ++k) ::ShowWindow(::GetDlgItem(m_hWnd, kFirstSubject + k), SW_HIDE);
            return;
        }
        RECT box{}, first{};
        ::GetWindowRect(::GetDlgItem(m_hWnd, kSubjectBox), &box);
        ::GetWindowRect(::GetDlgItem(m_hWnd, kFirstSubject), &first);
        // GetWindowRect gives screen coordinates, while MoveWindow expects those of the dialog for
        // a child.
        ScreenToClient(&box);
        ScreenToClient(&first);
        // n is 1 to 5 here, because the empty case has returned above. A box 300 wide with three
        // subjects gives w = 100: the statics stand at x0, x0 + 100 and x0 + 200, each 95 wide
        // with a gap of 5.
        const int n = static_cast<int>(values.size());
        const int w = (box.right - box.left) / n;
        // The first static is itself placed at x0 + 0, so its left edge stays put and later calls
        // start from the same place.
        const int x0 = first.left, top = first.top, height = first.bottom - first.top;
        for (int k = 0; k < kSubjectStatics; ++k) {
            HWND item = ::GetDlgItem(m_hWnd, kFirstSubject + k);
            if (k < n)
                ::MoveWindow(item, x0 + k * w, top, w - 5, height, TRUE);
            else
                ::MoveWindow(item, x0, top, 0, height, TRUE);
            const std::wstring text = k < n ? values[static_cast<size_t>(k)] : std::wstring();
            ::SetWindowTextW(item, text.c_str());
            ::ShowWindow(item, text.empty() ? SW_HIDE : SW_SHOW);
            if (!text.empty()) Tip(item, text, w < TextWidth(text));
        }
    }

    int TextWidth(const std::wstring& text) {
        HDC dc = ::GetDC(m_hWnd);
        // A new device context has the system font, so the dialog's font is selected for the
        // measurement to match what is drawn. The old font goes back before the context is
        // released.
        HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessage(WM_GETFONT)));
        SIZE size{};
        ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
        ::SelectObject(dc, old);
        ::ReleaseDC(m_hWnd, dc);
        return size.cx;
    }

    // The whole text as the static's tip when it does not fit, else no tip.
    void Tip(HWND item, const std::wstring& text, bool needed) {
        if (!m_tips) return;
        TTTOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        tool.hwnd = m_hWnd;
        // With TTF_IDISHWND the tool is identified by the static's window handle, which lets the
        // same static be found again on the next call.
        tool.uId = reinterpret_cast<UINT_PTR>(item);
        ::SendMessageW(m_tips, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
        // The old tip has already been removed at this point, so a static never keeps the text of
        // an earlier subject and is not registered twice.
        if (!needed) return;
        tool.lpszText = const_cast<LPWSTR>(text.c_str());
        ::SendMessageW(m_tips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }

    std::shared_ptr<IKnowledgeList> m_subjects;
    HWND m_tips = nullptr;
    CString m_name, m_description, m_example;
    std::wstring m_loadedName, m_loadedDescription;
    int m_type = 0;
    int m_system = -1;
    int m_bilingual = 0;
};

BEGIN_MESSAGE_MAP(CDlgGeneral, CDialog)
ON_BN_CLICKED(kAuthorYear, &CDlgGeneral::OnSystem)
ON_BN_CLICKED(kNumeric, &CDlgGeneral::OnSystem)
ON_NOTIFY(NM_CLICK, kSubjectLink, &CDlgGeneral::OnChooseSubjects)
ON_MESSAGE(WMU_SET_FOCUS, &CDlgGeneral::OnSetFocus)
ON_WM_DESTROY()
END_MESSAGE_MAP()

}  // namespace

// Each call makes a new page whose m_system is -1, so its first load has no earlier choice to
// compare with.
std::shared_ptr<IPropInterface> MakeGeneralPage() { return std::make_shared<CDlgGeneral>(); }

}  // namespace shapecraft
