// The module's factory holder over the skin engine's own factory.
#include <gtest/gtest.h>

#include "Common/Settings/SkinFactoryHolder.h"

TEST(FactoryHolder, HandsOutTheSkinEnginesOneFactory) {
    std::shared_ptr<Oru::IUIFactory> a, b;
    ASSERT_TRUE(CUIFactoryHolder::Instance().GetUIFactory(a));
    ASSERT_TRUE(CUIFactoryHolder::Instance().GetUIFactory(b));
    ASSERT_TRUE(a);
    EXPECT_EQ(a, b);
    // Another factory of the engine is another object: the holder keeps its own.
    EXPECT_NE(Oru::IUIFactory::NewUIFactory(0), a);
}
