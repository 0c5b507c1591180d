// The module's factory holder: over a stand-in factory (one made on first use, one holder per
// skin) and over the skin engine's own.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Header/PaneWorks/SkinFactoryHolder.h"
#include "Header/PaneWorks/UIFactoryHolder.h"

TEST(FactoryHolder, HandsOutTheSkinEnginesOneFactory) {
    std::shared_ptr<Oru::IUIFactory> a, b;
    ASSERT_TRUE(CUIFactoryHolder::Instance().GetUIFactory(a));
    ASSERT_TRUE(CUIFactoryHolder::Instance().GetUIFactory(b));
    ASSERT_TRUE(a);
    EXPECT_EQ(a, b);
    // Another factory of the engine is another object: the holder keeps its own.
    EXPECT_NE(Oru::IUIFactory::NewUIFactory(0), a);
}

namespace {

struct StandInFactory {
    static inline int made = 0;
    std::wstring skin;
    static std::shared_ptr<StandInFactory> NewUIFactory(unsigned) {
        ++made;
        return std::make_shared<StandInFactory>();
    }
    void SetSkinFile(const wchar_t* file) { skin = file; }
};

}  // namespace

TEST(FactoryHolder, MakesOneFactoryOnFirstUse) {
    auto& holder = CUIFactoryHolderT<StandInFactory>::Instance();
    EXPECT_EQ(&holder, &CUIFactoryHolderT<StandInFactory>::Instance());
    EXPECT_EQ(StandInFactory::made, 0);  // empty until asked
    std::shared_ptr<StandInFactory> a, b;
    EXPECT_TRUE(holder.GetUIFactory(a));
    EXPECT_TRUE(holder.GetUIFactory(b));
    EXPECT_EQ(StandInFactory::made, 1);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->skin, L"QRVUIDes.xml");
}

namespace {
struct DownloadSkin {
    static constexpr const wchar_t* kFile = L"DownloadUIDes.xml";
};
}  // namespace

TEST(FactoryHolder, AnotherSkinHasAHolderOfItsOwn) {
    std::shared_ptr<StandInFactory> main, download, again;
    CUIFactoryHolderT<StandInFactory>::Instance().GetUIFactory(main);
    auto& holder = CUIFactoryHolderT<StandInFactory, DownloadSkin>::Instance();
    EXPECT_TRUE(holder.GetUIFactory(download));
    EXPECT_TRUE(holder.GetUIFactory(again));
    EXPECT_EQ(download, again);
    EXPECT_NE(download, main);
    EXPECT_EQ(download->skin, L"DownloadUIDes.xml");
    EXPECT_EQ(main->skin, L"QRVUIDes.xml");
}
