// Data notices from a data-server stand-in over a real socket to the observers, on the thread
// of the notice window: every row of the notice table, the split and multi-step notices, the
// frames that are not notices, malformed frames, and the observer set.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Code/Switchboard/tests/support/FakeVault.h"
#include "Code/Switchboard/tests/support/SwitchboardTestSupport.h"
#include "Common/Socket/CSocketServer.h"
#include "Header/RecordVault/VaultNotices.h"
#include "Common/Stream/RecordCodec.h"
#include "Header/Switchboard/CommandNotice.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Platform/Base/Root.h"
#include "Platform/System/Error.h"
#include "Platform/System/Thread.h"

using namespace switchboardtest;

namespace {

using Bytes = std::vector<BYTE>;

// Builds one complete notice frame. The result is 0 except where a row tests a failed one, as
// 10191 does with 0x20001F4A.
Bytes N(int32_t id, const std::function<void(CMsgBuffer&)>& payload, int32_t result = 0) {
    return NoticeFrame(id, Payload(payload), result, 1);
}

// The texts go out in the order given. Rows use single letters so that a swapped or dropped
// argument shows in the expected call.
void Strs(CMsgBuffer& b, std::initializer_list<const wchar_t*> texts) {
    for (const wchar_t* t : texts) b.WriteString(t);
}

SVunInfo Vun(const wchar_t* id) {
    SVunInfo v;
    v.nMask = -1;
    v.sVunGuid = id;
    return v;
}
SLiteratureFolder Folder(const wchar_t* id) {
    SLiteratureFolder f;
    f.nMask = -1;
    f.sCategoryGuid = id;
    f.sVunGuid = L"V1";
    return f;
}
// An empty unit makes the receiver find the unit through the folder link, which the 10162 rows
// use.
SLiteratureInfo Liter(const wchar_t* id, const wchar_t* unit = L"V1") {
    SLiteratureInfo l;
    l.sLiterGuid = id;
    l.sVunGuid = unit;
    l.sUserId = L"usr";
    return l;
}
// The mask can be narrowed because 10176 depends on bit 0x1000 of it.
SNoteInfo Note(const wchar_t* id, int32_t mask = -1) {
    SNoteInfo n;
    n.nMask = mask;
    n.sNoteGuid = id;
    n.sVunGuid = L"V1";
    n.sUserId = L"usr";
    return n;
}
SDownloadInfo Dl(const wchar_t* id) {
    SDownloadInfo d;
    d.nMask = -1;
    d.sLiterGuid = id;
    return d;
}
// With removed at 0 a link produces two calls, with 1 only the delete call; see rows 10169 and
// 10172.
SCategoryLiteraInfo Link(const wchar_t* guid, const wchar_t* folder, const wchar_t* liter, int32_t removed) {
    SCategoryLiteraInfo l;
    l.nMask = -1;
    l.sCategoryLiteraGuid = guid;
    l.sVunGuid = L"V1";
    l.sCategoryGuid = folder;
    l.sLiterGuid = liter;
    l.nIsRemoved = removed;
    return l;
}
// Writes an int32 count and then the records, which is the list layout used by the rows. An empty
// vector writes just the zero.
template <class T>
void Records(CMsgBuffer& b, std::vector<T> items) {
    b.WriteInt32(static_cast<int32_t>(items.size()));
    for (auto& r : items) WriteRecord(b, r);
}

// Grouped means that both observers get one call before either gets the next. Explicit rows spell
// out both observers' calls, for the notice that does not follow this pattern.
enum class Order { Grouped, Explicit };

struct Row {
    const char* what;
    Bytes frame;
    std::vector<std::string> calls;  // of one observer (Grouped) or of both in order (Explicit)
    Order order = Order::Grouped;
};

// Turns the calls of one observer into the log of both: {"A", "B"} becomes "0:A", "1:A", "0:B",
// "1:B". Explicit rows already carry the prefixes and pass through unchanged.
std::vector<std::string> Expand(const Row& row) {
    if (row.order == Order::Explicit) return row.calls;
    std::vector<std::string> out;
    for (const auto& c : row.calls) {
        out.push_back("0:" + c);
        out.push_back("1:" + c);
    }
    return out;
}

// The notice table: each row holds a frame and the calls it must cause, in the text form that the
// recorder writes. FramesSentOneByteAtATimeArriveWhole picks rows 0, 17 and 40 by index and
// another test uses row 0, so insert new rows with those in mind. An empty call list means that
// the frame must reach nobody.
std::vector<Row> NoticeRows() {
    std::vector<Row> rows;
    auto add = [&](const char* what, Bytes f, std::vector<std::string> calls, Order o = Order::Grouped) {
        rows.push_back({what, std::move(f), std::move(calls), o});
    };
    // Units.
    add("10147", N(10147, [](CMsgBuffer& b) { WriteVunInfo(b, Vun(L"V1")); b.WriteInt32(5); }), {"OnAddVunNotice(vun:V1,5)"});
    add("10148", N(10148, [](CMsgBuffer& b) { WriteVunInfo(b, Vun(L"V1")); b.WriteInt32(6); }), {"OnNotice10148(vun:V1,6)"});
    add("10149", N(10149, [](CMsgBuffer& b) { Strs(b, {L"a", L"b"}); }), {"OnDeleteVunNotice(a,b)"});
    add("10150", N(10150, [](CMsgBuffer& b) { WriteVunInfo(b, Vun(L"V1")); b.WriteString(L"s"); }),
        {"OnUpdateVunNotice(vun:V1,s)"});
    // The two numbers arrive as 3, 4 and are handed on as 4, 3.
    add("10151", N(10151, [](CMsgBuffer& b) { Strs(b, {L"a", L"b", L"c"}); b.WriteInt32(3).WriteInt32(4); }),
        {"OnUpdateVunPosNotice(a,b,4,3)"});
    add("10152", N(10152, [](CMsgBuffer& b) { Strs(b, {L"a", L"b"}); }), {"OnRecycleVunNotice(a,b)"});
    // 10152 and 10153 end in the same operation; the different texts tell the two rows apart.
    add("10153", N(10153, [](CMsgBuffer& b) { Strs(b, {L"c", L"d"}); }), {"OnRecycleVunNotice(c,d)"});
    add("10154", N(10154, [](CMsgBuffer& b) { Strs(b, {L"a", L"b"}); }), {"OnNotice10154(a,b)"});
    add("10155", N(10155, [](CMsgBuffer& b) { Strs(b, {L"a", L"b"}); }), {"OnNotice10155(a,b)"});
    add("10156", N(10156, [](CMsgBuffer& b) { Strs(b, {L"a", L"b"}); }), {"OnVunChangedNotice(a,b)"});
    // Folders.
    add("10157", N(10157, [](CMsgBuffer& b) { WriteLiteratureFolder(b, Folder(L"F1")); }), {"OnAddCategoryNotice(folder:F1)"});
    add("10158", N(10158, [](CMsgBuffer& b) { WriteLiteratureFolder(b, Folder(L"F2")); }),
        {"OnUpdateCategoryNotice(folder:F2)"});
    // A final 1 adds a second call, made from the first, third and fourth text; b is left out.
    // With 0, as in the next row, only the delete call remains.
    add("10159 n=1", N(10159, [](CMsgBuffer& b) { Strs(b, {L"a", L"b", L"c", L"d"}); b.WriteInt32(1); }),
        {"OnDeleteCategoryNotice(a,b,c,d)", "OnNotice10193(a,c,d)"});
    add("10159 n=0", N(10159, [](CMsgBuffer& b) { Strs(b, {L"a", L"b", L"c", L"d"}); b.WriteInt32(0); }),
        {"OnDeleteCategoryNotice(a,b,c,d)"});
    add("10160", N(10160, [](CMsgBuffer& b) { Strs(b, {L"a", L"b", L"c", L"d"}); }), {"OnDeleteCategoryNotice(a,b,c,d)"});
    // Literature.
    add("10161", N(10161, [](CMsgBuffer& b) {
            SLiteratureRelate r;
            r.nMask = -1;
            r.sLiterGuid = L"R1";
            WriteLiteratureRelate(b, r);
        }),
        {"OnUpdateLiteratureAppendixNotice(relate:R1)"});
    add("10162", N(10162, [](CMsgBuffer& b) { WriteLiteratureInfo(b, Liter(L"L1")); b.WriteString(L"F7"); }),
        {"OnUpdateLiteratureInfoNotice(liter:L1@V1)"});
    add("10162 unit from the folder link",
        N(10162, [](CMsgBuffer& b) { WriteLiteratureInfo(b, Liter(L"L1", L"")); b.WriteString(L"F7"); }),
        {"OnUpdateLiteratureInfoNotice(liter:L1@U-F7)"});
    // Without a unit from either the record or the link the whole notice is dropped.
    add("10162 link not found",
        N(10162, [](CMsgBuffer& b) { WriteLiteratureInfo(b, Liter(L"L1", L"")); b.WriteString(L"missing"); }), {});
    add("10163", N(10163, [](CMsgBuffer& b) { WriteLiteratureInfo(b, Liter(L"L1")); b.WriteString(L"s"); }),
        {"OnDownloadLiteratureNotice(liter:L1@V1,s)"});
    add("10164", N(10164, [](CMsgBuffer& b) { Strs(b, {L"p", L"u", L"n"}); }), {"OnUpdateLiteraturePathNotice(p,u,n)"});
    // A list is split into one call for each record, in list order.
    add("10165", N(10165, [](CMsgBuffer& b) { Records(b, std::vector<SLiteratureInfo>{Liter(L"L1"), Liter(L"L2")}); }),
        {"OnUpdateLiteratureInfoNotice(liter:L1@V1)", "OnUpdateLiteratureInfoNotice(liter:L2@V1)"});
    add("10166", N(10166, [](CMsgBuffer& b) { WriteLiteratureInfo(b, Liter(L"L1")); Strs(b, {L"f", L"u"}); }),
        {"OnAddLiteratureNotice(liter:L1@V1,f,u)"});
    add("10167", N(10167, [](CMsgBuffer& b) { WriteLiteratureInfo(b, Liter(L"L1")); Strs(b, {L"f", L"u"}); }),
        {"OnAddCategoryLiteraNotice(liter:L1@V1,f,u)"});
    add("10168", N(10168, [](CMsgBuffer& b) {
            // The two texts stand behind the records but belong to each of the calls, so the list
            // has to be read to its end before the first call can be made.
            Records(b, std::vector<SLiteratureInfo>{Liter(L"L1"), Liter(L"L2"), Liter(L"L3")});
            Strs(b, {L"f", L"u"});
        }),
        {"OnAddLiteratureNotice(liter:L1@V1,f,u)", "OnAddLiteratureNotice(liter:L2@V1,f,u)",
         "OnAddLiteratureNotice(liter:L3@V1,f,u)"});
    add("10168 empty", N(10168, [](CMsgBuffer& b) { b.WriteInt32(0); Strs(b, {L"f", L"u"}); }), {});
    // The calls mix the leading texts with the link: literature id, a, b, folder id for the
    // delete, and the link's own id for 10193.
    add("10169", N(10169, [](CMsgBuffer& b) { Strs(b, {L"a", L"b"}); WriteCategoryLiteraInfo(b, Link(L"K1", L"F1", L"L1", 0)); }),
        {"OnDeleteLiteratureNotice(L1,a,b,F1)", "OnNotice10193(K1,a,b)"});
    add("10169 removed link",
        N(10169, [](CMsgBuffer& b) { Strs(b, {L"a", L"b"}); WriteCategoryLiteraInfo(b, Link(L"K1", L"F1", L"L1", 1)); }),
        {"OnDeleteLiteratureNotice(L1,a,b,F1)"});
    add("10170", N(10170, [](CMsgBuffer& b) { Strs(b, {L"a", L"b", L"c", L"d"}); }), {"OnNotice10170(a,b,c,d)"});
    add("10171", N(10171, [](CMsgBuffer& b) { Strs(b, {L"a", L"b", L"c", L"d"}); }), {"OnDeleteLiteratureNotice(a,b,c,d)"});
    add("10172", N(10172, [](CMsgBuffer& b) {
            // The removed flag is judged for each link. K1 gives two calls and K2, which is
            // removed, only one; K1's pair is complete before K2's call.
            Records(b, std::vector<SCategoryLiteraInfo>{Link(L"K1", L"F1", L"L1", 0), Link(L"K2", L"F2", L"L2", 1)});
            Strs(b, {L"a", L"b"});
        }),
        {"OnDeleteLiteratureNotice(L1,a,b,F1)", "OnNotice10193(K1,a,b)", "OnDeleteLiteratureNotice(L2,a,b,F2)"});
    // The text precedes the list on the wire but is the last argument of the call.
    add("10174", N(10174, [](CMsgBuffer& b) { b.WriteString(L"s"); Records(b, std::vector<SLiteratureInfo>{Liter(L"L1")}); }),
        {"OnLiteratureFileNotice(liter:L1@V1,s)"});
    // Notes.
    add("10175", N(10175, [](CMsgBuffer& b) {
            WriteNoteInfo(b, Note(L"N1"));
            // The count covers only x and y, which form the list in braces; a and b are separate
            // arguments.
            b.WriteInt32(2);
            Strs(b, {L"x", L"y", L"a", L"b"});
        }),
        {"OnAddNoteNotice(note:N1,{x|y},a,b)"});
    // The default mask of -1 includes bit 0x1000, and so the text is reported in a second call.
    // The next row's 0x0FFF lacks just that bit among the low thirteen.
    add("10176 with bit 0x1000", N(10176, [](CMsgBuffer& b) { WriteNoteInfo(b, Note(L"N1")); b.WriteString(L"s"); }),
        {"OnUpdateNoteNotice(note:N1)", "OnNotice10178(s)"});
    add("10176 without it", N(10176, [](CMsgBuffer& b) { WriteNoteInfo(b, Note(L"N1", 0x0FFF)); b.WriteString(L"s"); }),
        {"OnUpdateNoteNotice(note:N1)"});
    add("10177", N(10177, [](CMsgBuffer& b) { WriteNoteInfo(b, Note(L"N1")); }), {"OnAddNoteConflictNotice(note:N1)"});
    // The frame carries only ids, so the note record for the recycle call has to be fetched. The
    // final 0 of the delete call is not in the frame either.
    add("10179", N(10179, [](CMsgBuffer& b) { b.WriteInt32(2); Strs(b, {L"N1", L"N2", L"A", L"B"}); }),
        {"OnDeleteNoteNotice(N1,A,B,0)", "OnRecycleNoteNotice(note:N1,A,B)", "OnDeleteNoteNotice(N2,A,B,0)",
         "OnRecycleNoteNotice(note:N2,A,B)"});
    add("10180", N(10180, [](CMsgBuffer& b) { Strs(b, {L"N5", L"U", L"usr"}); b.WriteInt32(1); }),
        {"OnDeleteNoteNotice(N5,U,usr,1)", "OnRecycleNoteNotice(note:N5,U,usr)"});
    // This id finds no note. The delete call needs only the ids and is still made; the recycle
    // call needs the record and is left out.
    add("10180 note not found", N(10180, [](CMsgBuffer& b) { Strs(b, {L"short", L"U", L"usr"}); b.WriteInt32(0); }),
        {"OnDeleteNoteNotice(short,U,usr,0)"});
    // Here the record comes with the frame, so its id serves the delete call and the record itself
    // the recycle call.
    add("10181", N(10181, [](CMsgBuffer& b) { WriteNoteInfo(b, Note(L"N1")); Strs(b, {L"a", L"b"}); b.WriteInt32(2); }),
        {"OnDeleteNoteNotice(N1,a,b,2)", "OnRecycleNoteNotice(note:N1,a,b)"});
    add("10182", N(10182, [](CMsgBuffer& b) { Strs(b, {L"a", L"b", L"c"}); b.WriteInt32(3); }), {"OnDeleteNoteNotice(a,b,c,3)"});
    add("10183", N(10183, [](CMsgBuffer& b) { Strs(b, {L"a", L"b"}); }), {"OnDownloadNoteNotice(a,b)"});
    // Labels.
    add("10184", N(10184, [](CMsgBuffer& b) { Strs(b, {L"a", L"b", L"c", L"d"}); }), {"OnAddLabelNotice(a,b,c,d)"});
    add("10185", N(10185, [](CMsgBuffer& b) { Strs(b, {L"a", L"b", L"c", L"d"}); }), {"OnLabelChangedNotice(a,b,c,d)"});
    add("10186", N(10186, [](CMsgBuffer& b) { Strs(b, {L"a", L"b", L"c", L"d"}); }), {"OnDeleteLabelNotice(a,b,c,d)"});
    add("10187", N(10187, [](CMsgBuffer& b) { Strs(b, {L"a", L"b", L"c", L"d"}); }), {"OnDownloadDeleteLabelNotice(a,b,c,d)"});
    add("10188", N(10188, [](CMsgBuffer& b) { Strs(b, {L"a", L"b"}); }), {"OnDeleteAllLabelNotice(a,b)"});
    // Recycle bin.
    add("10189", N(10189, [](CMsgBuffer& b) { WriteNoteInfo(b, Note(L"N1")); }),
        {"OnRestoreRecycleNoteNotice(N1,V1)", "OnAddNoteNotice(note:N1,{},V1,usr)"});
    add("10190", N(10190, [](CMsgBuffer& b) { Strs(b, {L"a", L"b", L"c"}); }), {"OnDeleteRecycleNoteNotice(a,b,c)"});
    // Returns a payload writer for the given kind. Only kind 1 is followed by a literature record
    // and a text, so the reader must look at the kind before it reads on.
    auto restore = [](int32_t kind) {
        return [kind](CMsgBuffer& b) {
            Records(b, std::vector<SLiteratureFolder>{Folder(L"F1"), Folder(L"F2")});
            Strs(b, {L"i", L"u", L"n"});
            b.WriteInt32(kind);
            if (kind == 1) {
                WriteLiteratureInfo(b, Liter(L"L1"));
                b.WriteString(L"d");
            }
        };
    };
    // The first call goes to both observers. After that observer 0 gets the two folders and the
    // literature before observer 1 gets anything more, which a Grouped row could not express.
    add("10191 kind 1", N(10191, restore(1)),
        {"0:OnRecycleItemNotice(i,u,n,1)", "1:OnRecycleItemNotice(i,u,n,1)", "0:OnAddCategoryNotice(folder:F1)",
         "0:OnAddCategoryNotice(folder:F2)", "0:OnAddLiteratureNotice(liter:L1@V1,d,u)", "1:OnAddCategoryNotice(folder:F1)",
         "1:OnAddCategoryNotice(folder:F2)", "1:OnAddLiteratureNotice(liter:L1@V1,d,u)"},
        Order::Explicit);
    // The same walk without a literature record: the last call for an observer is the restore
    // notice with the three texts.
    add("10191 kind 0", N(10191, restore(0)),
        {"0:OnRecycleItemNotice(i,u,n,0)", "1:OnRecycleItemNotice(i,u,n,0)", "0:OnAddCategoryNotice(folder:F1)",
         "0:OnAddCategoryNotice(folder:F2)", "0:OnRestoreRecycleItemNotice(i,u,n)", "1:OnAddCategoryNotice(folder:F1)",
         "1:OnAddCategoryNotice(folder:F2)", "1:OnRestoreRecycleItemNotice(i,u,n)"},
        Order::Explicit);
    // With this result code the folders and the literature are in the frame but are not announced;
    // only the first call is made.
    add("10191 already exists", N(10191, restore(1), 0x20001F4A), {"OnRecycleItemNotice(i,u,n,1)"});
    add("10192", N(10192, [](CMsgBuffer& b) { Strs(b, {L"i", L"u", L"n"}); b.WriteInt32(4); }),
        {"OnRecycleItemNotice(i,u,n,4)"});
    add("10193", N(10193, [](CMsgBuffer& b) { Strs(b, {L"i", L"u", L"n"}); }), {"OnNotice10193(i,u,n)"});
    // Inner notices.
    add("10194 inner 10209", N(10194, [](CMsgBuffer& b) { b.WriteInt32(7).WriteInt32(10209); }), {"OnNotice10209()"});
    // 10194 wraps another notice, whose id is its second number. The list y, x, y arrives as a
    // sorted set without the duplicate, <x|y>, and moves in front of a and b.
    add("10194 inner 10208", N(10194, [](CMsgBuffer& b) {
            b.WriteInt32(7).WriteInt32(10208);
            Strs(b, {L"a", L"b"});
            b.WriteInt32(3);
            Strs(b, {L"y", L"x", L"y"});
        }),
        {"OnNotice10208(<x|y>,a,b)"});
    // 10147 is a notice in its own right, but not one that may come wrapped in 10194, so nobody is
    // called.
    add("10194 inner id of another kind", N(10194, [](CMsgBuffer& b) { b.WriteInt32(7).WriteInt32(10147); }), {});
    add("10195 inner 10209", N(10195, [](CMsgBuffer& b) {
            // In 10195 the inner id comes first. The fields after it do not show in the call, but
            // they are written in full so that the frame can be read to its end.
            b.WriteInt32(10209);
            WriteWebApiResult(b, SWebApiResult{});
            b.WriteInt32(1);
            Strs(b, {L"g", L"p", L"t", L"u", L"m", L"v"});
            b.WriteInt32(0).WriteInt32(0);
            b.WriteString(L"s");
        }),
        {"OnNotice10209()"});
    add("10196 inner 10209", N(10196, [](CMsgBuffer& b) {
            // 10196 has the inner id second, as 10194 does, and then a download task and a list of
            // units.
            b.WriteInt32(7).WriteInt32(10209);
            TaskDownload t;
            t.nType = 1;
            WriteTaskDownload(b, t);
            b.WriteInt32(1);
            WriteVunInfo(b, Vun(L"V1"));
        }),
        {"OnNotice10209()"});
    // Web sync.
    add("10197 note", N(10197, [](CMsgBuffer& b) { b.WriteInt32(32); WriteNoteInfo(b, Note(L"N1")); }),
        {"OnNotice10197(note:N1)"});
    // Step 32 is followed by a note; step 8 has no payload and leads to no call.
    add("10197 other step", N(10197, [](CMsgBuffer& b) { b.WriteInt32(8); }), {});
    // The argument is a flag, not the number: 0 is reported as 1, and 5 in the next row as 0.
    add("10198 n=0", N(10198, [](CMsgBuffer& b) { b.WriteInt32(0); }), {"OnOffLineNotice(1)"});
    add("10198 n=5", N(10198, [](CMsgBuffer& b) { b.WriteInt32(5); }), {"OnOffLineNotice(0)"});
    add("10199", N(10199, [](CMsgBuffer&) {}), {"OnSyncTaskRunNotice()"});
    add("10200", N(10200, [](CMsgBuffer&) {}), {"OnSyncTaskStopNotice()"});
    add("10201", N(10201, [](CMsgBuffer& b) { b.WriteInt32(9).WriteString(L"s"); }), {"OnSyncFailedNotice(9,s)"});
    // Downloads.
    add("10202", N(10202, [](CMsgBuffer& b) { Strs(b, {L"a", L"b"}); WriteDownloadInfo(b, Dl(L"D1")); }),
        {"OnUpdateDownloadInfoNotice(dl:D1,a,b)"});
    // Unlike the literature lists, these records stay together in a single call.
    add("10203", N(10203, [](CMsgBuffer& b) { Strs(b, {L"a", L"b"}); Records(b, std::vector<SDownloadInfo>{Dl(L"D1"), Dl(L"D2")}); }),
        {"OnAddDownloadInfoNotice([dl:D1|dl:D2],a,b)"});
    add("10204", N(10204, [](CMsgBuffer& b) { Strs(b, {L"a", L"b", L"c"}); }), {"OnDeleteDownloadInfoNotice(a,b,c)"});
    // Deletions are split again: one call for m1 and one for m2, each with the same two texts.
    add("10205", N(10205, [](CMsgBuffer& b) { b.WriteInt32(2); Strs(b, {L"m1", L"m2", L"a", L"b"}); }),
        {"OnDeleteDownloadInfoNotice(m1,a,b)", "OnDeleteDownloadInfoNotice(m2,a,b)"});
    // The middle text is read but not passed on.
    add("10206", N(10206, [](CMsgBuffer& b) { Strs(b, {L"a", L"b", L"c"}); }), {"OnNotice10206(a,c)"});
    // Again b is left out. The number moves behind c, and the list is not part of the call.
    add("10207", N(10207, [](CMsgBuffer& b) {
            Strs(b, {L"a", L"b"});
            b.WriteInt32(3);
            b.WriteString(L"c");
            SPushLiterature p;
            p.sPushInfoGuid = L"P1";
            Records(b, std::vector<SPushLiterature>{p});
        }),
        {"OnNotice10207(a,c,3)"});
    // 4000000000 does not fit an int32 and goes over the wire as -294967296. The expected call
    // shows that the receiver must read it as unsigned.
    add("10210", N(10210, [](CMsgBuffer& b) { b.WriteInt32(static_cast<int32_t>(4000000000u)).WriteInt32(2); }),
        {"OnStorageFullNotice(4000000000,2)"});
    add("10211", N(10211, [](CMsgBuffer& b) { b.WriteInt32(5).WriteString(L"s"); }), {"OnUploadFailedNotice(5,s)"});
    // The kind and the second text are reported. Register() relies on this form when it waits for
    // "OnClientRegistNotice(4,two)".
    add("10212", N(10212, [](CMsgBuffer& b) {
            SClientInfo c;
            c.nClientKind = 4;
            c.sText1 = L"one";
            c.sText2 = L"two";
            WriteClientInfo(b, c);
        }),
        {"OnClientRegistNotice(4,two)"});
    // Relays.
    add("10214", N(10214, [](CMsgBuffer& b) {
            b.WriteString(L"s");
            SLibraryLabelInfo r;
            r.sField0 = L"lab";
            Records(b, std::vector<SLibraryLabelInfo>{r});
        }),
        {"OnRelayNotice10214(s,[lab])"});
    add("10215", N(10215, [](CMsgBuffer& b) {
            // The relay rows set one visible field in each record, enough to show that the list
            // was decoded as the right type and came after the leading texts.
            Strs(b, {L"a", L"b"});
            SLibraryColumnInfo r;
            r.sField0 = L"col";
            Records(b, std::vector<SLibraryColumnInfo>{r});
        }),
        {"OnRelayNotice10215(a,b,[col])"});
    add("10216", N(10216, [](CMsgBuffer& b) {
            Strs(b, {L"a", L"b"});
            SLibraryChildColumnInfo r;
            r.sField0 = L"child";
            Records(b, std::vector<SLibraryChildColumnInfo>{r});
        }),
        {"OnRelayNotice10216(a,b,[child])"});
    add("10217", N(10217, [](CMsgBuffer& b) { Strs(b, {L"a", L"b"}); Records(b, std::vector<SLiteratureInfo>{Liter(L"L1")}); }),
        {"OnRelayNotice10217(a,b,[liter:L1@V1])"});
    add("10218", N(10218, [](CMsgBuffer& b) {
            b.WriteString(L"s");
            SSubjectLibColumnInfo r;
            r.nMask = -1;
            r.sField0 = L"subj";
            Records(b, std::vector<SSubjectLibColumnInfo>{r});
        }),
        {"OnRelayNotice10218(s,[subj])"});
    add("10219", N(10219, [](CMsgBuffer& b) {
            Strs(b, {L"a", L"b"});
            b.WriteInt32(8);
            Records(b, std::vector<SLiteratureInfo>{Liter(L"L1"), Liter(L"L2")});
        }),
        {"OnRelayNotice10219(a,b,8,[liter:L1@V1|liter:L2@V1])"});
    // The ids come first on the wire and the number after them; the call has the number first.
    add("10220", N(10220, [](CMsgBuffer& b) {
            b.WriteInt32(2);
            Strs(b, {L"g1", L"g2"});
            b.WriteInt32(4);
            SCommentInfo c;
            c.nMask = -1;
            c.sCommentId = L"C1";
            Records(b, std::vector<SCommentInfo>{c});
        }),
        {"OnCommentResultNotice(4,<g1|g2>,[C1])"});
    add("10221", N(10221, [](CMsgBuffer& b) {
            b.WriteString(L"s");
            SKnowledgeCategoryInfo k;
            k.sCategoryId = L"K1";
            Records(b, std::vector<SKnowledgeCategoryInfo>{k});
        }),
        {"OnRelayNotice10221(s,[K1])"});
    add("10222", N(10222, [](CMsgBuffer& b) {
            b.WriteString(L"s");
            b.WriteInt32(6);
            SViewKnowledgeInfo k;
            k.nMask = -1;
            k.sTitle = L"T1";
            Records(b, std::vector<SViewKnowledgeInfo>{k});
        }),
        {"OnRelayNotice10222(s,6,[T1])"});
    add("10223", N(10223, [](CMsgBuffer& b) { Strs(b, {L"a", L"b"}); }), {"OnSolveConflictNotice(a,b)"});
    // Uses 2 and "s", so it cannot be confused with the marker, which is also a 10224 but carries
    // -1 and "end".
    add("10224", N(10224, [](CMsgBuffer& b) { b.WriteInt32(2).WriteString(L"s"); }), {"OnReLoadTree(2,s)"});
    return rows;
}

// An end mark that is itself a notice. It travels the same way as the frames under test, so once
// it has arrived everything sent before it has been handled, including frames that must cause no
// call.
const Bytes& Marker() {
    static const Bytes m = N(10224, [](CMsgBuffer& b) { b.WriteInt32(-1).WriteString(L"end"); });
    return m;
}

Bytes Join(const Bytes& a, const Bytes& b) {
    Bytes out(a);
    out.insert(out.end(), b.begin(), b.end());
    return out;
}

class NoticeTest : public ::testing::Test {
protected:
    FakeVault vault;
    CallLog log;
    Recorder obs[2];  // obs[0] has the lower address
    ISwitchboard* sb = nullptr;

    void SetUp() override {
        ASSERT_TRUE(vault.Start());
        ISwitchboard::Initialize(-1);
        sb = &ISwitchboard::Instance();
        log.thread = GetCurrentThreadId();
        obs[0].Bind(&log, "0");
        obs[1].Bind(&log, "1");
    }
    void TearDown() override {
        sb->DetachDataNotice(&obs[0]);
        sb->DetachDataNotice(&obs[1]);
        ISwitchboard::Uninitialize();
        vault.Stop();
    }
    // The higher address is attached first, so logs that start with observer 0 prove the order by
    // address and not by attachment.
    void AttachBoth() {
        sb->AttachDataNotice(&obs[1]);
        sb->AttachDataNotice(&obs[0]);
    }
    // Registers this process; with observers attached, waits for the notice of it.
    void Register(const char* heardBy = "1:OnClientRegistNotice(4,two)") {
        // The registration is itself announced as a notice. It is waited for and then cleared, or
        // it would turn up among the calls of the first frame a test sends.
        ASSERT_EQ(sb->RegistClient(4, L"one", L"two", 0), 0);
        if (heardBy) {
            EXPECT_TRUE(PumpUntil([&] { return log.Contains(heardBy); }));
        }
        log.Take();
    }
    // Sends the bytes followed by the marker, in one write, and returns what the observers
    // got before the marker.
    std::vector<std::string> Deliver(const Bytes& bytes, const char* endOf = "1:OnReLoadTree(-1,end)") {
        // One write puts the frame and the marker next to each other in the stream, so the
        // receiver must also find the boundary between them.
        vault.SendToRegistered(Join(bytes, Marker()));
        // Calls arrive through the message window of this thread, so it has to pump while it
        // waits. Observer 1 gets the marker last; waiting for it means that observer 0 has it too.
        EXPECT_TRUE(PumpUntil([&] { return log.Contains(endOf); }));
        // The marker's entries, one for each attached observer, stand at the end and are taken off
        // from there. Looking only at the end leaves a marker in the wrong place visible to the
        // caller.
        auto calls = log.Take();
        while (!calls.empty() && calls.back().find("OnReLoadTree(-1,end)") != std::string::npos) calls.pop_back();
        return calls;
    }
};

}  // namespace

TEST_F(NoticeTest, EveryRowReachesItsOperationOnTheWindowThread) {
    AttachBoth();
    Register();
    // All rows use one registered connection, so a frame read too short or too far would also
    // spoil the rows after it.
    for (const Row& row : NoticeRows()) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(Deliver(row.frame), Expand(row));
    }
    // Checked once at the end, as it covers the calls of all rows.
    EXPECT_FALSE(log.wrongThread);
}

TEST_F(NoticeTest, FramesSentOneByteAtATimeArriveWhole) {
    AttachBoth();
    Register();
    vault.SetByteByByte(true);
    auto rows = NoticeRows();
    Bytes all;
    std::vector<std::string> expected;
    // Three different shapes in one stream: a record with a number, a frame that needs a look-up
    // of its unit, and plain texts with a number. All three cause calls, so a lost frame would be
    // missed in the result.
    for (int i : {0, 17, 40}) {
        all = Join(all, rows[i].frame);
        for (auto& c : Expand(rows[i])) expected.push_back(c);
    }
    EXPECT_EQ(Deliver(all), expected);
}

TEST(NoticeIds, FramesAreTheRangeWithoutTheIdsMadeInsideAClient) {
    // Written from the wire: 10147 to 10224 are notices except the five ids that are only made
    // inside a client (split notices and the inner ids of 10194).
    for (int32_t id = 10140; id <= 10230; ++id) {
        // The loop starts seven ids below the range and ends six above it, so both edges are
        // tested from either side.
        const bool inner = id == 10173 || id == 10178 || id == 10208 || id == 10209 || id == 10213;
        EXPECT_EQ(IsVaultNoticeFrame(id), id >= 10147 && id <= 10224 && !inner) << id;
    }
    // 10224 - 10147 + 1 = 78: the count includes the five inner ids, although they are not valid
    // as frames.
    EXPECT_EQ(kVaultNoticeCount, 78u);
    EXPECT_EQ(VaultNoticeId(VaultNotice::AddVun), 10147);
    EXPECT_EQ(VaultNoticeId(VaultNotice::ReLoadTree), 10224);
}

TEST_F(NoticeTest, IdsThatAreNotNoticesAreNotDispatched) {
    AttachBoth();
    Register();
    Bytes frames;
    // The frames are well formed and only their ids are wrong. The marker behind them must still
    // be found, so they have to be skipped by their full length.
    for (int32_t id : {10173, 10178, 10208, 10209, 10213})
        frames = Join(frames, N(id, [](CMsgBuffer& b) { b.WriteInt32(10209); Strs(b, {L"a", L"b", L"c"}); }));
    EXPECT_TRUE(Deliver(frames).empty());
}

TEST_F(NoticeTest, MalformedFramesAreDroppedAndTheProcessGoesOn) {
    AttachBoth();
    Register();
    Bytes cut = N(10147, [](CMsgBuffer& b) { WriteVunInfo(b, Vun(L"V1")); });  // n missing
    Bytes tiny = FrameWriter().Int(10150).Bytes();                             // no result, no kind
    // Announces a million records with nothing behind the count; the reader must find this out
    // from the bytes left in the frame.
    Bytes badCount = N(10168, [](CMsgBuffer& b) { b.WriteInt32(1000000); });
    EXPECT_TRUE(Deliver(Join(Join(cut, tiny), badCount)).empty());
    // The same switchboard still gets an answer, so the dropped frames have not upset request
    // handling.
    EXPECT_EQ(sb->TestConnect(), 0);
}

TEST_F(NoticeTest, WithoutObserversNoticesAreConsumedUnread) {
    // The notices come before the registration's reply on its connection: they have been read,
    // with nobody observing, by the time the registration returns.
    vault.SetNoticesBeforeRegistrationReply(true);
    // An ordinary 10147 frame, which would cause a call if anybody were attached.
    vault.SetNoticesOnRegistration({NoticeRows()[0].frame});
    // Null skips the wait: with no observers the registration notice would not be logged and the
    // wait could only time out.
    Register(nullptr);
    EXPECT_EQ(sb->TestConnect(), 0);  // replies still reach their callers
    AttachBoth();
    // Sends just the marker. An empty result shows that the earlier notice was not kept for
    // observers who attach later.
    EXPECT_TRUE(Deliver({}).empty());
}

TEST_F(NoticeTest, ObserversDetachingDuringADispatch) {
    // These observers are local to the test and TearDown does not know them, so r[1], the one
    // still attached at the end, is detached here.
    Recorder r[3];  // ascending addresses
    for (int i = 2; i >= 0; --i) {
        r[i].Bind(&log, std::to_string(i));
        sb->AttachDataNotice(&r[i]);
        sb->AttachDataNotice(&r[i]);  // twice is once
    }
    // Waits for the observer with the highest address, so that all three have had the registration
    // notice before the log is cleared.
    Register("2:OnClientRegistNotice(4,two)");
    // The first detaches itself and the last before its turn; the walk goes on.
    r[0].onNextCall = [&] {
        sb->DetachDataNotice(&r[0]);
        sb->DetachDataNotice(&r[2]);
    };
    // Only r[1] is left for the marker, so the wait is for its entry alone.
    vault.SendToRegistered(Join(N(10199, [](CMsgBuffer&) {}), Marker()));
    ASSERT_TRUE(PumpUntil([&] { return log.Contains("1:OnReLoadTree(-1,end)"); }));
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"0:OnSyncTaskRunNotice()", "1:OnSyncTaskRunNotice()",
                                                    "1:OnReLoadTree(-1,end)"}));
    sb->DetachDataNotice(&r[2]);  // detaching again is harmless
    vault.SendToRegistered(Join(N(10200, [](CMsgBuffer&) {}), Marker()));
    ASSERT_TRUE(PumpUntil([&] { return log.Contains("1:OnReLoadTree(-1,end)"); }));
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"1:OnSyncTaskStopNotice()", "1:OnReLoadTree(-1,end)"}));
    sb->DetachDataNotice(&r[1]);
}

TEST_F(NoticeTest, AHandMadeNoticeWithTheWrongTextCountCallsNobody) {
    AttachBoth();
    // 10149 reads two texts; three must not be cut down to two and delivered.
    auto* n = new CommandNotice;
    n->nId = 10149;
    n->data1 = std::vector<std::wstring>{L"a", L"b", L"c"};
    sb->OnNoticeMessage(n);
    auto* m = new CommandNotice;  // a holder of another type than its branch reads
    m->nId = 10150;
    m->data1 = std::wstring(L"not a record");
    sb->OnNoticeMessage(m);
    EXPECT_EQ(log.Size(), 0u);
}

TEST_F(NoticeTest, Notice10213MakesTheDownloadServiceRegisterAgain) {
    // The download service's notify port.
    struct Listener : ISocketServerHandler {
        // m guards text and closed, which the handler callbacks write and the test reads.
        CSocketServer server;
        std::mutex m;
        std::condition_variable cv;
        std::string text;
        bool closed = false;
        void OnBytesReceived(CSocketWrap&, const BYTE* b, DWORD n, SOCKET) override {
            std::lock_guard<std::mutex> g(m);
            // Appended rather than assigned, because a stream socket may deliver the text in
            // several pieces.
            text.append(reinterpret_cast<const char*>(b), n);
        }
        void OnConnectionClosed(CSocketWrap&) override {
            std::lock_guard<std::mutex> g(m);
            closed = true;
            cv.notify_all();
        }
    } listener;
    listener.server.SetHandler(&listener);
    std::wstring port = std::to_wstring(vemo::platform::LoopbackPort(9530));
    ASSERT_TRUE(listener.server.Start(L"127.0.0.1", port.c_str(), AF_INET, SOCK_STREAM, 0));
    AttachBoth();
    Register();
    // The inner 10213 is for the switchboard itself: the observers hear nothing, and its effect
    // shows on the listener's port.
    EXPECT_TRUE(Deliver(N(10194, [](CMsgBuffer& b) { b.WriteInt32(0).WriteInt32(10213); })).empty());
    {
        std::unique_lock<std::mutex> g(listener.m);
        // The text is compared only after the connection has closed, when no more pieces can
        // follow. The predicate also covers a close that happened before the wait began.
        ASSERT_TRUE(listener.cv.wait_for(g, std::chrono::seconds(20), [&] { return listener.closed; }));
        EXPECT_EQ(listener.text, "FetchHub Regist");
    }
    // The server calls back into listener, so it is stopped before listener goes out of scope.
    listener.server.Stop(INFINITE);
}

TEST_F(NoticeTest, RelaysComeBackAsNotices) {
    AttachBoth();
    Register();
    SLibraryLabelInfo label;
    label.sField0 = L"lab";
    EXPECT_EQ(sb->RelayNotice10214(L"s", {std::make_shared<SLibraryLabelInfo>(label)}), 0);
    // The relay call returns before the notice is back, so the test pumps until both observers
    // have logged it.
    ASSERT_TRUE(PumpUntil([&] { return log.Size() >= 2; }));
    EXPECT_EQ(log.Take(), Expand({"", {}, {"OnRelayNotice10214(s,[lab])"}}));
    // 10216 is also posted locally: it arrives twice.
    SLibraryChildColumnInfo child;
    child.sField0 = L"child";
    EXPECT_EQ(sb->RelayNotice10216(L"a", L"b", {std::make_shared<SLibraryChildColumnInfo>(child)}), 0);
    // Two arrivals for two observers make four entries. They are identical in text, so it does not
    // matter which arrival comes first.
    ASSERT_TRUE(PumpUntil([&] { return log.Size() >= 4; }));
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"0:OnRelayNotice10216(a,b,[child])", "1:OnRelayNotice10216(a,b,[child])",
                                                    "0:OnRelayNotice10216(a,b,[child])", "1:OnRelayNotice10216(a,b,[child])"}));
}

TEST_F(NoticeTest, EmptyRelayListsAreRefusedBeforeAnyRequest) {
    // An arbitrary value that shows whether a refused call touches the last error.
    SetLastError(123);
    EXPECT_EQ(sb->RelayNotice10221(L"s", {}), SWB_ERR_PARAMETER);
    EXPECT_EQ(GetLastError(), 123u);
    EXPECT_EQ(sb->RelayNotice10222(L"s", 1, {}), SWB_ERR_PARAMETER);
    EXPECT_EQ(GetLastError(), 123u);
    // 10221 and 10222 return the code but leave the last error at 123. 10214 sets it as well, and
    // the error text follows from it.
    EXPECT_EQ(sb->RelayNotice10214(L"s", {}), SWB_ERR_PARAMETER);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(SWB_ERR_PARAMETER));
    EXPECT_EQ(sb->GetLastErrorText(), L"参数错误");
    EXPECT_EQ(sb->RelayCommentResult({}, 0, {}), SWB_ERR_PARAMETER);
    EXPECT_TRUE(vault.Requests().empty());
}
