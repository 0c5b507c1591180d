// The subject-field chooser: a dialog (template 201, "学科列表") showing the library's dialog
// page 104, whose frame "framlist" holds the list page KNOWLEDGELIST.HTM with its table tb168
// of 10 categories and 178 fields. The dialog talks to the pages only through the dialog
// page's script object: SelectItems once the page has loaded, GetChecked on "确定". The
// pages' functions are native code here, acting on the pages' trees as their scripts would.
//
// Selection text: <List><Item id="selectN" val="NAME"></Item>...</List>, at most five items;
// the values are written escaped (a name with "&" or a quote stays XML).

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Header/ViewerPlus/IKnowledgeList.h"
#include "Platform/Controls/Afx.h"
#include "Platform/Html/PageView.h"
#include "Platform/System/SysInfo.h"
#include "Platform/Text/Format.h"
#include "Platform/Xml/Markup.h"

namespace {

using vemo::platform::html::PageEvent;
using vemo::platform::html::PageEventHandler;
using vemo::platform::html::PageNode;
using vemo::platform::html::PageScript;
using vemo::platform::html::PageView;
using vemo::platform::html::ScriptValue;

// Runs a modal dialog over two page views and turns the fields checked there into the selection
// text, and back. CListProc puts the caller's text into CKnowledgeDlg, whose OnInitDialog
// registers the page scripts, creates both views and only then passes the text to SelectItems.
// CDialogPage finds the list view through the parent dialog and marks its boxes; CListPage handles
// the later clicks, keeping copies of chosen boxes in the block SelectSubjects. GetChecked reads
// those copies, not the table, and OnOK stores the answer in m_selection, which the caller gets
// back.
constexpr UINT kTemplate = 201;
// The limit is tested twice: Check refuses a sixth box on the click, GetChecked refuses more than
// five on confirming. The second test is needed because SelectItems marks whatever the stored text
// names, so six can be listed without a click.
constexpr int kMostChosen = 5;
constexpr int kFrameRoom = 40;  // the dialog page below the frame: the two buttons
constexpr UINT kDialogPageId = 1, kListPageId = 2;
constexpr wchar_t kTooMany[] = L"选择关注的学科领域不能超过五个，请考虑后重选。";
constexpr wchar_t kSelectPrefix[] = L"select";

// Asks for the module that holds this function, which need not be the running executable.
// GetModuleFileNameW returns the buffer size when it cuts the path, so n == MAX_PATH counts as a
// failure and gives an empty string.
std::wstring ModuleUrl(const std::wstring& resource) {
    wchar_t path[MAX_PATH] = {};
    HMODULE self = vemo::platform::ModuleHandleOfAddress(reinterpret_cast<const void*>(&ModuleUrl));
    const DWORD n = self ? GetModuleFileNameW(self, path, MAX_PATH) : 0;
    return n > 0 && n < MAX_PATH ? vemo::text::FormatW(L"res://%s/%s", path, resource.c_str()) : std::wstring();
}

const std::wstring& DialogPageUrl() {
    static const std::wstring url = ModuleUrl(L"104");
    return url;
}

const std::wstring& ListPageUrl() {
    static const std::wstring url = ModuleUrl(L"KNOWLEDGELIST.HTM");
    return url;
}

// Goes one character at a time, so the ampersand of an entity just written is not escaped again:
// A&B becomes A&amp;B.
std::wstring EscapeAttribute(const std::wstring& text) {
    std::wstring out;
    for (wchar_t c : text) {
        if (c == L'&') out += L"&amp;";
        else if (c == L'"') out += L"&quot;";
        else if (c == L'<') out += L"&lt;";
        else if (c == L'>') out += L"&gt;";
        else out += c;
    }
    return out;
}

bool IsCheckBox(const PageNode* n) { return n && n->Tag() == L"input" && n->Attr(L"type") == L"checkbox"; }

std::vector<PageNode*> CheckBoxes(PageNode* root) {
    std::vector<PageNode*> boxes;
    if (!root) return boxes;
    for (PageNode* n : root->All())
        if (IsCheckBox(n)) boxes.push_back(n);
    return boxes;
}

// The list page: Check, SelectsCheck and ShowHide, run by the clicks they are bound to.
class CListPage final : public PageScript {
public:
    explicit CListPage(PageView& view) : m_view(view) {}

    bool Has(const std::wstring& name) const override {
        return name == L"Check" || name == L"SelectsCheck" || name == L"ShowHide";
    }
    ScriptValue Call(const std::wstring& name, const std::vector<ScriptValue>& args) override {
        PageNode* node = args.empty() ? nullptr : NodeArg(args[0]);
        if (!node) return {};
        if (name == L"Check") Check(*node);
        else if (name == L"SelectsCheck") SelectsCheck(*node);
        else if (name == L"ShowHide") ShowHide(*node);
        m_view.Changed();
        return {};
    }
    bool OnPageEvent(PageView& view, PageEvent& e) override {
        if (e.type != L"click" || !e.src) return true;
        // Both blocks hold checkboxes, so the container decides which function runs. Clicks that
        // are on a box in neither block, or on no box, are tried as clicks in a header row.
        PageNode* chosen = view.ById(L"SelectSubjects");
        PageNode* table = view.ById(L"tb168");
        if (IsCheckBox(e.src) && chosen && chosen->Contains(e.src)) {
            Call(L"SelectsCheck", {e.src});
        } else if (IsCheckBox(e.src) && table && table->Contains(e.src)) {
            Call(L"Check", {e.src});
        } else if (PageNode* header = HeaderRowOf(e.src)) {
            Call(L"ShowHide", {header});
        }
        return true;
    }

    // A copy of a list box in the chosen block, checked, with its label (the list's own box
    // checked too); false when it is there already.
    bool AddChosen(PageNode& box) {
        PageNode* chosen = m_view.ById(L"SelectSubjects");
        const std::wstring id = kSelectPrefix + box.Id();
        // The derived id ties a copy to its list box: box 11 gives select11. An id already listed
        // adds nothing, so a name repeated in the stored text yields one copy.
        if (!chosen || chosen->FindById(id)) return false;
        auto copy = PageNode::Element(L"input");
        copy->SetAttr(L"type", L"checkbox");
        copy->SetAttr(L"id", id);
        copy->SetAttr(L"name", box.Attr(L"name"));
        copy->SetAttr(L"value", box.Attr(L"value"));
        copy->SetAttr(L"checked", L"checked");
        copy->SetAttr(L"onclick", L"SelectsCheck(this)");
        chosen->AppendChild(std::move(copy));
        auto label = PageNode::Element(L"label");
        label->SetAttr(L"for", id);
        label->SetInnerText(box.Attr(L"name") + L" ");
        // The label has to follow its box directly, because RemoveChosen takes the next sibling
        // away with the copy if it is a label.
        chosen->AppendChild(std::move(label));
        return true;
    }
    int ChosenCount() { return static_cast<int>(CheckBoxes(m_view.ById(L"SelectSubjects")).size()); }

private:
    static PageNode* NodeArg(const ScriptValue& v) {
        const auto* n = std::get_if<PageNode*>(&v);
        return n ? *n : nullptr;
    }
    static PageNode* HeaderRowOf(PageNode* n) {
        for (; n; n = n->Parent()) {
            const std::wstring id = n->Id();
            if (n->Tag() == L"tr" && id.size() == 3 && id.compare(1, 2, L"_p") == 0) return n;
        }
        return nullptr;
    }

    void RemoveChosen(const std::wstring& copyId) {
        PageNode* chosen = m_view.ById(L"SelectSubjects");
        PageNode* copy = chosen ? chosen->FindById(copyId) : nullptr;
        if (!copy || copy->Parent() != chosen) return;
        const auto& kids = chosen->Children();
        auto at = std::find_if(kids.begin(), kids.end(), [&](const auto& k) { return k.get() == copy; });
        // The label is looked up before anything is removed, since a removal changes the child
        // list that the iterator points into.
        PageNode* label = at != kids.end() && at + 1 != kids.end() && (*(at + 1))->Tag() == L"label" ? (at + 1)->get() : nullptr;
        if (label) chosen->RemoveChild(label);
        chosen->RemoveChild(copy);
    }

    // Reads the box as the click has left it, so a checked attribute means it was just chosen. The
    // count is taken before the copy is added: with four listed a fifth goes in, with five the
    // test 5 >= 5 refuses. The refused box is unchecked before the message opens, so the table
    // already agrees with the chosen block while it is up.
    void Check(PageNode& box) {
        if (box.HasAttr(L"checked")) {
            if (ChosenCount() >= kMostChosen) {
                box.RemoveAttr(L"checked");
                MessageBoxW(GetParent(m_view.Window()), kTooMany, L"学科列表", MB_OK | MB_ICONWARNING);
                return;
            }
            AddChosen(box);
        } else {
            RemoveChosen(kSelectPrefix + box.Id());
        }
    }
    // Unchecking a copy must also uncheck its list box, found by cutting the prefix's six
    // characters: select11 leads to 11. The id is kept as a separate string because RemoveChosen
    // takes the node out of the tree.
    void SelectsCheck(PageNode& copy) {
        if (copy.HasAttr(L"checked")) return;
        const std::wstring id = copy.Id();
        if (id.compare(0, 6, kSelectPrefix) == 0)
            if (PageNode* box = m_view.ById(id.substr(6)); box && box != &copy) box->RemoveAttr(L"checked");
        RemoveChosen(id);
    }
    // Rows belong to header B_p when they come after it under the same parent, start with B and
    // end in _c. Each row is flipped from its own state, and the last one flipped picks the
    // picture. With no such row, shown stays true and the picture is reduce.png.
    void ShowHide(PageNode& header) {
        PageNode* table = header.Parent();
        if (!table) return;
        const wchar_t letter = header.Id()[0];
        bool shown = true;
        bool after = false;
        for (const auto& row : table->Children()) {
            if (row.get() == &header) {
                after = true;
                continue;
            }
            if (!after || row->IsText()) continue;
            const std::wstring id = row->Id();
            if (id.empty() || id[0] != letter || id.size() < 3 || id.compare(id.size() - 2, 2, L"_c") != 0) continue;
            shown = row->StyleProp(L"display") == L"none";
            row->SetStyleProp(L"display", shown ? L"" : L"none");
        }
        for (PageNode* n : header.All())
            if (n->Tag() == L"img") n->SetAttr(L"src", shown ? L"reduce.png" : L"plus.png");
    }

    PageView& m_view;
};

// The list page beside a view of the dialog page: the frame's view in the same dialog.
PageView* ListPageBeside(PageView& dialogPage) {
    HWND dialog = GetParent(dialogPage.Window());
    HWND frame = dialog ? GetDlgItem(dialog, kListPageId) : nullptr;
    PageView* list = frame ? PageView::Of(frame) : nullptr;
    return list && list->Url() == ListPageUrl() ? list : nullptr;
}

// The dialog page: SelectItems and GetChecked.
class CDialogPage final : public PageScript {
public:
    explicit CDialogPage(PageView& view) : m_view(view) {}
    bool Has(const std::wstring& name) const override { return name == L"SelectItems" || name == L"GetChecked"; }
    ScriptValue Call(const std::wstring& name, const std::vector<ScriptValue>& args) override {
        PageView* list = ListPageBeside(m_view);
        auto* script = list ? dynamic_cast<CListPage*>(list->Script()) : nullptr;
        if (!script) return {};
        const auto* text = args.empty() ? nullptr : std::get_if<std::wstring>(&args[0]);
        if (name == L"SelectItems") {
            if (text) SelectItems(*list, *script, *text);
            return {};
        }
        return GetChecked(*list);
    }
    bool OnPageEvent(PageView&, PageEvent&) override { return true; }

private:
    // Compares val with the boxes' names and ignores the item's id. A name that no box carries is
    // passed over, and so is missing from the text GetChecked builds later. Empty text, or text
    // without a List element, changes nothing.
    static void SelectItems(PageView& list, CListPage& script, const std::wstring& text) {
        if (text.empty()) return;
        CMarkup xml;
        if (!xml.SetDoc(text.c_str()) || !xml.FindElem(L"List") || !xml.IntoElem()) return;
        const std::vector<PageNode*> boxes = CheckBoxes(list.ById(L"tb168"));
        while (xml.FindElem(L"Item")) {
            const std::wstring val = xml.GetAttrib(L"val");
            for (PageNode* box : boxes) {
                if (box->Attr(L"name") != val) continue;
                box->SetAttr(L"checked", L"checked");
                script.AddChosen(*box);
            }
        }
        list.Changed();
    }
    // The val written here comes from the value attribute while SelectItems compares with name, so
    // a box needs the same text in both for its choice to be found again. A sixth checked copy
    // makes the counter 6 > 5 and returns err, which cannot be mistaken for a list.
    static ScriptValue GetChecked(PageView& list) {
        std::wstring items;
        int checked = 0;
        for (PageNode* copy : CheckBoxes(list.ById(L"SelectSubjects"))) {
            if (!copy->HasAttr(L"checked")) continue;
            if (++checked > kMostChosen) return std::wstring(L"err");
            items += L"<Item id=\"" + EscapeAttribute(copy->Id()) + L"\" val=\"" + EscapeAttribute(copy->Attr(L"value")) +
                     L"\"></Item>";
        }
        return L"<List>" + items + L"</List>";
    }

    PageView& m_view;
};

void RegisterPages() {
    static const bool registered = [] {
        vemo::platform::html::RegisterPageScript(DialogPageUrl(), [](PageView& v) { return std::make_unique<CDialogPage>(v); });
        vemo::platform::html::RegisterPageScript(ListPageUrl(), [](PageView& v) { return std::make_unique<CListPage>(v); });
        return true;
    }();
    (void)registered;
}

// A function of the dialog page called through its script object with one text.
bool CallPage(IDispatch* script, const wchar_t* function, const std::wstring& argument, VARIANT* result) {
    if (!script) return false;
    DISPID id = 0;
    LPOLESTR name = const_cast<LPOLESTR>(function);
    if (FAILED(script->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_SYSTEM_DEFAULT, &id))) return false;
    VARIANT arg = vemo::platform::com::TextVariant(argument);
    DISPPARAMS params{&arg, nullptr, 1, 0};
    VariantInit(result);
    const HRESULT hr = script->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, result, nullptr, nullptr);
    VariantClear(&arg);
    return SUCCEEDED(hr);
}

class CKnowledgeDlg : public CDialog, private PageEventHandler {
public:
    explicit CKnowledgeDlg(CWnd* owner) : CDialog(kTemplate, owner) {}

    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        RegisterPages();
        m_handed = false;
        RECT client{};
        ::GetClientRect(m_hWnd, &client);
        // Both views must exist before the selection is handed over: SelectItems reaches the list
        // through the child window kListPageId and does nothing without it.
        HWND page = vemo::platform::html::CreatePageView(m_hWnd, DialogPageUrl(), client, kDialogPageId);
        m_page = page ? PageView::Of(page) : nullptr;
        HWND list = vemo::platform::html::CreatePageView(m_hWnd, ListPageUrl(), client, kListPageId);
        m_list = list ? PageView::Of(list) : nullptr;
        // The frame's page lies over the dialog page.
        if (list) ::SetWindowPos(list, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        // Keeps the dialog page from painting over the list view, a sibling window that lies on
        // top of it.
        if (page) ::SetWindowLongPtrW(page, GWL_STYLE, ::GetWindowLongPtrW(page, GWL_STYLE) | WS_CLIPSIBLINGS);
        if (m_page) m_page->SetHost(this);
        Layout();
        if (m_page && m_page->Loaded() && !m_handed) {
            // The first document has loaded: the selection goes to the page once.
            m_handed = true;
            VARIANT ignored;
            CallPage(m_page->ScriptObject(), L"SelectItems", m_selection, &ignored);
            VariantClear(&ignored);
        }
        return TRUE;
    }

    void OnOK() override {
        // Without a loaded page there is nothing to ask, so the dialog closes and m_selection
        // keeps the text it came with.
        if (!m_page || !m_page->Loaded()) {
            EndDialog(IDOK);
            return;
        }
        VARIANT result;
        if (CallPage(m_page->ScriptObject(), L"GetChecked", m_selection, &result) && result.vt == VT_BSTR) {
            const std::wstring text = result.bstrVal ? result.bstrVal : L"";
            VariantClear(&result);
            // Returning without EndDialog leaves the dialog open and m_selection as it was, so the
            // user can uncheck a field and confirm again.
            if (text == L"err") {
                MessageBoxW(m_hWnd, kTooMany, L"关注的学科领域", MB_OK | MB_ICONWARNING);
                return;
            }
            m_selection = text;
        } else {
            VariantClear(&result);
        }
        EndDialog(IDOK);
    }

    void OnSize(UINT, int, int) { Layout(); }

    std::wstring m_selection;

    DECLARE_MESSAGE_MAP()

private:
    bool OnPageEvent(PageView&, PageEvent& e) override {
        if (e.type != L"click" || !e.src) return true;
        // The click may land on an element inside a button, so the search climbs from there to the
        // node that carries the button's id.
        for (PageNode* n = e.src; n; n = n->Parent()) {
            if (n->Id() == L"ButtonOK") {
                OnOK();
                return true;
            }
            if (n->Id() == L"ButtonCancel") {
                OnCancel();
                return true;
            }
        }
        return true;
    }

    // The dialog page over the client area; the frame's page over "framlist", as tall as the
    // client area less the buttons' room.
    void Layout() {
        if (!m_page) return;
        RECT client{};
        ::GetClientRect(m_hWnd, &client);
        ::MoveWindow(m_page->Window(), 0, 0, client.right, client.bottom, TRUE);
        // A client area 500 high leaves 460 for the list; one lower than kFrameRoom gives 0
        // instead of a negative height.
        const int height = std::max<int>(client.bottom - kFrameRoom, 0);
        PageNode* frame = m_page->ById(L"framlist");
        if (frame) {
            frame->SetStyleProp(L"height", std::to_wstring(height) + L"px");
            m_page->Changed();
        }
        if (m_list) {
            const RECT box = frame ? m_page->BoxOf(frame) : RECT{0, 0, client.right, height};
            ::MoveWindow(m_list->Window(), box.left, box.top, box.right - box.left, height, TRUE);
        }
    }

    PageView* m_page = nullptr;
    PageView* m_list = nullptr;
    bool m_handed = false;
};

BEGIN_MESSAGE_MAP(CKnowledgeDlg, CDialog)
ON_WM_SIZE()
END_MESSAGE_MAP()

class CListProc : public IKnowledgeList {
public:
    std::wstring ChooseSubjects(const std::wstring& current) override {
        // Makes this module's MFC state current, so that the dialog template is looked up in this
        // module's resources and not in the caller's.
        AFX_MANAGE_STATE(AfxGetStaticModuleState());
        CKnowledgeDlg dlg(CWnd::FromHandle(GetActiveWindow()));
        dlg.m_selection = current;
        dlg.DoModal();
        // How the dialog ended is not looked at: m_selection changes only when OnOK accepts an
        // answer, so after a cancel it still equals current.
        return dlg.m_selection;
    }
};

}  // namespace

std::shared_ptr<IKnowledgeList> IKnowledgeList::NewObj() { return std::make_shared<CListProc>(); }
