// Every request operation against a data-server stand-in that records the request and answers
// a canned reply: the exact argument bytes each operation writes, the outputs it decodes, and
// the local checks that refuse a call before any request.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Code/Switchboard/tests/support/FakeVault.h"
#include "Code/Switchboard/tests/support/FakeVaultTest.h"
#include "Common/Stream/RecordCodec.h"
#include "Header/RecordVault/VaultRequests.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Platform/System/Error.h"

using namespace switchboardtest;

namespace {

// Argument and reply bytes, written with the record stream's own writers.
class W {
public:
    // Each writer returns *this, so the order of a chain is the order of the bytes. W().s(N).i(-1)
    // puts the user string before the integer, and swapping the two calls describes a different
    // request.
    W& s(const std::wstring& v) {
        m_b.WriteString(v);
        return *this;
    }
    W& i(int32_t v) {
        m_b.WriteInt32(v);
        return *this;
    }
    // Writes a string list as its count and then the strings: {L1, L2} becomes 2, L1, L2. An empty
    // list is a bare zero count, the same bytes as i(0).
    W& ss(const std::vector<std::wstring>& v) {
        m_b.WriteInt32(static_cast<int32_t>(v.size()));
        for (const auto& x : v) m_b.WriteString(x);
        return *this;
    }
    // A std::set hands its strings over in sorted order, so {G1, G0} and {G0, G1} give the same
    // bytes however a case spells them.
    W& set(const std::set<std::wstring>& v) {
        WriteStringMap(m_b, v);
        return *this;
    }
    // Encodes one record. Its nMask decides which fields go on the wire, so a case must settle the
    // mask before it calls this; changing the record afterwards has no effect on bytes already
    // written.
    template <class T>
    W& r(const T& v) {
        WriteRecord(m_b, v);
        return *this;
    }
    // Encodes a list of records: a count, then the records in list order. Some cases write that
    // layout by hand with i() and r(), which lets them announce a count that does not match what
    // follows.
    template <class T>
    W& rs(const RecordList<T>& v) {
        WriteRecordVector(m_b, v);
        return *this;
    }
    // Takes bytes that were built apart from this chain, such as the block of a client notice or
    // the counts another W has encoded.
    W& raw(const std::vector<BYTE>& v) {
        m_b.WriteBytes(v);
        return *this;
    }
    // Copies the bytes out, because the W of a chain is a temporary that dies at the end of the
    // statement. The two pointers in braces pick the vector's range constructor, since a pointer
    // does not convert to a BYTE element.
    std::vector<BYTE> v() const { return {m_b.GetData(), m_b.GetData() + m_b.GetLength()}; }

private:
    CMsgBuffer m_b{2048, true};
};

// One row of the table. The test loads result and outputs as the answer to id, calls run, and then
// compares the arguments of the last recorded request with args. Rows are filled by position, so a
// field put in the middle of this struct shifts the values of the existing rows.
struct Case {
    const char* name;
    int32_t id;              // 0: no request may be sent
    std::vector<BYTE> args;  // the arguments expected after the header
    // This need not be what the operation returns, which is why run checks the return value
    // itself. A cut reply answers 0 here and the call still fails; IsAdjunctExist answers 0 here
    // and returns a code taken from the outputs.
    int32_t result;          // the canned reply
    // The bytes that follow the result in the reply. They may accompany a result other than 0:
    // AddLiterature for a known entry answers an error together with the GUID of the entry it
    // found.
    std::vector<BYTE> outputs;
    // Runs after Cases() has returned, so a lambda must capture the records it needs by value; a
    // reference to a local of Cases() would dangle. A failed ASSERT in it leaves the lambda, and
    // the loop in the test goes on with its checks.
    std::function<void(ISwitchboard&)> run;  // calls the operation and checks what it returns
};

// Makes a new shared record from a copy of its argument. What an operation writes into the record
// therefore never reaches the captured original, nor the expected bytes encoded from it.
template <class T>
std::shared_ptr<T> P(T v) {
    return std::make_shared<T>(std::move(v));
}

// U stands where an operation takes a unit GUID and N where it takes a user name. They differ, so
// an operation that swapped the two would produce other argument bytes.
const std::wstring U = L"U", N = L"user";

// The full mask puts the creation time on the wire with the rest. Cases about partial records
// lower nMask afterwards: with 0x4 the name still travels and sCreateTime does not.
SVunInfo Vun(const std::wstring& guid, const std::wstring& name) {
    SVunInfo v;
    v.nMask = -1;
    v.sVunGuid = guid;
    v.sVunName = name;
    v.sCreateTime = L"2024-01-01";
    return v;
}

// Used on both sides of a check: the canned reply is encoded from one Folder and the decoded
// record is compared with a second one built from the same arguments, so a field lost on the way
// breaks the equality.
SLiteratureFolder Folder(const std::wstring& guid, const std::wstring& name) {
    SLiteratureFolder f;
    f.nMask = -1;
    f.sCategoryGuid = guid;
    f.sCategoryName = name;
    f.sParentGuid = U;
    f.sVunGuid = U;
    return f;
}

// Unlike the builders around it, this one leaves the masks at their defaults. AddLiterature's case
// leans on that: it compares the bytes sent after both masks were forced with an untouched Lit.
// The default unit X differs from U, which lets a case see whether an operation replaced the unit
// GUID.
SLiteratureInfo Lit(const std::wstring& guid, const std::wstring& vun = L"X") {
    SLiteratureInfo l;
    l.sLiterGuid = guid;
    l.sVunGuid = vun;
    l.sTitle = L"标题 " + guid;
    return l;
}

SLiteratureRelate Relate(const std::wstring& guid, const std::wstring& read) {
    SLiteratureRelate r;
    r.nMask = -1;
    r.sLiterGuid = guid;
    r.sLastReadTime = read;
    return r;
}

// The position id is derived from the GUID, N1 giving P-N1, so the two are never equal and a
// mix-up of them shows in a comparison.
SNoteInfo Note(const std::wstring& guid) {
    SNoteInfo n;
    n.nMask = -1;
    n.sNoteGuid = guid;
    n.sPosID = L"P-" + guid;
    n.sHtmlContent = L"<p>x</p>";
    return n;
}

SLabelInfo Label(const std::wstring& text) {
    SLabelInfo l;
    l.nMask = -1;
    l.sLabelText = text;
    return l;
}

// Sets the full mask on record types that have no builder here, such as STrash and SDownloadInfo.
// It works on a copy, so the caller must use the returned value.
template <class T>
T Masked(T v) {
    v.nMask = -1;
    return v;
}

// The group has to stay in step with the maps in GroupedReply: note N1 is the key of the label
// map, and L1 with Title is the entry of the title map.
SLiteratureNotes Group() {
    SLiteratureNotes g;
    g.sLiterGuid = L"L1";
    g.sLiterTitle = L"Title";
    g.vecNotes.push_back(P(Note(L"N1")));
    return g;
}

// A grouped reply: one group, the label map { N1: {a, b} } and the title map { L1: Title }.
std::vector<BYTE> GroupedReply() {
    // Both maps are written by hand as a count followed by key and value. The first i(1), N1 and
    // {a, b} form one label entry; the second i(1), L1 and Title form one title entry. Groups come
    // first, then labels, then titles, and an operation that reads them in another order fails to
    // decode.
    return W()
        .rs(RecordList<SLiteratureNotes>{P(Group())})
        .i(1)
        .s(L"N1")
        .set({L"a", L"b"})
        .i(1)
        .s(L"L1")
        .s(L"Title")
        .v();
}

// The same two maps behind a plain list of notes, for the operation that returns notes without
// grouping them by literature.
std::vector<BYTE> GroupedNotesReply() {
    return W().rs(RecordList<SNoteInfo>{P(Note(L"N1"))}).i(1).s(L"N1").set({L"a", L"b"}).i(1).s(L"L1").s(L"Title").v();
}

// The operation is called in the argument list of this function and fills the containers that are
// passed beside it. Since they are taken by reference, the checks see the filled state whatever
// order the arguments are evaluated in. The maps are compared whole, so a leftover key fails as
// surely as a missing one.
template <class T>
void ExpectGrouped(int rc, const RecordList<T>& items, const NoteLabelMap& labels, const LiteratureTitleMap& titles) {
    EXPECT_EQ(rc, 0);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(labels, (NoteLabelMap{{L"N1", {L"a", L"b"}}}));
    EXPECT_EQ(titles, (LiteratureTitleMap{{L"L1", L"Title"}}));
}

// A list output handed in with one stale entry; it must hold exactly the answer afterwards.
template <class T>
RecordList<T> Stale() {
    return {std::make_shared<T>()};
}

// Builds the table anew on each call. One test runs the rows, the other reads just name and id. A
// new row therefore needs the operation's name as the first word of name, and id 0 if the call
// must be refused or answered without a request.
std::vector<Case> Cases() {
    std::vector<Case> c;
    // Taking a Case by value lets each call below pass a braced list, which is then moved into the
    // table.
    auto add = [&](Case k) { c.push_back(std::move(k)); };

    // ---- Units ----
    add({"GetAllVun", 10002, W().s(N).i(-1).v(), 0,
         W().rs(RecordList<SVunInfo>{P(Vun(L"V1", L"a")), P(Vun(L"V2", L"b"))}).v(), [](ISwitchboard& sb) {
             auto v = Stale<SVunInfo>();
             EXPECT_EQ(sb.GetAllVun(v, N, -1), 0);
             ASSERT_EQ(v.size(), 2u);
             EXPECT_EQ(*v[1], Vun(L"V2", L"b"));
         }});
    // On an error the code comes back unchanged and is stored as the thread's last error too,
    // while the caller's list keeps its one old entry. A caller can go on showing what it had.
    add({"GetAllVun keeps its list on a failure", 10002, W().s(N).i(7).v(), 0x20001F3D, {}, [](ISwitchboard& sb) {
             auto v = Stale<SVunInfo>();
             EXPECT_EQ(sb.GetAllVun(v, N, 7), 0x20001F3D);
             EXPECT_EQ(GetLastError(), 0x20001F3Du);
             EXPECT_EQ(v.size(), 1u);
         }});
    // The count promises two records and one follows, so decoding runs out of bytes. The call then
    // fails although the server answered 0, and the list holds its old entry rather than V1:
    // nothing of a half-read reply reaches the caller.
    add({"GetAllVun with a cut reply", 10002, W().s(N).i(-1).v(), 0, W().i(2).r(Vun(L"V1", L"a")).v(),
         [](ISwitchboard& sb) {
             auto v = Stale<SVunInfo>();
             EXPECT_EQ(sb.GetAllVun(v, N, -1), SWB_ERR_CLIENT_UNKNOWN);
             EXPECT_EQ(v.size(), 1u);
             EXPECT_FALSE(v[0]->sVunGuid == L"V1");
         }});
    add({"GetAllOpenedVun", 10003, W().s(N).i(4).v(), 0, W().rs(RecordList<SVunInfo>{P(Vun(L"V1", L"a"))}).v(),
         [](ISwitchboard& sb) {
             RecordList<SVunInfo> v;
             EXPECT_EQ(sb.GetAllOpenedVun(v, N, 4), 0);
             EXPECT_EQ(v.size(), 1u);
         }});
    // An empty answer is a success with a zero count and clears the list, in contrast to a
    // failure, which leaves it alone.
    add({"GetAllRecycleVun", 10004, W().s(N).i(-1).v(), 0, W().i(0).v(), [](ISwitchboard& sb) {
             auto v = Stale<SVunInfo>();
             EXPECT_EQ(sb.GetAllRecycleVun(v, N, -1), 0);
             EXPECT_TRUE(v.empty());
         }});
    add({"RestoreRecycleVun", 10005, W().s(L"V1").s(N).v(), 0, {}, [](ISwitchboard& sb) {
             EXPECT_EQ(sb.RestoreRecycleVun(L"V1", N), 0);
         }});
    add({"DeleteRecycleVun", 10006, W().s(L"V1").s(N).v(), 0, {}, [](ISwitchboard& sb) {
             EXPECT_EQ(sb.DeleteRecycleVun(L"V1", N), 0);
         }});
    add({"DeleteOpenedVun", 10007, W().s(L"V1").s(N).v(), 0, {}, [](ISwitchboard& sb) {
             EXPECT_EQ(sb.DeleteOpenedVun(L"V1", N), 0);
         }});
    add({"DeleteOpenedVunQuiet", 10016, W().s(L"V1").s(N).v(), 0, {}, [](ISwitchboard& sb) {
             EXPECT_EQ(sb.DeleteOpenedVunQuiet(L"V1", N), 0);
         }});
    add({"GetVunUserId", 10008, W().s(L"V1").v(), 0, W().s(L"owner").v(), [](ISwitchboard& sb) {
             std::wstring user;
             EXPECT_EQ(sb.GetVunUserId(user, L"V1"), 0);
             EXPECT_EQ(user, L"owner");
         }});
    // The caller's record carries the mask 0x4, yet the expected bytes are those of a full record,
    // so AddVun must raise the mask before it encodes. The answer is read back into the same
    // record, which is how it gets the GUID NEW.
    add({"AddVun forces every field", 10009, W().r(Vun(L"", L"新建学习单元1")).s(N).i(3).i(1).v(), 0,
         W().r(Vun(L"NEW", L"新建学习单元1")).v(), [](ISwitchboard& sb) {
             auto v = P(Vun(L"", L"新建学习单元1"));
             v->nMask = 0x4;
             EXPECT_EQ(sb.AddVun(v, N, 3, 1), 0);
             EXPECT_EQ(v->sVunGuid, L"NEW");
             EXPECT_EQ(v->nMask, -1);
         }});
    // A null record is refused on the client's side: the parameter error is returned and also set
    // as the last error, and the count of recorded requests must not move.
    add({"AddVun of nothing", 0, {}, 0, {}, [](ISwitchboard& sb) {
             std::shared_ptr<SVunInfo> v;
             EXPECT_EQ(sb.AddVun(v, N, 0, 1), SWB_ERR_PARAMETER);
             EXPECT_EQ(GetLastError(), static_cast<DWORD>(SWB_ERR_PARAMETER));
         }});
    {
        // An update is the opposite of an add: the mask 0x4 goes out as the caller set it. Forcing
        // the full mask here would turn a rename into an overwrite of the fields the caller did
        // not mean to send.
        SVunInfo only = Vun(L"V1", L"renamed");
        only.nMask = 0x4;
        add({"UpdateVun keeps the caller's mask", 10010, W().r(only).s(N).v(), 0, {}, [only](ISwitchboard& sb) {
                 EXPECT_EQ(sb.UpdateVun(P(only), N), 0);
             }});
    }
    add({"UpdateVun of nothing", 0, {}, 0, {}, [](ISwitchboard& sb) {
             EXPECT_EQ(sb.UpdateVun(nullptr, N), SWB_ERR_PARAMETER);
         }});
    // The call passes 5 and then 9, the wire carries 9 and then 5. With two equal numbers the swap
    // would be invisible.
    add({"UpdateVunPos sends the second integer first",
         10011,
         W().s(L"V1").s(L"V0").s(N).i(9).i(5).v(),
         0,
         {},
         [](ISwitchboard& sb) { EXPECT_EQ(sb.UpdateVunPos(L"V1", L"V0", N, 5, 9), 0); }});
    // The reply is encoded with the mask 0x4, so it brings the name and leaves out the creation
    // time. The operation must decode into the record the caller already holds, keeping fields
    // that did not travel.
    add({"GetVun over a held record", 10012, W().s(L"V1").s(N).i(0x4).i(1).v(), 0,
         [] {
             SVunInfo v = Vun(L"V1", L"name");
             v.nMask = 0x4;
             return W().r(v).v();
         }(),
         [](ISwitchboard& sb) {
             auto held = P(Vun(L"old", L"old"));
             held->sCreateTime = L"kept";
             // A second owner keeps the first record alive. Without it a replaced record would be
             // freed, and a new one could land at the same address and pass the comparison below.
             auto same = held;
             EXPECT_EQ(sb.GetVun(held, L"V1", N, 0x4, 1), 0);
             EXPECT_EQ(held.get(), same.get());  // overwritten in place
             EXPECT_EQ(held->sVunName, L"name");
             EXPECT_EQ(held->sCreateTime, L"kept");  // not on the wire
         }});
    add({"Reserved10013 reads no outputs", 10013, W().s(L"a").s(L"b").v(), 0, {}, [](ISwitchboard& sb) {
             EXPECT_EQ(sb.Reserved10013(L"a", L"b"), 0);
         }});
    // The operation has no request of its own; it lists the units through 10002 and works out the
    // name locally. Units 2 and 7 count, the one ending in x has no number and 其他9 has another
    // prefix, so the highest is 7 and the name ends in 8. The text passed in is ignored.
    add({"GetNewVunName", 10002, W().s(N).i(-1).v(), 0,
         W().rs(RecordList<SVunInfo>{P(Vun(L"1", L"新建学习单元2")), P(Vun(L"2", L"新建学习单元7")),
                                     P(Vun(L"3", L"新建学习单元x")), P(Vun(L"4", L"其他9"))})
             .v(),
         [](ISwitchboard& sb) {
             std::wstring name = L"ignored";
             EXPECT_EQ(sb.GetNewVunName(name, N), 0);
             EXPECT_EQ(name, L"新建学习单元8");
         }});
    // If the listing fails there is no number to build on, so the server's code is returned and
    // the caller's text stays.
    add({"GetNewVunName keeps the name on a failure", 10002, W().s(N).i(-1).v(), 0x20001F43, {}, [](ISwitchboard& sb) {
             std::wstring name = L"kept";
             EXPECT_EQ(sb.GetNewVunName(name, N), 0x20001F43);
             EXPECT_EQ(name, L"kept");
         }});
    add({"GetAllVunByLiterature", 10014, W().s(N).s(L"L1").v(), 0,
         W().rs(RecordList<SVunInfo>{P(Vun(L"TempRead", L"临时阅读"))}).v(), [](ISwitchboard& sb) {
             RecordList<SVunInfo> v;
             EXPECT_EQ(sb.GetAllVunByLiterature(v, N, L"L1"), 0);
             ASSERT_EQ(v.size(), 1u);
             EXPECT_EQ(v[0]->sVunName, L"临时阅读");
         }});
    add({"NotifyVunChanged", 10015, W().s(L"V1").s(N).v(), 0, {}, [](ISwitchboard& sb) {
             EXPECT_EQ(sb.NotifyVunChanged(L"V1", N), 0);
         }});

    // ---- Folders ----
    add({"GetLiteratureFolder", 10017, W().s(U).s(N).s(L"F0").i(-1).v(), 0,
         W().rs(RecordList<SLiteratureFolder>{P(Folder(L"F1", L"A"))}).v(), [](ISwitchboard& sb) {
             auto v = Stale<SLiteratureFolder>();
             EXPECT_EQ(sb.GetLiteratureFolder(v, U, N, L"F0", -1), 0);
             ASSERT_EQ(v.size(), 1u);
             EXPECT_EQ(*v[0], Folder(L"F1", L"A"));
         }});
    add({"GetCategoryInfo", 10018, W().s(U).s(N).s(L"F1").i(-1).v(), 0, W().r(Folder(L"F1", L"A")).v(),
         [](ISwitchboard& sb) {
             // Starts out empty, so the operation has to create the record itself; the GetVun case
             // covers the other path, where a held record is filled.
             std::shared_ptr<SLiteratureFolder> f;
             EXPECT_EQ(sb.GetCategoryInfo(f, U, N, L"F1", -1), 0);
             ASSERT_TRUE(f);
             EXPECT_EQ(f->sCategoryName, L"A");
         }});
    add({"GetLiteraNumFromCategory", 10019, W().s(N).s(L"F1").v(), 0, W().i(20).v(), [](ISwitchboard& sb) {
             int n = -1;
             EXPECT_EQ(sb.GetLiteraNumFromCategory(n, N, L"F1"), 0);
             EXPECT_EQ(n, 20);
         }});
    add({"GetFolderNumFromCategory", 10020, W().s(N).s(L"F0").v(), 0, W().i(3).v(), [](ISwitchboard& sb) {
             int n = -1;
             EXPECT_EQ(sb.GetFolderNumFromCategory(n, N, L"F0"), 0);
             EXPECT_EQ(n, 3);
         }});
    // The set is input and output at once. What the caller holds goes out first, in sorted order
    // as G0, G1, and afterwards the set equals the answer.
    add({"GetAllSubCategorys sends the set it holds", 10021, W().set({L"G1", L"G0"}).s(L"F0").s(U).s(N).i(1).i(0).v(),
         0, W().set({L"G0", L"G1", L"S1"}).v(), [](ISwitchboard& sb) {
             std::set<std::wstring> s{L"G1", L"G0"};
             EXPECT_EQ(sb.GetAllSubCategorys(s, L"F0", U, N, 1, 0), 0);
             EXPECT_EQ(s, (std::set<std::wstring>{L"G0", L"G1", L"S1"}));
         }});
    // The reply holds two lists side by side: the folders, then as many integers with a count of
    // their own. Here i(2).i(7).i(0) means 7 for F1 and 0 for F2. The old entry 9 must be gone
    // afterwards, as must the stale folder.
    add({"GetVunCategoryTree", 10230, W().s(U).s(N).v(), 0,
         W().rs(RecordList<SLiteratureFolder>{P(Folder(L"F1", L"A")), P(Folder(L"F2", L"B"))}).i(2).i(7).i(0).v(),
         [](ISwitchboard& sb) {
             auto v = Stale<SLiteratureFolder>();
             std::vector<int> n{9};
             EXPECT_EQ(sb.GetVunCategoryTree(v, n, U, N), 0);
             ASSERT_EQ(v.size(), 2u);
             EXPECT_EQ(*v[1], Folder(L"F2", L"B"));
             EXPECT_EQ(n, (std::vector<int>{7, 0}));
         }});
    // A reply whose counts do not match its folders leaves the outputs as they were (a data
    // server without the request answers 0 and nothing).
    for (const auto& [name, counts] : {std::pair{"GetVunCategoryTree with fewer counts", W().i(1).i(7).v()},
                                       std::pair{"GetVunCategoryTree from a server without it", std::vector<BYTE>{}}}) {
        // The first variant answers two folders with a single count, 7. In the second the reply
        // stays entirely empty, without even the zero counts that a real empty answer would carry.
        std::vector<BYTE> outputs = counts.empty() ? counts : W().rs(RecordList<SLiteratureFolder>{P(Folder(L"F1", L"A")), P(Folder(L"F2", L"B"))}).raw(counts).v();
        // The name points at a string literal, so the bare pointer kept in the Case remains valid
        // after the pairs this loop walks over are gone.
        add({name, 10230, W().s(U).s(N).v(), 0, outputs, [](ISwitchboard& sb) {
                 RecordList<SLiteratureFolder> v;
                 std::vector<int> n{9};
                 // The server's result is 0 in both variants; the error is made by the client once
                 // it finds that the lists do not fit together. Both outputs must still be as they
                 // were, because folders and counts are matched by position.
                 EXPECT_EQ(sb.GetVunCategoryTree(v, n, U, N), static_cast<int>(SWB_ERR_CLIENT_UNKNOWN));
                 EXPECT_TRUE(v.empty());
                 EXPECT_EQ(n, std::vector<int>{9});
             }});
    }
    {
        // The caller narrows the mask to 1, but the expected bytes are encoded from the full
        // record, so the mask has to be raised before sending. The new GUID F9 then arrives in the
        // caller's record.
        SLiteratureFolder sent = Folder(L"", L"A");
        add({"AddCategory forces its mask", 10022, W().r(sent).s(U).s(N).i(0).v(), 0, W().r(Folder(L"F9", L"A")).v(),
             [sent](ISwitchboard& sb) {
                 auto f = P(sent);
                 f->nMask = 1;
                 EXPECT_EQ(sb.AddCategory(f, U, N, 0), 0);
                 EXPECT_EQ(f->sCategoryGuid, L"F9");
             }});
    }
    add({"AddCategory of nothing", 0, {}, 0, {}, [](ISwitchboard& sb) {
             std::shared_ptr<SLiteratureFolder> f;
             EXPECT_EQ(sb.AddCategory(f, U, N, 1), SWB_ERR_PARAMETER);
         }});
    {
        // The record goes out with the mask 1 as given, where AddCategory would have raised it.
        SLiteratureFolder only = Folder(L"F1", L"B");
        only.nMask = 1;
        add({"UpdateCategory", 10023, W().r(only).s(U).s(N).v(), 0, {}, [only](ISwitchboard& sb) {
                 EXPECT_EQ(sb.UpdateCategory(P(only), U, N), 0);
             }});
    }
    add({"DeleteCategory", 10024, W().s(L"F1").s(L"F0").s(U).s(N).i(1).v(), 0, {}, [](ISwitchboard& sb) {
             EXPECT_EQ(sb.DeleteCategory(L"F1", L"F0", U, N, 1), 0);
         }});
    add({"GetAllContainedCategory", 10026, W().s(N).s(L"L1").i(0).v(), 0, W().ss({L"F1", L"F2"}).v(),
         [](ISwitchboard& sb) {
             std::vector<std::wstring> v{L"stale"};
             EXPECT_EQ(sb.GetAllContainedCategory(v, N, L"L1", 0), 0);
             EXPECT_EQ(v, (std::vector<std::wstring>{L"F1", L"F2"}));
         }});
    add({"GetVunAllContainedCategory", 10027, W().s(U).s(N).s(L"L1").i(1).v(), 0, W().ss({L"F1"}).v(),
         [](ISwitchboard& sb) {
             std::vector<std::wstring> v;
             EXPECT_EQ(sb.GetVunAllContainedCategory(v, U, N, L"L1", 1), 0);
             EXPECT_EQ(v, (std::vector<std::wstring>{L"F1"}));
         }});
    // Asks for the folders under F0 with the request of GetLiteratureFolder and picks the next
    // free number. Paper2 counts as 2; Paper has no number, a blank or a dash after the prefix is
    // not read as one, so Paper-7 does not count as 7, and Pap lacks the prefix. The result is
    // Paper3.
    add({"GetNewCategoryName", 10017, W().s(U).s(N).s(L"F0").i(1).v(), 0,
         W().rs(RecordList<SLiteratureFolder>{P(Folder(L"1", L"Paper")), P(Folder(L"2", L"Paper2")),
                                              P(Folder(L"3", L"Paper x")), P(Folder(L"4", L"Paper-7")),
                                              P(Folder(L"5", L"Pap"))})
             .v(),
         [](ISwitchboard& sb) {
             std::wstring name = L"Paper";
             EXPECT_EQ(sb.GetNewCategoryName(name, U, N, L"F0"), 0);
             EXPECT_EQ(name, L"Paper3");
         }});
    // With no name given, the operation falls back on its own base name, and with no folder to
    // count it starts at 1.
    add({"GetNewCategoryName of an empty name", 10017, W().s(U).s(N).s(L"F0").i(1).v(), 0, W().i(0).v(),
         [](ISwitchboard& sb) {
             std::wstring name;
             EXPECT_EQ(sb.GetNewCategoryName(name, U, N, L"F0"), 0);
             EXPECT_EQ(name, L"新建文献夹1");
         }});
    add({"GetCategoryFullPath", 10028, W().s(U).s(N).s(L"F1").i(0).i(1).i(0).v(), 0, W().s(L"Unit\\A").v(),
         [](ISwitchboard& sb) {
             std::wstring path;
             EXPECT_EQ(sb.GetCategoryFullPath(path, U, N, L"F1", 0, 1, 0), 0);
             EXPECT_EQ(path, L"Unit\\A");
         }});
    // The folder is looked up by its GUID before anything is deleted. When that lookup fails its
    // code is returned, and the test's check of the last request proves that no delete request
    // followed the lookup.
    add({"DeleteCategoryByGuid of an unknown folder",
         10018,
         W().s(U).s(N).s(L"F?").i(-1).v(),
         0x20001F41,
         {},
         [](ISwitchboard& sb) { EXPECT_EQ(sb.DeleteCategoryByGuid(L"F?", U, N, 1), 0x20001F41); }});
    // Refused locally with the general client error, before any request, although the source and
    // the target folder are both given.
    add({"CopyCategory with an empty target unit", 0, {}, 0, {}, [](ISwitchboard& sb) {
             EXPECT_EQ(sb.CopyCategory(N, 0, 1, L"F1", U, L"F2", U, L"", 0), SWB_ERR_CLIENT_UNKNOWN);
         }});
    // Source and target are the same folder F1. This is caught by comparing the arguments, since
    // the server is not asked at all.
    add({"CopyCategory into itself", 0, {}, 0, {}, [](ISwitchboard& sb) {
             EXPECT_EQ(sb.CopyCategory(N, 0, 1, L"F1", U, L"F1", U, U, 0), SWB_ERR_TARGET_INSIDE_SOURCE);
         }});
    // The folder's present parent and the target are both U, so with merging there is nothing to
    // move. The call succeeds without a request, whereas MoveLiterature within one folder returns
    // an error.
    add({"MoveCategory within its parent with merge", 0, {}, 0, {}, [](ISwitchboard& sb) {
             EXPECT_EQ(sb.MoveCategory(N, 0, 1, L"F1", U, U, U, U, 1), 0);
         }});

    // ---- Literature ----
    add({"GetLiteratureOfCategory", 10029, W().s(U).s(N).s(L"F1").i(-1).i(3).v(), 0,
         W().rs(RecordList<SLiteratureInfo>{P(Lit(L"L1"))}).v(), [](ISwitchboard& sb) {
             auto v = Stale<SLiteratureInfo>();
             EXPECT_EQ(sb.GetLiteratureOfCategory(v, U, N, L"F1", -1, 3), 0);
             ASSERT_EQ(v.size(), 1u);
             EXPECT_EQ(*v[0], Lit(L"L1"));
         }});
    // The answer names the units X and Y, and both are overwritten with the unit that was asked
    // for. The order is the server's: L2 comes first although L1 was first in the request, so
    // callers must match entries by GUID and not by position.
    add({"GetMultiLiteratureInfo sets the unit GUID", 10231, W().s(U).s(N).ss({L"L1", L"L2"}).i(514).i(0).v(), 0,
         W().rs(RecordList<SLiteratureInfo>{P(Lit(L"L2", L"X")), P(Lit(L"L1", L"Y"))}).v(), [](ISwitchboard& sb) {
             auto v = Stale<SLiteratureInfo>();
             EXPECT_EQ(sb.GetMultiLiteratureInfo(v, U, N, {L"L1", L"L2"}, 514, 0), 0);
             ASSERT_EQ(v.size(), 2u);
             EXPECT_EQ(v[0]->sLiterGuid, L"L2");
             EXPECT_EQ(v[0]->sVunGuid, U);
             EXPECT_EQ(v[1]->sVunGuid, U);
         }});
    // The reply says unit X, and the caller gets U: the operation puts the requested unit into the
    // record after decoding it.
    add({"GetLiteratureInfo sets the unit GUID", 10030, W().s(U).s(N).s(L"L1").i(-1).i(-1).v(), 0,
         W().r(Lit(L"L1", L"X")).v(), [](ISwitchboard& sb) {
             std::shared_ptr<SLiteratureInfo> l;
             EXPECT_EQ(sb.GetLiteratureInfo(l, U, N, L"L1", -1, -1), 0);
             ASSERT_TRUE(l);
             EXPECT_EQ(l->sVunGuid, U);
             EXPECT_EQ(l->sTitle, L"标题 L1");
         }});
    // The lookup by DOI leaves the unit from the reply in place, so X comes through here where
    // GetLiteratureInfo would give U.
    add({"GetLiteratureInfoByDOI keeps the unit GUID", 10031, W().s(U).s(N).s(L"10.1/x").i(-1).i(-1).v(), 0,
         W().r(Lit(L"L1", L"X")).v(), [](ISwitchboard& sb) {
             std::shared_ptr<SLiteratureInfo> l;
             EXPECT_EQ(sb.GetLiteratureInfoByDOI(l, U, N, L"10.1/x", -1, -1), 0);
             EXPECT_EQ(l->sVunGuid, L"X");
         }});
    add({"GetLiteratureAppendix", 10032, W().s(U).s(N).s(L"L1").i(-1).v(), 0, W().r(Relate(L"L1", L"t")).v(),
         [](ISwitchboard& sb) {
             std::shared_ptr<SLiteratureRelate> r;
             EXPECT_EQ(sb.GetLiteratureAppendix(r, U, N, L"L1", -1), 0);
             EXPECT_EQ(*r, Relate(L"L1", L"t"));
         }});
    add({"GetMultiLiteratureAppendix", 10033, W().s(U).s(N).s(L"F1").i(-1).v(), 0,
         W().rs(RecordList<SLiteratureRelate>{P(Relate(L"L1", L"a")), P(Relate(L"L2", L"b"))}).v(),
         [](ISwitchboard& sb) {
             RecordList<SLiteratureRelate> v;
             EXPECT_EQ(sb.GetMultiLiteratureAppendix(v, U, N, L"F1", -1), 0);
             EXPECT_EQ(v.size(), 2u);
         }});
    {
        SLiteratureRelate partial;
        partial.nMask = 0x4;  // only the last read time travels
        partial.sLastReadTime = L"new";
        // The answer is merged into the map. L1 is updated inside the object already held and
        // keeps its remark, L3 is new, and L2 is not in the answer and stays untouched: two
        // answered entries and one kept make three.
        add({"GetMultiLiteratureAppendixMap keeps other entries", 10034, W().s(U).s(N).s(L"F1").i(4).v(), 0,
             W().i(2).s(L"L1").r(partial).s(L"L3").r(Relate(L"L3", L"c")).v(), [](ISwitchboard& sb) {
                 LiteratureRelateMap m;
                 m[L"L1"] = P(Relate(L"L1", L"old"));
                 m[L"L1"]->sRemark = L"remark";
                 m[L"L2"] = P(Relate(L"L2", L"other"));
                 auto l1 = m[L"L1"];
                 EXPECT_EQ(sb.GetMultiLiteratureAppendixMap(m, U, N, L"F1", 4), 0);
                 ASSERT_EQ(m.size(), 3u);
                 EXPECT_EQ(m[L"L1"].get(), l1.get());
                 EXPECT_EQ(m[L"L1"]->sLastReadTime, L"new");
                 EXPECT_EQ(m[L"L1"]->sRemark, L"remark");
                 EXPECT_EQ(m[L"L2"]->sLastReadTime, L"other");
                 EXPECT_EQ(m[L"L3"]->sLastReadTime, L"c");
             }});
    }
    {
        SLiteratureRelate r = Relate(L"L1", L"t");
        r.nMask = 0x10;
        add({"UpdateLiteratureAppendix", 10035, W().r(r).s(U).s(N).s(L"x").i(1).v(), 0, {}, [r](ISwitchboard& sb) {
                 EXPECT_EQ(sb.UpdateLiteratureAppendix(P(r), U, N, L"x", 1), 0);
                 // Must be refused without a request. The test compares the last recorded request,
                 // so one sent here would take the place of the request made by the line above.
                 EXPECT_EQ(sb.UpdateLiteratureAppendix(nullptr, U, N, L"x", 1), SWB_ERR_PARAMETER);
             }});
    }
    {
        // The expected record has the unit U although the caller left another value in it: the
        // operation sets the unit argument into the record before encoding. The two masks stay as
        // the caller chose them.
        SLiteratureInfo sent = Lit(L"L1", U);
        sent.nMask = 0x2;
        sent.nMask2 = 0;
        add({"UpdateLiteratureInfo sets the unit GUID first",
             10036,
             W().r(sent).s(U).s(N).s(L"p").v(),
             0,
             {},
             [sent](ISwitchboard& sb) {
                 auto l = P(sent);
                 l->sVunGuid = L"other";
                 EXPECT_EQ(sb.UpdateLiteratureInfo(l, U, N, L"p"), 0);
                 EXPECT_EQ(sb.UpdateLiteratureInfo(nullptr, U, N, L"p"), SWB_ERR_PARAMETER);
             }});
    }
    // The call takes the parameter p before the user and the GUID; on the wire it moves behind
    // both. The strings all differ, so a wrong order cannot go unnoticed.
    add({"UpdataLiteraturePath sends its param last",
         10037,
         W().s(L"/new.pdf").s(U).s(N).s(L"L1").s(L"p").v(),
         0,
         {},
         [](ISwitchboard& sb) { EXPECT_EQ(sb.UpdataLiteraturePath(L"/new.pdf", U, L"p", N, L"L1"), 0); }});
    {
        SLiteratureInfo a = Lit(L"L1");
        a.nMask = 3;
        a.nMask2 = 0;
        add({"UpdateMultiLiteratureInfo",
             10038,
             W().rs(RecordList<SLiteratureInfo>{P(a)}).s(U).s(N).s(L"p").v(),
             0,
             {},
             [a](ISwitchboard& sb) { EXPECT_EQ(sb.UpdateMultiLiteratureInfo({P(a)}, U, N, L"p"), 0); }});
    }
    add({"DeleteLiterature", 10039, W().s(L"L1").s(U).s(N).s(L"F1").i(1).v(), 0, {}, [](ISwitchboard& sb) {
             EXPECT_EQ(sb.DeleteLiterature(L"L1", U, N, L"F1", 1), 0);
         }});
    add({"DeleteMultiLiterature",
         10040,
         W().ss({L"L1", L"L2"}).s(U).s(N).s(L"F1").i(0).v(),
         0,
         {},
         [](ISwitchboard& sb) {
             EXPECT_EQ(sb.DeleteMultiLiterature({L"L1", L"L2"}, U, N, L"F1", 0), 0);
         }});
    add({"AddLiterature forces both masks", 10041, W().r(Lit(L"")).s(U).s(N).s(L"F1").i(2).i(1).v(), 0,
         W().r(Lit(L"NEW", U)).v(), [](ISwitchboard& sb) {
             auto l = P(Lit(L""));
             // The expected bytes come from an untouched Lit, so these two narrowed masks must
             // have been raised again by the time the record is written.
             l->nMask = 2;
             l->nMask2 = 0;
             EXPECT_EQ(sb.AddLiterature(l, U, N, L"F1", 2, 1), 0);
             EXPECT_EQ(l->sLiterGuid, L"NEW");
             EXPECT_EQ(l->sVunGuid, L"X");  // only the GUID is taken from the answer
         }});
    // This error carries an output, and it is a bare GUID string instead of a record. The
    // operation must read it in spite of the failure, so that the caller learns which entry is
    // already there.
    add({"AddLiterature already in the folder", 10041, W().r(Lit(L"")).s(U).s(N).s(L"F1").i(0).i(0).v(),
         SWB_ERR_LITERATURE_EXISTS, W().s(L"OLD").v(), [](ISwitchboard& sb) {
             auto l = P(Lit(L""));
             EXPECT_EQ(sb.AddLiterature(l, U, N, L"F1", 0, 0), SWB_ERR_LITERATURE_EXISTS);
             EXPECT_EQ(l->sLiterGuid, L"OLD");
         }});
    // Two entries go out and one comes back, and the caller's list then holds just that one, S1.
    // The first entry's mask of 0 is raised before sending, as the expected bytes are those of two
    // full records.
    add({"AddMultiLiterature", 10042,
         W().rs(RecordList<SLiteratureInfo>{P(Lit(L"")), P(Lit(L""))}).s(U).s(N).s(L"F1").i(1).v(), 0,
         W().rs(RecordList<SLiteratureInfo>{P(Lit(L"S1"))}).v(), [](ISwitchboard& sb) {
             RecordList<SLiteratureInfo> v{P(Lit(L"")), P(Lit(L""))};
             v[0]->nMask = 0;
             EXPECT_EQ(sb.AddMultiLiterature(v, U, N, L"F1", 1), 0);
             ASSERT_EQ(v.size(), 1u);
             EXPECT_EQ(v[0]->sLiterGuid, L"S1");
         }});
    // An empty list is treated like a null record: a parameter error, and the server is not asked.
    add({"AddMultiLiterature of nothing", 0, {}, 0, {}, [](ISwitchboard& sb) {
             RecordList<SLiteratureInfo> v;
             EXPECT_EQ(sb.AddMultiLiterature(v, U, N, L"F1", 1), SWB_ERR_PARAMETER);
         }});
    // With this result there is no record in the reply, and the caller's pointer stays empty
    // instead of receiving a blank record.
    add({"IsLiteratureExist", 10043, W().s(U).s(N).s(L"/a.pdf").i(-1).i(-1).v(), 0x20001F49, {}, [](ISwitchboard& sb) {
             std::shared_ptr<SLiteratureInfo> l;
             EXPECT_EQ(sb.IsLiteratureExist(l, U, N, L"/a.pdf", -1, -1), 0x20001F49);
             EXPECT_FALSE(l);
         }});
    // The key goes both ways: K0 is sent as the first argument and the answer K1 replaces it in
    // the caller's string.
    add({"CheckLiteratureInServer sends key, name and user", 10046, W().s(L"K0").s(L"a.pdf").s(N).v(), 0,
         W().s(L"K1").v(), [](ISwitchboard& sb) {
             std::wstring key = L"K0";
             EXPECT_EQ(sb.CheckLiteratureInServer(key, L"a.pdf", N), 0);
             EXPECT_EQ(key, L"K1");
         }});
    add({"GetCategoryLitera", 10044, W().s(L"err41").s(L"L1").s(N).v(), 0x20001F41, {}, [](ISwitchboard& sb) {
             std::shared_ptr<SCategoryLiteraInfo> link;
             EXPECT_EQ(sb.GetCategoryLitera(link, L"err41", L"L1", N), 0x20001F41);
         }});
    // The same folder as source and target counts as the literature being there already, for
    // copying and for moving. The middle call has two different folders and gets past that
    // comparison, but is then refused for its target unit.
    add({"CopyLiterature within one folder", 0, {}, 0, {}, [](ISwitchboard& sb) {
             EXPECT_EQ(sb.CopyLiterature(N, L"L1", L"F1", L"F1", U, U, 0, 1), SWB_ERR_LITERATURE_EXISTS);
             EXPECT_EQ(sb.CopyLiterature(N, L"L1", L"F1", L"F2", U, L"", 0, 1), SWB_ERR_CLIENT_UNKNOWN);
             EXPECT_EQ(sb.MoveLiterature(N, L"L1", L"F1", L"F1", U, U, 0, 1), SWB_ERR_LITERATURE_EXISTS);
         }});
    add({"GetLiteratureListInfo", 10047, W().s(U).s(N).s(L"F1").v(), 0,
         W().i(1)
             .r([] {
                 SLiteratureListInfo row;
                 row.sLiterGuid = L"L1";
                 row.sTitle = L"T";
                 return row;
             }())
             .v(),
         [](ISwitchboard& sb) {
             RecordList<SLiteratureListInfo> v;
             EXPECT_EQ(sb.GetLiteratureListInfo(v, U, N, L"F1"), 0);
             ASSERT_EQ(v.size(), 1u);
             EXPECT_EQ(v[0]->sTitle, L"T");
         }});

    // ---- Recycle bin ----
    STrash trash = Masked(STrash{});
    trash.sCategoryGuid = L"F1";
    add({"GetMultiRecycleInfo", 10049, W().s(U).s(N).i(-1).v(), 0, W().rs(RecordList<STrash>{P(trash)}).v(),
         [trash](ISwitchboard& sb) {
             RecordList<STrash> v;
             EXPECT_EQ(sb.GetMultiRecycleInfo(v, U, N, -1), 0);
             ASSERT_EQ(v.size(), 1u);
             EXPECT_EQ(*v[0], trash);
         }});
    add({"GetRecycleInfo", 10048, W().s(U).s(N).s(L"F1").i(-1).v(), 0, W().r(trash).v(), [](ISwitchboard& sb) {
             std::shared_ptr<STrash> t;
             EXPECT_EQ(sb.GetRecycleInfo(t, U, N, L"F1", -1), 0);
             EXPECT_EQ(t->sCategoryGuid, L"F1");
         }});
    add({"RestoreRecycleItem", 10050, W().s(L"F1").s(U).s(N).v(), 0, {}, [](ISwitchboard& sb) {
             EXPECT_EQ(sb.RestoreRecycleItem(L"F1", U, N), 0);
         }});
    // These three answer 0 on their own and must not send anything.
    add({"Reserved slots", 0, {}, 0, {}, [](ISwitchboard& sb) {
             EXPECT_EQ(sb.Reserved61(), 0);
             EXPECT_EQ(sb.Reserved62(), 0);
             EXPECT_EQ(sb.Reserved64(), 0);
         }});
    add({"DeleteRecycleItem", 10053, W().s(L"F1").s(U).s(N).v(), 0, {}, [](ISwitchboard& sb) {
             EXPECT_EQ(sb.DeleteRecycleItem(L"F1", U, N), 0);
         }});
    add({"GetTrashNum", 10055, W().s(L"").s(N).v(), 0, W().i(4).v(), [](ISwitchboard& sb) {
             int n = 0;
             EXPECT_EQ(sb.GetTrashNum(n, L"", N), 0);
             EXPECT_EQ(n, 4);
         }});
    add({"GetRecycleVunNum", 10056, W().s(N).v(), 0, W().i(2).v(), [](ISwitchboard& sb) {
             int n = 0;
             EXPECT_EQ(sb.GetRecycleVunNum(n, N), 0);
             EXPECT_EQ(n, 2);
         }});
    add({"GetLiteratureOfCategoryContainRecycle", 10057, W().s(U).s(N).s(L"F1").i(1).v(), 0, W().ss({L"L1"}).v(),
         [](ISwitchboard& sb) {
             std::vector<std::wstring> v;
             EXPECT_EQ(sb.GetLiteratureOfCategoryContainRecycle(v, U, N, L"F1", 1), 0);
             EXPECT_EQ(v, (std::vector<std::wstring>{L"L1"}));
         }});

    // ---- Note-sort nodes and notes ----
    SNoteSortInfo node = Masked(SNoteSortInfo{});
    // The same record is the reply of the first case below and both argument and reply of the next
    // two. Type 6 and the text tag repeat the lookup arguments of those calls.
    node.nNodeType = 6;
    node.sNodeText = L"tag";
    node.nID = 42;
    add({"GetNoteSortInfo", 10083, W().s(U).s(L"x").i(6).s(L"tag").v(), 0, W().r(node).v(), [](ISwitchboard& sb) {
             std::shared_ptr<SNoteSortInfo> n;
             EXPECT_EQ(sb.GetNoteSortInfo(n, U, L"x", 6, L"tag"), 0);
             EXPECT_EQ(n->nID, 42);
         }});
    add({"NewNoteSortInfo", 10085, W().r(node).s(U).s(L"x").v(), 0, W().r(node).v(), [node](ISwitchboard& sb) {
             auto n = P(node);
             EXPECT_EQ(sb.NewNoteSortInfo(n, U, L"x"), 0);
             EXPECT_EQ(*n, node);
         }});
    // The type and text of the lookup follow the record as separate arguments, and the updated
    // node is returned in the reply and read back.
    add({"UpdateNoteSortInfo", 10084, W().r(node).s(U).s(L"x").i(6).s(L"tag").v(), 0, W().r(node).v(),
         [node](ISwitchboard& sb) {
             auto n = P(node);
             EXPECT_EQ(sb.UpdateNoteSortInfo(n, U, L"x", 6, L"tag"), 0);
         }});
    // The labels travel behind the note as a counted string list. The mask 0x10 set by the caller
    // is raised in the caller's own record, which therefore still shows -1 after the call. The
    // null note at the end must not add a request, or the comparison would look at the wrong one.
    add({"AddNote sends every field",
         10058,
         W().r(Note(L"")).ss({L"a", L"b"}).s(U).s(N).i(1).v(),
         0,
         {},
         [](ISwitchboard& sb) {
             auto n = P(Note(L""));
             n->nMask = 0x10;
             EXPECT_EQ(sb.AddNote(n, {L"a", L"b"}, U, N, 1), 0);
             EXPECT_EQ(n->nMask, -1);
             EXPECT_EQ(sb.AddNote(nullptr, {}, U, N, 1), SWB_ERR_PARAMETER);
         }});
    add({"DelNote", 10059, W().s(L"P1").s(U).s(N).i(1).v(), 0, {}, [](ISwitchboard& sb) {
             EXPECT_EQ(sb.DelNote(L"P1", U, N, 1), 0);
         }});
    add({"DelMultiNote", 10060, W().ss({L"N1", L"N2"}).s(U).s(N).v(), 0, {}, [](ISwitchboard& sb) {
             EXPECT_EQ(sb.DelMultiNote({L"N1", L"N2"}, U, N), 0);
         }});
    {
        // The partial mask goes out unchanged, while AddNote would send the full one for the same
        // record.
        SNoteInfo only = Note(L"N1");
        only.nMask = 0x10;
        add({"UpdateNote keeps the caller's mask",
             10061,
             W().r(only).s(U).s(N).i(7).v(),
             0,
             {},
             [only](ISwitchboard& sb) { EXPECT_EQ(sb.UpdateNote(P(only), U, N, 7), 0); }});
    }
    add({"GetNoteInfo", 10062, W().s(U).s(N).s(L"N1").i(0).i(-1).v(), 0, W().r(Note(L"N1")).v(), [](ISwitchboard& sb) {
             std::shared_ptr<SNoteInfo> n;
             EXPECT_EQ(sb.GetNoteInfo(n, U, N, L"N1", 0, -1), 0);
             EXPECT_EQ(n->sNoteGuid, L"N1");
         }});
    add({"GetNoteInfoByLiterGuidEx", 10064, W().s(U).s(N).s(L"L1").i(-1).v(), 0, GroupedNotesReply(),
         [](ISwitchboard& sb) {
             RecordList<SNoteInfo> v;
             // Both maps start with a key that is not in the reply. They must be replaced and not
             // added to, or the whole-map comparison in ExpectGrouped fails.
             NoteLabelMap l{{L"stale", {}}};
             LiteratureTitleMap t{{L"stale", L""}};
             ExpectGrouped(sb.GetNoteInfoByLiterGuidEx(v, l, t, U, N, L"L1", -1), v, l, t);
         }});
    add({"GetNoteInfoByLiterGuid", 10063, W().s(U).s(N).s(L"").i(-1).v(), 0,
         W().rs(RecordList<SNoteInfo>{P(Note(L"N1"))}).v(), [](ISwitchboard& sb) {
             RecordList<SNoteInfo> v;
             EXPECT_EQ(sb.GetNoteInfoByLiterGuid(v, U, N, L"", -1), 0);
             EXPECT_EQ(v.size(), 1u);
         }});
    add({"GetSortNoteInfoByLiterGuid", 10065, W().s(U).s(N).s(L"L1").i(3).i(1).i(-1).v(), 0, GroupedReply(),
         [](ISwitchboard& sb) {
             RecordList<SLiteratureNotes> v;
             NoteLabelMap l;
             LiteratureTitleMap t;
             ExpectGrouped(sb.GetSortNoteInfoByLiterGuid(v, l, t, U, N, L"L1", 3, 1, -1), v, l, t);
             EXPECT_EQ(*v[0], Group());
         }});
    add({"GetNoteNumByLiterGuid", 10066, W().s(U).s(N).s(L"L1").v(), 0, W().i(5).v(), [](ISwitchboard& sb) {
             int n = 0;
             EXPECT_EQ(sb.GetNoteNumByLiterGuid(n, U, N, L"L1"), 0);
             EXPECT_EQ(n, 5);
         }});
    add({"GetNoteInfoByLabel", 10067, W().s(U).s(N).s(L"tag").i(0).v(), 0, W().i(0).v(), [](ISwitchboard& sb) {
             RecordList<SNoteInfo> v;
             EXPECT_EQ(sb.GetNoteInfoByLabel(v, U, N, L"tag", 0), 0);
         }});
    add({"GetNoteInfoByLabelEx", 10068, W().s(U).s(N).s(L"tag").i(0).i(0).i(-1).v(), 0, GroupedReply(),
         [](ISwitchboard& sb) {
             RecordList<SLiteratureNotes> v;
             NoteLabelMap l;
             LiteratureTitleMap t;
             ExpectGrouped(sb.GetNoteInfoByLabelEx(v, l, t, U, N, L"tag", 0, 0, -1), v, l, t);
         }});
    add({"GetNoteNumByLabel", 10069, W().s(U).s(N).s(L"tag").v(), 0, W().i(1).v(), [](ISwitchboard& sb) {
             int n = 0;
             EXPECT_EQ(sb.GetNoteNumByLabel(n, U, N, L"tag"), 0);
             EXPECT_EQ(n, 1);
         }});
    add({"GetNoteInfoBySysLabel", 10070, W().s(U).s(N).i(1).i(0).v(), 0, W().i(0).v(), [](ISwitchboard& sb) {
             RecordList<SNoteInfo> v;
             EXPECT_EQ(sb.GetNoteInfoBySysLabel(v, U, N, 1, 0), 0);
         }});
    add({"GetNoteInfoBySysLabelEx", 10071, W().s(U).s(N).i(2).i(1).i(0).i(-1).v(), 0, GroupedReply(),
         [](ISwitchboard& sb) {
             RecordList<SLiteratureNotes> v;
             NoteLabelMap l;
             LiteratureTitleMap t;
             ExpectGrouped(sb.GetNoteInfoBySysLabelEx(v, l, t, U, N, 2, 1, 0, -1), v, l, t);
         }});
    add({"GetNoteNumBySysLabel", 10072, W().s(U).s(N).i(1).v(), 0, W().i(3).v(), [](ISwitchboard& sb) {
             int n = 0;
             EXPECT_EQ(sb.GetNoteNumBySysLabel(n, U, N, 1), 0);
             EXPECT_EQ(n, 3);
         }});
    add({"GetNoteInfoByTime", 10073, W().s(U).s(N).s(L"t0").s(L"t1").i(-1).v(), 0, W().i(0).v(), [](ISwitchboard& sb) {
             RecordList<SNoteInfo> v;
             EXPECT_EQ(sb.GetNoteInfoByTime(v, U, N, L"t0", L"t1", -1), 0);
         }});
    // In the call the two integers 1 and 0 stand before the times, on the wire after them; the
    // mask -1 is last in both.
    add({"GetNoteInfoByTimeEx sends the times first", 10074, W().s(U).s(N).s(L"t0").s(L"t1").i(1).i(0).i(-1).v(), 0,
         GroupedReply(), [](ISwitchboard& sb) {
             RecordList<SLiteratureNotes> v;
             NoteLabelMap l;
             LiteratureTitleMap t;
             ExpectGrouped(sb.GetNoteInfoByTimeEx(v, l, t, U, N, 1, 0, L"t0", L"t1", -1), v, l, t);
         }});
    add({"GetNoteNumByTime", 10075, W().s(U).s(N).s(L"t0").s(L"t1").v(), 0, W().i(2).v(), [](ISwitchboard& sb) {
             int n = 0;
             EXPECT_EQ(sb.GetNoteNumByTime(n, U, N, L"t0", L"t1"), 0);
             EXPECT_EQ(n, 2);
         }});
    add({"GetNoteInfoByImportance", 10076, W().s(U).s(N).i(3).i(-1).v(), 0, W().i(0).v(), [](ISwitchboard& sb) {
             RecordList<SNoteInfo> v;
             EXPECT_EQ(sb.GetNoteInfoByImportance(v, U, N, 3, -1), 0);
         }});
    // The four integers 3, 2, 1 and -1 differ from one another, so each position in the request is
    // pinned down.
    add({"GetNoteInfoByImportanceEx", 10077, W().s(U).s(N).i(3).i(2).i(1).i(-1).v(), 0, GroupedReply(),
         [](ISwitchboard& sb) {
             RecordList<SLiteratureNotes> v;
             NoteLabelMap l;
             LiteratureTitleMap t;
             ExpectGrouped(sb.GetNoteInfoByImportanceEx(v, l, t, U, N, 3, 2, 1, -1), v, l, t);
         }});
    add({"GetNoteNumByImportance", 10078, W().s(U).s(N).i(3).v(), 0, W().i(6).v(), [](ISwitchboard& sb) {
             int n = 0;
             EXPECT_EQ(sb.GetNoteNumByImportance(n, U, N, 3), 0);
             EXPECT_EQ(n, 6);
         }});

    // ---- Labels and comments ----
    add({"GetLabelInfo", 10079, W().s(L"N1").s(L"x").s(L"tag").i(0).v(), 0, W().r(Label(L"tag")).v(),
         [](ISwitchboard& sb) {
             std::shared_ptr<SLabelInfo> l;
             EXPECT_EQ(sb.GetLabelInfo(l, L"N1", L"x", L"tag", 0), 0);
             EXPECT_EQ(*l, Label(L"tag"));
         }});
    add({"GetAllLabelInfo", 10080, W().s(U).s(N).i(-1).v(), 0, W().rs(RecordList<SLabelInfo>{P(Label(L"a"))}).v(),
         [](ISwitchboard& sb) {
             RecordList<SLabelInfo> v;
             EXPECT_EQ(sb.GetAllLabelInfo(v, U, N, -1), 0);
             EXPECT_EQ(v.size(), 1u);
         }});
    add({"GetLabelInfoByNote", 10081, W().s(U).s(N).s(L"N1").i(0).v(), 0,
         W().rs(RecordList<SLabelInfo>{P(Label(L"a"))}).v(), [](ISwitchboard& sb) {
             RecordList<SLabelInfo> v;
             EXPECT_EQ(sb.GetLabelInfoByNote(v, U, N, L"N1", 0), 0);
             EXPECT_EQ(v.size(), 1u);
         }});
    // A missing note is refused before any request. The list keeps its old entry, as it does when
    // the server reports an error, and the code is also set as the last error.
    add({"GetLabelInfoByNote without a note", 0, {}, 0, {}, [](ISwitchboard& sb) {
             auto v = Stale<SLabelInfo>();
             EXPECT_EQ(sb.GetLabelInfoByNote(v, U, N, L"", 0), SWB_ERR_NOTE_ID_EMPTY);
             EXPECT_EQ(GetLastError(), static_cast<DWORD>(SWB_ERR_NOTE_ID_EMPTY));
             EXPECT_EQ(v.size(), 1u);
         }});
    add({"GetAllLabelInfoByNote", 10082, W().s(U).s(N).s(L"N1").i(0).v(), 0, W().i(0).v(), [](ISwitchboard& sb) {
             RecordList<SLabelInfo> v;
             EXPECT_EQ(sb.GetAllLabelInfoByNote(v, U, N, L"N1", 0), 0);
         }});
    add({"AddLabel", 10087, W().s(L"tag").s(L"N1").s(U).s(N).v(), 0, {}, [](ISwitchboard& sb) {
             EXPECT_EQ(sb.AddLabel(L"tag", L"N1", U, N), 0);
         }});
    // With both strings missing the label's error is the one returned, which fixes the order of
    // the two checks: label first, then note.
    add({"AddLabel refusals", 0, {}, 0, {}, [](ISwitchboard& sb) {
             EXPECT_EQ(sb.AddLabel(L"", L"", U, N), SWB_ERR_LABEL_EMPTY);
             EXPECT_EQ(sb.AddLabel(L"tag", L"", U, N), SWB_ERR_NOTE_ID_EMPTY);
         }});
    add({"AddLabelByPosID", 10088, W().s(L"tag").s(L"P1").s(U).s(N).v(), 0, {}, [](ISwitchboard& sb) {
             EXPECT_EQ(sb.AddLabelByPosID(L"tag", L"P1", U, N), 0);
         }});
    add({"DeleteLabel", 10089, W().s(L"tag").s(L"N1").s(U).s(N).v(), 0, {}, [](ISwitchboard& sb) {
             EXPECT_EQ(sb.DeleteLabel(L"tag", L"N1", U, N), 0);
         }});
    add({"DeleteAllLabel", 10090, W().s(U).s(N).v(), 0, {}, [](ISwitchboard& sb) {
             EXPECT_EQ(sb.DeleteAllLabel(U, N), 0);
         }});
    // The finding comes back as an output and not as the result, so 0 from the call merely means
    // that the question was answered.
    add({"IsHaveSameLabel", 10091, W().s(U).s(N).s(L"tag").v(), 0, W().i(1).v(), [](ISwitchboard& sb) {
             int found = 0;
             EXPECT_EQ(sb.IsHaveSameLabel(found, U, N, L"tag"), 0);
             EXPECT_EQ(found, 1);
         }});
    add({"GetNoteItemsOfLiterature", 10092, W().s(L"a").s(L"b").s(L"c").i(4).v(), 0, W().i(0).v(),
         [](ISwitchboard& sb) {
             auto v = Stale<SNoteInfo>();
             EXPECT_EQ(sb.GetNoteItemsOfLiterature(v, L"a", L"b", L"c", 4), 0);
             EXPECT_TRUE(v.empty());
         }});
    add({"GetLiteraCommentInfo", 10093, W().s(U).s(N).s(L"P1").i(1).i(-1).v(), 0, W().r(Note(L"C1")).v(),
         [](ISwitchboard& sb) {
             std::shared_ptr<SNoteInfo> n;
             EXPECT_EQ(sb.GetLiteraCommentInfo(n, U, N, L"P1", 1, -1), 0);
             EXPECT_EQ(n->sNoteGuid, L"C1");
         }});
    add({"GetCommentsByLiterGuid", 10095, W().s(U).s(N).s(L"L1").i(-1).v(), 0, W().i(0).v(), [](ISwitchboard& sb) {
             RecordList<SNoteInfo> v;
             EXPECT_EQ(sb.GetCommentsByLiterGuid(v, U, N, L"L1", -1), 0);
         }});
    add({"DeleteCommentCompletely", 10094, W().s(U).s(N).s(L"P1").v(), 0, {}, [](ISwitchboard& sb) {
             EXPECT_EQ(sb.DeleteCommentCompletely(U, N, L"P1"), 0);
         }});
    add({"GetMultiRecycleNoteInfo", 10096, W().s(U).s(N).i(-1).v(), 0, W().i(0).v(), [](ISwitchboard& sb) {
             RecordList<SNoteInfo> v;
             EXPECT_EQ(sb.GetMultiRecycleNoteInfo(v, U, N, -1), 0);
         }});
    // The request starts with the user and has no unit, unlike the other recycled-note lists.
    add({"GetMultiRecycleNoteInfoEx", 10097, W().s(N).i(1).i(1).i(-1).v(), 0, GroupedReply(), [](ISwitchboard& sb) {
             RecordList<SLiteratureNotes> v;
             NoteLabelMap l;
             LiteratureTitleMap t;
             ExpectGrouped(sb.GetMultiRecycleNoteInfoEx(v, l, t, N, 1, 1, -1), v, l, t);
         }});
    add({"GetRecycleNoteInfo", 10098, W().s(U).s(N).s(L"N1").i(-1).v(), 0, W().r(Note(L"N1")).v(),
         [](ISwitchboard& sb) {
             std::shared_ptr<SNoteInfo> n;
             EXPECT_EQ(sb.GetRecycleNoteInfo(n, U, N, L"N1", -1), 0);
         }});
    add({"RestoreRecycleNoteInfo", 10099, W().s(L"N1").s(U).s(N).v(), 0, {}, [](ISwitchboard& sb) {
             EXPECT_EQ(sb.RestoreRecycleNoteInfo(L"N1", U, N), 0);
         }});
    add({"DeleteRecycleNoteInfo", 10100, W().s(L"N1").s(U).s(N).v(), 0, {}, [](ISwitchboard& sb) {
             EXPECT_EQ(sb.DeleteRecycleNoteInfo(L"N1", U, N), 0);
         }});
    add({"GetRecycleNoteNum", 10101, W().s(L"").s(N).v(), 0, W().i(9).v(), [](ISwitchboard& sb) {
             int n = 0;
             EXPECT_EQ(sb.GetRecycleNoteNum(n, L"", N), 0);
             EXPECT_EQ(n, 9);
         }});

    // ---- Web sync, downloads, pushes, attachments ----
    add({"AddWebSyncTask while off line",
         10102,
         W().s(N).s(L"note_info").s(L"N1").i(2).s(L"p").s(U).v(),
         SWB_ERR_OFFLINE,
         {},
         [](ISwitchboard& sb) {
             EXPECT_EQ(sb.AddWebSyncTask(N, L"note_info", L"N1", 2, L"p", U), SWB_ERR_OFFLINE);
             // The text means "unknown error". It has to be found without another request, since
             // the test still expects the sync task to be the last thing the server saw.
             EXPECT_EQ(sb.GetLastErrorText(), L"未知错误");
         }});
    {
        TaskDownload task;
        task.nType = -1;
        task.sUserName = N;
        task.guidTask.Data1 = 0x01020304;
        add({"MsgDownloadWebSysTask", 10103, W().r(task).v(), 0, {}, [task](ISwitchboard& sb) {
                 EXPECT_EQ(sb.MsgDownloadWebSysTask(P(task)), 0);
                 EXPECT_EQ(sb.MsgDownloadWebSysTask(nullptr), SWB_ERR_PARAMETER);
             }});
    }
    add({"MsgDownloadFileTask", 10108, W().s(N).s(L"L1").s(L"a").s(L"b").s(L"c").i(1).v(), 0, {}, [](ISwitchboard& sb) {
             EXPECT_EQ(sb.MsgDownloadFileTask(N, L"L1", L"a", L"b", L"c", 1), 0);
         }});
    // One record for the download cases below: the reply in the ones that read, an argument in the
    // ones that write. The lambdas hold copies, so no case changes it for another.
    SDownloadInfo dl = Masked(SDownloadInfo{});
    dl.sLiterGuid = L"L1";
    dl.sTitle = L"T";
    add({"GetDownloadInfo", 10119, W().s(L"x").s(N).s(L"L1").i(-1).v(), 0, W().r(dl).v(), [dl](ISwitchboard& sb) {
             std::shared_ptr<SDownloadInfo> d;
             EXPECT_EQ(sb.GetDownloadInfo(d, L"x", N, L"L1", -1), 0);
             EXPECT_EQ(*d, dl);
         }});
    add({"GetAllDownloadInfo", 10120, W().s(N).s(U).i(-1).v(), 0, W().rs(RecordList<SDownloadInfo>{P(dl)}).v(),
         [](ISwitchboard& sb) {
             RecordList<SDownloadInfo> v;
             EXPECT_EQ(sb.GetAllDownloadInfo(v, N, U, -1), 0);
             EXPECT_EQ(v.size(), 1u);
         }});
    // The record is the first parameter of the call but goes last on the wire, behind the two
    // strings.
    add({"UpdateDownloadInfo sends the strings first",
         10121,
         W().s(L"x").s(N).r(dl).v(),
         0,
         {},
         [dl](ISwitchboard& sb) {
             EXPECT_EQ(sb.UpdateDownloadInfo(P(dl), L"x", N), 0);
             EXPECT_EQ(sb.UpdateDownloadInfo(nullptr, L"x", N), SWB_ERR_PARAMETER);
         }});
    // The server's code is handed through unchanged. The empty list in the second call is refused
    // locally, so the request with the two entries stays the last one recorded.
    add({"AddDownloadInfo",
         10122,
         W().s(U).s(N).rs(RecordList<SDownloadInfo>{P(dl), P(dl)}).v(),
         0x20001F58,
         {},
         [dl](ISwitchboard& sb) {
             EXPECT_EQ(sb.AddDownloadInfo({P(dl), P(dl)}, U, N), 0x20001F58);
             EXPECT_EQ(sb.AddDownloadInfo({}, U, N), SWB_ERR_PARAMETER);
         }});
    add({"DeleteDownloadInfo", 10123, W().s(L"L1").s(U).s(N).v(), 0, {}, [](ISwitchboard& sb) {
             EXPECT_EQ(sb.DeleteDownloadInfo(L"L1", U, N), 0);
         }});
    // The GUIDs are a set, so they are sent in sorted order whatever order the caller wrote them
    // in.
    add({"DeleteMultiDownloadInfo", 10124, W().set({L"L2", L"L1"}).s(U).s(N).v(), 0, {}, [](ISwitchboard& sb) {
             EXPECT_EQ(sb.DeleteMultiDownloadInfo({L"L2", L"L1"}, U, N), 0);
         }});
    add({"CheckLiteratureExist", 10125, W().s(L"L1").s(U).s(N).v(), 0, W().i(1).v(), [](ISwitchboard& sb) {
             // The answer is returned through the last parameter here, while most of the reading
             // operations fill their first.
             int need = 0;
             EXPECT_EQ(sb.CheckLiteratureExist(L"L1", U, N, need), 0);
             EXPECT_EQ(need, 1);
         }});
    add({"ResetDownloadStatus", 10126, W().s(L"x").s(N).i(1).v(), 0, {}, [](ISwitchboard& sb) {
             EXPECT_EQ(sb.ResetDownloadStatus(L"x", N, 1), 0);
         }});
    SPushLiterature push;
    push.sTitle = L"pushed";
    add({"GetPushInfo", 10127, W().s(L"x").s(N).i(2).s(L"L1").v(), 0, W().rs(RecordList<SPushLiterature>{P(push)}).v(),
         [push](ISwitchboard& sb) {
             RecordList<SPushLiterature> v;
             EXPECT_EQ(sb.GetPushInfo(v, L"x", N, 2, L"L1"), 0);
             ASSERT_EQ(v.size(), 1u);
             EXPECT_EQ(*v[0], push);
         }});
    add({"GetPushInfoUpdateTime", 10128, W().s(L"x").s(N).i(2).s(L"L1").v(), 0, W().s(L"2024").v(),
         [](ISwitchboard& sb) {
             std::wstring t;
             EXPECT_EQ(sb.GetPushInfoUpdateTime(t, L"x", N, 2, L"L1"), 0);
             EXPECT_EQ(t, L"2024");
         }});
    add({"DeletePushInfo", 10129, W().s(L"a").s(L"b").s(L"L1").v(), 0, {}, [](ISwitchboard& sb) {
             EXPECT_EQ(sb.DeletePushInfo(L"a", L"b", L"L1"), 0);
         }});
    add({"SavePushInfo",
         10130,
         W().s(L"x").s(N).i(2).s(L"L1").rs(RecordList<SPushLiterature>{P(push)}).v(),
         0,
         {},
         [push](ISwitchboard& sb) { EXPECT_EQ(sb.SavePushInfo(L"x", N, 2, L"L1", {P(push)}), 0); }});
    SAdjunctInfo adj;
    adj.sFileName = L"a.pdf";
    SAdjunctInfo stored = adj;
    // The stored record is the sent one plus the number 77 in nServerId. Finding 77 in the
    // caller's record shows that it was filled from the reply.
    stored.nServerId = 77;
    add({"AddAdjunctInfo", 10104, W().r(adj).s(L"s").v(), 0, W().r(stored).v(), [adj](ISwitchboard& sb) {
             auto a = P(adj);
             EXPECT_EQ(sb.AddAdjunctInfo(a, L"s"), 0);
             EXPECT_EQ(a->nServerId, 77);
         }});
    // The server's result is 0 and the code is an output. The operation returns that output, so
    // its caller has one number that says both whether the call worked and what was found.
    add({"IsAdjunctExist returns the found code", 10105, W().s(L"sum").s(N).s(L"").v(), 0,
         W().i(SWB_ADJUNCT_EXISTS).v(),
         [](ISwitchboard& sb) { EXPECT_EQ(sb.IsAdjunctExist(L"sum", N, L""), SWB_ADJUNCT_EXISTS); }});
    add({"GetAdjunctInfo", 10106, W().s(L"L1").s(L"N1").v(), 0, W().r(stored).v(), [stored](ISwitchboard& sb) {
             std::shared_ptr<SAdjunctInfo> a;
             EXPECT_EQ(sb.GetAdjunctInfo(a, L"L1", L"N1"), 0);
             EXPECT_EQ(*a, stored);
         }});
    // The record is sent with unit X and takes the unit U from the reply. AddLiterature, in
    // contrast, takes just the GUID from its answer and keeps the caller's unit.
    add({"AddLastReadInfo", 10109, W().r(Lit(L"L1")).s(U).s(N).v(), 0, W().r(Lit(L"L1", U)).v(), [](ISwitchboard& sb) {
             auto l = P(Lit(L"L1"));
             EXPECT_EQ(sb.AddLastReadInfo(l, U, N), 0);
             EXPECT_EQ(l->sVunGuid, U);
         }});
    add({"GetLastReadInfo", 10110, W().s(N).v(), 0,
         W().rs(RecordList<SLiteratureInfo>{P(Lit(L"L2")), P(Lit(L"L1"))}).v(), [](ISwitchboard& sb) {
             RecordList<SLiteratureInfo> v;
             EXPECT_EQ(sb.GetLastReadInfo(v, N), 0);
             ASSERT_EQ(v.size(), 2u);
             EXPECT_EQ(v[0]->sLiterGuid, L"L2");
         }});
    add({"GetAdjunctFileSize", 10107, W().s(N).v(), 0, W().i(4096).v(), [](ISwitchboard& sb) {
             int size = 0;
             EXPECT_EQ(sb.GetAdjunctFileSize(size, N), 0);
             EXPECT_EQ(size, 4096);
         }});

    // ---- Registration and sync control ----
    add({"RegistUser", 10133, W().s(N).s(L"id").v(), 0, {}, [](ISwitchboard& sb) {
             EXPECT_EQ(sb.RegistUser(N, L"id"), 0);
         }});
    add({"SuspendWork", 10135, W().s(L"x").v(), 0, {}, [](ISwitchboard& sb) { EXPECT_EQ(sb.SuspendWork(L"x"), 0); }});
    add({"GetRegistClients", 10132, W().i(5).v(), 0,
         W().rs(RecordList<SClientInfo>{P([] {
                SClientInfo c;
                c.nSocket = 12;
                c.nClientKind = 4;
                return c;
            }())})
             .v(),
         [](ISwitchboard& sb) {
             RecordList<SClientInfo> v;
             EXPECT_EQ(sb.GetRegistClients(v, 5), 0);
             ASSERT_EQ(v.size(), 1u);
             EXPECT_EQ(v[0]->nClientKind, 4);
         }});
    // The user comes first and the time is the output, the reverse of the other getters, and the
    // name is still the sole argument sent.
    add({"GetUserLoginTime", 10134, W().s(N).v(), 0, W().s(L"2024-05-06").v(), [](ISwitchboard& sb) {
             std::wstring t;
             EXPECT_EQ(sb.GetUserLoginTime(N, t), 0);
             EXPECT_EQ(t, L"2024-05-06");
         }});
    add({"GetFileTransferInfo", 10117, W().s(N).i(0).v(), 0, W().i(0).v(), [](ISwitchboard& sb) {
             RecordList<SFileTransferInfo> v;
             EXPECT_EQ(sb.GetFileTransferInfo(v, N, 0), 0);
         }});
    add({"DeleteFileTransferInfo", 10118, W().s(N).s(L"/a").i(0).v(), 0, {}, [](ISwitchboard& sb) {
             EXPECT_EQ(sb.DeleteFileTransferInfo(N, L"/a", 0), 0);
         }});

    // ---- Note conflicts ----
    add({"GetNoteConflict", 10111, W().s(L"P1").i(1).v(), 0, W().r(Note(L"N1")).v(), [](ISwitchboard& sb) {
             std::shared_ptr<SNoteInfo> n;
             EXPECT_EQ(sb.GetNoteConflict(n, L"P1", 1), 0);
             EXPECT_EQ(*n, Note(L"N1"));
         }});
    add({"GetNoteConflictList", 10112, W().s(U).v(), 0, W().i(0).v(), [](ISwitchboard& sb) {
             RecordList<SNoteInfo> v;
             EXPECT_EQ(sb.GetNoteConflictList(v, U), 0);
         }});
    // Three zero counts stand for no groups, no labels and no titles. That is a complete answer,
    // so the stale group and the stale label entry must be cleared.
    add({"GetNoteConflictListEx", 10113, W().s(U).s(N).i(5).i(0).v(), 0, W().i(0).i(0).i(0).v(), [](ISwitchboard& sb) {
             RecordList<SLiteratureNotes> v = Stale<SLiteratureNotes>();
             NoteLabelMap l{{L"x", {}}};
             LiteratureTitleMap t;
             EXPECT_EQ(sb.GetNoteConflictListEx(v, l, t, U, N, 5, 0), 0);
             EXPECT_TRUE(v.empty() && l.empty() && t.empty());
         }});
    add({"SolveConflict", 10114, W().s(L"N1").s(L"x").v(), 0, {}, [](ISwitchboard& sb) {
             EXPECT_EQ(sb.SolveConflict(L"N1", L"x"), 0);
         }});
    add({"GetNoteConflictCount", 10116, W().s(U).v(), 0, W().i(1).v(), [](ISwitchboard& sb) {
             int n = 0;
             EXPECT_EQ(sb.GetNoteConflictCount(n, U), 0);
             EXPECT_EQ(n, 1);
         }});
    {
        // Here the mask 0x30 is sent as it is, although the operation adds something; the raising
        // of the mask seen in AddNote does not apply.
        SNoteInfo only = Note(L"N1");
        only.nMask = 0x30;
        add({"AddNoteConflict keeps the caller's mask", 10115, W().r(only).v(), 0, {}, [only](ISwitchboard& sb) {
                 auto n = P(only);
                 EXPECT_EQ(sb.AddNoteConflict(n), 0);
             }});
    }

    // ---- Searches ----
    SLiteratureInfoEx hit;
    hit.sLiterGuid = L"L1";
    hit.sVunName = L"Unit";
    // The call gives the integer 1 before the two strings 0 and 10, and the wire puts it behind
    // them. The condition is a flat run of three strings inside one counted list, so its count is
    // 3 and not 1.
    add({"ResearchLiterature", 10226, W().s(N).s(L"ALL").ss({L"sTitle", L"x", L"AND"}).s(L"0").s(L"10").i(1).v(), 0,
         W().rs(RecordList<SLiteratureInfoEx>{P(hit)}).v(), [hit](ISwitchboard& sb) {
             RecordList<SLiteratureInfoEx> v;
             EXPECT_EQ(sb.ResearchLiterature(v, N, L"ALL", {L"sTitle", L"x", L"AND"}, 1, L"0", L"10"), 0);
             ASSERT_EQ(v.size(), 1u);
             EXPECT_EQ(*v[0], hit);
         }});
    // Without conditions the list still leaves its zero count on the wire. The first i(0) is that
    // count, the second the integer argument; leaving one out would shift what the server reads.
    add({"ResearchLiteratureTotalCount without conditions", 10227, W().s(N).s(U).i(0).i(0).v(), 0, W().i(20).v(),
         [](ISwitchboard& sb) {
             int n = 0;
             EXPECT_EQ(sb.ResearchLiteratureTotalCount(n, N, U, {}, 0), 0);
             EXPECT_EQ(n, 20);
         }});
    SNoteInfoEx nhit;
    // Assigns just the base part of the extended record. The fields that SNoteInfoEx adds are
    // untouched by this and are set separately.
    static_cast<SNoteInfo&>(nhit) = Note(L"N1");
    nhit.sGroupLabelText = L"a,\r\nb";
    add({"ResearchNote", 10228, W().s(N).s(U).ss({L"sTxtContent", L"y", L"NOT"}).s(L"").s(L"5").i(0).v(), 0,
         W().rs(RecordList<SNoteInfoEx>{P(nhit)}).v(), [nhit](ISwitchboard& sb) {
             RecordList<SNoteInfoEx> v;
             EXPECT_EQ(sb.ResearchNote(v, N, U, {L"sTxtContent", L"y", L"NOT"}, 0, L"", L"5"), 0);
             ASSERT_EQ(v.size(), 1u);
             EXPECT_EQ(*v[0], nhit);
         }});
    add({"ResearchNoteTotalCount", 10229, W().s(N).s(U).ss({L"sTitle", L"z", L"OR"}).i(1).v(), 0, W().i(3).v(),
         [](ISwitchboard& sb) {
             int n = 0;
             EXPECT_EQ(sb.ResearchNoteTotalCount(n, N, U, {L"sTitle", L"z", L"OR"}, 1), 0);
             EXPECT_EQ(n, 3);
         }});
    return c;
}

class RequestGoldenTest : public FakeVaultTest {};

}  // namespace

TEST_F(RequestGoldenTest, EveryOperationWritesItsArgumentsAndDecodesItsReply) {
    std::set<int32_t> ids;
    for (const auto& k : Cases()) {
        SCOPED_TRACE(k.name);
        // Ids repeat among the rows, 10002 for one, with different answers. Dropping the earlier
        // replies keeps a row from being served the answer of another.
        vault->ClearCannedReplies();
        if (k.id != 0) vault->SetCannedReply(k.id, k.result, k.outputs);
        // The recorded requests pile up over the whole loop, so the count before the call is what
        // tells this row's requests from those of earlier rows.
        size_t before = vault->Requests().size();
        k.run(*sb);
        auto reqs = vault->Requests();
        if (k.id == 0) {
            EXPECT_EQ(reqs.size(), before) << "no request may be sent";
            continue;
        }
        // A set, because several rows share an id; the floor at the end is about distinct requests
        // and not about rows.
        ids.insert(k.id);
        // Must come before back() is used: with nothing new sent, back() would be the request of
        // an earlier row, or there would be no element at all. Being an ASSERT, it ends the whole
        // test and the remaining rows are not run.
        ASSERT_GT(reqs.size(), before);
        // The operation's own request is the last one (a local operation may read first).
        EXPECT_EQ(reqs.back().id, k.id);
        EXPECT_EQ(reqs.back().zero, 0);
        // Compares the full argument bytes, so a missing, swapped or surplus trailing argument
        // fails alike.
        EXPECT_EQ(reqs.back().args, k.args);
    }
    // Keeps the table from quietly shrinking: rows that are removed, or a Cases() that returns too
    // little, would otherwise pass with nothing checked.
    EXPECT_GE(ids.size(), 120u);
}

TEST_F(RequestGoldenTest, ClientNoticeBytesFollowTheTwoWords) {
    // The block has a zero byte in the middle and 0xFF at the end, so treating it as text and
    // stopping at the zero would lose bytes.
    const BYTE block[] = {1, 2, 3, 0, 0xFF};
    ASSERT_EQ(sb->SendClientNotice(7, 10208, block, sizeof(block)), 0);
    // A null block with length 0 is accepted and leaves the two words alone as the arguments.
    ASSERT_EQ(sb->SendClientNotice(8, 10213, nullptr, 0), 0);
    auto reqs = vault->Requests();
    ASSERT_EQ(reqs.size(), 2u);
    // The request is 10136 in both calls; 10208 and 10213 are arguments inside it and not request
    // ids.
    EXPECT_EQ(reqs[0].id, 10136);
    EXPECT_EQ(reqs[0].args, W().i(7).i(10208).raw({1, 2, 3, 0, 0xFF}).v());
    EXPECT_EQ(reqs[1].args, W().i(8).i(10213).v());
}

TEST_F(RequestGoldenTest, LocalOperationsSendNothingWhileNoServerRuns) {
    vault->Stop();
    EXPECT_EQ(sb->Reserved61(), 0);
    EXPECT_EQ(sb->Reserved64(), 0);
    // Flag 0 gives 0 and not 7: without a flag the second argument is not added.
    EXPECT_EQ(sb->FlagToSortKind(0, 7), 0u);
    // Flag 1 gives 1, and the second argument is added to it: 1 + 7 = 8.
    EXPECT_EQ(sb->FlagToSortKind(1, 7), 8u);
    // The values fit the position of the highest set bit, counted from 1: 5 is binary 101 and
    // gives 3, just like 4 on the next line, so the lower bit makes no difference.
    EXPECT_EQ(sb->FlagToSortKind(5, 0), 3u);
    EXPECT_EQ(sb->FlagToSortKind(4, 0), 3u);
    // The way back gives a single bit: 3 becomes 4, the third bit. A flag such as 5 is therefore
    // not restored by going there and back.
    EXPECT_EQ(sb->SortKindToFlag(3), 4u);
    // Kind 0 gives the top bit and not 0, so the two conversions are no inverses at zero either:
    // flag 0 becomes kind 0, but kind 0 does not become flag 0.
    EXPECT_EQ(sb->SortKindToFlag(0), 0x80000000u);
    // The kinds -1 and 11 lie just outside the tested range of 0 to 10 and both get the text for
    // an unknown error. Kind 9 is no error at all: its text says that the file was synchronised.
    const std::pair<int, const wchar_t*> texts[] = {{-1, L"文件同步失败：未知错误"},
                                                    {11, L"文件同步失败：未知错误"},
                                                    {0, L"文件上传失败：文件过大。"},
                                                    {9, L"文件同步成功。"},
                                                    {10, L"用户存储空间已满，请扩容或删除不需要的资料"}};
    for (const auto& [kind, text] : texts) EXPECT_EQ(sb->GetFileSyncErrorText(kind), text) << kind;
}

// Every request the list says an ISwitchboard operation sends names an operation of
// ISwitchboard, and no other request does.
#define VAULT_REQUEST(name, id, notice, kind)                                                         \
    template <class T>                                                                             \
    constexpr bool kHasOperation_##name = requires { &T::name; };                                  \
    static_assert(kHasOperation_##name<ISwitchboard> ==                                           \
                      (VaultRequestKind::kind != VaultRequestKind::Served),                        \
                  #name ": an ISwitchboard operation sends it exactly when its kind says so");
#include "Header/RecordVault/VaultRequests.inc"
#undef VAULT_REQUEST

// The list against the wire: each case named after a request (its name, or its name and a
// space and what it shows) sends the id the list gives that request.
TEST(RequestIds, EachOperationSendsTheIdOfItsRow) {
    size_t checked = 0;
    for (const auto& k : Cases()) {
        // Rows without a request have no id to compare with the list.
        if (k.id == 0) continue;
        const std::string name = k.name;
        // Cuts the name at the first blank: "AddVun forces every field" gives AddVun. Without a
        // blank find returns npos, and substr then takes the whole name.
        const std::string operation = name.substr(0, name.find(' '));
        for (const SVaultRequestRow& row : kVaultRequests) {
            // A name that is not in the list is passed over without a failure, so a misspelt case
            // name shows up just as one match fewer in the count.
            if (operation != row.name) continue;
            EXPECT_EQ(row.Id(), k.id) << k.name;
            // Served marks the requests that no ISwitchboard operation sends, as the compile-time
            // check above has it. A row reached from a case must not carry that kind.
            EXPECT_NE(row.kind, VaultRequestKind::Served) << k.name << ": an operation sends it";
            // Counts matches and not distinct ids: two cases for the same request add two.
            ++checked;
        }
    }
    // Since unmatched names are skipped silently, this floor is what fails if the names of the
    // cases and of the list drift apart.
    EXPECT_GE(checked, 120u);
}
