// The citation data's rules as tables: author lists, record languages, the field code, the
// citation XML written and read back (cut, reordered, doubled and hostile data), and the entry
// bookmark names.

#include <gtest/gtest.h>

#include <regex>

#include "Code/WordLinkX64/CitationData.h"
#include "Platform/Text/Unicode.h"

namespace {

using namespace wordlink;

// In every row the second column is the third joined with ";", so the text and the vector must
// tell the same story. Both the ASCII and the full-width separators split names. A plain "John
// Robert Smith" is turned so that its last word leads ("Smith, John Robert"), while a name that
// already has its comma keeps its order and only gets its spacing evened out. Leading, trailing
// and doubled semicolons add no empty names.
TEST(AuthorList, NormalizesByTheTable) {
    struct Case {
        std::wstring in, out;
        std::vector<std::wstring> names;
    } cases[] = {
        {L"张三；李四", L"张三;李四", {L"张三", L"李四"}},
        {L"张三，李四", L"张三;李四", {L"张三", L"李四"}},
        {L"Smith, John; Doe, Jane", L"Smith, John;Doe, Jane", {L"Smith, John", L"Doe, Jane"}},
        {L"John Smith;Jane   Doe", L"Smith, John;Doe, Jane", {L"Smith, John", L"Doe, Jane"}},
        {L"John Robert Smith", L"Smith, John Robert", {L"Smith, John Robert"}},
        {L"Smith,J.R.", L"Smith, J.R.", {L"Smith, J.R."}},
        {L"Smith, John, Jr", L"Smith, John Jr", {L"Smith, John Jr"}},
        {L"张三, Smith, John", L"张三;Smith, John", {L"张三", L"Smith, John"}},
        {L"李四, Smith J", L"李四;J, Smith", {L"李四", L"J, Smith"}},
        {L"张三 Smith", L" 张三; Smith", {L" 张三", L" Smith"}},  // joined words keep their space
        {L";;Smith;;", L"Smith", {L"Smith"}},
        {L"Smith; Doe", L"Smith; Doe", {L"Smith", L" Doe"}},
        {L"Smith\n", L"Smith", {L"Smith"}},
        {L"张三, ,李四", L"张三", {L"张三"}},
        {L"", L"", {}},
        {L"  ;  ; ", L"", {}},
    };
    for (const auto& c : cases) {
        // A fresh vector for each row, so names left from the row before can't hide a wrong
        // result.
        std::vector<std::wstring> names;
        EXPECT_EQ(NormalizeAuthorList(c.in, L";", &names), c.out) << vemo::text::WideToUtf8(c.in);
        EXPECT_EQ(names, c.names) << vemo::text::WideToUtf8(c.in);
    }
}

// Stored lists may be normalized again, so a second pass must change nothing. The third input is
// the telling one: the first pass turns "John Smith" into "Smith, John", and the second must see
// the comma and not swap the words back.
TEST(AuthorList, NormalizedListStaysTheSameOnASecondPass) {
    for (const std::wstring in : {L"Smith, John; Doe, Jane", L"张三；李四", L"John Smith;Jane Doe"}) {
        const std::wstring once = NormalizeAuthorList(in, L";");
        EXPECT_EQ(NormalizeAuthorList(once, L";"), once);
    }
}

// Three numbers give zh-CHS; the other numbers in the table fall back to en, even 99999. Text that
// isn't a number gives an empty code rather than the fallback, so "zh" is not taken for a
// language.
TEST(RecordLanguage, ByLocaleNumber) {
    const std::pair<std::wstring, std::wstring> cases[] = {
        {L"2052", L"zh-CHS"}, {L"4100", L"zh-CHS"}, {L"1028", L"zh-CHS"}, {L"1033", L"en"},
        {L"1031", L"en"},     {L"", L""},           {L"abc", L""},        {L"zh", L""},
        {L"99999", L"en"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(LanguageCodeOfRecord(in), out) << vemo::text::WideToUtf8(in);
}

TEST(CitationField, CodeKeyAndSendableKeys) {
    // The 32 hex digits are not all in one case: digits 13 to 16 take lower-case letters, the rest
    // upper-case ones. regex_match needs the whole string to fit, so a stray space before or after
    // the code also fails.
    const std::wregex form(L"ADDIN VemoSM\\.Ref\\.\\{[0-9A-F]{8}[0-9A-F]{4}[0-9a-f]{4}[0-9A-F]{16}\\}");
    const std::wstring a = NewCitationFieldCode(), b = NewCitationFieldCode();
    EXPECT_TRUE(std::regex_match(a, form)) << vemo::text::WideToUtf8(a);
    EXPECT_NE(a, b);
    // The bare GUID has no lower-case group, unlike the one inside the field code, so the two
    // forms can't be swapped for each other.
    EXPECT_TRUE(std::regex_match(NewHexGuid(), std::wregex(L"[0-9A-F]{32}")));

    // One record is filled step by step to show the order of choice: no identity gives an empty
    // key, a DOI alone is the key, and a LiterGuid takes over from the DOI once it is set.
    SLiteratureInfo r;
    EXPECT_EQ(CitationKeyOf(r), L"");
    r.sDOI = L"10.1000/182";
    EXPECT_EQ(CitationKeyOf(r), L"10.1000/182");
    r.sLiterGuid = L"{G}";
    EXPECT_EQ(CitationKeyOf(r), L"{G}");

    // GUIDs pass with or without braces, and quotes are allowed within a DOI. Empty keys, control
    // characters and a key of 600 characters are refused. The literal with \x01 is split in two
    // because a hex escape takes in every hex digit after it, so a joined "b" would become part of
    // the character's number.
    const std::pair<std::wstring, bool> keys[] = {
        {L"{1A2B3C4D-5E6F-7A8B-9C0D-1E2F3A4B5C6D}", true}, {L"1A2B3C4D5E6F7A8B9C0D1E2F3A4B5C6D", true},
        {L"10.1000/182", true},  {L"10.1000/a'b\"c", true}, {L"", false},
        {L"10.1000/\n182", false}, {L"a\x01" L"b", false},  {std::wstring(600, L'a'), false},
    };
    for (const auto& [k, ok] : keys) EXPECT_EQ(IsSendableKey(k), ok) << vemo::text::WideToUtf8(k);
}

// The id and the inner text go in as they are, without escaping. Callers must pass text that is
// already valid markup, or leave it broken on purpose.
std::wstring Literal(const std::wstring& id, const std::wstring& inner) {
    return L"<Literal id=\"" + id + L"\">" + inner + L"</Literal>";
}
std::wstring Literals(const std::wstring& inner) { return L"<Literals>" + inner + L"</Literals>"; }

// Writes through e.record without setting it, so a new SCitationEntry must already own a record.
// An empty guid makes an entry known by its DOI alone.
SCitationEntry Entry(const std::wstring& guid, const std::wstring& doi, const std::wstring& title, int locked = 0) {
    SCitationEntry e;
    e.record->sLiterGuid = guid;
    e.record->sDOI = doi;
    e.record->sTitle = title;
    e.record->sVunGuid = L"{UNIT}";
    e.nLocked = locked;
    return e;
}

TEST(CitationXml, WrittenInTheFixedFormAndReadBack) {
    CitationEntries entries{{L"{A}", Entry(L"{A}", L"10.1/a", L"A & <b> \"q\"", 1)}, {L"10.1/b", Entry(L"", L"10.1/b", L"B")}};
    entries[L"{A}"].record->sAuthors = L"张三;Smith, John";
    // The key "missing" has no entry. It must be passed over without an empty Literal in its
    // place, which is why two Literals are counted below and not three.
    const CitationKeys keys{L"{A}", L"missing", L"10.1/b"};
    const std::wstring xml = CreateXML(entries, keys);

    // Root, two Literals, 44 elements each in order, preserve on the first 41, CR LF between.
    EXPECT_EQ(xml.rfind(L"<Literals>", 0), 0u);
    // Ampersands and angle brackets are escaped in element text, but double quotes stay as they
    // are.
    EXPECT_NE(xml.find(L"<Literal id=\"{A}\">\r\n<DOI xml:space=\"preserve\">10.1/a</DOI>\r\n<Title xml:space=\"preserve\">"
                       L"A &amp; &lt;b&gt; \"q\"</Title>"),
              std::wstring::npos);
    // An empty value is written as a self-closed element, and the three elements after
    // AccessedDate carry no xml:space attribute.
    EXPECT_NE(xml.find(L"<AccessedDate xml:space=\"preserve\"/>\r\n<Locked>1</Locked>\r\n<VunID>{UNIT}</VunID>\r\n"
                       L"<LiterGuid>{A}</LiterGuid>\r\n</Literal>"),
              std::wstring::npos);
    EXPECT_NE(xml.find(L"<Literal id=\"10.1/b\">"), std::wstring::npos);
    size_t elements = 0;
    // Counts the tags that start a line. The root's opening tag has no line break before it and so
    // isn't counted: 2 * 46 + 1 = 93.
    for (size_t at = xml.find(L"\r\n<"); at != std::wstring::npos; at = xml.find(L"\r\n<", at + 1)) ++elements;
    EXPECT_EQ(elements, 2u * 46u + 1u);  // each Literal: its opener, 44 elements, its end; then the root's end
    EXPECT_EQ(CountCitationLiterals(xml), 2);

    CitationKeys readKeys;
    CitationEntries read;
    ASSERT_TRUE(ParseCitationXml(xml, readKeys, read).ok);
    EXPECT_EQ(readKeys, (CitationKeys{L"{A}", L"10.1/b"}));
    // Compares the records by value, not the pointers, so a field lost or changed on the way
    // through the XML fails here.
    EXPECT_EQ(*read[L"{A}"].record, *entries[L"{A}"].record);
    EXPECT_EQ(read[L"{A}"].nLocked, 1);
    EXPECT_EQ(read[L"10.1/b"].record->sTitle, L"B");
}

// The DOI element carries a record's DOI, never the key the system gives a record without one;
// that key stays the record's identity through `id` and LiterGuid.
TEST(CitationXml, TheDoiElementHoldsOnlyADoi) {
    // Has the bare 32-digit hex form, with no braces. It stands in sDOI of the first two records,
    // once beside a LiterGuid and once as the only identity.
    const std::wstring key = L"59E9B19A24EEA1477333949F72C09782";
    CitationEntries entries{{L"{A}", Entry(L"{A}", key, L"Filed record")},
                            {key, Entry(L"", key, L"Record of no unit")},
                            {L"{C}", Entry(L"{C}", L"https://doi.org/10.1000/182", L"Record with a DOI")}};
    const std::wstring xml = CreateXML(entries, {L"{A}", key, L"{C}"});
    // Looks for the key right before the closing DOI tag, because the same key is allowed
    // elsewhere, as in the id of the second Literal.
    EXPECT_EQ(xml.find(key + L"</DOI>"), std::wstring::npos) << vemo::text::WideToUtf8(xml);
    EXPECT_NE(xml.find(L"<Literal id=\"{A}\">\r\n<DOI xml:space=\"preserve\"/>"), std::wstring::npos);
    EXPECT_NE(xml.find(L"<Literal id=\"" + key + L"\">\r\n<DOI xml:space=\"preserve\"/>"), std::wstring::npos);
    EXPECT_NE(xml.find(L"<DOI xml:space=\"preserve\">https://doi.org/10.1000/182</DOI>"), std::wstring::npos);

    CitationKeys keys;
    CitationEntries read;
    ASSERT_TRUE(ParseCitationXml(xml, keys, read).ok);
    EXPECT_EQ(keys, (CitationKeys{L"{A}", key, L"{C}"}));
    // The round trip is not exact for this record: its system key went in as sDOI and comes back
    // empty. LiterGuid is what still identifies it.
    EXPECT_EQ(read[L"{A}"].record->sDOI, L"");
    EXPECT_EQ(read[L"{A}"].record->sLiterGuid, L"{A}");
    EXPECT_EQ(read[key].record->sDOI, key);  // keyed by its id, which reads back as its DOI
    EXPECT_EQ(read[L"{C}"].record->sDOI, L"https://doi.org/10.1000/182");
}

TEST(CitationXml, ReadsTheEdgeCasesAsTheFormatSays) {
    const std::wstring a = Literal(L"{A}", L"<LiterGuid>{A}</LiterGuid><Title>first</Title>");
    const std::wstring five = Literals(a + Literal(L"{B}", L"<LiterGuid>{B}</LiterGuid>") +
                                       Literal(L"{C}", L"<LiterGuid>{C}</LiterGuid>") +
                                       Literal(L"{D}", L"<LiterGuid>{D}</LiterGuid>") +
                                       Literal(L"{E}", L"<LiterGuid>{E}</LiterGuid>"));
    // Ends the text ten characters into the fourth opening tag, at "<Literal i", so three Literals
    // are whole and the fourth has no readable id.
    const std::wstring cutAfterThird = five.substr(0, five.find(L"<Literal id=\"{D}\"") + 10);
    // Runs the same data through both readers, which differ by design of the table:
    // ParseCitationXml gives a doubled key once, ParseCitationKeys gives it each time. Cut data is
    // repaired by the first and refused by the second, while text after the root stops neither. A
    // LiterGuid child decides the key over DOI and id, so the Literal with id "x" is found under
    // {G}.
    struct Case {
        const char* what;
        std::wstring data;
        bool ok, repaired;
        CitationKeys keys;      // ParseCitationXml
        bool keysOk;
        CitationKeys allKeys;   // ParseCitationKeys
    } cases[] = {
        {"two of one key", Literals(a + Literal(L"{A}", L"<LiterGuid>{A}</LiterGuid><Title>second</Title>")), true, false,
         {L"{A}"}, true, {L"{A}", L"{A}"}},
        {"children in another order, first of a name wins",
         Literals(Literal(L"x", L"<VunID></VunID><LiterGuid>{G}</LiterGuid><LiterGuid>{H}</LiterGuid><DOI>d</DOI>")),
         true, false, {L"{G}"}, true, {L"{G}"}},
        {"neither LiterGuid, DOI nor VunID", Literals(Literal(L"10.9/x", L"<Title>t</Title>")), true, false,
         {L"10.9/x"}, true, {L"10.9/x"}},
        {"empty id skipped", Literals(Literal(L"", L"<LiterGuid>{G}</LiterGuid>")), true, false, {}, true, {}},
        {"cut after the third of five", cutAfterThird, true, true, {L"{A}", L"{B}", L"{C}"}, false, {}},
        {"trailing text", five + L"tail<x", true, true, {L"{A}", L"{B}", L"{C}", L"{D}", L"{E}"}, true,
         {L"{A}", L"{B}", L"{C}", L"{D}", L"{E}"}},
        {"not XML", L"hello", false, false, {}, false, {}},
        {"another root", L"<Other>" + a + L"</Other>", false, false, {}, false, {}},
        {"entity declarations not expanded",
         L"<!DOCTYPE Literals [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>" + Literals(Literal(L"&x;", L"")), true,
         false, {L"&x;"}, true, {L"&x;"}},
    };
    for (const auto& c : cases) {
        CitationKeys keys;
        CitationEntries entries;
        const auto r = ParseCitationXml(c.data, keys, entries);
        EXPECT_EQ(r.ok, c.ok) << c.what;
        // The repaired flag is compared only where the data could be read; for refused data the
        // table makes no promise about it.
        if (c.ok) {
            EXPECT_EQ(r.repaired, c.repaired) << c.what;
        }
        EXPECT_EQ(keys, c.keys) << c.what;
        CitationKeys all;
        EXPECT_EQ(ParseCitationKeys(c.data, all).ok, c.keysOk) << c.what;
        EXPECT_EQ(all, c.allKeys) << c.what;
    }

    // The first citation of a key wins; locked only for "1"; the id is the DOI when both
    // LiterGuid and DOI are missing.
    CitationKeys keys;
    CitationEntries entries;
    ParseCitationXml(Literals(a + Literal(L"{A}", L"<LiterGuid>{A}</LiterGuid><Title>second</Title>") +
                              Literal(L"10.9/x", L"<Locked>2</Locked>") + Literal(L"{L}", L"<LiterGuid>{L}</LiterGuid><Locked>1</Locked>")),
                     keys, entries);
    EXPECT_EQ(entries[L"{A}"].record->sTitle, L"first");
    EXPECT_EQ(entries[L"10.9/x"].record->sDOI, L"10.9/x");
    EXPECT_EQ(entries[L"10.9/x"].nLocked, 0);
    EXPECT_EQ(entries[L"{L}"].nLocked, 1);
}

TEST(CitationXml, LookupsGiveTheKeyOfAliteralWithoutGuid) {
    CitationLookups lookups;
    // Records each request before it is answered, so refused lookups are counted too.
    std::vector<std::wstring> asked;
    lookups.byServer = [&](const std::wstring& unit, const std::wstring& doi, std::wstring* guid) {
        asked.push_back(unit + L"|" + doi);
        if (doi != L"10.1/known") return false;
        *guid = L"{SERVER}";
        return true;
    };
    // The library is asked by DOI alone and gives back the unit as well as the guid, whereas the
    // server needs the unit to be asked at all.
    lookups.byLibrary = [&](const std::wstring& doi, std::wstring* guid, std::wstring* unit) {
        if (doi != L"10.1/lib") return false;
        *guid = L"{LIB}";
        *unit = L"{LIBUNIT}";
        return true;
    };
    const std::wstring unit = L"{1A2B3C4D-5E6F-7A8B-9C0D-1E2F3A4B5C6D}";
    CitationKeys keys;
    CitationEntries entries;
    // x1 is found by the server. x2 is asked for but unknown, so it keeps its id. x3 has no unit
    // and is found in the library. x4 has a control character in its DOI and x5 a unit that is no
    // GUID, so neither is sent and both keep their ids.
    ParseCitationXml(Literals(Literal(L"x1", L"<DOI>10.1/known</DOI><VunID>" + unit + L"</VunID>") +
                              Literal(L"x2", L"<DOI>10.1/unknown</DOI><VunID>" + unit + L"</VunID>") +
                              Literal(L"x3", L"<DOI>10.1/lib</DOI>") +
                              Literal(L"x4", L"<DOI>10.1/\x01</DOI><VunID>" + unit + L"</VunID>") +
                              Literal(L"x5", L"<DOI>10.1/known</DOI><VunID>not a guid</VunID>")),
                     keys, entries, lookups);
    EXPECT_EQ(keys, (CitationKeys{L"{SERVER}", L"x2", L"{LIB}", L"x4", L"x5"}));
    // A guid from the server becomes the key of the entry but is not written into the record. A
    // guid from the library is written there, together with its unit.
    EXPECT_EQ(entries[L"{SERVER}"].record->sLiterGuid, L"");
    EXPECT_EQ(entries[L"{LIB}"].record->sLiterGuid, L"{LIB}");
    EXPECT_EQ(entries[L"{LIB}"].record->sVunGuid, L"{LIBUNIT}");
    // Keys or units that are not of the sendable form never reach the data server.
    EXPECT_EQ(asked.size(), 2u);
}

TEST(CitationXml, RepairAndHostileSizes) {
    // Repair cuts after the last complete Literal and closes the root again, dropping a
    // half-written one. With no complete Literal to keep, the text comes back unchanged.
    const std::pair<std::wstring, std::wstring> repairs[] = {
        {L"<Literals><Literal id=\"a\"/></Literals>tail", L"<Literals><Literal id=\"a\"/></Literals>"},
        {L"<Literals><Literal id=\"a\"></Literal><Literal id=\"b\"><DO", L"<Literals><Literal id=\"a\"></Literal></Literals>"},
        {L"<Literals><Lit", L"<Literals><Lit"},
    };
    for (const auto& [in, out] : repairs) EXPECT_EQ(RepairCitationXml(in), out);

    std::wstring deep;
    // 100000 open tags with no end. The parser must answer with a failure; one that recursed for
    // each level without a limit could exhaust the stack.
    for (int i = 0; i < 100000; ++i) deep += L"<a>";
    CitationKeys keys;
    CitationEntries entries;
    EXPECT_FALSE(ParseCitationXml(L"<Literals>" + deep, keys, entries).ok);
    // A title of 4 << 20 = 4194304 characters must arrive at full length, so a size limit in the
    // reader must not cut or refuse it.
    const std::wstring big = Literals(Literal(L"{B}", L"<Title>" + std::wstring(4 << 20, L'x') + L"</Title>"));
    ASSERT_TRUE(ParseCitationXml(big, keys, entries).ok);
    EXPECT_EQ(entries[L"{B}"].record->sTitle.size(), size_t(4 << 20));
}

TEST(CitationXml, HasIdComparesAttributesNotXPath) {
    // The ids are escaped here because Literal doesn't do it; the lookups below use the decoded
    // text. An id holding both kinds of quote can't be written as a single XPath 1.0 string
    // literal, while a plain comparison of attribute values has no such trouble.
    const std::wstring data = Literals(Literal(L"10.1/a&apos;b&quot;c", L"") + Literal(L"{G}", L""));
    EXPECT_TRUE(CitationDataHasId(data, L"10.1/a'b\"c"));
    EXPECT_TRUE(CitationDataHasId(data, L"{G}"));
    // The comparison is case-sensitive, and data that can't be parsed gives false like an id that
    // isn't there.
    EXPECT_FALSE(CitationDataHasId(data, L"{g}"));
    EXPECT_FALSE(CitationDataHasId(data, L"' or '1'='1"));
    EXPECT_FALSE(CitationDataHasId(L"garbage", L"{G}"));
}

TEST(RecordType, NamesByNumber) {
    // Leading spaces and trailing letters are tolerated, so " 5x" counts as 5. Numbers without a
    // name of their own, such as 7, and text without a number all give "general".
    const std::pair<std::wstring, std::wstring> cases[] = {
        {L"1", L"book"},     {L"2", L"collection"}, {L"3", L"degree"},   {L"4", L"conference"}, {L"5", L"journal"},
        {L"6", L"eBulletin"}, {L"8", L"standard"},  {L"9", L"newspaper"}, {L"10", L"report"},   {L"11", L"patent"},
        {L" 5x", L"journal"}, {L"0", L"general"},   {L"7", L"general"},   {L"12", L"general"},  {L"abc", L"general"},
    };
    for (const auto& [n, name] : cases) EXPECT_EQ(TypeNameFromNumber(n), name) << vemo::text::WideToUtf8(n);
}

TEST(EntryBookmark, NameIsTheMd5OfTheKeysUtf8AndNul) {
    // Pins the exact name. A change to the hashed bytes, such as leaving out the final NUL, would
    // give other names, and bookmarks already in a document would no longer match their keys.
    EXPECT_EQ(BookmarkNameOf(L"10.1000/182"), L"_Vemo216F550FEE87EC29C51A23F8C0D6FA55");
    const std::wstring a = BookmarkNameOf(L"10.1/张三"), b = BookmarkNameOf(L"10.1/李四");
    EXPECT_NE(a, b);  // other characters no longer all hash alike
    // Five characters of "_Vemo" and 32 hex digits make 37, whatever the key's length, which stays
    // within Word's limit of 40 for a bookmark name.
    EXPECT_EQ(a.size(), 37u);
}

}  // namespace
