#pragma once
// The subject display page (40207): the known knowledge columns as a list with check boxes
// (1014), in display order, moved with "置顶" (1016), "上移" (1017), "下移" (1018) and "置底"
// (1019). It opens with the stored list (nothing stored: only the column of skin string 40300,
// shown), then the known columns the list does not name, unchecked, in key order. A check box
// change or a move marks the page changed; Apply stores the rows as the knowledge display list
// ("KnowledgeSet") and reports SYSOPT_KNOWLEDGE.

#include "Code/SystemOptions/Options/SetPage.h"
#include "Header/SystemOptions/KnowledgeList.h"

class CKnowledgeSetDlg : public CSetPage<CKnowledgeSetDlg> {
public:
    enum { IDD = 224 };
    void LoadValues();
    BOOL Apply() override;

    BEGIN_MSG_MAP(CKnowledgeSetDlg)
        NOTIFY_CODE_HANDLER(LVN_ITEMCHANGED, OnItemChanged)
        COMMAND_RANGE_HANDLER(1016, 1019, OnMove)
        CHAIN_MSG_MAP(CSetPage<CKnowledgeSetDlg>)
    END_MSG_MAP()

    // Rebuilds the list from the rows (key of each row's text, shown flag from its check box).
    void CollectItems();
    // The key of the first known column (in key order) whose display text is `text`; empty.
    std::wstring FindKnowledgeKey(const std::wstring& text) const;

private:
    LRESULT OnItemChanged(int, NMHDR* header, BOOL& handled);
    LRESULT OnMove(WORD code, WORD id, HWND, BOOL& handled);
    int Selected() const;
    int Count() const;
    std::wstring RowText(int row) const;
    bool RowChecked(int row) const;
    void InsertRow(int at, const std::wstring& text, bool checked);

    HWND m_list = nullptr;
    KnowledgeList m_items;
};
