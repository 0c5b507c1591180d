// The records in their port-7991 layouts, checked against each record's wire table written
// out here (expected bytes are assembled by hand from the table, never by a codec).
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Common/Stream/WebRecords.h"

namespace {

using Bytes = std::vector<uint8_t>;

void PutI(Bytes& b, int32_t v) {
    uint32_t u = static_cast<uint32_t>(v);
    for (int k = 0; k < 4; ++k) b.push_back(static_cast<uint8_t>(u >> (8 * k)));
}

void PutL(Bytes& b, int64_t v) {
    uint64_t u = static_cast<uint64_t>(v);
    for (int k = 0; k < 8; ++k) b.push_back(static_cast<uint8_t>(u >> (8 * k)));
}

// ASCII texts only here: one UTF-16 unit per character.
void PutS(Bytes& b, const std::wstring& s) {
    PutI(b, static_cast<int32_t>(2 * s.size() + 2));
    for (wchar_t c : s) {
        b.push_back(static_cast<uint8_t>(c));
        b.push_back(static_cast<uint8_t>(c >> 8));
    }
    b.push_back(0);
    b.push_back(0);
}

Bytes Encoded(const CMsgBuffer& b) { return Bytes(b.GetData(), b.GetData() + b.GetLength()); }

CMsgBuffer Frame(const Bytes& bytes) {
    CMsgBuffer b;
    b.WriteBytes(bytes.data(), static_cast<DWORD>(bytes.size()));
    b.SetCursor(0);
    return b;
}

// One field of a wire table, in wire order: its presence (mask 0..2 and bit, or always), and
// its member; int-as-text members travel as their decimal text.
template <class R>
struct Slot {
    enum Kind { Str, Int, Long, IntText } kind;
    int mask;  // -1: always present
    int bit;
    std::wstring R::*s = nullptr;
    int32_t R::*i = nullptr;
    int64_t R::*l = nullptr;
};

template <class R>
Slot<R> S(std::wstring R::*m, int mask = -1, int bit = 0) {
    return {Slot<R>::Str, mask, bit, m, nullptr, nullptr};
}
template <class R>
Slot<R> I(int32_t R::*m, int mask = -1, int bit = 0) {
    return {Slot<R>::Int, mask, bit, nullptr, m, nullptr};
}
template <class R>
Slot<R> L(int64_t R::*m, int mask, int bit) {
    return {Slot<R>::Long, mask, bit, nullptr, nullptr, m};
}
template <class R>
Slot<R> T(int32_t R::*m, int mask = -1, int bit = 0) {
    return {Slot<R>::IntText, mask, bit, nullptr, m, nullptr};
}

// A record's 7991 table: version (when it has one), its masks, its fields, its codecs.
template <class R>
struct Table {
    bool versioned = true;
    std::vector<int32_t R::*> masks;
    std::vector<Slot<R>> slots;
    CMsgBuffer& (*write)(CMsgBuffer&, const R&);
    CMsgBuffer& (*read)(CMsgBuffer&, R&);
};

template <class R>
bool Present(const Slot<R>& s, const uint32_t m[3]) {
    return s.mask < 0 || ((m[s.mask] >> s.bit) & 1u) != 0;
}

// Gives every field a value of its own, derived from its wire position.
template <class R>
void FillDistinct(const Table<R>& t, R& r, int salt) {
    int pos = 0;
    for (const auto& s : t.slots) {
        ++pos;
        switch (s.kind) {
            case Slot<R>::Str: r.*s.s = L"f" + std::to_wstring(pos * 10 + salt); break;
            case Slot<R>::Int:
            case Slot<R>::IntText: r.*s.i = pos * 100 + salt; break;
            case Slot<R>::Long: r.*s.l = (int64_t{pos} << 40) + salt; break;
        }
    }
}

template <class R>
Bytes Expected(const Table<R>& t, const R& r) {
    Bytes b;
    uint32_t m[3] = {0, 0, 0};
    if constexpr (requires { r.nVersion; }) PutI(b, r.nVersion);
    for (size_t k = 0; k < t.masks.size(); ++k) {
        m[k] = static_cast<uint32_t>(r.*t.masks[k]);
        PutI(b, r.*t.masks[k]);
    }
    for (const auto& s : t.slots) {
        if (!Present(s, m)) continue;
        switch (s.kind) {
            case Slot<R>::Str: PutS(b, r.*s.s); break;
            case Slot<R>::Int: PutI(b, r.*s.i); break;
            case Slot<R>::IntText: PutS(b, std::to_wstring(r.*s.i)); break;
            case Slot<R>::Long: PutL(b, r.*s.l); break;
        }
    }
    return b;
}

template <class R>
Bytes Write(const Table<R>& t, const R& r) {
    CMsgBuffer buf;
    t.write(buf, r);
    return Encoded(buf);
}

// The checks every table gets: all fields present, each presence bit alone (its field and
// only its field travels, and decoding over an old record replaces only the fields on the
// wire), round trip, and a read cut at every byte throws 242 and nothing else.
template <class R>
void CheckTable(const Table<R>& t) {
    R full;
    FillDistinct(t, full, 1);
    for (auto m : t.masks) full.*m = -1;
    ASSERT_EQ(Write(t, full), Expected(t, full)) << "all fields";

    for (size_t k = 0; k < t.masks.size(); ++k) {
        for (int bit = 0; bit < 32; ++bit) {
            R one = full;
            for (auto m : t.masks) one.*m = 0;
            one.*t.masks[k] = static_cast<int32_t>(1u << bit);
            Bytes bytes = Write(t, one);
            ASSERT_EQ(bytes, Expected(t, one)) << "mask " << k << " bit " << bit;

            R old;
            FillDistinct(t, old, 7);
            CMsgBuffer in = Frame(bytes);
            t.read(in, old);
            EXPECT_EQ(in.GetRemaining(), 0u);
            uint32_t m[3] = {0, 0, 0};
            for (size_t j = 0; j < t.masks.size(); ++j) m[j] = static_cast<uint32_t>(one.*t.masks[j]);
            R want;
            FillDistinct(t, want, 7);
            for (size_t j = 0; j < t.masks.size(); ++j) want.*t.masks[j] = one.*t.masks[j];
            for (const auto& s : t.slots) {
                if (!Present(s, m)) continue;
                if (s.s) want.*s.s = one.*s.s;
                if (s.i) want.*s.i = one.*s.i;
                if (s.l) want.*s.l = one.*s.l;
            }
            EXPECT_TRUE(old == want) << "decode over a record, mask " << k << " bit " << bit;
        }
    }

    Bytes bytes = Write(t, full);
    R back;
    CMsgBuffer in = Frame(bytes);
    t.read(in, back);
    EXPECT_TRUE(back == full) << "round trip";

    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        Bytes part(bytes.begin(), bytes.begin() + static_cast<long>(cut));
        CMsgBuffer b = Frame(part);
        R r;
        int code = 0;
        try {
            t.read(b, r);
        } catch (const CMsgBufferError& c) {
            code = c.Code();
        } catch (...) {
            code = -1;
        }
        ASSERT_EQ(code, 242) << "cut at " << cut << " of " << bytes.size();
    }
}

using LI = SLiteratureInfo;

Table<LI> LiteratureTable() {
    Table<LI> t{true, {&LI::nMask, &LI::nMask2, &LI::nMask3}, {}, WriteLiteratureInfoWeb, ReadLiteratureInfoWeb};
    auto& v = t.slots;
    v = {S(&LI::sVunGuid), S(&LI::sLiterGuid), S(&LI::sUserId)};
    std::wstring LI::*m1[] = {&LI::sDOI,       &LI::sTitle,     &LI::sAuthors,     &LI::sSource,   &LI::sStyle,
                              &LI::sType,      &LI::sPubTime,   &LI::sKeyWord,     &LI::sSummary,  &LI::sPath,
                              &LI::sLink,      &LI::sYear,      &LI::sPeriod,      &LI::sPageCount, &LI::sPage,
                              &LI::sReferenceNum, &LI::sVolume, &LI::sCity,        &LI::sDegree,   &LI::sTeacher,
                              &LI::sImportant, &LI::sMediaEn,   &LI::sEPubLocate,  &LI::sEPublisher, &LI::sETitle,
                              &LI::sMedia,     &LI::sISSN,      &LI::sCountry,     &LI::sVersions};
    for (int b = 0; b < 29; ++b) v.push_back(S(m1[b], 0, b));
    v.push_back(I(&LI::nDownloadNum, 0, 29));
    std::wstring LI::*m2[] = {&LI::sPrints,       &LI::sPubLocate,      &LI::sEAuthor,
                              &LI::sCountryEn,    &LI::sVersionEn,      &LI::sMediaAddressEn,
                              &LI::sDegreeType,   &LI::sDepartment,     &LI::sApplicationNum,
                              &LI::sPublicationDate, &LI::sInternationalClassification, &LI::sDutyPersonEn,
                              &LI::sModifiedDate, &LI::sPublisher,      &LI::sAccessedTime, &LI::sLCID};
    for (int b = 0; b < 16; ++b) v.push_back(S(m2[b], 1, b));
    v.push_back(S(&LI::sInternationalDOI, 1, 17));
    v.push_back(S(&LI::sFileName, 1, 18));
    v.push_back(S(&LI::sTableName, 1, 19));
    v.push_back(S(&LI::sKnowledgeID, 1, 21));
    v.push_back(I(&LI::nIsModify, 1, 22));
    v.push_back(S(&LI::sSchool, 1, 23));
    v.push_back(S(&LI::sOdataCode, 1, 25));
    v.push_back(S(&LI::sLocalModifyTime, 1, 26));
    v.push_back(S(&LI::sServerModifyTime, 1, 27));
    std::wstring LI::*m3a[] = {&LI::sWebField63, &LI::sWebField64, &LI::sWebField65, &LI::sWebField66,
                               &LI::sWebField67, &LI::sWebField68, &LI::sWebField69, &LI::sWebField70,
                               &LI::sWebField71, &LI::sWebField72};
    for (int b = 0; b < 10; ++b) v.push_back(S(m3a[b], 2, b));
    int32_t LI::*m3i[] = {&LI::nWebField73, &LI::nWebField74, &LI::nWebField75, &LI::nWebField76,
                          &LI::nWebField77};
    for (int b = 0; b < 5; ++b) v.push_back(I(m3i[b], 2, 10 + b));
    std::wstring LI::*m3b[] = {&LI::sWebField78, &LI::sWebField79, &LI::sWebField80, &LI::sWebField81,
                               &LI::sWebField82, &LI::sWebField83, &LI::sWebField84, &LI::sWebField85,
                               &LI::sWebField86, &LI::sWebField87, &LI::sWebField88, &LI::sWebField89,
                               &LI::sWebField90};
    for (int b = 0; b < 13; ++b) v.push_back(S(m3b[b], 2, 15 + b));
    return t;
}

using NI = SNoteInfo;

Table<NI> NoteTable() {
    return {true,
            {&NI::nMask, &NI::nMask2},
            {I(&NI::nRecycled), S(&NI::sVunGuid), S(&NI::sPosID), S(&NI::sNoteGuid), S(&NI::sLiterGuid),
             S(&NI::sUserId), S(&NI::sTitle, 0, 4), S(&NI::sCreateTime, 0, 9), S(&NI::sModifyTime, 0, 10),
             S(&NI::sHtmlContent, 0, 5), S(&NI::sTxtContent, 0, 6), S(&NI::sComments, 0, 7),
             S(&NI::sLocation, 0, 8), S(&NI::sNoteSource, 0, 11), S(&NI::sNotePath, 0, 17),
             S(&NI::sAdjunct, 0, 18), I(&NI::nTypeId, 0, 14), I(&NI::nImportance, 0, 12), I(&NI::nAux, 0, 13),
             I(&NI::nIsCompiled, 0, 20), I(&NI::nIsPublic, 0, 15), S(&NI::sUnitId, 0, 21),
             S(&NI::sKnowledgeId, 0, 19), S(&NI::sServerModifyTime, 0, 23), I(&NI::nIsRecycled, 0, 24),
             I(&NI::nIsRemoved, 0, 25), I(&NI::nIsModify, 0, 26), S(&NI::sWebField31, 1, 0),
             S(&NI::sWebField32, 1, 1), S(&NI::sWebField33, 1, 2), I(&NI::nWebField34, 1, 3),
             S(&NI::sWebField35, 1, 4), I(&NI::nWebField36, 1, 5), S(&NI::sWebField37, 1, 6),
             S(&NI::sWebField38, 1, 7), S(&NI::sWebField39, 1, 8), S(&NI::sWebField40, 1, 9),
             S(&NI::sWebField41, 1, 10), S(&NI::sWebField42, 1, 11), I(&NI::nWebField43, 1, 12),
             I(&NI::nWebField44, 1, 13), S(&NI::sWebField45, 1, 14), S(&NI::sWebField46, 1, 15),
             L(&NI::llWebField47, 1, 16), I(&NI::nWebField48, 1, 17), I(&NI::nWebField49, 1, 18),
             S(&NI::sWebField50, 1, 19), I(&NI::nWebField51, 1, 20)},
            WriteNoteInfoWeb,
            ReadNoteInfoWeb};
}

using VI = SVunInfo;
Table<VI> VunTable() {
    return {true,
            {&VI::nMask},
            {S(&VI::sVunGuid), S(&VI::sCreateTime, 0, 4), S(&VI::sUserId, 0, 3), S(&VI::sLocalModifyTime, 0, 5),
             S(&VI::sVunName, 0, 2), I(&VI::nIsModify, 0, 0), I(&VI::nIsRecycled, 0, 7), I(&VI::nIsRemoved, 0, 8),
             S(&VI::sServerModifyTime, 0, 6), I(&VI::nIsClosed, 0, 9), S(&VI::sParentId, 0, 10),
             I(&VI::nIsSync, 0, 11), S(&VI::sWebField15, 0, 12), I(&VI::nWebField16, 0, 13),
             I(&VI::nWebField17, 0, 14), S(&VI::sWebField18, 0, 15), I(&VI::nWebField19, 0, 16)},
            WriteVunInfoWeb,
            ReadVunInfoWeb};
}

using FO = SLiteratureFolder;
Table<FO> FolderTable() {
    return {true,
            {&FO::nMask},
            {S(&FO::sVunGuid), S(&FO::sCategoryGuid), S(&FO::sParentGuid), S(&FO::sCreateTime),
             S(&FO::sCategoryName, 0, 0), S(&FO::sUserId, 0, 4), S(&FO::sLocalModifyTime, 0, 5),
             S(&FO::sServerModifyTime, 0, 6), S(&FO::sCategoryPath, 0, 11), I(&FO::nIsModify, 0, 7),
             I(&FO::nIsRemoved, 0, 9), I(&FO::nIsRecycled, 0, 8), I(&FO::nRecycleId, 0, 10),
             S(&FO::sWebField16, 0, 13), I(&FO::nWebField17, 0, 14), I(&FO::nWebField18, 0, 15),
             S(&FO::sWebField19, 0, 16)},
            WriteLiteratureFolderWeb,
            ReadLiteratureFolderWeb};
}

using CL = SCategoryLiteraInfo;
Table<CL> LinkTable() {
    return {true,
            {&CL::nMask},
            {S(&CL::sCategoryLiteraGuid, 0, 0), S(&CL::sVunGuid, 0, 1), S(&CL::sLiteraturePath, 0, 2),
             S(&CL::sCategoryGuid, 0, 3), S(&CL::sLiterGuid, 0, 4), S(&CL::sUserId, 0, 5),
             S(&CL::sLocalModifyTime, 0, 6), S(&CL::sServerModifyTime, 0, 7), I(&CL::nRecycleId, 0, 8),
             I(&CL::nIsRecycled, 0, 9), I(&CL::nIsRemoved, 0, 10), I(&CL::nIsModify, 0, 11),
             S(&CL::sWebField15, 0, 12)},
            WriteCategoryLiteraInfoWeb,
            ReadCategoryLiteraInfoWeb};
}

using RE = SLiteratureRelate;
Table<RE> RelateTable() {
    return {true,
            {&RE::nMask},
            {S(&RE::sLiterGuid), I(&RE::nFileType), S(&RE::sWebField5), S(&RE::sLastReadTime, 0, 2),
             S(&RE::sCreateTime, 0, 1), S(&RE::sAdjunct, 0, 3), S(&RE::sRemark, 0, 4), S(&RE::sMarkPos, 0, 5),
             I(&RE::nIsRead, 0, 6), I(&RE::nLocked, 0, 7), I(&RE::nIsModify, 0, 8), T(&RE::nLastReadPos, 0, 9),
             I(&RE::nReadingProgress, 0, 10), I(&RE::nMaxReadProcess, 0, 16), S(&RE::sUserId, 0, 13),
             S(&RE::sServerModifyTime, 0, 14), S(&RE::sLocalModifyTime, 0, 15), S(&RE::sWebField20, 0, 18),
             S(&RE::sWebField21, 0, 19), I(&RE::nWebField22, 0, 20), I(&RE::nWebField23, 0, 28),
             S(&RE::sWebField24, 0, 21), I(&RE::nWebField25, 0, 22), S(&RE::sWebField26, 0, 23),
             S(&RE::sWebField27, 0, 24), S(&RE::sWebField28, 0, 25), S(&RE::sWebField29, 0, 26),
             S(&RE::sWebField30, 0, 29)},
            WriteLiteratureRelateWeb,
            ReadLiteratureRelateWeb};
}

using LA = SLabelInfo;
Table<LA> LabelTable() {
    return {true,
            {&LA::nMask},
            {I(&LA::nLabelId), S(&LA::sWebField4), S(&LA::sWebField5), I(&LA::nWebField6), S(&LA::sWebField7),
             I(&LA::nIsModify, 0, 0), I(&LA::nIsRemoved, 0, 1), I(&LA::nIsRecycled, 0, 8),
             S(&LA::sLabelText, 0, 2), S(&LA::sNoteGuid, 0, 3), S(&LA::sVunGuid, 0, 4),
             S(&LA::sServerModifyTime, 0, 5), S(&LA::sLocalModifyTime, 0, 6), S(&LA::sUserId, 0, 7)},
            WriteLabelInfoWeb,
            ReadLabelInfoWeb};
}

using UI = SUserInfo;
Table<UI> UserTable() {
    return {true,
            {&UI::nMask},
            {S(&UI::sUserName), S(&UI::sPassword), I(&UI::nLoginType), I(&UI::nWebField6), S(&UI::sSID, 0, 2),
             S(&UI::sUid, 0, 3), S(&UI::sUserId, 0, 4), I(&UI::nIsFeeFlag, 0, 6), S(&UI::sPostTime, 0, 7),
             S(&UI::sUnitId, 0, 9), S(&UI::sRealName, 0, 11), S(&UI::sSuperiorName, 0, 12),
             S(&UI::sPositionName, 0, 13), I(&UI::nStatus, 0, 8), I(&UI::nUserFlag, 0, 10),
             S(&UI::sDeptID, 0, 14)},
            WriteUserInfoWeb,
            ReadUserInfoWeb};
}

using AD = SAdjunctInfo;
Table<AD> AdjunctTable() {
    return {false,
            {},
            {T(&AD::nServerId), S(&AD::sUserId), S(&AD::sAdjunctGuid), S(&AD::sLiteratureGuid), S(&AD::sNoteGuid),
             S(&AD::sFileName), S(&AD::sMd5), I(&AD::nAdjunctType), S(&AD::sServerModifyTime), I(&AD::nFileSize),
             S(&AD::sWebField11), S(&AD::sWebField12)},
            WriteAdjunctInfoWeb,
            ReadAdjunctInfoWeb};
}

using WR = SWebApiResult;
Table<WR> WebApiResultTable() {
    return {false,
            {},
            {I(&WR::nIsSuccess), S(&WR::sServerModifyTime), S(&WR::sErrorMessage), S(&WR::sKey),
             I(&WR::nErrorCode), I(&WR::nResultValue)},
            WriteWebApiResultWeb,
            ReadWebApiResultWeb};
}

using KC = SKnowledgeCategoryInfo;
Table<KC> KnowledgeCategoryTable() {
    return {true,
            {&KC::nMask},
            {S(&KC::sCategoryId), I(&KC::nUnitId), S(&KC::sCategoryName, 0, 1), I(&KC::nReserved, 0, 2),
             S(&KC::sReserved, 0, 3), S(&KC::sPostTime, 0, 4), S(&KC::sParentId, 0, 5), I(&KC::nType, 0, 6),
             I(&KC::nStatus, 0, 7), I(&KC::nUpdateCount, 0, 8)},
            WriteKnowledgeCategoryInfoWeb,
            ReadKnowledgeCategoryInfoWeb};
}

using CI = SCommentInfo;
Table<CI> CommentTable() {
    return {true,
            {&CI::nMask},
            {S(&CI::sCommentId, 0, 0), S(&CI::sTitle, 0, 1), I(&CI::nScore, 0, 2), I(&CI::nPraiseCount, 0, 3),
             I(&CI::nReplayCount, 0, 4), S(&CI::sTag, 0, 5), S(&CI::sContent, 0, 6), S(&CI::sPostTime, 0, 7),
             S(&CI::sUserName, 0, 8), S(&CI::sRelationId, 0, 9), S(&CI::sSystemFlag, 0, 10), I(&CI::nType, 0, 11),
             I(&CI::nTotal, 0, 12)},
            WriteCommentInfoWeb,
            ReadCommentInfoWeb};
}

TEST(WebRecords, LiteratureInfoTable) { CheckTable(LiteratureTable()); }
TEST(WebRecords, NoteInfoTable) { CheckTable(NoteTable()); }
TEST(WebRecords, UnitFolderLinkAndReadingStateTables) {
    CheckTable(VunTable());
    CheckTable(FolderTable());
    CheckTable(LinkTable());
    CheckTable(RelateTable());
}
TEST(WebRecords, LabelUserAndAttachmentTables) {
    CheckTable(LabelTable());
    CheckTable(UserTable());
    CheckTable(AdjunctTable());
}
TEST(WebRecords, RecordsWhoseLayoutIsTheUsualOne) {
    CheckTable(WebApiResultTable());
    CheckTable(KnowledgeCategoryTable());
    CheckTable(CommentTable());
}

// A new literature record carries all three masks set, so every field travels; the third
// mask's first integer is 3.
TEST(WebRecords, NewLiteratureAndNoteRecords) {
    Bytes lit;
    PutI(lit, 1);
    for (int k = 0; k < 3; ++k) PutI(lit, -1);
    for (int k = 0; k < 3 + 29; ++k) PutS(lit, L"");
    PutI(lit, 0);
    for (int k = 0; k < 16 + 4; ++k) PutS(lit, L"");
    PutI(lit, 0);
    for (int k = 0; k < 4 + 10; ++k) PutS(lit, L"");
    PutI(lit, 3);
    for (int k = 0; k < 4; ++k) PutI(lit, 0);
    for (int k = 0; k < 13; ++k) PutS(lit, L"");
    CMsgBuffer a;
    WriteLiteratureInfoWeb(a, SLiteratureInfo{});
    EXPECT_EQ(Encoded(a), lit);
    EXPECT_EQ(lit.size(), 518u);

    // A new note: mask 1 empty, mask 2 full.
    Bytes note;
    PutI(note, 1);
    PutI(note, 0);
    PutI(note, -1);
    PutI(note, 0);
    for (int k = 0; k < 5; ++k) PutS(note, L"");
    for (int k = 0; k < 3; ++k) PutS(note, L"");
    PutI(note, 0);
    PutS(note, L"CRSP_PSMC_DEV");
    PutI(note, 0);
    for (int k = 0; k < 6; ++k) PutS(note, L"");
    PutI(note, 0);
    PutI(note, 0);
    PutS(note, L"");
    PutS(note, L"");
    PutL(note, 0);
    PutI(note, 0);
    PutI(note, 0);
    PutS(note, L"");
    PutI(note, 0);
    CMsgBuffer b;
    WriteNoteInfoWeb(b, SNoteInfo{});
    EXPECT_EQ(Encoded(b), note);
}

// The default values of the always-present web fields.
TEST(WebRecords, NewLabelUserAndAttachmentRecords) {
    Bytes label;
    PutI(label, 1);
    PutI(label, 0);
    PutI(label, -1);
    PutS(label, L"");
    PutS(label, L"");
    PutI(label, 2);
    PutS(label, L"");
    CMsgBuffer a;
    WriteLabelInfoWeb(a, SLabelInfo{});
    EXPECT_EQ(Encoded(a), label);

    Bytes user;
    PutI(user, 1);
    PutI(user, 0);
    PutS(user, L"");
    PutS(user, L"");
    PutI(user, 0);
    PutI(user, 3);
    CMsgBuffer u;
    WriteUserInfoWeb(u, SUserInfo{});
    EXPECT_EQ(Encoded(u), user);

    SAdjunctInfo adj;
    adj.nServerId = -42;
    CMsgBuffer c;
    WriteAdjunctInfoWeb(c, adj);
    Bytes head;
    PutS(head, L"-42");
    Bytes got = Encoded(c);
    ASSERT_GE(got.size(), head.size());
    EXPECT_TRUE(std::equal(head.begin(), head.end(), got.begin()));
}

// Decoding a folder whose mask holds only 0x2000 replaces the four always-present strings and
// the field of that bit, and leaves every other field as it was.
TEST(WebRecords, FolderDecodedOverAnExistingRecord) {
    Bytes in;
    PutI(in, 1);
    PutI(in, 0x2000);
    for (const wchar_t* s : {L"vun", L"cat", L"parent", L"created"}) PutS(in, s);
    PutS(in, L"web16");
    SLiteratureFolder f;
    f.sCategoryName = L"keep";
    f.nRecycleId = 9;
    f.sWebField19 = L"old19";
    f.sCategoryGuid = L"replaced";
    CMsgBuffer buf = Frame(in);
    ReadLiteratureFolderWeb(buf, f);
    EXPECT_EQ(f.nMask, 0x2000);
    EXPECT_EQ(f.sCategoryGuid, L"cat");
    EXPECT_EQ(f.sCreateTime, L"created");
    EXPECT_EQ(f.sWebField16, L"web16");
    EXPECT_EQ(f.sCategoryName, L"keep");
    EXPECT_EQ(f.nRecycleId, 9);
    EXPECT_EQ(f.sWebField19, L"old19");
}

// A record of version 2 in a vector is its version word alone; the next bytes are the next
// record. SVunInfo is read whole whatever its version.
TEST(WebRecords, VectorsAndVersions) {
    Bytes in;
    PutI(in, 2);  // two labels
    PutI(in, 2);  // the first has version 2: nothing more of it
    PutI(in, 1);
    PutI(in, 0x4);
    PutI(in, 17);
    PutS(in, L"a");
    PutS(in, L"b");
    PutI(in, 5);
    PutS(in, L"c");
    PutS(in, L"text");
    CMsgBuffer buf = Frame(in);
    std::vector<std::shared_ptr<SLabelInfo>> labels{std::make_shared<SLabelInfo>()};
    ReadRecordVectorWeb(buf, labels);
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[0]->nVersion, 2);
    EXPECT_EQ(labels[0]->nLabelId, -1);
    EXPECT_EQ(labels[1]->nLabelId, 17);
    EXPECT_EQ(labels[1]->nWebField6, 5);
    EXPECT_EQ(labels[1]->sLabelText, L"text");
    EXPECT_EQ(buf.GetRemaining(), 0u);

    SVunInfo vun;
    vun.nVersion = 3;
    vun.nMask = 1 << 16;
    vun.nWebField19 = 44;
    CMsgBuffer out;
    WriteVunInfoWeb(out, vun);
    out.SetCursor(0);
    SVunInfo back;
    ReadVunInfoWeb(out, back);
    EXPECT_TRUE(back == vun);

    // Vectors of the records that keep their usual layout, and an empty pointer written as a
    // default record.
    std::vector<std::shared_ptr<SNoteReply>> replies{std::make_shared<SNoteReply>(), nullptr};
    replies[0]->nMask = 0xFF;
    replies[0]->sTitle = L"t";
    CMsgBuffer v;
    WriteRecordVectorWeb(v, replies);
    v.SetCursor(0);
    std::vector<std::shared_ptr<SNoteReply>> read;
    ReadRecordVectorWeb(v, read);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0]->sTitle, L"t");
    EXPECT_TRUE(*read[1] == SNoteReply{});
}

// Integer members carried as text: what the peer sends is read by its leading digits.
TEST(WebRecords, IntegersCarriedAsText) {
    struct Case {
        std::wstring text;
        int32_t value;
    } cases[] = {{L"", 0}, {L"35", 35}, {L"35abc", 35}, {L"-7", -7}, {L"x9", 0}, {L"99999999999", INT32_MAX}};
    for (const auto& c : cases) {
        Bytes in;
        PutS(in, c.text);
        for (int k = 0; k < 6; ++k) PutS(in, L"");
        PutI(in, 0);
        PutS(in, L"");
        PutI(in, 0);
        PutS(in, L"");
        PutS(in, L"");
        CMsgBuffer buf = Frame(in);
        SAdjunctInfo a;
        a.nServerId = 123;
        ReadAdjunctInfoWeb(buf, a);
        EXPECT_EQ(a.nServerId, c.value) << std::string(c.text.begin(), c.text.end());
    }
}

}  // namespace
