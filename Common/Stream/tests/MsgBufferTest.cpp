#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Common/Stream/CMsgBuffer.h"

namespace {

std::vector<uint8_t> Bytes(const CMsgBuffer& b) {
    return std::vector<uint8_t>(b.GetData(), b.GetData() + b.GetLength());
}

// A read buffer holding exactly these bytes, cursor at 0.
CMsgBuffer Frame(const std::vector<uint8_t>& bytes) {
    CMsgBuffer b(static_cast<DWORD>(bytes.size()));
    b.WriteBytes(bytes);
    b.SetCursor(0);
    return b;
}

template <class F>
int ThrownCode(F&& f) {
    try {
        f();
    } catch (const CMsgBufferError& e) {
        return e.Code();
    } catch (...) {
        return -1;
    }
    return 0;
}

}  // namespace

TEST(MsgBuffer, GrowsByHalfOfTheNeededSize) {
    CMsgBuffer b(2048);
    std::vector<BYTE> fill(2046);
    for (size_t i = 0; i < fill.size(); ++i) fill[i] = static_cast<BYTE>(i * 7);
    b.WriteBytes(fill);
    ASSERT_EQ(b.GetCapacity(), 2048u);
    b.WriteInt32(0x11223344);
    EXPECT_EQ(b.GetCapacity(), 3075u);
    EXPECT_EQ(b.GetCursor(), 2050u);
    EXPECT_EQ(b.GetLength(), 2050u);
    EXPECT_EQ(std::memcmp(b.GetData(), fill.data(), fill.size()), 0);
    const BYTE tail[] = {0x44, 0x33, 0x22, 0x11};
    EXPECT_EQ(std::memcmp(b.GetData() + 2046, tail, 4), 0);
}

TEST(MsgBuffer, FixedBufferRefusesWritesWithoutMovingTheCursor) {
    CMsgBuffer b(8, false);
    b.WriteInt32(1).WriteInt32(2);
    EXPECT_EQ(ThrownCode([&] { b.WriteInt32(3); }), 241);
    EXPECT_EQ(b.GetCursor(), 8u);
    EXPECT_EQ(b.GetLength(), 8u);
    EXPECT_EQ(b.GetCapacity(), 8u);

    // WriteBytes never throws; it leaves everything as it was.
    const BYTE x[3] = {1, 2, 3};
    EXPECT_EQ(ThrownCode([&] { b.WriteBytes(x, 3); }), 0);
    EXPECT_EQ(b.GetCursor(), 8u);
    EXPECT_EQ(b.GetLength(), 8u);

    // A string that does not fit fails on its count already.
    EXPECT_EQ(ThrownCode([&] { b.WriteString(L"a"); }), 241);
    EXPECT_EQ(ThrownCode([&] { b.WriteNarrowString("a"); }), 241);
    EXPECT_EQ(ThrownCode([&] { b.Write16(x); }), 241);
    EXPECT_EQ(b.GetCursor(), 8u);
    EXPECT_EQ(Bytes(b), (std::vector<uint8_t>{1, 0, 0, 0, 2, 0, 0, 0}));
}

TEST(MsgBuffer, ShortReadsThrow242AndLeaveTheCursor) {
    CMsgBuffer b = Frame({1, 0, 0, 0, 9, 9, 9});
    EXPECT_EQ(b.ReadInt32(), 1);
    EXPECT_EQ(ThrownCode([&] { b.ReadInt32(); }), 242);  // exactly 3 bytes left
    EXPECT_EQ(b.GetCursor(), 4u);
    BYTE out[16];
    EXPECT_EQ(ThrownCode([&] { b.Read16(out); }), 242);
    EXPECT_EQ(ThrownCode([&] { b.ReadBytes(4); }), 242);
    EXPECT_EQ(b.GetCursor(), 4u);
    EXPECT_NE(b.ReadBytes(3), nullptr);
    EXPECT_EQ(b.ReadBytes(0), nullptr);  // at the end
    EXPECT_EQ(ThrownCode([&] { b.ReadInt32(); }), 242);
    EXPECT_EQ(b.GetCursor(), 7u);
}

TEST(MsgBuffer, WideStringEncoding) {
    CMsgBuffer b;
    b.WriteString(L"").WriteString(L"A\x4E2D\U0001F600");
    EXPECT_EQ(Bytes(b), (std::vector<uint8_t>{2, 0, 0, 0, 0, 0,  // then A, U+4E2D, a surrogate pair
                                              10, 0, 0, 0, 0x41, 0, 0x2D, 0x4E, 0x3D, 0xD8, 0x00, 0xDE,
                                              0, 0}));
    b.SetCursor(0);
    std::wstring s = L"old";
    b.ReadString(s);
    EXPECT_EQ(s, L"");
    b.ReadString(s);
    EXPECT_EQ(s, L"A\x4E2D\U0001F600");
    EXPECT_EQ(b.GetCursor(), b.GetLength());
}

TEST(MsgBuffer, ReadStringCountRules) {
    // count 1, count 0 in the middle, embedded zero, odd count, then a trailing int each time
    CMsgBuffer b = Frame({1, 0, 0, 0, 0x7F,                          // count 1: empty, 5 bytes
                          0, 0, 0, 0,                                // count 0 mid-data: empty
                          10, 0, 0, 0, 'a', 0, 0, 0, 'c', 0, 'd', 0, 0, 0,  // "a\0cd": cut at zero
                          5, 0, 0, 0, 'x', 0, 'y', 0, 0,             // odd count: 2 whole units
                          3, 0, 0, 0, 'z', 0, 0,                     // one unit, no terminator
                          7, 0, 0, 0});
    std::wstring s = L"old";
    b.ReadString(s);
    EXPECT_EQ(s, L"");
    EXPECT_EQ(b.GetCursor(), 5u);
    s = L"old";
    b.ReadString(s);
    EXPECT_EQ(s, L"");
    b.ReadString(s);
    EXPECT_EQ(s, L"a");
    b.ReadString(s);
    EXPECT_EQ(s, L"xy");
    b.ReadString(s);
    EXPECT_EQ(s, L"z");
    EXPECT_EQ(b.ReadInt32(), 7);
}

TEST(MsgBuffer, ReadStringRefusesCountsPastTheData) {
    // count 0 at the very end
    CMsgBuffer a = Frame({0, 0, 0, 0});
    std::wstring s;
    EXPECT_EQ(ThrownCode([&] { a.ReadString(s); }), 242);

    // a count larger than the rest: nothing outside the valid bytes is read
    CMsgBuffer b = Frame({20, 0, 0, 0, 'a', 0, 0, 0});
    EXPECT_EQ(ThrownCode([&] { b.ReadString(s); }), 242);
    EXPECT_EQ(b.GetCursor(), 4u);  // the count was consumed, the failing step moved nothing

    // counts that would wrap a 32-bit sum
    for (uint8_t top : {0xFF, 0x80}) {
        CMsgBuffer c = Frame({1, 0, 0, 0, 0xFF, 0xFF, 0xFF, top, 'a', 0});
        c.ReadInt32();
        EXPECT_EQ(ThrownCode([&] { c.ReadString(s); }), 242);
        std::string n;
        c.SetCursor(4);
        EXPECT_EQ(ThrownCode([&] { c.ReadNarrowString(n); }), 242);
    }
    // fewer than four bytes for the count
    CMsgBuffer d = Frame({2, 0});
    EXPECT_EQ(ThrownCode([&] { d.ReadString(s); }), 242);
    EXPECT_EQ(d.GetCursor(), 0u);
}

TEST(MsgBuffer, NarrowStrings) {
    CMsgBuffer b;
    b.WriteNarrowString("abc").WriteNarrowString("");
    EXPECT_EQ(Bytes(b), (std::vector<uint8_t>{4, 0, 0, 0, 'a', 'b', 'c', 0, 1, 0, 0, 0, 0}));
    b.WriteBytes(std::vector<BYTE>{4, 0, 0, 0, 'x', 0, 'y', 0});  // embedded zero
    b.SetCursor(0);
    std::string s = "old";
    b.ReadNarrowString(s);
    EXPECT_EQ(s, "abc");
    b.ReadNarrowString(s);
    EXPECT_EQ(s, "");
    b.ReadNarrowString(s);
    EXPECT_EQ(s, "x");
    EXPECT_EQ(b.GetCursor(), b.GetLength());
}

TEST(MsgBuffer, RawBlocksChainingAndCursorPlacement) {
    BYTE guid[16];
    for (int i = 0; i < 16; ++i) guid[i] = static_cast<BYTE>(0xA0 + i);
    CMsgBuffer b(2);  // grows from a tiny block
    b.WriteInt32(0).WriteInt32(1).Write16(guid).WriteString(L"z");
    EXPECT_EQ(b.GetLength(), 4u + 4 + 16 + 8);
    // The frame layer fills the length word in place; the length stays.
    b.SetCursor(0);
    b.WriteInt32(static_cast<int32_t>(b.GetLength() - 4));
    EXPECT_EQ(b.GetLength(), 32u);
    b.SetCursor(0);
    int32_t len = 0, one = 0;
    BYTE back[16];
    std::wstring z;
    b.ReadInt32(len).ReadInt32(one).Read16(back).ReadString(z);
    EXPECT_EQ(len, 28);
    EXPECT_EQ(one, 1);
    EXPECT_EQ(std::memcmp(back, guid, 16), 0);
    EXPECT_EQ(z, L"z");

    // A write placed past the length zero-fills the gap.
    CMsgBuffer g(4);
    g.SetCursor(10);
    g.WriteInt32(-1);
    EXPECT_EQ(Bytes(g), (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST(MsgBuffer, CopyAndMoveKeepTheBytes) {
    CMsgBuffer a;
    a.WriteString(L"copy me").WriteInt32(5);
    CMsgBuffer c(a);
    CMsgBuffer m(std::move(a));
    EXPECT_EQ(Bytes(c), Bytes(m));
    EXPECT_EQ(c.GetCursor(), m.GetCursor());
    c.SetCursor(0);
    std::wstring s;
    c.ReadString(s);
    EXPECT_EQ(s, L"copy me");
    EXPECT_EQ(a.GetLength(), 0u);  // moved from
    a.WriteInt32(1);               // and usable again
    EXPECT_EQ(a.GetLength(), 4u);
}
