// Title searches of the real data server, which answers them from what it keeps in memory,
// against the same searches answered by its statements: the same total, the same hits in the
// same order page by page, for titles whose characters the collation takes for others (case,
// accents, full width, kana, ligatures, ignorable and combining marks, LIKE's own characters)
// and after each way a title, a link or a folder changes.

#include <string>
#include <vector>

#include "Code/RecordVault/Server/tests/support/LibraryFixture.h"

using namespace recordvault_test;

namespace {

using Conditions = std::vector<std::wstring>;

// A condition that adds nothing to the statement (a type of 0 is no condition) and is not on
// the title: the search with it is answered by the statements alone.
Conditions ByStatements(Conditions c) {
    c.insert(c.end(), {L"sStyle", L"0", L"AND"});
    return c;
}

}  // namespace

class LibraryTitleSearch : public LibraryRequests {
protected:
    // "total: n" and then "record|folder" of each hit, read in pages of three.
    std::string Answer(const Conditions& conditions, int recycle) {
        SFrame t = main.Call(10227, Args().Ws(user).Ws(L"ALL").List(conditions).I32(recycle));
        EXPECT_EQ(t.result, 0);
        const int total = Body(t.body).I32();
        std::string out = "total: " + std::to_string(total) + "\n";
        for (int start = 0; start <= total; start += 3) {
            SFrame r = main.Call(10226, Args()
                                            .Ws(user)
                                            .Ws(L"ALL")
                                            .List(conditions)
                                            .Ws(std::to_wstring(start))
                                            .Ws(L"3")
                                            .I32(recycle));
            EXPECT_EQ(r.result, 0);
            for (const SLiteratureInfoEx& l : Body(r.body).Recs<SLiteratureInfoEx>())
                out += Utf8(l.sTitle) + "|" + Utf8(l.sCategoryGuid) + "\n";
        }
        return out;
    }

    void ExpectAsStatements(const Conditions& conditions, const std::string& step) {
        for (int recycle : {0, 1})
            EXPECT_EQ(Answer(conditions, recycle), Answer(ByStatements(conditions), recycle))
                << step << ", " << Utf8(conditions[1]) << ", recycle " << recycle;
    }

    std::wstring Add(const std::wstring& unit, const std::wstring& folder, const std::wstring& title,
                     const std::wstring& doi) {
        SFrame r = main.Call(10041, Args().Rec(Literature(title, doi)).Ws(unit).Ws(user).Ws(folder).I32(0).I32(0));
        EXPECT_EQ(r.result, 0) << Utf8(title);
        return Body(r.body).Rec<SLiteratureInfo>().sLiterGuid;
    }
};

TEST_F(LibraryTitleSearch, CharactersTheCollationTakesForOthersMatchAsInTheStatement) {
    const std::wstring unit = AddUnit(L"字符");
    const std::wstring folder = AddFolder(unit, L"字符", unit);
    const wchar_t* const titles[] = {
        L"Quantum Café",          L"QUANTUM CAFE",        L"ＱＵＡＮＴＵＭ ｃａｆｅ", L"ひらがな カタカナ",
        L"Straße und Strasse",    L"ﬁsh and fish",        L"zero\u200Bwidth",       L"e\u0301clair éclair",
        L"😀 smile 😃",            L"50%_\\back",          L"量子计算",              L"量子計算 in Traditional",
        L"İstanbul ISTANBUL",     L"ΣΊΣΥΦΟΣ σίσυφος ς",   L"ǅemal Džemal",          L"tab\there  two spaces ",
    };
    int n = 0;
    for (const wchar_t* t : titles) Add(unit, folder, t, L"10.31/chars" + std::to_wstring(n++));
    // The same record in a second folder, and one in the bin.
    const std::wstring second = AddFolder(unit, L"第二", unit);
    Add(unit, second, titles[0], L"10.31/chars0");
    const std::wstring binned = Add(unit, folder, L"quantum in the bin", L"10.31/bin");
    ASSERT_EQ(main.Call(10039, Args().Ws(binned).Ws(unit).Ws(user).Ws(folder).I32(1)).result, 0);

    const wchar_t* const values[] = {
        L"quantum", L"CAFE",  L"café",   L"ｑｕａｎ", L"かた",  L"カタ",   L"strasse", L"ß",      L"ss",
        L"fi",      L"ﬁ",     L"zerowidth", L"o\u200Bw", L"éclair", L"e\u0301", L"😀",     L"😃",      L"%",
        L"_",       L"\\",    L"%_\\",  L"量子",   L"計算",   L"计",    L"istanbul", L"σ",     L"ς",
        L"dž",      L"DŽ",    L" ",     L"\t",     L"  ",     L"s ",    L"没有",    L"a",      L"Q",
    };
    for (const wchar_t* v : values) ExpectAsStatements({L"sTitle", v, L"AND"}, "one value");
    const Conditions joined[] = {
        {L"sTitle", L"quantum", L"AND", L"sTitle", L"量子", L"OR"},
        {L"sTitle", L"quantum", L"OR", L"sTitle", L"café", L"AND", L"sTitle", L"量子", L"OR"},
        {L"sTitle", L"quantum", L"AND", L"sTitle", L"cafe", L"NOT"},
        {L"sTitle", L"cafe", L"NOT"},
        {L"sTitle", L"cafe", L"NOT", L"sTitle", L"量子", L"NOT"},
        {L"sTitle", L"quantum", L"XOR", L"sTitle", L"量子", L"XOR"},
        {L"sTitle", L"", L"AND", L"sTitle", L"量子", L"AND"},
        {L"sNoSuchKey", L"x", L"AND", L"sTitle", L"量子", L"AND"},
    };
    for (const Conditions& c : joined) ExpectAsStatements(c, "joined");
    // What the table holds, so that the comparison is not of two empty answers.
    EXPECT_EQ(Answer({L"sTitle", L"cafe", L"AND"}, 0).substr(0, 9), "total: 4\n");
    EXPECT_EQ(Answer({L"sTitle", L"quantum", L"AND"}, 1).substr(0, 9), "total: 5\n");
}

TEST_F(LibraryTitleSearch, EveryChangeOfTheLibraryIsSeenByTheNextSearch) {
    const std::wstring unit = AddUnit(L"变化");
    const std::wstring folder = AddFolder(unit, L"变化", unit);
    const std::wstring other = AddFolder(unit, L"另一个", unit);
    std::vector<std::wstring> keys;
    for (int i = 0; i < 6; ++i)
        keys.push_back(Add(unit, i % 2 ? other : folder, (i % 3 ? L"量子记录 " : L"经典记录 ") + std::to_wstring(i),
                           L"10.32/change" + std::to_wstring(i)));
    const Conditions quantum = {L"sTitle", L"量子", L"AND"};
    const Conditions classical = {L"sTitle", L"经典", L"AND"};
    auto expectBoth = [&](const std::string& step) {
        ExpectAsStatements(quantum, step);
        ExpectAsStatements(classical, step);
    };
    expectBoth("seeded");
    EXPECT_EQ(Answer(quantum, 0).substr(0, 9), "total: 4\n");

    // One add, and several in one request.
    Add(unit, folder, L"又一个量子", L"10.32/one");
    expectBoth("one added");
    EXPECT_EQ(Answer(quantum, 0).substr(0, 9), "total: 5\n");
    SFrame many = main.Call(10042, Args()
                                       .Recs(std::vector<SLiteratureInfo>{Literature(L"批量子一", L"10.32/b1"),
                                                                          Literature(L"批经典二", L"10.32/b2")})
                                       .Ws(unit)
                                       .Ws(user)
                                       .Ws(other)
                                       .I32(0));
    EXPECT_EQ(many.result, 0);
    expectBoth("several added");
    EXPECT_EQ(Answer(quantum, 0).substr(0, 9), "total: 6\n");

    // A title changed so that it no longer matches, another so that it does.
    for (const auto& [key, title] : {std::pair{keys[1], L"经典而已"}, std::pair{keys[0], L"量子化了"}}) {
        SLiteratureInfo change;
        change.sLiterGuid = key;
        change.nMask = 1 << 1;
        change.nMask2 = 0;
        change.sTitle = title;
        EXPECT_EQ(main.Call(10036, Args().Rec(change).Ws(unit).Ws(user).Ws(L"p")).result, 0);
    }
    expectBoth("titles changed");
    EXPECT_EQ(Answer(quantum, 0).substr(0, 9), "total: 6\n");

    // A record to the bin, then a whole folder, and the folder back.
    EXPECT_EQ(main.Call(10039, Args().Ws(keys[2]).Ws(unit).Ws(user).Ws(folder).I32(1)).result, 0);
    expectBoth("a record in the bin");
    EXPECT_EQ(Answer(quantum, 0).substr(0, 9), "total: 5\n");
    EXPECT_EQ(main.Call(10024, Args().Ws(other).Ws(L"").Ws(unit).Ws(user).I32(1)).result, 0);
    expectBoth("a folder in the bin");
    EXPECT_EQ(Answer(quantum, 0).substr(0, 9), "total: 3\n");
    EXPECT_EQ(Answer(quantum, 1).substr(0, 9), "total: 6\n");
    EXPECT_EQ(main.Call(10050, Args().Ws(other).Ws(unit).Ws(user)).result, 0);
    expectBoth("the folder restored");
    EXPECT_EQ(Answer(quantum, 0).substr(0, 9), "total: 5\n");

    // A read-only statement changes nothing and is answered; the searches stand.
    EXPECT_EQ(main.Call(10225, Args().Ws(L"select count(*) from litera_info")).result, 0);
    expectBoth("a statement");
}
