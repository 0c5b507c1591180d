// The journal library: paging by 100, the letter and word filters over the journal names, the
// limit of the personal library and the copy of checked journals into it.
#include "Code/ManuscriptPost/Dialogs/JournalLibraryDlg.h"

#include <algorithm>
#include <optional>

#include "Code/ManuscriptPost/Data/DBTableData.h"
#include "Code/ManuscriptPost/Data/DataManager.h"
#include "Code/ManuscriptPost/Dialogs/HtmlTableDataTool.h"
#include "Code/ManuscriptPost/Dialogs/TextHelpers.h"
#include "Platform/Text/CodePage.h"
#include "Platform/Window/WindowFunctions.h"

using vemo::platform::html::PageNode;
using vemo::text::AnsiToWide;
using vemo::text::WideToAnsi;

namespace {

constexpr char kNewJournalClassify[] = "classify:local:SDJ";

// The words of a search text, split once per text (the filter asks for every row).
const std::vector<std::wstring>& SearchWords(const std::string& text) {
    // The cache belongs to one thread. The returned reference holds good until the same thread
    // asks for another text, which refills the vector in place.
    thread_local std::string lastText;
    thread_local std::vector<std::wstring> lastWords;
    thread_local bool filled = false;
    if (!filled || text != lastText) {
        SplitWideString(lastWords, AnsiToWide(text), L" ");
        for (std::wstring& w : lastWords) ToLowerAscii(w);
        lastText = text;
        filled = true;
    }
    return lastWords;
}

}  // namespace

// Only the first listed column is looked at, and a row whose cell is null or empty never matches.
bool MatchJournalName(const std::vector<DBCell>& cells, int mode, const std::string& text) {
    if (cells.empty() || !cells[0] || cells[0]->empty()) return false;
    const std::string& cell = *cells[0];
    if (mode == 0) {
        if (text == "0-9") return cell[0] >= '0' && cell[0] <= '9';
        if (text.empty()) return false;
        const std::string initials = PinyinInitialsOfAnsi(cell);
        if (initials.empty()) return false;
        const int first = static_cast<unsigned char>(initials[0]), letter = static_cast<unsigned char>(text[0]);
        // The 32 is the distance from an ASCII capital to its small letter: the text "b" (98)
        // matches the initial "B" (66).
        return letter == first || letter == first + 32;
    }
    if (mode == 1) {
        std::wstring name = AnsiToWide(cell);
        ToLowerAscii(name);
        // One matching word is enough. Empty words, such as doubled spaces may leave, are passed
        // over because find would locate them in each name and let all rows through.
        for (const std::wstring& word : SearchWords(text))
            if (!word.empty() && name.find(word) != std::wstring::npos) return true;
        return false;
    }
    return false;
}

// The 6 is the length of "detail": "A:detail:B" becomes "A:local:B".
std::string PersonalTableName(const std::string& catalogueName) {
    const size_t at = catalogueName.find("detail");
    if (at == std::string::npos) return {};
    return catalogueName.substr(0, at) + "local" + catalogueName.substr(at + 6);
}

// Does not apply the limit of the personal library; that is CanCheckMore's, at the time a box is
// checked. True means both tables were found, not that a row was inserted.
bool AddJournalsToPersonalLibrary(const std::set<std::string>& keys, const std::shared_ptr<CDataManager>& manager,
                                  const std::string& catalogueName) {
    const std::string personalName = PersonalTableName(catalogueName);
    if (personalName.empty() || !manager) return false;
    const std::shared_ptr<CDBTableData> catalogue = manager->GetNamedObject(catalogueName);
    const std::shared_ptr<CDBTableData> personal = manager->GetNamedObject(personalName);
    if (!catalogue || !personal) return false;
    // The manager is captured as a shared pointer by value, so the request keeps it alive for as
    // long as it is held.
    const DownloadRequest download = [manager](const std::string& url, const std::string& file,
                                               const std::string& unzip, const std::string& key, DWORD user) {
        manager->AddDownloadTask(url, file, unzip, key, user);
    };
    personal->BeginTransaction();
    for (const std::string& key : keys) {
        // Skips a journal already present and a key the catalogue does not know. The loop uses
        // continue and not return, so EndTransaction below is reached after each of these.
        if (personal->GetRowIndex(key) != -1 || catalogue->GetRowIndex(key) < 0) continue;
        DBRowPtr row = personal->NewRow();
        // The order here is the order of the personal table's first four columns, as the cells are
        // placed by position. A shorter row takes only what fits.
        const std::string cells[] = {*catalogue->Data(key, "p_id"), *catalogue->Data(key, "p_cname"),
                                     *catalogue->Data(key, "p_ename"), catalogueName};
        for (size_t i = 0; i < std::size(cells) && i < row->size(); ++i) (*row)[i] = std::make_shared<std::string>(cells[i]);
        // Downloads are queued only after the insert succeeded, so a refused row causes none.
        if (personal->Insert(row) < 0) continue;
        QueueMissingTemplateDownloads(catalogue, key, download);
    }
    personal->EndTransaction();
    return true;
}

// ---- the dialog ----

void CDlgJournallibrary::Prepare() {
    // Each showing starts as a new dialog would.
    m_newJournal = false;
    // Without this, Return in a new showing could still act on the search box clicked in the last
    // one.
    m_lastClicked.clear();
    m_highlightedLetter.clear();
    CDlgHtmlOper::Prepare();
}

// Decides by the last click that OnHtmlEvent recorded, not by the input focus.
int CDlgJournallibrary::OnEnterKey() {
    if (m_lastClicked == L"idSearchVal") Search();
    else AddCheckedJournals();
    return 0;
}

// Empty when there is no tool or no first table. PersonalTableName then answers empty too, which
// makes adding fail and lifts the limit in CanCheckMore.
std::string CDlgJournallibrary::CatalogueName() const {
    const std::shared_ptr<CHtmlTableDataTool> tool = CurrentTool();
    const std::shared_ptr<CDBTableData> table = tool ? tool->GetTable(0) : nullptr;
    return table ? table->TableId() : std::string();
}

// The ids are mostly tested by substring and the first match wins, so the order of the branches
// matters when an id holds two of the parts.
void CDlgJournallibrary::OnHtmlEvent(PageNode* source) {
    // A click may land on the text inside an element; the id belongs to the element around it.
    if (source && source->IsText()) source = source->Parent();
    if (!source) return;
    m_lastClicked = source->Id();
    if (m_lastClicked.empty()) return CDlgHtmlOper::OnHtmlEvent(source);
    const std::string id = WideToAnsi(m_lastClicked);
    auto has = [&](const char* part) { return id.find(part) != std::string::npos; };
    if (has("classify")) {
        // The letter, filter, search text and page start belong to the table being left. They are
        // reset before the base handles the change, so the next table starts unfiltered at its
        // first row.
        ClearLetter();
        if (const auto tool = CurrentTool()) tool->ClearFilter();
        ClearSearchBox();
        SetPageStart(0);
        return CDlgHtmlOper::OnHtmlEvent(source);
    }
    if (id == "ADD_NEW_JUMP") {
        ReportUsage(kUsageNewJournal);
        // Set before the page is opened, so that GetNextClassify can already answer while
        // OpenNewPage runs.
        m_newJournal = true;
        // Starts as cancel (2), so a page that never reports a result does not count as OK (1).
        unsigned result = 2;
        OpenNewPage(&result);
        if (result == 1) {
            CloseDlg(1);
            if (!m_hWnd || !Page()) return;  // a modeless showing is gone with its page
        }
        return CDlgHtmlOper::OnHtmlEvent(source);
    }
    if (has("idPage")) {
        ReportUsage(kUsagePaging);
        return OnPaging(id);
    }
    if (has("Nav")) {
        ReportUsage(kUsageLetter);
        return OnLetter(source);
    }
    if (id == "idSearch") {
        ReportUsage(kUsageSearch);
        Search();
        ResetSortMark();
        return;
    }
    if (id == "ID_ADD") {
        AddCheckedJournals();
        return;
    }
    CDlgHtmlOper::OnHtmlEvent(source);
}

// At either end the move returns early and nothing is redrawn.
void CDlgJournallibrary::OnPaging(const std::string& id) {
    const std::shared_ptr<CHtmlTableDataTool> tool = CurrentTool();
    const int shown = tool ? tool->GetShownCount() : 0;
    const int start = PageStart();
    int next = start;
    if (id == "idPage_Home") {
        if (start == 0) return;
        next = 0;
    } else if (id == "idPage_Pre") {
        if (start == 0) return;
        next = std::max(0, start - kPageRows);
    } else if (id == "idPage_Next") {
        // With 200 rows and a start of 100, the next start would be 200, past the last row, so the
        // page stays.
        if (start + kPageRows >= shown) return;
        next = start + kPageRows;
    } else if (id == "idPage_end") {
        // With 250 rows the rest is 50 and the last page starts at 200. With 200 rows the rest is
        // 0, so a full page is taken off and it starts at 100. With none, max keeps the start at
        // 0.
        const int rest = shown % kPageRows;
        const int last = std::max(0, shown - (rest ? rest : kPageRows));
        if (last == start) return;
        next = last;
    }
    SetPageStart(next);
    if (tool) tool->m_nRefresh = 1;
    ShowRows();
    SyncCheckAll();
}

void CDlgJournallibrary::OnLetter(PageNode* letter) {
    const std::shared_ptr<CHtmlTableDataTool> tool = CurrentTool();
    // The page's script would mark the letter chosen: the one before loses its mark.
    ClearLetter();
    // Must follow ClearLetter, which empties this field after removing the mark from the letter it
    // names.
    m_highlightedLetter = letter->Id();
    SetTabActive(WideToAnsi(m_highlightedLetter), true);
    if (tool) tool->Filter({"p_cname"}, 0, WideToAnsi(letter->InnerText()), MatchJournalName, std::nullopt);
    // ShowRows reads the page start, so the start is reset before it; an old start could lie
    // beyond the filtered rows.
    SetPageStart(0);
    ShowRows();
    SyncCheckAll();
    // A letter and a search text exclude each other: choosing a letter empties the box, and Search
    // clears the letter.
    ClearSearchBox();
    ResetSortMark();
}

void CDlgJournallibrary::ClearLetter() {
    if (!m_highlightedLetter.empty()) SetTabActive(WideToAnsi(m_highlightedLetter), false);
    m_highlightedLetter.clear();
}

void CDlgJournallibrary::Search() {
    const std::shared_ptr<CHtmlTableDataTool> tool = CurrentTool();
    PageNode* box = ById(L"idSearchVal");
    // A page without the box counts as an empty search and shows all rows.
    const std::wstring value = box ? box->Attr(L"value") : std::wstring();
    if (tool) {
        if (!value.empty()) tool->Filter({"p_cname"}, 1, WideToAnsi(value), MatchJournalName, std::set<int>{2});
        else tool->ClearFilter();
    }
    SetPageStart(0);
    ShowRows();
    ClearLetter();
    SyncCheckAll();
}

void CDlgJournallibrary::ClearSearchBox() {
    if (PageNode* box = ById(L"idSearchVal")) {
        box->SetAttr(L"value", L"");
        PageChanged();
    }
}

// A catalogue name without "detail" has no personal library and so no limit; an unknown personal
// table counts as empty.
bool CDlgJournallibrary::CanCheckMore() {
    const std::string catalogue = CatalogueName();
    const std::string personalName = PersonalTableName(catalogue);
    if (personalName.empty()) return true;
    const std::shared_ptr<CDataManager> manager = DataManager();
    const std::shared_ptr<CDBTableData> personal = manager ? manager->GetNamedObject(personalName) : nullptr;
    const size_t present = personal ? static_cast<size_t>(personal->GetRowCount()) : 0;
    // With 60 journals in the library, 39 checked ones still pass, while 40 reach the limit and
    // bring the message.
    if (CheckedKeys().size() + present >= static_cast<size_t>(kPersonalLimit)) {
        MessageBoxW(m_hWnd, L"您的个人投稿库中的出版物条目已经达到了最大限制数。", L"提示", MB_OK | MB_ICONINFORMATION);
        return false;
    }
    return true;
}

void CDlgJournallibrary::ShowRows() {
    RenderRows(PageStart(), PageStart() + kPageRows);
    ShowPageInfo();
}

// What the page's script would show under the pager: the rows found and the page shown.
void CDlgJournallibrary::ShowPageInfo() {
    PageNode* info = ById(L"idPageInfo");
    if (!info) return;
    const std::shared_ptr<CHtmlTableDataTool> tool = CurrentTool();
    const int shown = tool ? tool->GetShownCount() : 0;
    // Rounds up: 250 rows make 3 pages, and no rows still count as 1 page. A start of 200 is page
    // 3, and min keeps the page from exceeding the count.
    const int pages = std::max(1, (shown + kPageRows - 1) / kPageRows);
    const int page = std::min(pages, PageStart() / kPageRows + 1);
    SetText(info, L"共 " + std::to_wstring(shown) + L" 条  第 " + std::to_wstring(page) + L"/" + std::to_wstring(pages) +
                      L" 页");
    PageChanged();
}

// Resets the state but draws nothing; the rows change on screen with the next ShowRows.
void CDlgJournallibrary::ClearChecked() {
    CDlgHtmlOper::ClearChecked();
    SetPageStart(0);
    if (const auto tool = CurrentTool()) tool->ClearFilter();
}

void CDlgJournallibrary::CloseDlg(unsigned result) {
    ForgetShownHeader();
    m_lastClicked.clear();
    CDlgHtmlOper::CloseDlg(result);
}

// Answers once per new-journal click: reading the value clears the flag, and later calls get an
// empty text.
std::string CDlgJournallibrary::GetNextClassify() {
    if (!m_newJournal) return {};
    m_newJournal = false;
    return kNewJournalClassify;
}

// Nothing checked leaves the dialog open. Otherwise the checked keys and the catalogue name are
// read before CloseDlg, while the tool and the page still stand.
int CDlgJournallibrary::AddCheckedJournals() {
    if (CheckedKeys().empty()) return MessageBoxW(m_hWnd, L"请选择期刊！", L"提示", MB_OK | MB_ICONINFORMATION);
    AddJournalsToPersonalLibrary(CheckedKeys(), DataManager(), CatalogueName());
    CloseDlg(1);
    return 1;
}
