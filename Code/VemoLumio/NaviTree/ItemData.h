#pragma once
// SItemData: the record of every navigation-tree node and of every view or tab item. The tree
// control owns the records of its items (one std::shared_ptr per item); views and the frame
// take their own owning pointer with shared_from_this(). Two records stand for the same
// thing when kind, unit GUID and object GUID are equal (label nodes add their caption).
//
// EItemType: the 33 fixed item kinds (16 and 26 are never made). ItemKindOf gives each kind's
// caption (a skin string or a fixed text), the skin draw object of its icon and the view
// type shown for it.

#include <memory>
#include <string>

#include "Platform/Controls/CommCtrl.h"

enum EItemType : int {
    eItemVunRoot = 0,
    eItemVunOpened = 1,
    eItemVunClosed = 2,
    eItemFolder = 3,
    eItemLiterature = 4,
    eItemNoteRoot = 5,
    eItemNoteThesis = 6,
    eItemNoteDomestic = 7,
    eItemNoteForeign = 8,
    eItemNoteBackground = 9,
    eItemNoteLabels = 10,
    eItemNoteLabel = 11,
    eItemNoteByTime = 12,
    eItemNoteToday = 13,
    eItemNoteWeek = 14,
    eItemNoteMonth = 15,
    eItemNoteByDate = 17,
    eItemNoteImportant = 18,
    eItemRecycleRoot = 19,
    eItemRecycleNote = 20,
    eItemRecycleVun = 21,
    eItemRecycleLiterature = 22,
    eItemTempRead = 23,
    eItemThesisReport = 24,
    eItemScholarSearch = 25,
    eItemCompareRead = 27,
    eItemNoteConflict = 28,
    eItemNaviTab = 29,
    eItemBrowserImport = 30,
    eItemGlobalSearch = 31,
    eItemMindMap = 32,
};

struct SItemData : std::enable_shared_from_this<SItemData> {
    int nType = eItemVunRoot;  // every creator sets it
    int nState = 3;            // 3 normal; 2 an open unit whose web sync is off
    std::wstring sVunGuid;
    std::wstring sObjGuid;
    int nTag = -1;
    int nCount = -1;  // "(n)" after the caption, -1 none; kind 4: icon-cache index; kind 25: tab key
    std::wstring sText;
    std::wstring sSearchText;
    std::wstring sTarget;
    HTREEITEM hItem = nullptr;
    std::weak_ptr<SItemData> wpParentItem;
};

// The unit's literature as a reading item opened at the note: no count, the note as the target.
inline std::shared_ptr<SItemData> LiteratureAtNoteItem(const std::wstring& unit, const std::wstring& literature,
                                                       const std::wstring& note) {
    auto item = std::make_shared<SItemData>();
    item->nType = eItemLiterature;
    item->sVunGuid = unit;
    item->sObjGuid = literature;
    item->nCount = -1;
    item->sTarget = note;
    return item;
}

// The built-in units' GUIDs.
inline constexpr wchar_t kTempReadGuid[] = L"TempRead";
inline constexpr wchar_t kBrowserImportGuid[] = L"BroswerImport";

// What a kind is drawn and shown as. captionId > 0: the skin string of that number; else
// caption (may be empty: the kind has no fixed caption). icon: the skin draw list, empty when
// the kind has none of its own (kind 1, 4 and 19 choose by state, see the tree control).
// view: the view type shown for the kind, -1 none. inTree: the kind occurs as a tree node.
struct SItemKind {
    int nType;
    int captionId;
    const wchar_t* caption;
    const wchar_t* icon;
    int view;
    bool inTree;
};

// The row of a kind; null for a value outside 0-32 and for 16 and 26.
const SItemKind* ItemKindOf(int type);

// The caption of a fixed node of that kind: the skin string through the lookup given
// (stringOf(id), may answer null) or the kind's fixed text; empty when the kind has none.
template <class StringOf>
std::wstring ItemKindCaption(int type, StringOf&& stringOf) {
    const SItemKind* k = ItemKindOf(type);
    if (!k) return {};
    if (k->captionId > 0) {
        const wchar_t* s = stringOf(k->captionId);
        return s ? s : L"";
    }
    return k->caption ? k->caption : L"";
}

// The skin string numbers of the three thesis label nodes under kind 6 (looked up as kinds
// 7, 8 and 9) and the label texts they stand for.
inline constexpr int kThesisDomesticText = 40092, kThesisForeignText = 40093, kThesisBackgroundText = 40094;
inline constexpr wchar_t kThesisDomesticLabel[] = L"国内发展现状";
inline constexpr wchar_t kThesisForeignLabel[] = L"国外发展现状";
inline constexpr wchar_t kThesisBackgroundLabel[] = L"背景及意义";

