/*
 * Follows the process's one settings object while its file is missing, written, rewritten and then
 * left without the expected section.
 */
#include <gtest/gtest.h>

#include "Platform/SiteSettings/SiteSettings.h"
#include "tests/support/TestSupport.h"

namespace {

TEST(SiteSettings, SwitchesFollowTheFile) {
    // The steps share one instance and its cache, so their order matters: the first questions need
    // a root without the file.
    ISiteSettings* s = ISiteSettings::Instance();
    ASSERT_EQ(s, ISiteSettings::Instance());
    EXPECT_FALSE(s->NeedWriteDetailLog());  // no file: every switch off
    EXPECT_FALSE(s->NeedCheckInternet());
    EXPECT_FALSE(s->UseLocalUpdateUrl());

    auto file = vemo::test::Root() / "SiteSettings.ini";
    vemo::test::WriteFile(file, "[SiteSettings]\r\nNeedWriteDetailLog=1\r\nNeedCheckInternet=0\r\nUseLocalUpdateUrl=1\r\n");
    EXPECT_TRUE(s->NeedWriteDetailLog());
    EXPECT_FALSE(s->NeedCheckInternet());
    EXPECT_TRUE(s->UseLocalUpdateUrl());

    // Same size, same second: the change is still seen.
    vemo::test::WriteFile(file, "[SiteSettings]\r\nNeedWriteDetailLog=0\r\nNeedCheckInternet=1\r\nUseLocalUpdateUrl=0\r\n");
    EXPECT_FALSE(s->NeedWriteDetailLog());
    EXPECT_TRUE(s->NeedCheckInternet());
    EXPECT_FALSE(s->UseLocalUpdateUrl());

    // The key is set to 1 but under another section, so it must not count and the switch stays
    // off.
    vemo::test::WriteFile(file, "[Other]\r\nNeedWriteDetailLog=1\r\n");
    EXPECT_FALSE(s->NeedWriteDetailLog());
}

}  // namespace
