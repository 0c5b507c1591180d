#pragma once
// CDlgNewItem: the dialog in which the user describes a self-defined journal of the personal
// library (new, or one being edited) on the page "新建期刊.html" of the product folder's "投稿\".
//
// Contract:
//  - The creator sets m_values (the caller's map of column name to text, empty for a new
//    journal; may be null) and m_key (the edited journal's "p_id", empty for a new one), then
//    runs the dialog modally. The map carries the form from step to step and is the caller's
//    afterwards, also when the dialog was cancelled.
//  - The page holds two steps: the form (type, name, address, cycle, impact factor, level,
//    organisers) and the choice of a reference journal from the catalogue; the journal's three
//    files (Word template, instructions, style file) show in both. A step change copies the
//    page's fields into the map ("必填项不能为空！" for an empty type or name, one of blanks
//    included; "已经存在该名称的条目！" for the name of another self-defined journal, names
//    compared unescaped) and then fills the next step from it.
//  - Texts go into the map escaped (EscapeHtmlText) and are unescaped when shown in the form.
//  - A chosen file whose name is longer than 50 characters is refused
//    ("文件名过长，超过50个字符，请更改文件名再试"); file names show shortened (ShortenForDisplay);
//    a kind without a file shows "无选择文件". Choosing or removing a file by hand drops the
//    reference journal; taking a reference journal takes its files. A file chosen by hand that
//    is gone by OK is not stored (logged).
//  - OK (the page's "IDOK"/"IDOK2", or Return) stores the journal through SavePersonalJournal
//    (both rows or neither) and ends with 1; the copies of its files then tell the dialog that
//    opened this one (WM_USER + 105) so that its list is drawn again. A journal that cannot be
//    stored keeps the dialog open ("保存出版物失败！").

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Code/ManuscriptPost/Dialogs/DlgHtmlOper.h"

// The stored form of a text: "&", "'", "<", ">", "[", "]" as "&amp;", "&quot;", "&lt;", "&gt;",
// "&lsb;", "&rsb;" ("&quot;" stands for the apostrophe). UnescapeHtmlText is its exact inverse.
std::wstring EscapeHtmlText(const std::wstring& text);
std::wstring UnescapeHtmlText(const std::wstring& text);

// A file name as the page shows it: a text of more than 16 characters with a "." as its first
// m characters, " ... " and the text from one character before its last "." on, m the smaller
// of 16 and (index of the last "." - 2); any other text (m below 1 included) unchanged.
std::wstring ShortenForDisplay(const std::wstring& text);

struct NewItemField {
    std::wstring elementId;
    std::string column;
    bool required = false;
    bool stripLabel = false;
};

class CDlgNewItem : public CDlgHtmlOper {
public:
    CDlgNewItem(const std::wstring& pagePath, const std::string& toolName);

    BEGIN_MSG_MAP(CDlgNewItem)
        MESSAGE_HANDLER(WM_CREATE, OnCreate)
        CHAIN_MSG_MAP(CDlgHtmlOper)
    END_MSG_MAP()

    void OnDocumentComplete() override;
    void OnHtmlEvent(vemo::platform::html::PageNode* source) override;
    void CloseDlg(unsigned result) override;

    bool CollectFields();
    void FillFields();

    // The page's value of a select (its selected option's text) or input element, escaped and
    // in the ANSI code page; false when the page has neither with that id.
    bool ReadElementValue(const std::wstring& id, DBCell& value);
    // A select's option of that text selected, an input's value, or another element's text
    // (shortened for display); nothing for an empty text.
    void SetElementValue(const std::wstring& id, const std::string& text);

    std::map<std::string, DBCell>* m_values = nullptr;
    std::string m_key;
    std::set<std::string> m_names;  // the other self-defined journals' names, unescaped
    std::vector<NewItemField> m_fields;

private:
    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL& handled);
    void OnInitDialog();
    void ShowStep(int step);
    void TakeFilesFromSelection();
    void ChangeFile(const std::string& suffix);
    void RemoveFile(const std::string& suffix);
    void DoOk();
    void Message(const wchar_t* text);
    int m_step = 1;
    bool m_storing = false;
    std::set<int> m_chosen;  // the file kinds chosen by hand in this showing
};
