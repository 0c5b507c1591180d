// The exported list interface: an object that was never created goes without a window or a
// leak, and two lists of one window keep their own rows and callbacks.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Code/GridView/tests/ListFixture.h"
#include "Header/GridView/GridViewRows.h"
#include "Header/GridView/IGridView.h"
#include "Header/Records/SharedRecords.h"
#include "Platform/Windows.h"

namespace {

int TopLevelWindows() {
    int n = 0;
    EnumWindows([](HWND, LPARAM count) -> BOOL {
        ++*reinterpret_cast<int*>(count);
        return TRUE;
    }, reinterpret_cast<LPARAM>(&n));
    return n;
}

std::shared_ptr<SLiteratureListInfo> Row(const std::wstring& guid, const std::wstring& title) {
    auto r = std::make_shared<SLiteratureListInfo>();
    r->sLiterGuid = guid;
    r->sTitle = title;
    return r;
}

class GridViewInterface : public gridview_test::ListFixture {};

}  // namespace

TEST_F(GridViewInterface, AnObjectNeverCreatedGoesWithoutWindowOrLeak) {
    const int before = TopLevelWindows();
    std::weak_ptr<IGridView> gone;
    {
        std::shared_ptr<IGridView> list = IGridView::NewObj();
        ASSERT_TRUE(list);
        gone = list;
        EXPECT_EQ(list->GetItemCount(), 0);
        EXPECT_EQ(TopLevelWindows(), before);
    }
    EXPECT_TRUE(gone.expired());
    EXPECT_EQ(TopLevelWindows(), before);
    // One created and dropped: its window goes with it.
    std::shared_ptr<IGridView> made = IGridView::NewObj();
    HWND w = made->Create(host, L"LiteratureList");
    ASSERT_NE(w, nullptr);
    gone = made;
    made.reset();
    EXPECT_TRUE(gone.expired());
    EXPECT_FALSE(IsWindow(w));
}

TEST_F(GridViewInterface, TwoListsOfOneWindowKeepTheirOwnRowsAndCallbacks) {
    std::shared_ptr<IGridView> a = IGridView::NewObj(), b = IGridView::NewObj();
    HWND wa = a->Create(host, L"LiteratureList"), wb = b->Create(host, L"LiteratureList");
    ASSERT_NE(wa, nullptr);
    ASSERT_NE(wb, nullptr);
    MoveWindow(wa, 0, 0, 450, 400, TRUE);
    MoveWindow(wb, 450, 0, 450, 400, TRUE);
    std::vector<std::wstring> heardA, heardB;
    a->SetNotifyCallback([&](std::wstring key, EListCtrlNotify, unsigned, int) {
        heardA.push_back(key);
        return 0;
    });
    b->SetNotifyCallback([&](std::wstring key, EListCtrlNotify, unsigned, int) {
        heardB.push_back(key);
        return 0;
    });
    GridViewLoadRecords(a.get(), {Row(L"A1", L"甲"), Row(L"A2", L"乙")});
    GridViewLoadRecords(b.get(), {Row(L"B1", L"丙")});
    EXPECT_EQ(a->GetItemCount(), 2);
    EXPECT_EQ(b->GetItemCount(), 1);
    heardA.clear();
    heardB.clear();
    b->SelectAll();
    a->ClearList();
    EXPECT_EQ(a->GetItemCount(), 0);
    EXPECT_EQ(b->GetItemCount(), 1);
    GridKeyMap keys;
    EXPECT_TRUE(b->GetSelectedKeys(keys));
    size_t selected = 0;
    for (const auto& [unit, set] : keys) selected += set.size();
    EXPECT_EQ(selected, 1u);
    for (const auto& k : heardA) EXPECT_NE(k, L"B1");
    for (const auto& k : heardB) EXPECT_NE(k, L"A1");
}
