#pragma once
// CDlgJournallibrary: the journal library, the catalogue of journals from which the user adds
// journals to the personal library. Its table tool's first table is the catalogue (a name with
// "detail"); the personal library is the table named the same with the first "detail" replaced
// by "local".
//
// Contract:
//  - Rows are shown a page of 100 at a time from the page start: "idPage_Home", "idPage_Pre",
//    "idPage_Next", "idPage_end" move it (another id with "idPage" only redraws); a letter of
//    the letter bar (an id with "Nav") keeps the names whose pinyin initial is that letter
//    ("0-9": names beginning with a digit); the search box "idSearchVal" keeps the names that
//    hold any of its words (A-Z folded), marked in the name column; an empty search shows all.
//    Every filter, search, change of table and clearing of the checks starts at the first page.
//  - Return searches when the search box was clicked last, else it adds the checked journals
//    (also in the search box: Return is never the input's own).
//  - A journal joins the checked set only while checked + personal journals stay below 100
//    ("您的个人投稿库中的出版物条目已经达到了最大限制数。", the box unchecked again).
//  - Adding ("ID_ADD", Return): nothing checked shows "请选择期刊！"; otherwise the checked
//    journals the personal library lacks are inserted (key, name, abbreviation, catalogue name)
//    in one transaction, their missing template files queued for download, and the dialog ends
//    with OK. Journals already in the library are left as they are.
//  - "ADD_NEW_JUMP" opens the new-journal page through the creator's item operation; its OK
//    ends this dialog with OK and GetNextClassify then answers "classify:local:SDJ" once.
//  - Usage codes: 209 new journal, 210 paging, 211 letter, 212 search.
//  - The page's own script is not run: the active letter and the page counter ("idPageInfo",
//    when the page has one) are set here.

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Code/ManuscriptPost/Dialogs/DlgHtmlOper.h"

enum : int { kUsageNewJournal = 209, kUsagePaging = 210, kUsageLetter = 211, kUsageSearch = 212 };

// The row filter of the library over the cells of the listed columns: mode 0 the letter (the
// first pinyin initial equals the text's first character, or that plus 32; "0-9" a leading
// digit), mode 1 the words (any space-separated word of the text in the cell, A-Z folded).
bool MatchJournalName(const std::vector<DBCell>& cells, int mode, const std::string& text);

// Inserts the checked catalogue journals the personal library lacks and queues their missing
// template downloads; false (nothing done) when the catalogue's name has no "detail" or
// either table is unknown.
bool AddJournalsToPersonalLibrary(const std::set<std::string>& keys, const std::shared_ptr<CDataManager>& manager,
                                  const std::string& catalogueName);

// The personal library's table name of a catalogue table name (the first "detail" replaced by
// "local"); empty when the name has no "detail".
std::string PersonalTableName(const std::string& catalogueName);

class CDlgJournallibrary : public CDlgHtmlOper {
public:
    static constexpr int kPageRows = 100;
    static constexpr int kPersonalLimit = 100;

    using CDlgHtmlOper::CDlgHtmlOper;
    ~CDlgJournallibrary() override = default;

    BEGIN_MSG_MAP(CDlgJournallibrary)
        MESSAGE_HANDLER(WM_COMMAND, OnCommandMessage)
        MESSAGE_HANDLER(WM_KEYDOWN, OnKeyDownMessage)
        CHAIN_MSG_MAP(CDlgHtmlOper)
    END_MSG_MAP()

    void Prepare() override;
    int OnEnterKey();
    void OnHtmlEvent(vemo::platform::html::PageNode* source) override;
    bool CanCheckMore() override;
    void ShowRows() override;
    void ClearChecked() override;
    void CloseDlg(unsigned result) override;
    std::string GetNextClassify() override;
    void Search();
    // A letter of the letter bar chosen (what its click does after the usage report).
    void OnLetter(vemo::platform::html::PageNode* letter);
    void ClearSearchBox();
    int AddCheckedJournals();

    int FirstShownRow() const { return PageStart(); }
    const std::wstring& HighlightedLetter() const { return m_highlightedLetter; }
    const std::wstring& LastClicked() const { return m_lastClicked; }

protected:
    bool ReturnInTextInputIsOk() const override { return true; }

private:
    // OK (Return) is OnEnterKey's; other commands are the base's.
    LRESULT OnCommandMessage(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
        if (LOWORD(wParam) != IDOK) {
            handled = FALSE;
            return 0;
        }
        return OnEnterKey();
    }
    LRESULT OnKeyDownMessage(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
    void OnPaging(const std::string& id);
    void ClearLetter();
    void ShowPageInfo();
    std::string CatalogueName() const;

    std::wstring m_highlightedLetter;
    std::wstring m_lastClicked;
    bool m_newJournal = false;
};
