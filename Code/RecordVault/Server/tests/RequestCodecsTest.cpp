// The list and map codecs of the requests: every reader and writer round-trips, empty
// containers are their count alone, readers replace what the vector held, and counts that
// the data cannot hold end in 242.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "Code/RecordVault/Server/RequestCodecs.h"

namespace {

template <class T>
std::shared_ptr<T> Rec(const std::function<void(T&)>& fill) {
    auto r = std::make_shared<T>();
    fill(*r);
    return r;
}

// Writes with the writer, reads back with the reader, compares, and checks that the reader
// took exactly the bytes written.
template <class T>
void RoundTrip(const std::vector<std::shared_ptr<T>>& in) {
    CMsgBuffer buf;
    WriteVector(buf, in);
    DWORD written = buf.GetLength();
    buf.SetCursor(0);
    std::vector<std::shared_ptr<T>> out{std::make_shared<T>()};  // replaced by the read
    ReadVector(buf, out);
    EXPECT_EQ(buf.GetCursor(), written);
    ASSERT_EQ(out.size(), in.size());
    for (size_t i = 0; i < in.size(); ++i) EXPECT_TRUE(*out[i] == *in[i]) << "element " << i;
}

// Writers without a reader: the bytes are the count and the records' own encodings in order.
template <class T>
void WritesCountAndRecords(const std::vector<std::shared_ptr<T>>& in) {
    CMsgBuffer buf;
    WriteVector(buf, in);
    CMsgBuffer expected;
    expected.WriteInt32(static_cast<int32_t>(in.size()));
    for (const auto& r : in) WriteRecord(expected, *r);
    ASSERT_EQ(buf.GetLength(), expected.GetLength());
    EXPECT_EQ(0, std::memcmp(buf.GetData(), expected.GetData(), buf.GetLength()));
    buf.SetCursor(4);
    for (const auto& r : in) {
        T back;
        ReadRecord(buf, back);
        EXPECT_TRUE(back == *r);
    }
    EXPECT_EQ(buf.GetCursor(), buf.GetLength());
}

std::wstring Astral() { return std::wstring(1, static_cast<wchar_t>(0x20BB7)) + L"吉"; }

}  // namespace

TEST(RequestCodecs, EveryReaderRoundTripsItsWriter) {
    RoundTrip<SCommentInfo>({Rec<SCommentInfo>([](auto& r) { r.nMask = -1; r.sCommentId = L"c1"; r.sContent = L"好 " + Astral(); }),
                             Rec<SCommentInfo>([](auto&) {})});
    RoundTrip<SDownloadInfo>({Rec<SDownloadInfo>([](auto& r) { r.nMask = -1; r.sLiterGuid = L"L"; r.sTitle = L"t"; r.nStatus = 3; })});
    RoundTrip<SKnowledgeCategoryInfo>({Rec<SKnowledgeCategoryInfo>([](auto& r) { r.nMask = -1; r.sCategoryId = L"k"; r.sCategoryName = L"知识"; })});
    RoundTrip<SLibraryChildColumnInfo>({Rec<SLibraryChildColumnInfo>([](auto& r) { r.nMask = -1; r.sField0 = L"child"; r.sField4 = L"4"; })});
    RoundTrip<SLibraryColumnInfo>({Rec<SLibraryColumnInfo>([](auto& r) { r.nMask = -1; r.sField1 = L"column"; r.sField5 = L"5"; })});
    RoundTrip<SLibraryLabelInfo>({Rec<SLibraryLabelInfo>([](auto& r) { r.nMask = -1; r.sField0 = L"label"; r.nField2 = 2; })});
    RoundTrip<SLiteratureInfo>({Rec<SLiteratureInfo>([](auto& r) {
                                    r.nMask = -1;
                                    r.nMask2 = -1;
                                    r.sTitle = L"Title " + Astral();
                                    r.sLiterGuid = L"G1";
                                    r.nDownloadNum = 4;
                                }),
                                Rec<SLiteratureInfo>([](auto& r) { r.nMask = 2; r.nMask2 = 0; r.sTitle = L"only the title"; })});
    RoundTrip<SPushLiterature>({Rec<SPushLiterature>([](auto& r) { r.sTitle = L"push"; })});
    RoundTrip<SSubjectLibColumnInfo>({Rec<SSubjectLibColumnInfo>([](auto& r) { r.nMask = -1; r.sField0 = L"subject"; })});
    RoundTrip<SViewKnowledgeInfo>({Rec<SViewKnowledgeInfo>([](auto& r) { r.nMask = -1; r.sTitle = L"view"; r.sSource = L"s"; })});

    CMsgBuffer buf;
    const std::vector<std::wstring> texts{L"", L"a", Astral(), std::wstring(3000, L'x')};
    WriteVector(buf, texts);
    buf.SetCursor(0);
    std::vector<std::wstring> textsBack{L"old"};
    ReadVector(buf, textsBack);
    EXPECT_EQ(textsBack, texts);

    CMsgBuffer ints;
    ints.WriteInt32(3).WriteInt32(-1).WriteInt32(0).WriteInt32(INT32_MAX);
    ints.SetCursor(0);
    std::vector<int32_t> intsBack{9, 9};
    ReadVector(ints, intsBack);
    EXPECT_EQ(intsBack, (std::vector<int32_t>{-1, 0, INT32_MAX}));
}

TEST(RequestCodecs, WritersWithoutReaderWriteCountThenRecords) {
    WritesCountAndRecords<SVunInfo>({Rec<SVunInfo>([](auto& r) { r.nMask = -1; r.sVunGuid = L"V"; r.sVunName = L"单元"; })});
    WritesCountAndRecords<SClientInfo>({Rec<SClientInfo>([](auto& r) { r.nSocket = 12; r.nClientKind = 4; }),
                                        Rec<SClientInfo>([](auto& r) { r.nSocket = 13; r.nClientKind = 1; })});
    WritesCountAndRecords<SFileTransferInfo>({Rec<SFileTransferInfo>([](auto& r) { r.nId = 5; r.sFilePath = L"p"; })});
    WritesCountAndRecords<SLabelInfo>({Rec<SLabelInfo>([](auto& r) { r.nMask = -1; r.sLabelText = L"lab"; })});
    WritesCountAndRecords<SLiteratureFolder>({Rec<SLiteratureFolder>([](auto& r) { r.nMask = -1; r.sCategoryName = L"f"; })});
    WritesCountAndRecords<SLiteratureListInfo>({Rec<SLiteratureListInfo>([](auto&) {})});
    WritesCountAndRecords<SLiteratureNotes>({Rec<SLiteratureNotes>([](auto& r) {
        r.sLiterGuid = L"L";
        r.vecNotes.push_back(std::make_shared<SNoteInfo>());
    })});
    WritesCountAndRecords<SLiteratureRelate>({Rec<SLiteratureRelate>([](auto& r) { r.nMask = -1; r.sRemark = L"r"; })});
    WritesCountAndRecords<STrash>({Rec<STrash>([](auto&) {})});
    // The record writers of the reading members.
    WritesCountAndRecords<SCommentInfo>({Rec<SCommentInfo>([](auto& r) { r.nMask = -1; r.sContent = L"c"; })});
    WritesCountAndRecords<SDownloadInfo>({Rec<SDownloadInfo>([](auto& r) { r.nMask = -1; r.sTitle = L"d"; })});
    WritesCountAndRecords<SKnowledgeCategoryInfo>({Rec<SKnowledgeCategoryInfo>([](auto&) {})});
    WritesCountAndRecords<SLibraryChildColumnInfo>({Rec<SLibraryChildColumnInfo>([](auto&) {})});
    WritesCountAndRecords<SLibraryColumnInfo>({Rec<SLibraryColumnInfo>([](auto&) {})});
    WritesCountAndRecords<SLibraryLabelInfo>({Rec<SLibraryLabelInfo>([](auto&) {})});
    WritesCountAndRecords<SLiteratureInfo>({Rec<SLiteratureInfo>([](auto& r) { r.nMask = 3; r.sDOI = L"10.1/x"; })});
    WritesCountAndRecords<SPushLiterature>({Rec<SPushLiterature>([](auto&) {})});
    WritesCountAndRecords<SSubjectLibColumnInfo>({Rec<SSubjectLibColumnInfo>([](auto&) {})});
    WritesCountAndRecords<SViewKnowledgeInfo>({Rec<SViewKnowledgeInfo>([](auto&) {})});
}

TEST(RequestCodecs, MapsAreWrittenInUtf16KeyOrder) {
    // U+FF01 sorts after a character above U+FFFF in code points but before it in UTF-16.
    const std::wstring high = Astral();
    const std::wstring fullwidth(1, static_cast<wchar_t>(0xFF01));
    std::map<std::wstring, std::wstring> texts{{L"b", L"2"}, {L"a", L"1"}, {high, L"astral"}, {fullwidth, L"fw"}};
    CMsgBuffer buf;
    WriteMap(buf, texts);
    buf.SetCursor(0);
    ASSERT_EQ(buf.ReadInt32(), 4);
    std::vector<std::pair<std::wstring, std::wstring>> seen;
    for (int i = 0; i < 4; ++i) {
        std::wstring k, v;
        buf.ReadString(k).ReadString(v);
        seen.emplace_back(k, v);
    }
    EXPECT_EQ(seen, (std::vector<std::pair<std::wstring, std::wstring>>{
                        {L"a", L"1"}, {L"b", L"2"}, {high, L"astral"}, {fullwidth, L"fw"}}));
    EXPECT_EQ(buf.GetCursor(), buf.GetLength());

    std::map<std::wstring, std::set<std::wstring>> sets{{L"k2", {}}, {L"k1", {L"y", L"x"}}};
    CMsgBuffer s;
    WriteMap(s, sets);
    s.SetCursor(0);
    EXPECT_EQ(s.ReadInt32(), 2);
    std::wstring key;
    s.ReadString(key);
    EXPECT_EQ(key, L"k1");
    std::set<std::wstring> set;
    ReadStringMap(s, set);
    EXPECT_EQ(set, (std::set<std::wstring>{L"x", L"y"}));
    s.ReadString(key);
    EXPECT_EQ(key, L"k2");
    EXPECT_EQ(s.ReadInt32(), 0);  // the empty set is its count
    EXPECT_EQ(s.GetCursor(), s.GetLength());

    SLiteratureRelate relate;
    relate.nMask = -1;
    relate.sMarkPos = L"12";
    relate.nReadingProgress = 40;
    std::map<std::wstring, std::shared_ptr<SLiteratureRelate>> byPtr{{L"L1", std::make_shared<SLiteratureRelate>(relate)}};
    std::map<std::wstring, SLiteratureRelate> byValue{{L"L1", relate}};
    CMsgBuffer a, b;
    WriteMap(a, byPtr);
    WriteMap(b, byValue);
    ASSERT_EQ(a.GetLength(), b.GetLength());
    EXPECT_EQ(0, std::memcmp(a.GetData(), b.GetData(), a.GetLength()));
    a.SetCursor(0);
    EXPECT_EQ(a.ReadInt32(), 1);
    a.ReadString(key);
    SLiteratureRelate back;
    ReadLiteratureRelate(a, back);
    EXPECT_EQ(key, L"L1");
    EXPECT_TRUE(back == relate);
}

TEST(RequestCodecs, EmptyContainersAreTheirCountAlone) {
    CMsgBuffer buf;
    WriteVector(buf, std::vector<std::shared_ptr<SVunInfo>>{});
    WriteVector(buf, std::vector<std::wstring>{});
    WriteMap(buf, std::map<std::wstring, std::wstring>{});
    WriteMap(buf, std::map<std::wstring, std::set<std::wstring>>{});
    WriteMap(buf, std::map<std::wstring, std::shared_ptr<SLiteratureRelate>>{});
    ASSERT_EQ(buf.GetLength(), 20u);
    buf.SetCursor(0);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(buf.ReadInt32(), 0);

    CMsgBuffer zero;
    zero.WriteInt32(0);
    zero.SetCursor(0);
    std::vector<std::shared_ptr<SLiteratureInfo>> records{std::make_shared<SLiteratureInfo>()};
    ReadVector(zero, records);
    EXPECT_TRUE(records.empty());
}

TEST(RequestCodecs, CountsBeyondTheDataEndIn242) {
    struct Case {
        const char* what;
        std::function<void(CMsgBuffer&)> fill;
        size_t keptTexts;
    };
    const Case cases[] = {
        {"no count at all", [](CMsgBuffer&) {}, 0},
        {"count 3, one text", [](CMsgBuffer& b) { b.WriteInt32(3).WriteString(L"one"); }, 1},
        // A count the data cannot hold is refused before any element is built.
        {"negative count is a huge one", [](CMsgBuffer& b) { b.WriteInt32(-1).WriteString(L"a").WriteString(L"b"); }, 0},
        {"text cut inside", [](CMsgBuffer& b) { b.WriteInt32(1).WriteInt32(40).WriteInt32(0); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CMsgBuffer b;
        c.fill(b);
        b.SetCursor(0);
        std::vector<std::wstring> out{L"old"};
        int thrown = 0;
        try {
            ReadVector(b, out);
        } catch (const CMsgBufferError& e) {
            thrown = e.Code();
        }
        EXPECT_EQ(thrown, MSGBUF_ERR_READ);
        EXPECT_EQ(out.size(), c.keptTexts);
        EXPECT_LE(b.GetCursor(), b.GetLength());
    }
    // Records the same way.
    CMsgBuffer r;
    r.WriteInt32(-2);
    WriteLiteratureInfo(r, SLiteratureInfo{});
    r.SetCursor(0);
    std::vector<std::shared_ptr<SLiteratureInfo>> records;
    int thrown = 0;
    try {
        ReadVector(r, records);
    } catch (const CMsgBufferError& e) {
        thrown = e.Code();
    }
    EXPECT_EQ(thrown, MSGBUF_ERR_READ);
    EXPECT_TRUE(records.empty());
}
