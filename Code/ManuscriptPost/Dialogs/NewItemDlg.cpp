// The new and edit publication dialog: the form's steps, the journal's three files, the
// reference journal and storing the self-defined journal.
#include "Code/ManuscriptPost/Dialogs/NewItemDlg.h"

#include <algorithm>
#include <cwctype>
#include <iterator>

#include "Code/ManuscriptPost/Data/DBTableData.h"
#include "Code/ManuscriptPost/Data/DataManager.h"
#include "Code/ManuscriptPost/Data/Utilities.h"
#include "Code/ManuscriptPost/Dialogs/HtmlTableDataTool.h"
#include "Common/Log/CxLog.h"
#include "Platform/Controls/FileDialog.h"
#include "Platform/System/Files.h"
#include "Platform/Text/CodePage.h"
#include "Platform/Window/WindowFunctions.h"

using vemo::platform::html::PageNode;
using vemo::text::AnsiToWide;
using vemo::text::WideToAnsi;

namespace {

// Display text for a kind without a file. It goes to the page only; the path column in the map
// holds the empty value instead.
constexpr wchar_t kNoFile[] = L"无选择文件";
// Counted in wide characters of the name without its folder: 50 pass, 51 are refused.
constexpr size_t kMaxFileName = 50;

// The element sizes of the two steps (client area).
constexpr SIZE kFormSize = {560, 430}, kCatalogueSize = {850, 450};

// Per file kind 1-3: the personal path column, the catalogue file column, the file code.
struct FileKind {
    // The personal column holds a whole path that storing works from, while the catalogue column
    // holds only file names.
    const char* pathColumn;
    const char* fileColumn;
    const char* code;
    // The number GetFilePathsByKey takes to select this kind's files. It is not the position in
    // kKinds: the second kind has 4 here.
    int templateIndex;
    const wchar_t* filter;  // pairs "label\0pattern\0", one more NUL at the end
};
// Kinds count from 1 in the page's ids and from 0 here, so kind k is at k - 1.
const FileKind kKinds[3] = {
    {"p_localTemplatePath", "p_com_template_c", "C", 0,
     L"Word 模板文件 (*.dot)\0*.dot\0Word2007 模板文件(*.dotx)\0*.dotx\0"},
    {"p_localRemarkPath", "p_template_remark", "RM", 4, L"Word 文件 (*.doc)\0*.doc\0Word2007 文件(*.docx)\0*.docx\0"},
    {"p_localStylePath", "p_stytle", "ST", 5, L"样式文件 (*.els)\0*.els\0"},
};

// Empty text becomes the table's shared empty value rather than a null cell, so code that
// dereferences a stored cell can do so directly.
DBCell Cell(const std::string& text) { return text.empty() ? CDBTableData::EmptyValue() : std::make_shared<std::string>(text); }

// A missing column, a null cell and an empty text all read as empty. Where absent and empty
// differ, as in FillFields, the map itself has to be asked.
std::string ValueOf(const std::map<std::string, DBCell>& values, const char* column) {
    auto it = values.find(column);
    return it != values.end() && it->second ? *it->second : std::string();
}

// The search goes on behind the inserted text, so a replacement that contains the searched text is
// not replaced again and the loop ends. The searched text must not be empty.
std::wstring ReplaceEvery(std::wstring text, const std::wstring& from, const std::wstring& to) {
    for (size_t at = text.find(from); at != std::wstring::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The name of a path without its folder (either separator).
std::wstring FileNameOf(const std::wstring& path) {
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// The text without its label: a leading "[...]" (a catalogue file's "[中文模板]a.dot"). Brackets
// further on are the text's own ("Advances in [Bio]Chemistry") and stay, or an edit would store
// the journal cut.
std::wstring AfterLabel(const std::wstring& text) {
    const size_t end = text.find(L']');
    return text.empty() || text[0] != L'[' || end == std::wstring::npos ? text : text.substr(end + 1);
}

// The ideographic space U+3000 is tested by itself and does not depend on what iswspace says in
// the current locale. An empty text counts as blank, so the required check covers both.
bool OnlyBlanks(const std::wstring& text) {
    for (wchar_t c : text)
        if (!std::iswspace(static_cast<wint_t>(c)) && c != L'\x3000') return false;
    return true;
}

// The kind 1-3 of an id suffix such as "2_3" (the number after its first two characters); 0 for another.
int KindOf(const std::string& suffix) {
    // The length check protects the access to the third character. A non-digit there falls outside
    // 1 to 3 and gives 0.
    if (suffix.size() != 3) return 0;
    const int kind = suffix[2] - '0';
    return kind >= 1 && kind <= 3 ? kind : 0;
}

std::vector<PageNode*> Options(PageNode* select) {
    std::vector<PageNode*> out;
    for (PageNode* n : select->All())
        if (!n->IsText() && n->Tag() == L"option") out.push_back(n);
    return out;
}

// The line number logged is the one in this helper, so the function name passed in is what tells
// the callers apart.
void Log(const wchar_t* function, const std::wstring& text) {
    ::CxLog::WriteTextNoThrow(L"NewItemDlg.cpp", function, __LINE__, CXLOG_LEVEL_ERROR, text.c_str());
}

}  // namespace

// Works character by character on the input, so the "&" of an entity just written is not escaped
// again: "a<b" becomes "a&lt;b". UnescapeHtmlText has to know the same set of entities.
std::wstring EscapeHtmlText(const std::wstring& text) {
    std::wstring out;
    out.reserve(text.size());
    for (wchar_t c : text) {
        switch (c) {
        case L'&': out += L"&amp;"; break;
        case L'\'': out += L"&quot;"; break;
        case L'<': out += L"&lt;"; break;
        case L'>': out += L"&gt;"; break;
        case L'[': out += L"&lsb;"; break;
        case L']': out += L"&rsb;"; break;
        default: out += c;
        }
    }
    return out;
}

std::wstring UnescapeHtmlText(const std::wstring& text) {
    std::wstring out = ReplaceEvery(text, L"&quot;", L"'");
    out = ReplaceEvery(out, L"&lt;", L"<");
    out = ReplaceEvery(out, L"&gt;", L">");
    out = ReplaceEvery(out, L"&lsb;", L"[");
    out = ReplaceEvery(out, L"&rsb;", L"]");
    // "&amp;" is turned back last. The text "&lt;" is stored as "&amp;lt;"; undoing the ampersand
    // first would make "&lt;" of it and then a wrong "<".
    return ReplaceEvery(out, L"&amp;", L"&");
}

// Keeps the start, the last character before the extension and the extension. In
// "abcdefghijklmnopqrst.dot" the dot is at 20, so 16 characters stay: "abcdefghijklmnop ...
// t.dot". Texts of up to 16 characters, or without a dot, come back unchanged.
std::wstring ShortenForDisplay(const std::wstring& text) {
    const size_t dot = text.rfind(L'.');
    if (text.size() <= 16 || dot == std::wstring::npos) return text;
    // Signed arithmetic, because a dot at 0 or 1 would wrap below zero as size_t. A dot before
    // position 3 leaves nothing to keep, and the text is returned whole.
    const long m = std::min<long>(16, static_cast<long>(dot) - 2);
    if (m < 1) return text;
    return text.substr(0, static_cast<size_t>(m)) + L" ... " + text.substr(dot - 1);
}

CDlgNewItem::CDlgNewItem(const std::wstring& pagePath, const std::string& toolName)
    : CDlgHtmlOper(pagePath, toolName, std::string(), kFormSize.cx, kFormSize.cy) {}

LRESULT CDlgNewItem::OnCreate(UINT, WPARAM, LPARAM, BOOL& handled) {
    // Runs before the base makes the page, so the field list, the names and the paths are ready
    // when the page is first filled.
    OnInitDialog();
    handled = FALSE;  // the base makes the page
    return 0;
}

// Sets up the state for one showing: the fields with their columns, the names already taken, and
// for an edit the reference journal and the full paths of its files.
void CDlgNewItem::OnInitDialog() {
    m_fields = {
        {L"ID_TYPE", "p_type", true, true},
        {L"ID_NAME", "p_cname", true, true},
        {L"ID_URL", "p_submitURL", false, true},
        {L"ID_CYCLE", "p_cycle", false, true},
        {L"ID_FACTOR", "p_impack_factor", false, true},
        {L"ID_LEVEL", "p_level", false, true},
        {L"ID_ORGANIZERS", "p_main_org", false, true},
        {L"ID_FILE:2_1", "p_com_template_c", false, true},
        {L"ID_FILE:2_2", "p_template_remark", false, true},
        {L"ID_FILE:2_3", "p_stytle", false, true},
    };
    m_names.clear();
    SetSelectedRowId(std::wstring());
    m_step = 1;
    m_storing = false;
    m_chosen.clear();
    std::shared_ptr<CDBTableData> own = DataManager() ? DataManager()->GetNamedObject("DB:local:SDJ") : nullptr;
    // Without the table there are no known names, so CollectFields finds no duplicate.
    if (!own) return;
    // Names are kept unescaped, since CollectFields compares them with the typed name in that
    // form.
    for (int row = 0; row < own->GetRowCount(); ++row)
        m_names.insert(UnescapeHtmlStored(*own->DataByColumnName(row, "p_cname")));
    // A new journal has no key and is done here; what follows is for editing a stored one.
    if (m_key.empty() || own->GetRowIndex(m_key) < 0) return;
    if (m_values && !m_values->empty()) {
        const std::string reference = *own->Data(m_key, "p_refDBid");
        if (!reference.empty()) SetSelectedRowId(L"row:" + AnsiToWide(reference));
        const std::string abbreviation = ValueOf(*m_values, "p_ename");
        for (const FileKind& kind : kKinds) {
            const std::string file = ValueOf(*m_values, kind.fileColumn);
            // The row stores only the file name, while storing works with full paths. The path is
            // rebuilt from the abbreviation and the kind's code, so an unchanged file still has
            // its source.
            if (!file.empty()) (*m_values)[kind.pathColumn] = Cell(MakeUnzipPath(abbreviation, kind.code) + file);
        }
    }
    // The edited journal's own name is taken out, or saving it under the same name would be
    // refused as a duplicate.
    m_names.erase(UnescapeHtmlStored(*own->Data(m_key, "p_cname")));
}

// ---- the page's fields ----

bool CDlgNewItem::ReadElementValue(const std::wstring& id, DBCell& value) {
    PageNode* node = ById(id);
    if (!node || node->IsText()) return false;
    std::wstring text;
    if (node->Tag() == L"select") {
        std::vector<PageNode*> options = Options(node);
        // With no option marked, the first one counts, as a browser shows it.
        PageNode* chosen = options.empty() ? nullptr : options.front();
        for (PageNode* option : options)
            if (option->HasAttr(L"selected")) {
                chosen = option;
                break;
            }
        if (chosen) text = chosen->InnerText();
    } else if (node->Tag() == L"input") {
        text = node->Attr(L"value");
    } else {
        return false;
    }
    // The value is stored escaped, so whoever compares or shows it has to unescape it first. On a
    // false return the caller's cell is left untouched.
    value = text.empty() ? CDBTableData::EmptyValue() : std::make_shared<std::string>(WideToAnsi(EscapeHtmlText(text)));
    return true;
}

void CDlgNewItem::SetElementValue(const std::wstring& id, const std::string& text) {
    PageNode* node = ById(id);
    // An empty text leaves the element as it is; it does not clear it.
    if (text.empty() || !node || node->IsText()) return;
    const std::wstring wide = AnsiToWide(text);
    if (node->Tag() == L"select") {
        std::vector<PageNode*> options = Options(node);
        for (PageNode* option : options)
            if (option->InnerText() == wide) {
                // The mark is removed from all options first, because ReadElementValue takes the
                // first marked one it meets. A text that no option has keeps the old choice.
                for (PageNode* other : options) other->RemoveAttr(L"selected");
                option->SetAttr(L"selected", L"selected");
                break;
            }
    } else if (node->Tag() == L"input") {
        node->SetAttr(L"value", wide);
    } else {
        SetText(node, ShortenForDisplay(wide));
    }
    PageChanged();
}

// Moves the page's inputs into the map and answers false after telling the user what is wrong. It
// has to run before a step change or OK, since both go on from the map.
bool CDlgNewItem::CollectFields() {
    if (!m_values) return true;
    for (const NewItemField& field : m_fields) {
        DBCell value;
        // Elements that are missing, or neither select nor input, are passed over and their column
        // keeps the value it has.
        if (!ReadElementValue(field.elementId, value)) continue;
        // Checked in unescaped form: the stored text could hold entities that the names in m_names
        // do not.
        const std::wstring typed = UnescapeHtmlText(AnsiToWide(*value));
        if (field.required && OnlyBlanks(typed)) {
            Message(L"必填项不能为空！");
            return false;
        }
        (*m_values)[field.column] = value;
        if (field.column == "p_cname" && m_names.count(WideToAnsi(typed))) {
            Message(L"已经存在该名称的条目！");
            return false;
        }
    }
    return true;
}

// The counterpart of CollectFields: writes the map's values into the page, unescaped. Empty values
// are passed over and leave their element unchanged.
void CDlgNewItem::FillFields() {
    if (!m_values) return;
    for (const NewItemField& field : m_fields) {
        // A file shows the one that will be stored: the kind's chosen or taken path.
        const FileKind* kind = nullptr;
        for (const FileKind& k : kKinds)
            if (field.column == k.fileColumn) kind = &k;
        std::string value = ValueOf(*m_values, field.column.c_str());
        // Three cases: a path shows its file name ("C:\x\a.dot" as "a.dot"); a path column that is
        // present but empty means the file was removed and shows the no-file text; an absent one
        // leaves the catalogue column's value.
        if (kind) {
            const std::string path = ValueOf(*m_values, kind->pathColumn);
            if (!path.empty()) value = WideToAnsi(FileNameOf(AnsiToWide(path)));
            else if (m_values->count(kind->pathColumn)) value = WideToAnsi(kNoFile);
        }
        if (value.empty()) continue;
        std::wstring text = UnescapeHtmlText(AnsiToWide(value));
        if (field.stripLabel) text = AfterLabel(text);
        SetElementValue(field.elementId, WideToAnsi(text));
    }
}

// ---- steps ----

void CDlgNewItem::OnDocumentComplete() {
    // The base shows the window once it is sized to the step (shown earlier it would flash at
    // the size it is made with).
    if (FirstLoad()) FillFields();
    CDlgHtmlOper::OnDocumentComplete();
    if (!m_key.empty()) SetWindowText(L"编辑出版物");
}

// The page shows one step: the form (1) or the catalogue (2); the files and OK in both. As a
// new page of the step would, the fields are filled from the map and the catalogue drawn again.
void CDlgNewItem::ShowStep(int step) {
    m_step = step;
    const SIZE size = step == 1 ? kFormSize : kCatalogueSize;
    for (const wchar_t* part : {L"STEP1", L"STEP1_NEXT"}) SetClass(ById(part), step == 1 ? L"step" : L"step step-hide");
    for (const wchar_t* part : {L"STEP2", L"STEP2_TABLE"}) SetClass(ById(part), step == 2 ? L"step" : L"step step-hide");
    if (PageNode* body = Page() ? Page()->Body() : nullptr) {
        body->SetAttr(L"dlg_width", std::to_wstring(size.cx));
        body->SetAttr(L"dlg_height", std::to_wstring(size.cy));
    }
    // The step sizes are for the client area, while SetWindowPos takes the outer size. The
    // adjusted rectangle starts at negative coordinates, so the width is right minus left: with
    // borders of 8, a client width of 560 gives -8 to 568, or 576.
    RECT frame = {0, 0, size.cx, size.cy};
    AdjustWindowRectEx(&frame, GetStyle(), FALSE, GetExStyle());
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_SHOWWINDOW);
    // OnDocumentComplete fills the fields only while FirstLoad holds, so this must come before the
    // call below.
    ClearChecked();  // the first-load flag
    PageChanged();
    OnDocumentComplete();
}

// Each branch first brings map, selection and step up to date; unless it returned, the event then
// goes on to the base. A refused CollectFields returns early, so the step stays and the base never
// sees the click.
void CDlgNewItem::OnHtmlEvent(PageNode* source) {
    if (source && source->IsText()) source = source->Parent();
    const std::string e = source ? WideToAnsi(source->Id()) : std::string();
    if (e.empty()) return CDlgHtmlOper::OnHtmlEvent(source);
    auto has = [&](const char* part) { return e.find(part) != std::string::npos; };
    if (has("ID_STEP_2")) {
        ReportUsage(213);
        if (!CollectFields()) return;
        ShowStep(2);
    } else if (e == "ID_STEP_1") {
        ReportUsage(214);
        if (!CollectFields()) return;
        ShowStep(1);
    } else if (e == "ID_STEP2_CANCEL") {
        ClearSelectedRow();
    } else if (e == "ID_CANCEL_SEL") {
        // The selection is cleared first, so TakeFilesFromSelection finds no key and empties all
        // three files.
        ClearSelectedRow();
        if (!CollectFields()) return;
        TakeFilesFromSelection();
        ShowStep(2);
    } else if (e == "ID_STEP_4" || e == "ID_STEP2_OK") {
        if (!CollectFields()) return;
        // Only a selected row replaces the files. Without one, files chosen by hand stay as they
        // are.
        if (!GetSelectedKey().empty()) TakeFilesFromSelection();
        ShowStep(2);
    } else if (e == "ID_STEP_3") {
    } else if (e == "IDOK" || e == "IDOK2") {
        return DoOk();
    } else if (has("ID_CHANGE_FILE")) {
        ReportUsage(215);
        // "ID_CHANGE_FILE:" has 15 characters, so "ID_CHANGE_FILE:2_1" leaves "2_1". A shorter id
        // gives an empty suffix, which KindOf answers with 0.
        ChangeFile(e.size() > 15 ? e.substr(15) : std::string());
    } else if (has("ID_DEL_FILE")) {
        // The same with the 12 characters of "ID_DEL_FILE:".
        RemoveFile(e.size() > 12 ? e.substr(12) : std::string());
    } else if (has("IDCANCEL")) {
        ClearSelectedRow();
    }
    CDlgHtmlOper::OnHtmlEvent(source);
}

// The files of the selected catalogue journal (none when no row is selected) become the
// journal's files.
void CDlgNewItem::TakeFilesFromSelection() {
    const std::string key = GetSelectedKey();
    std::shared_ptr<CHtmlTableDataTool> tool = CurrentTool();
    for (int n = 0; n < 3; ++n) {
        const FileKind& kind = kKinds[n];
        std::vector<std::string> paths;
        if (tool && !key.empty()) tool->GetFilePathsByKey(key, paths, kind.templateIndex);
        PageNode* shown = ById(L"ID_FILE:2_" + std::to_wstring(n + 1));
        // A kind the page has no element for is skipped whole, so its path in the map stays too.
        if (!shown) continue;
        std::wstring text = kNoFile;
        // When the journal has several files of a kind, the first one is taken. With none, the
        // column is emptied, which FillFields later shows as no file.
        if (m_values) (*m_values)[kind.pathColumn] = paths.empty() ? CDBTableData::EmptyValue() : Cell(paths.front());
        if (!paths.empty()) text = AfterLabel(AnsiToWide(paths.front()));
        SetText(shown, ShortenForDisplay(text));
    }
    if (!key.empty()) ReportUsage(216);
    PageChanged();
}

void CDlgNewItem::ChangeFile(const std::string& suffix) {
    const int kind = KindOf(suffix);
    // The zeroed buffer also means that the file dialog opens without a suggested name.
    wchar_t file[4096] = {0};
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = ::GetActiveWindow();
    ofn.lpstrFilter = kind ? kKinds[kind - 1].filter : L"ALL Files (*.*)\0*.*\0";
    ofn.lpstrFile = file;
    ofn.nMaxFile = static_cast<DWORD>(std::size(file));
    ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    if (!GetOpenFileNameW(&ofn) || !kind) return;  // a fourth kind has no column to hold a file
    const std::wstring chosen = file;
    const std::wstring name = FileNameOf(chosen);
    if (PageNode* shown = ById(L"ID_FILE:" + AnsiToWide(suffix))) {
        // Tested before the map is touched, so a refused file leaves the earlier one in place.
        if (name.size() > kMaxFileName) {
            MessageBoxW(m_hWnd, L"文件名过长，超过50个字符，请更改文件名再试", L"提示", MB_OK | MB_ICONINFORMATION);
            return;
        }
        SetText(shown, ShortenForDisplay(name));
    }
    if (m_values) (*m_values)[kKinds[kind - 1].pathColumn] = Cell(WideToAnsi(chosen));
    // Remembered so that DoOk can check that the file still exists.
    m_chosen.insert(kind);
    // With a row still selected, DoOk would take all three files from the catalogue journal and
    // overwrite this choice.
    ClearSelectedRow();
    PageChanged();
}

void CDlgNewItem::RemoveFile(const std::string& suffix) {
    const int kind = KindOf(suffix);
    if (!kind) return;
    const char* column = kKinds[kind - 1].pathColumn;
    // Nothing to remove, so the selected row is kept as well.
    if (m_values && ValueOf(*m_values, column).empty()) return;
    ClearSelectedRow();
    SetText(ById(L"ID_FILE:" + AnsiToWide(suffix)), kNoFile);
    if (m_values) (*m_values)[column] = CDBTableData::EmptyValue();
    m_chosen.erase(kind);
    PageChanged();
}

// ---- OK ----

// Return on the page is OK as the page's button is: the journal is stored first.
void CDlgNewItem::CloseDlg(unsigned result) {
    // m_storing is true only while DoOk calls OnOk. A close with OK reached from there goes
    // through to the base; without the flag it would store again and recurse.
    if (result == 1 && !m_storing) return DoOk();
    CDlgHtmlOper::CloseDlg(result);
}

// Stores the journal and then closes with OK. The steps depend on their order: the fields go into
// the map first, then files and reference are settled by the selection, then the copy notice is
// set, and only a successful save reaches OnOk.
void CDlgNewItem::DoOk() {
    if (!CollectFields()) return;
    // Without a map there is nothing to store, and OK only closes the dialog.
    if (!m_values) {
        m_storing = true;
        OnOk();
        m_storing = false;
        return;
    }
    std::map<std::string, DBCell>& values = *m_values;
    const std::string key = GetSelectedKey();
    std::shared_ptr<CHtmlTableDataTool> tool = CurrentTool();
    // A selected catalogue journal decides all three files and is recorded as the reference by key
    // and abbreviation. The files are read again here because a row may have been selected without
    // taking them over through a step button.
    if (!key.empty() && tool) {
        for (const FileKind& kind : kKinds) {
            std::vector<std::string> paths;
            tool->GetFilePathsByKey(key, paths, kind.templateIndex);
            values[kind.pathColumn] = paths.empty() ? CDBTableData::EmptyValue() : Cell(paths.front());
        }
        values["p_refDBid"] = Cell(key);
        std::shared_ptr<CDBTableData> catalogue = tool->GetTable(0);
        values["p_refEname"] = catalogue && catalogue->GetRowIndex(key) >= 0 ? catalogue->Data(key, "p_ename")
                                                                              : CDBTableData::EmptyValue();
        ReportUsage(216);
    } else {
        // Without a selection an earlier reference is emptied, so editing a journal can drop it.
        values["p_refDBid"] = CDBTableData::EmptyValue();
        values["p_refEname"] = CDBTableData::EmptyValue();
        // A file chosen by hand that has gone meanwhile would be named and never copied.
        for (int kind : m_chosen) {
            const std::string path = ValueOf(values, kKinds[kind - 1].pathColumn);
            // Only files chosen by hand are tested. A vanished one is logged and its column
            // emptied, and the journal is still stored without it.
            if (path.empty() || GetFileAttributesW(AnsiToWide(path).c_str()) != INVALID_FILE_ATTRIBUTES) continue;
            Log(L"CDlgNewItem::DoOk", L"选择的文件已不存在，不予保存: " + AnsiToWide(path));
            values[kKinds[kind - 1].pathColumn] = CDBTableData::EmptyValue();
        }
    }
    // The copies of the journal's files tell the dialog that opened this one (its list shows
    // the files), else this one.
    HWND owner = ::GetWindow(m_hWnd, GW_OWNER);
    wchar_t cls[64] = {0};
    // The opener counts only if its window class is this very name; no owner, or a window of
    // another class, means that this dialog gets the message.
    if (!owner || !::GetClassNameW(owner, cls, 64) || std::wstring(cls) != L"VemoManuscriptDialog") owner = m_hWnd;
    // Registered before the save, so that copies started by it can already report. The callback
    // captures the window handle and not this object, so it may run after the dialog is gone, and
    // PostMessageW does not wait for the receiver.
    if (DataManager())
        DataManager()->SetCopyFinishNotify([owner](const std::string& from, const std::string& to) {
            ::CxLog::WriteNoThrow(L"NewItemDlg.cpp", L"CDlgNewItem::CopyFinishNotify", __LINE__,
                                          CXLOG_LEVEL_MESSAGE, L"Copy Finish From: %s\r\nTo: %s\r\n",
                                          AnsiToWide(from).c_str(), AnsiToWide(to).c_str());
            ::PostMessageW(owner, WM_COPY_FINISHED, 0, 0);
        });
    // An empty m_key stands for a new journal. On failure the dialog stays open with the map as
    // collected, so the user can try again.
    if (!SavePersonalJournal(values, DataManager(), m_key)) {
        Log(L"CDlgNewItem::DoOk", L"自定义期刊未能保存: " + AnsiToWide(ValueOf(values, "p_cname")));
        Message(L"保存出版物失败！");
        return;
    }
    m_storing = true;
    OnOk();
    m_storing = false;
}

void CDlgNewItem::Message(const wchar_t* text) { MessageBoxW(m_hWnd, text, L"提示", MB_OK | MB_ICONINFORMATION); }
