// Locale code pages, the variant date parser and case mapping.

#include <gtest/gtest.h>

#include "Platform/Text/CodePage.h"
#include "Platform/Text/LastError.h"
#include "Platform/Text/Locale.h"

#include <cwchar>
#include <string>
#include <vector>

namespace {

TEST(Locale, DefaultAnsiCodePageOfLocales) {
    // Identifiers are decimal here, while the enumeration test below reads them as hexadecimal
    // text. Several locales may share a code page, as 2052 and 4100 do.
    const struct {
        LCID lcid;
        const wchar_t* ansi;
    } cases[] = {{2052, L"936"}, {4100, L"936"}, {1028, L"950"}, {3076, L"950"}, {5124, L"950"},
                 {1033, L"1252"}, {1041, L"932"}, {1049, L"1251"}};
    for (const auto& c : cases) {
        wchar_t buf[10] = {};
        EXPECT_GT(GetLocaleInfoW(c.lcid, LOCALE_IDEFAULTANSICODEPAGE, buf, 10), 0) << c.lcid;
        EXPECT_STREQ(buf, c.ansi) << c.lcid;
    }
    wchar_t buf[10] = {};
    // A null buffer of size 0 asks for the needed length, terminator included: "936" takes 4. That
    // is why a size of 3 fails on the next line.
    EXPECT_EQ(GetLocaleInfoW(2052, LOCALE_IDEFAULTANSICODEPAGE, nullptr, 0), 4);
    EXPECT_EQ(GetLocaleInfoW(2052, LOCALE_IDEFAULTANSICODEPAGE, buf, 3), 0);
    EXPECT_EQ(vemo::platform::LastErrorValue(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(GetLocaleInfoW(99999, LOCALE_IDEFAULTANSICODEPAGE, buf, 10), 0);
    EXPECT_EQ(vemo::platform::LastErrorValue(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // This machine's locale has the ANSI code page of the layer.
    ASSERT_GT(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IDEFAULTANSICODEPAGE, buf, 10), 0);
    EXPECT_EQ(buf, std::to_wstring(GetACP()));
}

// The callback receives only the text and no context pointer, so the test passes its list and stop
// count through these globals. g_locales must point to a live vector before any enumeration that
// calls back.
std::vector<std::wstring>* g_locales = nullptr;
size_t g_stopAfter = 0;
BOOL CALLBACK CollectLocale(LPWSTR text) {
    g_locales->push_back(text);
    // The size is at least 1 after the push, so a g_stopAfter of 0 never matches and the listing
    // runs to its end.
    return g_locales->size() != g_stopAfter;
}

// The supported locales: ascending eight-digit hexadecimal identifiers, each with a language
// name, no neutral or default identifier among them; the callback can stop the listing.
TEST(Locale, SupportedLocalesAscendWithTheirLanguageNames) {
    std::vector<std::wstring> ids;
    g_locales = &ids;
    g_stopAfter = 0;
    ASSERT_TRUE(EnumSystemLocalesW(CollectLocale, LCID_SUPPORTED));
    ASSERT_GT(ids.size(), 10u);
    unsigned last = 0;
    for (const std::wstring& id : ids) {
        ASSERT_EQ(id.size(), 8u);
        const unsigned lcid = static_cast<unsigned>(std::wcstoul(id.c_str(), nullptr, 16));
        // Strictly greater also rules out duplicates; starting from 0 lets any nonzero first
        // identifier pass.
        EXPECT_GT(lcid, last);
        last = lcid;
        // The low ten bits hold the primary language and the bits above them the sublanguage.
        // Neutral identifiers have sublanguage 0 and so stay below 1024; the excluded multiples of
        // 1024 have primary language 0.
        EXPECT_TRUE(lcid > 1024 && lcid != 2048 && lcid != 3072 && lcid != 4096 && lcid != 5120) << lcid;
        wchar_t name[256] = {};
        // The count includes the terminator, so an empty name would give 1.
        EXPECT_GT(GetLocaleInfoW(lcid, LOCALE_SLANGUAGE, name, 256), 1) << lcid;
    }
    EXPECT_EQ(ids.front(), L"00000401");
    wchar_t name[256] = {};
    ASSERT_GT(GetLocaleInfoW(2052, LOCALE_SLANGUAGE, name, 256), 0);
    EXPECT_STREQ(name, L"中文(中华人民共和国)");
    ASSERT_GT(GetLocaleInfoW(1033, LOCALE_SLANGUAGE, name, 256), 0);
    EXPECT_STREQ(name, L"英语(美国)");
    // Six characters and the terminator.
    EXPECT_EQ(GetLocaleInfoW(1033, LOCALE_SLANGUAGE, nullptr, 0), 7);
    EXPECT_EQ(GetLocaleInfoW(1033, LOCALE_SLANGUAGE, name, 3), 0);
    EXPECT_EQ(vemo::platform::LastErrorValue(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(GetLocaleInfoW(3072, LOCALE_SLANGUAGE, name, 256), 0) << "a neutral identifier names no language";
    g_stopAfter = 3;
    // The callback compares the total size with g_stopAfter, so entries left from the first
    // listing would keep it from stopping at 3. A listing stopped by the callback still counts as
    // success.
    ids.clear();
    EXPECT_TRUE(EnumSystemLocalesW(CollectLocale, LCID_INSTALLED));
    EXPECT_EQ(ids.size(), 3u);
    EXPECT_FALSE(EnumSystemLocalesW(nullptr, LCID_SUPPORTED));
    EXPECT_FALSE(EnumSystemLocalesW(CollectLocale, 0x40));
    g_locales = nullptr;
}

TEST(Locale, VariantDatesFromText) {
    // Missing parts take defaults: a missing day or month becomes 1, a missing time midnight. With
    // the year last, the month comes first, so 3/7/2012 is 7 March.
    const struct {
        const wchar_t* text;
        int y, m, d, h, mi, s;
    } accepted[] = {
        {L"2012-03-07", 2012, 3, 7, 0, 0, 0},          {L"2012-3-7 10:20:30", 2012, 3, 7, 10, 20, 30},
        {L" 2012/3/7 ", 2012, 3, 7, 0, 0, 0},          {L"2012.03.07", 2012, 3, 7, 0, 0, 0},
        {L"2012-03-07T08:09", 2012, 3, 7, 8, 9, 0},    {L"2012年3月7日", 2012, 3, 7, 0, 0, 0},
        {L"2012年3月", 2012, 3, 1, 0, 0, 0},           {L"2012-3", 2012, 3, 1, 0, 0, 0},
        {L"3/7/2012", 2012, 3, 7, 0, 0, 0},            {L"2012", 2012, 1, 1, 0, 0, 0},
        {L"2000-02-29", 2000, 2, 29, 0, 0, 0},         {L"1899-12-29 06:00:00", 1899, 12, 29, 6, 0, 0},
        {L"0100-01-01", 100, 1, 1, 0, 0, 0},           {L"9999-12-31 23:59:59", 9999, 12, 31, 23, 59, 59},
    };
    for (const auto& c : accepted) {
        DATE date = 0;
        ASSERT_EQ(VarDateFromStr(c.text, LOCALE_USER_DEFAULT, 0, &date), S_OK) << c.text;
        SYSTEMTIME st{};
        // Converting back checks the DATE without spelling out its number. Before day zero the
        // fraction still counts forward within the day: 1899-12-29 06:00 is -1.25, not -0.75.
        ASSERT_TRUE(VariantTimeToSystemTime(date, &st)) << c.text;
        EXPECT_EQ(st.wYear, c.y) << c.text;
        EXPECT_EQ(st.wMonth, c.m) << c.text;
        EXPECT_EQ(st.wDay, c.d) << c.text;
        EXPECT_EQ(st.wHour, c.h) << c.text;
        EXPECT_EQ(st.wMinute, c.mi) << c.text;
        EXPECT_EQ(st.wSecond, c.s) << c.text;
    }
    // Refused are, among others, a month of 13, 29 February in a common year, hour 25, trailing
    // text, mixed separators, a two-digit year and a colon without minutes.
    for (const wchar_t* text : {L"", L"abcd", L"12", L"2012-13-01", L"2013-02-29", L"2012-03-07 25:00", L"2012-03-07x",
                                L"2012/03-07", L"99-1-1", L"2012-3-7 10:", L"12345678901"}) {
        DATE date = 0;
        EXPECT_EQ(VarDateFromStr(text, LOCALE_USER_DEFAULT, 0, &date), DISP_E_TYPEMISMATCH) << text;
    }
    DATE date = 0;
    ASSERT_EQ(VarDateFromStr(L"1900-01-01", LOCALE_USER_DEFAULT, 0, &date), S_OK);
    // Day 0 is 1899-12-30, so 1900-01-01 is two days later, and noon on day 0 is 0.5.
    EXPECT_EQ(date, 2.0);
    ASSERT_EQ(VarDateFromStr(L"1899-12-30 12:00", LOCALE_USER_DEFAULT, 0, &date), S_OK);
    EXPECT_EQ(date, 0.5);
}

TEST(Locale, CaseMappingIndependentOfTheProcessLocale) {
    EXPECT_EQ(vemo::text::ToUpperChar(L'a'), L'A');
    EXPECT_EQ(vemo::text::ToUpperChar(L'é'), L'É');
    EXPECT_EQ(vemo::text::ToLowerChar(L'Ж'), L'ж');
    // Characters without case come back unchanged.
    EXPECT_EQ(vemo::text::ToUpperChar(L'张'), L'张');
    EXPECT_EQ(vemo::text::ToLowerChar(L'1'), L'1');
}

}  // namespace
