// The shared records against their wire tables. Expected bytes are assembled here from each
// record's wire order (UTF-16 literals, hand-made counts), never by calling a codec.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Common/Stream/RecordCodec.h"
#include "tests/support/TestSupport.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Goes through uint32_t so that the shifts of a negative value are well defined, then emits the
// low byte first: 356 is 0x164 and becomes 64 01 00 00, and -1 becomes four FF bytes.
Bytes WI(int32_t v) {
    uint32_t u = static_cast<uint32_t>(v);
    return {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u >> 16),
            static_cast<uint8_t>(u >> 24)};
}

// The leading count is in bytes and includes the two-byte terminator but not itself, so n UTF-16
// units take 4 + 2n + 2 bytes. u"N2" gives 06 00 00 00 4E 00 32 00 00 00, and an empty string
// still takes 6 bytes, which the length sums below rely on.
Bytes WS(std::u16string_view s) {
    Bytes b = WI(static_cast<int32_t>(2 * s.size() + 2));
    for (char16_t c : s) {
        b.push_back(static_cast<uint8_t>(c));
        b.push_back(static_cast<uint8_t>(c >> 8));
    }
    b.push_back(0);
    b.push_back(0);
    return b;
}

void Append(Bytes& to, const Bytes& b) { to.insert(to.end(), b.begin(), b.end()); }

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts) Append(out, p);
    return out;
}

Bytes Encoded(const CMsgBuffer& b) { return Bytes(b.GetData(), b.GetData() + b.GetLength()); }

// The cursor goes back to 0 while the length stays at the byte count, so a read past the given
// bytes throws 242. An empty vector gives a frame of length 0, which the truncation loops use for
// their first cut.
CMsgBuffer Frame(const Bytes& bytes) {
    CMsgBuffer b;
    b.WriteBytes(bytes.data(), static_cast<DWORD>(bytes.size()));
    b.SetCursor(0);
    return b;
}

// Returns the code of a CMsgBufferError, 0 when nothing was thrown and -1 for an exception of
// another type. A comparison with 242 therefore also fails when the codec dies of something else,
// such as a failed allocation.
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

constexpr int A = -1;  // always present

// One field of a wire table: its presence bit (A, 0..31 of nMask, 32..63 of nMask2), how the
// test sets a distinctive value, and that value's bytes.
template <class T>
struct Field {
    int bit;
    void (*set)(T&);
    Bytes wire;
};

template <class T>
struct Spec {
    const char* name;
    bool version;         // begins with nVersion
    bool versionChecked;  // the reader stops after a version other than 1
    int masks;            // presence masks after the version
    // Kept in wire order, not bit order: Expected walks this list from front to back, so a field
    // in the wrong place changes the expected bytes.
    std::vector<Field<T>> fields;
};

// A string field holds its own name and a Chinese character; an int field the given value.
#define S_(bit, f) Field<T>{bit, [](T& r) { r.f = L"" #f L"\u4E2D"; }, WS(u"" #f u"\u4E2D")}
// The same v goes into the setter and into the bytes, so the two cannot drift apart. Give
// neighbouring int fields different values, since two equal ones could trade places without
// changing the encoding.
#define I_(bit, f, v) Field<T>{bit, [](T& r) { r.f = v; }, WI(v)}

// The test for A has to come first, because a shift by -1 is undefined. Bits from 32 up select
// nMask2: 32 + 22 = 54 is bit 22 of the second word.
bool Present(int bit, uint64_t mask) { return bit == A || ((mask >> bit) & 1u) != 0; }

template <class T>
void SetMasks(T& r, const Spec<T>& spec, uint64_t mask) {
    if constexpr (requires { r.nMask; }) {
        if (spec.masks >= 1) r.nMask = static_cast<int32_t>(static_cast<uint32_t>(mask));
    }
    if constexpr (requires { r.nMask2; }) {
        if (spec.masks >= 2) r.nMask2 = static_cast<int32_t>(static_cast<uint32_t>(mask >> 32));
    }
}

// Builds the reference bytes from the table alone: version 1, the low and then the high half of
// mask, then the fields that are present. Check encodes records whose nVersion it has not touched,
// so this also demands a default version of 1.
template <class T>
Bytes Expected(const Spec<T>& spec, uint64_t mask) {
    Bytes e;
    if (spec.version) Append(e, WI(1));
    if (spec.masks >= 1) Append(e, WI(static_cast<int32_t>(static_cast<uint32_t>(mask))));
    if (spec.masks >= 2) Append(e, WI(static_cast<int32_t>(static_cast<uint32_t>(mask >> 32))));
    for (const auto& f : spec.fields)
        if (Present(f.bit, mask)) Append(e, f.wire);
    return e;
}

// For the full mask, an empty mask, every single bit and any extra masks: the record with only
// the present fields set, and the record with every field set, both encode to the bytes of the
// wire table, which decode back to the first. Every truncation of the full encoding throws 242
// and only that; a version other than 1 stops a checked reader.
template <class T>
void Check(const Spec<T>& spec, CMsgBuffer& (*read)(CMsgBuffer&, T&),
           CMsgBuffer& (*write)(CMsgBuffer&, const T&), std::vector<uint64_t> masks = {}) {
    SCOPED_TRACE(spec.name);
    // For a record without masks this is the only pass; its fields are marked A and appear
    // whatever the mask says.
    masks.push_back(~0ull);
    if (spec.masks > 0) {
        masks.push_back(0);
        // A pass with a single bit catches a field tied to the wrong bit, which the full mask
        // cannot show. The constant is 1ull because table bits go up to 59, and shifting a 32-bit
        // 1 that far is undefined.
        for (const auto& f : spec.fields)
            if (f.bit != A) masks.push_back(1ull << f.bit);
    }
    for (uint64_t mask : masks) {
        SCOPED_TRACE(testing::Message() << "mask " << std::hex << mask);
        T present, all;
        SetMasks(present, spec, mask);
        SetMasks(all, spec, mask);
        // The record present holds values only in the fields that travel, while all is filled
        // completely. Both must give the same bytes, which shows that the writer decides by the
        // mask and not by whether a field is empty.
        for (const auto& f : spec.fields) {
            if (Present(f.bit, mask)) f.set(present);
            f.set(all);
        }
        Bytes expected = Expected(spec, mask);
        CMsgBuffer out;
        write(out, present);
        EXPECT_EQ(Encoded(out), expected);
        CMsgBuffer outAll;
        write(outAll, all);
        EXPECT_EQ(Encoded(outAll), expected);

        CMsgBuffer in = Frame(expected);
        T back;
        read(in, back);
        EXPECT_TRUE(back == present);
        // The reader has to stop exactly at the end of its record, because in a list the next one
        // starts there.
        EXPECT_EQ(in.GetCursor(), expected.size());
    }

    T full;
    SetMasks(full, spec, ~0ull);
    for (const auto& f : spec.fields) f.set(full);
    Bytes bytes = Expected(spec, ~0ull);
    // Cuts the full encoding at each length from 0 to one byte short. Whether the cut falls inside
    // a count, a string body or an int, some read lacks bytes and must throw 242; ASSERT ends the
    // loop at the first cut that does not.
    for (size_t n = 0; n < bytes.size(); ++n) {
        CMsgBuffer in = Frame(Bytes(bytes.begin(), bytes.begin() + static_cast<long>(n)));
        T back;
        int code = ThrownCode([&] { read(in, back); });
        ASSERT_EQ(code, 242) << "cut at " << n;
    }

    if constexpr (requires(T t) { t.nVersion; }) {
        if (!spec.version) return;
        Bytes v2 = bytes;
        // Byte 0 is the low byte of the little-endian version word, so this turns version 1 into 2
        // or 5 and leaves the rest of the frame whole. An unchecked reader must still decode the
        // remaining fields.
        v2[0] = spec.versionChecked ? 2 : 5;
        CMsgBuffer in = Frame(v2);
        T back;
        read(in, back);
        T want;
        if (spec.versionChecked) {
            EXPECT_EQ(in.GetCursor(), 4u);  // nothing else consumed
        } else {
            want = full;
            EXPECT_EQ(in.GetCursor(), v2.size());
        }
        // Set after the assignment from full, which would otherwise put version 1 back. In the
        // checked case want is a default record apart from the version, so the reader may not have
        // touched masks or fields.
        want.nVersion = v2[0];
        EXPECT_TRUE(back == want);
    }
}

// A template over the record type because the setters take T&: the same table serves
// SLiteratureInfo and, with five more fields at its end, SLiteratureInfoEx. Bits 30 and 31 of
// nMask and bits 16, 20, 24 and 28 to 31 of nMask2 have no entry. Adding a field here changes the
// size 356 that the tests below expect.
template <class T>
std::vector<Field<T>> LiteratureFields() {
    return {
        S_(A, sVunGuid),
        S_(A, sLiterGuid),
        S_(A, sUserId),
        S_(0, sDOI),
        S_(1, sTitle),
        S_(2, sAuthors),
        S_(3, sSource),
        S_(4, sStyle),
        S_(5, sType),
        S_(6, sPubTime),
        S_(7, sKeyWord),
        S_(8, sSummary),
        S_(9, sPath),
        S_(10, sLink),
        S_(11, sYear),
        S_(12, sPeriod),
        S_(13, sPageCount),
        S_(14, sPage),
        S_(15, sReferenceNum),
        S_(16, sVolume),
        S_(17, sCity),
        S_(18, sDegree),
        S_(19, sTeacher),
        S_(20, sImportant),
        S_(21, sMediaEn),
        S_(22, sEPubLocate),
        S_(23, sEPublisher),
        S_(24, sETitle),
        S_(25, sMedia),
        S_(26, sISSN),
        S_(27, sCountry),
        S_(28, sVersions),
        I_(29, nDownloadNum, 2929),
        S_(32 + 0, sPrints),
        S_(32 + 1, sPubLocate),
        S_(32 + 2, sEAuthor),
        S_(32 + 3, sCountryEn),
        S_(32 + 4, sVersionEn),
        S_(32 + 5, sMediaAddressEn),
        S_(32 + 6, sDegreeType),
        S_(32 + 7, sDepartment),
        S_(32 + 8, sApplicationNum),
        S_(32 + 9, sPublicationDate),
        S_(32 + 10, sInternationalClassification),
        S_(32 + 11, sDutyPersonEn),
        S_(32 + 12, sModifiedDate),
        S_(32 + 13, sPublisher),
        S_(32 + 14, sAccessedTime),
        S_(32 + 15, sLCID),
        S_(32 + 17, sInternationalDOI),
        S_(32 + 18, sFileName),
        S_(32 + 19, sTableName),
        S_(32 + 21, sKnowledgeID),
        I_(32 + 22, nIsModify, 5422),
        S_(32 + 23, sSchool),
        S_(32 + 25, sOdataCode),
        S_(32 + 26, sLocalModifyTime),
        S_(32 + 27, sServerModifyTime),
    };
}

Spec<SLiteratureInfo> LiteratureSpec() {
    return {"SLiteratureInfo", true, true, 2, LiteratureFields<SLiteratureInfo>()};
}

// The wire order departs from the bit order: sTitle with bit 4 is followed by bits 9 and 10 before
// 5. Single-bit passes cannot show that, as they send one masked field at a time; the full-mask
// pass does.
template <class T>
std::vector<Field<T>> NoteFields() {
    return {
        I_(A, nRecycled, 303),     S_(A, sVunGuid),         S_(A, sPosID),
        S_(A, sNoteGuid),          S_(A, sLiterGuid),       S_(A, sUserId),
        S_(4, sTitle),             S_(9, sCreateTime),      S_(10, sModifyTime),
        S_(5, sHtmlContent),       S_(6, sTxtContent),      S_(7, sComments),
        S_(8, sLocation),          S_(11, sNoteSource),     S_(17, sNotePath),
        S_(18, sAdjunct),          I_(14, nTypeId, 1414),   I_(12, nImportance, 1212),
        I_(13, nAux, 1313),        I_(20, nIsCompiled, 2020), I_(15, nIsPublic, 1515),
        S_(21, sUnitId),           S_(19, sKnowledgeId),    S_(23, sServerModifyTime),
        I_(24, nIsRecycled, 2424), I_(25, nIsRemoved, 2525), I_(26, nIsModify, 2626),
    };
}

// The wire tables of the other records, field by field as their headers document them.
void CheckAllOtherRecords() {
    {
        using T = SNoteInfo;
        // One mask only: the record's nMask2 stays off the wire, and the word after nMask is
        // nRecycled.
        Check(Spec<T>{"SNoteInfo", true, true, 1, NoteFields<T>()}, ReadNoteInfo, WriteNoteInfo);
    }
    {
        using T = SVunInfo;
        // The only table with a version word that the reader does not check, so Check expects a
        // frame with version 5 to decode in full. The bits run 4, 3, 5, 2, 0 along the wire, so
        // follow the list and not the bit numbers when adding a field.
        Check(Spec<T>{"SVunInfo", true, false, 1,
                      {S_(A, sVunGuid), S_(4, sCreateTime), S_(3, sUserId), S_(5, sLocalModifyTime),
                       S_(2, sVunName), I_(0, nIsModify, 100), I_(7, nIsRecycled, 107),
                       I_(8, nIsRemoved, 108), S_(6, sServerModifyTime), I_(9, nIsClosed, 109),
                       S_(10, sParentId), I_(11, nIsSync, 111)}},
              ReadVunInfo, WriteVunInfo);
    }
    {
        using T = SLiteratureFolder;
        // The int fields go out as bits 7, 9, 8, 10, with nIsRemoved ahead of nIsRecycled. Their
        // values equal their bit numbers, so an exchange of the two shows up as 8 and 9 in each
        // other's place.
        Check(Spec<T>{"SLiteratureFolder", true, true, 1,
                      {S_(A, sVunGuid), S_(A, sCategoryGuid), S_(A, sParentGuid), S_(A, sCreateTime),
                       S_(0, sCategoryName), S_(4, sUserId), S_(5, sLocalModifyTime),
                       S_(6, sServerModifyTime), S_(11, sCategoryPath), I_(7, nIsModify, 7),
                       I_(9, nIsRemoved, 9), I_(8, nIsRecycled, 8), I_(10, nRecycleId, 10)}},
              ReadLiteratureFolder, WriteLiteratureFolder);
    }
    {
        using T = SCategoryLiteraInfo;
        // No field is marked A, so with a clear mask the record shrinks to 8 bytes, the version
        // and the mask.
        Check(Spec<T>{"SCategoryLiteraInfo", true, true, 1,
                      {S_(0, sCategoryLiteraGuid), S_(1, sVunGuid), S_(2, sLiteraturePath),
                       S_(3, sCategoryGuid), S_(4, sLiterGuid), S_(5, sUserId), S_(6, sLocalModifyTime),
                       S_(7, sServerModifyTime), I_(8, nRecycleId, 8), I_(9, nIsRecycled, 9),
                       I_(10, nIsRemoved, 10), I_(11, nIsModify, 11)}},
              ReadCategoryLiteraInfo, WriteCategoryLiteraInfo);
    }
    {
        using T = SLiteratureRelate;
        Check(Spec<T>{"SLiteratureRelate", true, true, 1,
                      {S_(A, sLiterGuid), I_(A, nFileType, 18), S_(2, sLastReadTime), S_(1, sCreateTime),
                       S_(3, sAdjunct), S_(4, sRemark), S_(5, sMarkPos), I_(6, nIsRead, 6),
                       I_(7, nLocked, 7), I_(8, nIsModify, 8), I_(9, nLastReadPos, 9),
                       I_(10, nReadingProgress, 10), I_(16, nMaxReadProcess, 16), S_(13, sUserId),
                       S_(14, sServerModifyTime), S_(15, sLocalModifyTime)}},
              ReadLiteratureRelate, WriteLiteratureRelate);
    }
    {
        using T = SLabelInfo;
        // nIsRecycled has bit 8 but travels right after bit 1, ahead of the strings, so the fields
        // begin with four ints when their bits are set.
        Check(Spec<T>{"SLabelInfo", true, true, 1,
                      {I_(A, nLabelId, 333), I_(0, nIsModify, 1), I_(1, nIsRemoved, 2),
                       I_(8, nIsRecycled, 8), S_(2, sLabelText), S_(3, sNoteGuid), S_(4, sVunGuid),
                       S_(5, sServerModifyTime), S_(6, sLocalModifyTime), S_(7, sUserId)}},
              ReadLabelInfo, WriteLabelInfo);
    }
    {
        using T = SNoteReply;
        Check(Spec<T>{"SNoteReply", true, true, 1,
                      {S_(0, sReplyGuid), S_(1, sVunGuid), S_(2, sUserId), S_(3, sNoteGuid), S_(4, sTitle),
                       S_(5, sContent), S_(6, sCreateTime), S_(7, sLocalModifyTime)}},
              ReadNoteReply, WriteNoteReply);
    }
    {
        using T = SAdjunctInfo;
        // No version and no mask: ten fields always go out in a fixed order. 123456 is 0x1E240, so
        // its bytes 40 E2 01 00 also check the byte order.
        Check(Spec<T>{"SAdjunctInfo", false, false, 0,
                      {I_(A, nServerId, 41), S_(A, sUserId), S_(A, sAdjunctGuid), S_(A, sLiteratureGuid),
                       S_(A, sNoteGuid), S_(A, sFileName), S_(A, sMd5), I_(A, nAdjunctType, 3),
                       S_(A, sServerModifyTime), I_(A, nFileSize, 123456)}},
              ReadAdjunctInfo, WriteAdjunctInfo);
    }
    {
        using T = SWebApiResult;
        // nIsSuccess is set to 0 because a default record holds 1, as DefaultsOnTheWire shows;
        // with 1 here a reader that dropped the value would still produce an equal field.
        Check(Spec<T>{"SWebApiResult", false, false, 0,
                      {I_(A, nIsSuccess, 0), S_(A, sServerModifyTime), S_(A, sErrorMessage), S_(A, sKey),
                       I_(A, nErrorCode, 404), I_(A, nResultValue, 2)}},
              ReadWebApiResult, WriteWebApiResult);
    }
    {
        using T = STokenInfo;
        Check(Spec<T>{"STokenInfo", false, false, 0, {I_(A, nStatus, 7), S_(A, sMessage), S_(A, sToken)}},
              ReadTokenInfo, WriteTokenInfo);
    }
    {
        using T = SDownloadInfo;
        Check(Spec<T>{"SDownloadInfo", true, true, 1,
                      {S_(0, sLiterGuid), S_(1, sVunGuid), S_(2, sTitle), S_(3, sLink), S_(4, sPubYear),
                       S_(5, sShowText), S_(6, sPath), S_(7, sDownloadTime), I_(8, nStatus, 3),
                       I_(9, nExpand, 4), S_(10, sErrUrl)}},
              ReadDownloadInfo, WriteDownloadInfo);
    }
    {
        using T = SCommentInfo;
        Check(Spec<T>{"SCommentInfo", true, true, 1,
                      {S_(0, sCommentId), S_(1, sTitle), I_(2, nScore, 5), I_(3, nPraiseCount, 33),
                       I_(4, nReplayCount, 44), S_(5, sTag), S_(6, sContent), S_(7, sPostTime),
                       S_(8, sUserName), S_(9, sRelationId), S_(10, sSystemFlag), I_(11, nType, 2),
                       I_(12, nTotal, 1200)}},
              ReadCommentInfo, WriteCommentInfo);
    }
    {
        using T = SReplyInfo;
        Check(Spec<T>{"SReplyInfo", true, true, 1,
                      {S_(0, sReplyId), S_(1, sCommentId), S_(2, sContent), S_(3, sPostTime),
                       S_(4, sUserName), I_(5, nTotal, 55)}},
              ReadReplyInfo, WriteReplyInfo);
    }
    {
        using T = SUserCommentInfo;
        Check(Spec<T>{"SUserCommentInfo", true, true, 1,
                      {S_(0, sCommentNum), S_(1, sLastTime), S_(2, sPraisePercent), S_(3, sRelationId),
                       I_(4, nTotal, 44)}},
              ReadUserCommentInfo, WriteUserCommentInfo);
    }
    {
        using T = SAnalyPushData;
        Check(Spec<T>{"SAnalyPushData", true, true, 1,
                      {S_(0, sTitle), S_(1, sCreator), S_(2, sSource), S_(3, sYear), I_(4, nCount, 9)}},
              ReadAnalyPushData, WriteAnalyPushData);
    }
    {
        using T = SDepartmentInfo;
        Check(Spec<T>{"SDepartmentInfo", true, true, 1,
                      {S_(0, sDeptId), S_(1, sDeptName), S_(2, sParentId), I_(3, nSortNo, 3),
                       S_(4, sUnitId), S_(5, sPostTime)}},
              ReadDepartmentInfo, WriteDepartmentInfo);
    }
    {
        using T = SContributorInfo;
        Check(Spec<T>{"SContributorInfo", true, true, 1,
                      {S_(0, sId), S_(1, sAid), S_(2, sConUserName), S_(3, sConType), S_(4, sConId),
                       S_(5, sConPostTime), S_(6, sConRealName), S_(7, sConPositionName)}},
              ReadContributorInfo, WriteContributorInfo);
    }
    {
        using T = SAssemblyInfo;
        Check(Spec<T>{"SAssemblyInfo", true, true, 1,
                      {S_(0, sID), S_(1, sKID), S_(2, sClaimTime), S_(3, sDownLoadTime), S_(4, sUploadTime),
                       I_(5, nDealStatus, 5), S_(6, sDealUserName), S_(7, sDealRealName),
                       S_(8, sPositionName), S_(9, sKATitle), S_(10, sContent)}},
              ReadAssemblyInfo, WriteAssemblyInfo);
    }
    {
        using T = SKnowledgeCategoryInfo;
        // Bit 0 belongs to no field: the two leading fields ignore the mask and the numbering
        // starts at 1.
        Check(Spec<T>{"SKnowledgeCategoryInfo", true, true, 1,
                      {S_(A, sCategoryId), I_(A, nUnitId, 77), S_(1, sCategoryName), I_(2, nReserved, 2),
                       S_(3, sReserved), S_(4, sPostTime), S_(5, sParentId), I_(6, nType, 6),
                       I_(7, nStatus, 7), I_(8, nUpdateCount, 8)}},
              ReadKnowledgeCategoryInfo, WriteKnowledgeCategoryInfo);
    }
    {
        using T = SViewKnowledgeInfo;
        Check(Spec<T>{"SViewKnowledgeInfo", true, true, 1,
                      {S_(0, sTitle),        S_(1, sTitleEn),        S_(2, sAbstract),
                       S_(3, sAuthors),      S_(4, sFileCode),       I_(5, nReserved, 5),
                       S_(6, sPostTime),     S_(7, sAuthorsOrganization), S_(8, sJournalName),
                       S_(9, sJournalNameEn), S_(10, sPublishTime),  S_(11, sIssue),
                       S_(12, sLanguage),    S_(13, sPageNo),        I_(14, nFileType, 14),
                       I_(15, nSourceType, 15), I_(17, nViewCount, 17), I_(18, nDownCount, 18),
                       I_(19, nPraise, 19),  I_(20, nQuotedCount, 20), S_(21, sKid),
                       S_(22, sId),          S_(23, sAddUserID),     S_(24, sUnitId),
                       I_(25, nStatus, 25),  S_(26, sCategoryId),    S_(27, sAddUserName),
                       S_(28, sCategoryName), S_(29, sAddUserRealName), S_(30, sSource)}},
              ReadViewKnowledgeInfo, WriteViewKnowledgeInfo);
    }
    {
        using T = SKnowledgeTag;
        Check(Spec<T>{"SKnowledgeTag", true, true, 1, {S_(0, sTagName), I_(1, nTotalCount, 11)}},
              ReadKnowledgeTag, WriteKnowledgeTag);
    }
    {
        using T = SViewKnowledgeQuery;
        Check(Spec<T>{"SViewKnowledgeQuery", false, false, 0,
                      {I_(A, nField, 3), I_(A, nOperator, 2), S_(A, sValue), I_(A, nJoin, 1)}},
              ReadViewKnowledgeQuery, WriteViewKnowledgeQuery);
    }
    {
        using T = SQueryMaskAndOrder;
        // Here nMask is an ordinary int that is always sent, not a presence mask. The mask count
        // of 0 keeps SetMasks and Expected from treating it as one, which would put a second copy
        // of it into the expected bytes.
        Check(Spec<T>{"SQueryMaskAndOrder", false, false, 0,
                      {I_(A, nMask, 0x5A), I_(A, nSortKey, 4), I_(A, nSortDirection, 1)}},
              ReadQueryMaskAndOrder, WriteQueryMaskAndOrder);
    }
    {
        using T = SUserInfo;
        Check(Spec<T>{"SUserInfo", true, true, 1,
                      {S_(A, sUserName), S_(A, sPassword), I_(A, nLoginType, 1), S_(2, sSID), S_(3, sUid),
                       S_(4, sUserId), I_(6, nIsFeeFlag, 1), S_(7, sPostTime), S_(9, sUnitId),
                       S_(11, sRealName), S_(12, sSuperiorName), S_(13, sPositionName), I_(8, nStatus, 8),
                       I_(10, nUserFlag, 10), S_(14, sDeptID)}},
              ReadUserInfo, WriteUserInfo);
    }
    {
        using T = SPushLiterature;
        // Versioned but without a mask, so after the version word the fields always travel; a
        // reader that sees version 2 must leave the rest unread.
        Check(Spec<T>{"SPushLiterature", true, true, 0,
                      {S_(A, sPushInfoGuid), S_(A, sTitle), S_(A, sAuthor), S_(A, sMedia), S_(A, sPubYear),
                       S_(A, sPeriod), S_(A, sDoi), S_(A, sDataType), S_(A, sSrcDatabase), S_(A, sFileName),
                       S_(A, sVolume), I_(A, nDownTimes, 12), I_(A, nCiteTimes, 13), I_(A, nPosition, 14)}},
              ReadPushLiterature, WritePushLiterature);
    }
    {
        using T = SClientInfo;
        Check(Spec<T>{"SClientInfo", true, true, 0,
                      {I_(A, nSocket, 1234), S_(A, sText1), S_(A, sText2), I_(A, nClientKind, 8),
                       I_(A, nValue, 99)}},
              ReadClientInfo, WriteClientInfo);
    }
    {
        using T = SLibraryLabelInfo;
        Check(Spec<T>{"SLibraryLabelInfo", true, true, 1,
                      {S_(A, sField0), S_(A, sField1), I_(2, nField2, 2)}},
              ReadLibraryLabelInfo, WriteLibraryLabelInfo);
    }
    {
        using T = SLibraryChildColumnInfo;
        Check(Spec<T>{"SLibraryChildColumnInfo", true, true, 1,
                      {S_(A, sField0), S_(A, sField1), S_(2, sField2), S_(3, sField3), S_(4, sField4)}},
              ReadLibraryChildColumnInfo, WriteLibraryChildColumnInfo);
    }
    {
        using T = SLibraryColumnInfo;
        Check(Spec<T>{"SLibraryColumnInfo", true, true, 1,
                      {S_(A, sField0), S_(A, sField1), S_(2, sField2), S_(3, sField3), S_(4, sField4),
                       S_(5, sField5)}},
              ReadLibraryColumnInfo, WriteLibraryColumnInfo);
    }
    {
        using T = SSubjectLibColumnInfo;
        // Six strings as in SLibraryColumnInfo, but here the first two depend on bits 0 and 1.
        // With a clear mask this record is 8 bytes, while SLibraryColumnInfo still carries sField0
        // and sField1 and takes at least 20.
        Check(Spec<T>{"SSubjectLibColumnInfo", true, true, 1,
                      {S_(0, sField0), S_(1, sField1), S_(2, sField2), S_(3, sField3), S_(4, sField4),
                       S_(5, sField5)}},
              ReadSubjectLibColumnInfo, WriteSubjectLibColumnInfo);
    }
    {
        using T = SNoteSortInfo;
        Check(Spec<T>{"SNoteSortInfo", true, true, 1,
                      {S_(A, sVunGuid), I_(A, nID, 42), I_(A, nNodeType, 6), I_(2, nSortID, 4),
                       I_(3, nSortDesc, 1), S_(4, sNodeText), S_(5, sSortName)}},
              ReadNoteSortInfo, WriteNoteSortInfo);
    }
    {
        using T = SLiteratureListInfo;
        Check(Spec<T>{"SLiteratureListInfo", false, false, 0,
                      {S_(A, sLiterGuid),    S_(A, sTitle),         S_(A, sAuthors),
                       S_(A, sYear),         S_(A, sSource),        S_(A, sMedia),
                       S_(A, sDOI),          S_(A, sVunGuid),       S_(A, sPath),
                       S_(A, sLink),         S_(A, sImportantDegree), S_(A, sStyle),
                       S_(A, sLastReadTime), S_(A, sReferenceNum),  S_(A, sRemark),
                       S_(A, sAdjunct),      I_(A, nLocked, 1),     I_(A, nIsRead, 2),
                       I_(A, nReadingProgress, 3), I_(A, nFileType, 4), S_(A, sSummary),
                       S_(A, sKeyWord),      I_(A, nDownloadNum, 5), S_(A, sPubTime),
                       S_(A, sPubLocate),    I_(A, nMaxReadProcess, 6)}},
              ReadLiteratureListInfo, WriteLiteratureListInfo);
    }
    {
        using T = SFileTransferInfo;
        Check(Spec<T>{"SFileTransferInfo", false, false, 0,
                      {I_(A, nId, 17), I_(A, nAdjunctType, 1), I_(A, nErrorId, 7), S_(A, sUserId),
                       S_(A, sFilePath), S_(A, sLiteratureGuid), S_(A, sNoteGuid), S_(A, sTransferTime),
                       S_(A, sErrorMsg), S_(A, sAdjunctGuid)}},
              ReadFileTransferInfo, WriteFileTransferInfo);
    }
    {
        using T = STrash;
        // The bits jump from 6 to 8. STrash also has an nReserved member, which is not in this
        // table; FieldsOffTheWireStayBehind checks that it is not written even with an all-ones
        // mask.
        Check(Spec<T>{"STrash", true, true, 1,
                      {I_(0, nRecycleID, 31), S_(1, sVunGuid), S_(2, sPath), S_(3, sCategoryLiteraGuid),
                       I_(4, nType, 1), S_(5, sModifyTime), S_(6, sCategoryGuid), S_(8, sLiterGuid)}},
              ReadTrash, WriteTrash);
    }
    {
        using T = SFeedBackInfo;
        Check(Spec<T>{"SFeedBackInfo", false, false, 0,
                      {S_(A, sName), S_(A, sUnitName), S_(A, sEmail), S_(A, sMobilePhone), S_(A, sTitle),
                       S_(A, sContent)}},
              ReadFeedBackInfo, WriteFeedBackInfo);
    }
    {
        using T = SOperationTask;
        Check(Spec<T>{"SOperationTask", false, false, 0, {I_(A, opr, 21), S_(A, obj)}}, ReadOperationTask,
              WriteOperationTask);
    }
    {
        using T = SDownLoadPriceInfo;
        Check(Spec<T>{"SDownLoadPriceInfo", false, false, 0,
                      {S_(A, sBalance), S_(A, sTickets), S_(A, sExpenses), S_(A, sMessage)}},
              ReadDownLoadPriceInfo, WriteDownLoadPriceInfo);
    }
    {
        using T = TaskDownload;
        // Written out by hand because neither macro covers a GUID. Data1, Data2 and Data3 go out
        // low byte first and Data4 as it stands, so 0x04030201, 0x0605 and 0x0807 give 1 to 8 and
        // the sixteen bytes count up from 1 to 16. A part sent high byte first would break that
        // run.
        Field<T> guid{A,
                      [](T& r) {
                          r.guidTask = GUID{0x04030201, 0x0605, 0x0807, {9, 10, 11, 12, 13, 14, 15, 16}};
                      },
                      Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}};
        Check(Spec<T>{"TaskDownload", false, false, 0,
                      {I_(A, nType, -1), S_(A, sVunGuid), S_(A, sExtra1), S_(A, sUserName),
                       I_(A, nWaiting, 0), guid}},
              ReadTaskDownload, WriteTaskDownload);
    }
}

}  // namespace

// The sum is 3 words of 4 bytes for version and masks, 56 strings of 6 bytes and 2 ints of 4
// bytes: 12 + 336 + 8 = 356. Both masks default to all ones, so nothing is left out.
TEST(RecordCodec, DefaultLiteratureRecordIs356Bytes) {
    // version, both masks all ones, then every field empty or 0 in wire order
    Bytes expected = Cat({WI(1), WI(-1), WI(-1)});
    for (const auto& f : LiteratureFields<SLiteratureInfo>()) {
        bool isInt = f.wire.size() == 4;
        Append(expected, isInt ? WI(0) : WS(u""));
    }
    ASSERT_EQ(expected.size(), 356u);
    SLiteratureInfo rec;
    CMsgBuffer out;
    WriteLiteratureInfo(out, rec);
    EXPECT_EQ(Encoded(out), expected);
    CMsgBuffer in = Frame(expected);
    SLiteratureInfo back;
    // The title's bit is set, so the empty string on the wire has to replace this text; an empty
    // field counts as sent, not as absent.
    back.sTitle = L"overwritten";
    ReadLiteratureInfo(in, back);
    EXPECT_TRUE(back == rec);
}

// The two extra masks split the 64 bits by word: the first clears nMask and fills nMask2, the
// second does the reverse. With a whole word set, they also check the order of the fields within
// each half.
TEST(RecordCodec, LiteratureRecordFollowsItsMasks) {
    // every bit, each single bit, both masks 0 (30 bytes), only mask 2, only mask 1
    Check(LiteratureSpec(), ReadLiteratureInfo, WriteLiteratureInfo,
          {0xFFFFFFFF00000000ull, 0x00000000FFFFFFFFull});
    // With both masks 0 the title stays behind: 12 bytes of version and masks and three empty
    // strings of 6 give 30.
    SLiteratureInfo none;
    none.nMask = 0;
    none.nMask2 = 0;
    none.sTitle = L"not sent";
    CMsgBuffer out;
    WriteLiteratureInfo(out, none);
    EXPECT_EQ(out.GetLength(), 30u);

    // Bits that belong to no field change nothing.
    SLiteratureInfo odd;
    // Bits 30 and 31 here, and 16, 20, 24 and 28 to 31 in nMask2. They add no bytes, yet the mask
    // words travel as they are, so the decoded record has the same masks.
    odd.nMask = static_cast<int32_t>(0xC0000000u);
    odd.nMask2 = static_cast<int32_t>(0xF1110000u);
    CMsgBuffer o2;
    WriteLiteratureInfo(o2, odd);
    EXPECT_EQ(o2.GetLength(), 30u);
    o2.SetCursor(0);
    SLiteratureInfo back;
    ReadLiteratureInfo(o2, back);
    EXPECT_TRUE(back == odd);
}

TEST(RecordCodec, EveryRecordMatchesItsWireTable) { CheckAllOtherRecords(); }

TEST(RecordCodec, ExtensionsFollowTheirBase) {
    {
        using T = SLiteratureInfoEx;
        auto fields = LiteratureFields<T>();
        // These come after the whole base record and have no bit, so they are sent whatever the
        // masks say.
        for (auto f : {S_(A, sHitVunGuid), S_(A, sVunName), S_(A, sCategoryGuid), S_(A, sReadingProgress),
                       S_(A, sLastReadTime)})
            fields.push_back(f);
        Check(Spec<T>{"SLiteratureInfoEx", true, true, 2, fields}, ReadLiteratureInfoEx,
              WriteLiteratureInfoEx);
    }
    {
        using T = SNoteInfoEx;
        auto fields = NoteFields<T>();
        fields.push_back(S_(A, sGroupLabelText));
        Check(Spec<T>{"SNoteInfoEx", true, true, 1, fields}, ReadNoteInfoEx, WriteNoteInfoEx);
    }
    // A plain reader of the extension leaves the five strings unread.
    SLiteratureInfoEx ex;
    ex.sVunName = L"unit";
    CMsgBuffer b;
    WriteLiteratureInfoEx(b, ex);
    b.SetCursor(0);
    SLiteratureInfo plain;
    // The plain reader consumes the 356 bytes of the base part and leaves the cursor at the first
    // of the added strings. Those take 4 * 6 + 14 = 38 bytes, so the cursor is not yet at the end
    // of the 394-byte frame.
    ReadLiteratureInfo(b, plain);
    EXPECT_EQ(b.GetCursor(), 356u);
    EXPECT_EQ(b.GetLength(), 356u + 4 * 6 + (4 + 2 * 4 + 2));  // four empty strings and "unit"
}

// A group is four strings, a count and then complete note records, each with its own version and
// mask. The two notes differ in length, as n2 has bit 4 set and sends its title, so the reader
// must find the second by decoding the first.
TEST(RecordCodec, NoteGroupsCarryTheirNotes) {
    SLiteratureNotes g;
    g.sLiterGuid = L"L1";
    g.sLiterTitle = L"标题";
    g.sCreateDate = L"2024-01-02";
    g.sModifyDate = L"2024-03-04";
    auto n1 = std::make_shared<SNoteInfo>();
    auto n2 = std::make_shared<SNoteInfo>();
    n2->nMask = 1 << 4;
    n2->sTitle = L"second";
    n2->sNoteGuid = L"N2";
    g.vecNotes = {n1, n2};

    // The default nMask of a note is 0, which leaves version, mask, nRecycled and the five
    // strings: 3 * 4 + 5 * 6 = 42 bytes.
    Bytes defaultNote = Cat({WI(1), WI(0), WI(0), WS(u""), WS(u""), WS(u""), WS(u""), WS(u"")});
    ASSERT_EQ(defaultNote.size(), 42u);
    Bytes secondNote =
        Cat({WI(1), WI(16), WI(0), WS(u""), WS(u""), WS(u"N2"), WS(u""), WS(u""), WS(u"second")});
    Bytes expected = Cat({WS(u"L1"), WS(u"标题"), WS(u"2024-01-02"), WS(u"2024-03-04"), WI(2), defaultNote,
                          secondNote});
    CMsgBuffer out;
    WriteLiteratureNotes(out, g);
    EXPECT_EQ(Encoded(out), expected);

    CMsgBuffer in = Frame(expected);
    SLiteratureNotes back;
    back.vecNotes.push_back(std::make_shared<SNoteInfo>());  // replaced, not appended to
    ReadLiteratureNotes(in, back);
    EXPECT_TRUE(back == g);
    for (size_t n = 0; n < expected.size(); ++n) {
        CMsgBuffer cut = Frame(Bytes(expected.begin(), expected.begin() + static_cast<long>(n)));
        SLiteratureNotes o;
        ASSERT_EQ(ThrownCode([&] { ReadLiteratureNotes(cut, o); }), 242) << n;
    }
}

TEST(RecordCodec, DefaultsOnTheWire) {
    CMsgBuffer note;
    WriteNoteInfo(note, SNoteInfo{});
    EXPECT_EQ(note.GetLength(), 42u);

    SVunInfo unit;
    // nIsSync travels only under bit 11, so the mask is set to all ones to send it. The target's
    // nIsSync is cleared before the read, so the 1 found afterwards comes from the wire and is the
    // record's default.
    unit.nMask = -1;
    CMsgBuffer u;
    WriteVunInfo(u, unit);
    u.SetCursor(0);
    SVunInfo back;
    back.nIsSync = 0;
    ReadVunInfo(u, back);
    EXPECT_EQ(back.nIsSync, 1);

    CMsgBuffer label;
    WriteLabelInfo(label, SLabelInfo{});
    EXPECT_EQ(Encoded(label), Cat({WI(1), WI(0), WI(-1)}));

    CMsgBuffer result;
    WriteWebApiResult(result, SWebApiResult{});
    EXPECT_EQ(Encoded(result), Cat({WI(1), WS(u""), WS(u""), WS(u""), WI(0), WI(0)}));

    CMsgBuffer adjunct;
    WriteAdjunctInfo(adjunct, SAdjunctInfo{});
    EXPECT_EQ(adjunct.GetLength(), 4u * 3 + 7 * 6);
}

// Each pair below differs only in members that the wire does not carry, and the encodings have to
// be equal. Where the record has a presence mask it is set to all ones, so the member is absent
// from the layout itself and not just switched off by a clear bit.
TEST(RecordCodec, FieldsOffTheWireStayBehind) {
    auto same = [](auto write, auto a, auto b) {
        CMsgBuffer x, y;
        write(x, a);
        write(y, b);
        return Encoded(x) == Encoded(y);
    };
    SNoteInfo note;
    note.nMask = -1;
    SNoteInfo note2 = note;
    note2.nMask2 = 77;
    EXPECT_TRUE(same(WriteNoteInfo, note, note2));
    SLiteratureRelate rel, rel2;
    rel.nMask = rel2.nMask = -1;
    rel2.nReserved = 5;
    EXPECT_TRUE(same(WriteLiteratureRelate, rel, rel2));
    SPushLiterature push, push2;
    push2.sOdataCode = L"code";
    EXPECT_TRUE(same(WritePushLiterature, push, push2));
    SLiteratureListInfo row, row2;
    row2.nIsMatch = 0;
    EXPECT_TRUE(same(WriteLiteratureListInfo, row, row2));
    TaskDownload task, task2;
    task2.sExtra2 = L"x";
    EXPECT_TRUE(same(WriteTaskDownload, task, task2));
    SFeedBackInfo fb, fb2;
    fb2.nResult = 0;
    fb2.sMessage = L"ok";
    EXPECT_TRUE(same(WriteFeedBackInfo, fb, fb2));
    STrash trash, trash2;
    trash.nMask = trash2.nMask = -1;
    trash2.nReserved = 3;
    EXPECT_TRUE(same(WriteTrash, trash, trash2));
}

// The text has four code points and six UTF-16 units: U+20000 and U+1F600 take two each, the
// Chinese character and the letter one each. The byte count is therefore 2 * 6 + 2 = 14 even where
// wchar_t has 32 bits and the string's size() is 4.
TEST(RecordCodec, TextOutsideTheBmpTravelsAsSurrogatePairs) {
    SNoteInfo note;
    note.nMask = 1 << 4;
    note.sTitle = L"\U00020000中\U0001F600a";
    CMsgBuffer out;
    WriteNoteInfo(out, note);
    Bytes title = WS(u"\U00020000中\U0001F600a");
    ASSERT_EQ(title[0], 2 * 6 + 2);  // six UTF-16 units
    Bytes expected = Cat({WI(1), WI(16), WI(0), WS(u""), WS(u""), WS(u""), WS(u""), WS(u""), title});
    EXPECT_EQ(Encoded(out), expected);
    out.SetCursor(0);
    SNoteInfo back;
    ReadNoteInfo(out, back);
    EXPECT_EQ(back.sTitle, note.sTitle);
}

TEST(RecordCodec, VectorsKeepCountAndOrderThroughAFile) {
    std::vector<std::shared_ptr<SLiteratureInfo>> list;
    for (int i = 0; i < 5; ++i) {
        auto r = std::make_shared<SLiteratureInfo>();
        r->sTitle = L"第" + std::to_wstring(i) + L"篇";
        r->nDownloadNum = i;
        // One record sends none of its second-mask fields, 24 strings and an int, and so is 24 * 6
        // + 4 = 148 bytes shorter than it would be otherwise. The reader has to go by each
        // record's own masks and cannot step at a fixed size.
        if (i == 3) r->nMask2 = 0;
        list.push_back(r);
    }
    CMsgBuffer out;
    WriteLiteratureList(out, list);
    vemo::test::TempDir dir;
    auto file = dir.path() / "frame.bin";
    // The frame contains zero bytes, so the string is built with an explicit length; a build from
    // the pointer alone would end at the first zero.
    vemo::test::WriteFile(file, std::string(reinterpret_cast<const char*>(out.GetData()), out.GetLength()));
    std::string bytes = vemo::test::ReadFile(file);
    CMsgBuffer in = Frame(Bytes(bytes.begin(), bytes.end()));

    std::vector<std::shared_ptr<SLiteratureInfo>> back{std::make_shared<SLiteratureInfo>()};
    ReadRecordVector(in, back);
    ASSERT_EQ(back.size(), list.size());
    for (size_t i = 0; i < list.size(); ++i) EXPECT_TRUE(*back[i] == *list[i]) << i;
    EXPECT_EQ(in.GetCursor(), in.GetLength());

    // An empty element still counts; a negative count reads as empty.
    std::vector<std::shared_ptr<SNoteInfo>> notes{nullptr, std::make_shared<SNoteInfo>()};
    CMsgBuffer nb;
    WriteNoteInfoVector(nb, notes);
    // The empty pointer is written as a default note of 42 bytes, so the count of 2 stays true and
    // the reader gets a real record in its place: 4 + 84 = 88 bytes.
    EXPECT_EQ(nb.GetLength(), 4u + 2 * 42);
    nb.SetCursor(0);
    std::vector<std::shared_ptr<SNoteInfo>> nback;
    ReadNoteInfoVector(nb, nback);
    ASSERT_EQ(nback.size(), 2u);
    EXPECT_TRUE(*nback[0] == SNoteInfo{});
    CMsgBuffer neg = Frame(WI(-5));
    // nback still holds the two notes from above, so an empty result shows that the old elements
    // are dropped even when no record follows.
    ReadNoteInfoVector(neg, nback);
    EXPECT_TRUE(nback.empty());
    // A huge count with little data fails without a huge allocation.
    CMsgBuffer huge = Frame(Cat({WI(0x7FFFFFFF), WI(1)}));
    // Four bytes are left after the count, while a note takes at least 42, so the count cannot be
    // true. ThrownCode would report a failed allocation as -1, not 242.
    EXPECT_EQ(ThrownCode([&] { ReadNoteInfoVector(huge, nback); }), 242);
}

TEST(RecordCodec, StringSetsGoInUtf16Order) {
    CMsgBuffer out;
    WriteStringMap(out, std::set<std::wstring>{L"b", L"a", L"ab"});
    EXPECT_EQ(Encoded(out), Cat({WI(3), WS(u"a"), WS(u"ab"), WS(u"b")}));

    // Code-point order puts U+FFFD before U+10000; UTF-16 order (D800 DC00) puts it after.
    std::set<std::wstring> wide{L"\xFFFD", L"\U00010000", L"\xE000x"};
    // Where wchar_t has 32 bits the set itself iterates E000, FFFD, 10000, so the writer has to
    // emit another order than the set's own: D800, E000, FFFD. The escape in \xE000x ends before
    // the x, which is no hex digit, and that string is two characters long.
    CMsgBuffer w;
    WriteStringMap(w, wide);
    EXPECT_EQ(Encoded(w), Cat({WI(3), WS(u"\U00010000"), WS(u"\xE000x"), WS(u"\xFFFD")}));
    w.SetCursor(0);
    std::set<std::wstring> back{L"stale"};
    ReadStringMap(w, back);
    EXPECT_EQ(back, wide);
}

// The sent record has only bit 11 set, so sCategoryPath and the always-present strings overwrite
// the target, while sCategoryName under bit 0 and nRecycleId under bit 10 keep their old values.
// nMask is overwritten as well: afterwards it says what the last record carried, not which fields
// of the target are filled.
TEST(RecordCodec, DecodingOverARecordKeepsItsAbsentFields) {
    SLiteratureFolder target;
    target.sCategoryName = L"old name";
    target.sCategoryPath = L"old path";
    target.nRecycleId = 9;
    SLiteratureFolder sent;
    sent.nMask = 1 << 11;
    sent.sVunGuid = L"U";
    sent.sCategoryPath = L"new path";
    CMsgBuffer b;
    WriteLiteratureFolder(b, sent);
    b.SetCursor(0);
    ReadLiteratureFolder(b, target);
    EXPECT_EQ(target.sVunGuid, L"U");
    EXPECT_EQ(target.sCategoryPath, L"new path");
    EXPECT_EQ(target.sCategoryName, L"old name");
    EXPECT_EQ(target.nRecycleId, 9);
    EXPECT_EQ(target.nMask, 1 << 11);
}
