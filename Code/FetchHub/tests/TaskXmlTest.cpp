// The task document: the reader against the writer of the sending programs, and the HTTP
// dates of the server clock.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Code/FetchHub/GlobalRes.h"
#include "Common/Notify/DownloadTask.h"
#include "Platform/Text/Format.h"
#include "Platform/Text/Unicode.h"

using fetchhub::CGlobalRes;

namespace {

struct Parsed {
    int result = 0;
    std::wstring vun, user;
    std::set<std::wstring> guids;
};

Parsed Parse(const std::wstring& text) {
    Parsed p;
    p.result = CGlobalRes::ParseDownloadTask(text, p.vun, p.user, p.guids);
    return p;
}

}  // namespace

TEST(TaskXml, TheReaderTakesWhatTheDocumentHoldsAndRefusesTheRest) {
    const std::set<std::wstring> ab{L"A", L"B"};
    struct Case {
        const wchar_t* text;
        int result;
        const wchar_t* user;
        const wchar_t* vun;
        std::set<std::wstring> guids;
    } cases[] = {
        {L"<UserName sUserName=\"u\"><VunGuid sVunGuid=\"G\"><LiterGuid>A</LiterGuid></VunGuid></UserName>", 1, L"u",
         L"G", {L"A"}},
        // Duplicates count once, any order gives the same set.
        {L"<UserName sUserName=\"u\"><VunGuid sVunGuid=\"G\"><LiterGuid>B</LiterGuid><LiterGuid>A</LiterGuid>"
         L"<LiterGuid>B</LiterGuid></VunGuid></UserName>",
         1, L"u", L"G", ab},
        // LiterGuid elsewhere in the document is read too; the root may be another element.
        {L"<Task><UserName sUserName=\"u\"/><VunGuid sVunGuid=\"G\"/><Other><LiterGuid>A</LiterGuid></Other>"
         L"<LiterGuid>B</LiterGuid></Task>",
         1, L"u", L"G", ab},
        // No LiterGuid: a task with an empty set; a missing attribute reads as empty.
        {L"<UserName><VunGuid sVunGuid=\"G\"/></UserName>", 1, L"", L"G", {}},
        {L"<UserName sUserName=\"u\"><LiterGuid>A</LiterGuid></UserName>", 0, L"", L"", {}},
        {L"<VunGuid sVunGuid=\"G\"><LiterGuid>A</LiterGuid></VunGuid>", 0, L"", L"", {}},
        {L"", 0, L"", L"", {}},
        {L"/opt/vemo/bin/FetchHub", 0, L"", L"", {}},
        {L"ExitDownload", 0, L"", L"", {}},
        {L"<UserName sUserName=\"u\"><VunGuid sVunGuid=\"G\">", 0, L"", L"", {}},
    };
    for (const auto& c : cases) {
        Parsed p = Parse(c.text);
        SCOPED_TRACE(vemo::text::WideToUtf8(c.text));
        EXPECT_EQ(p.result, c.result);
        EXPECT_EQ(p.user, c.user);
        EXPECT_EQ(p.vun, c.vun);
        EXPECT_EQ(p.guids, c.guids);
    }
}

TEST(TaskXml, WriterAndReaderRoundTripSetsOfEverySize) {
    for (size_t n : {0u, 1u, 30u, 10000u}) {
        std::set<std::wstring> guids;
        for (size_t i = 0; i < n; ++i)
            guids.insert(vemo::text::FormatW(L"{%08X-0000-4000-8000-%012zX}", static_cast<unsigned>(i * 7919), i));
        const std::wstring user = L"用户 & <\"名\">";
        const std::wstring text = DownloadLiterature::ConstructCmdTxt(L"{UNIT}", user, guids);
        Parsed p = Parse(text);
        EXPECT_EQ(p.result, 1) << n;
        EXPECT_EQ(p.user, user);
        EXPECT_EQ(p.vun, L"{UNIT}");
        EXPECT_EQ(p.guids, guids) << n;
    }
}

TEST(ServerClock, TheThreeHttpDateFormsGiveTheSameSecondsWhateverTheLocale) {
    const int64_t expected = 1639471744;  // 2021-12-14 08:49:04 UTC
    for (const wchar_t* text : {L"Tue, 14 Dec 2021 08:49:04 GMT", L"Tuesday, 14-Dec-21 08:49:04 GMT",
                                L"Tue Dec 14 08:49:04 2021", L" 14 Dec 2021 08:49:04 "}) {
        EXPECT_EQ(CGlobalRes::ParseHttpDate(text).value_or(-1), expected) << vemo::text::WideToUtf8(text);
    }
    EXPECT_EQ(CGlobalRes::ParseHttpDate(L"Thu Jan  1 00:00:00 1970").value_or(-1), 0);
    for (const wchar_t* bad : {L"", L"yesterday", L"Tue, 31 Feb 2021 08:49:04 GMT", L"Tue, 14 Dez 2021 08:49:04 GMT",
                               L"2021-12-14T08:49:04Z", L"Tue, 14 Dec 2021 25:49:04 GMT",
                               L"Tue, 14 Dec 2021 08:49:04 CET"}) {
        EXPECT_FALSE(CGlobalRes::ParseHttpDate(bad).has_value()) << vemo::text::WideToUtf8(bad);
    }
    EXPECT_FALSE(CGlobalRes::Instance().ConversionSrvTime(L"not a date"));
    EXPECT_EQ(CGlobalRes::Instance().ServerSeconds(), 0);
    EXPECT_TRUE(CGlobalRes::Instance().ConversionSrvTime(L"Tue, 14 Dec 2021 08:49:04 GMT"));
    EXPECT_EQ(CGlobalRes::Instance().ServerSeconds(), expected);
    EXPECT_GE(CGlobalRes::Instance().ServerNow(), expected);
}
