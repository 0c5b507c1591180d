// Wire tables of the records in their port-7991 layouts. Each Web<Name> walks one record in
// wire order with a Writer (const record) or a Reader, so a writer always emits exactly what
// its reader consumes. Records whose 7991 layout is their usual one use the usual codec.
#include "Common/Stream/WebRecords.h"

#include <cstdint>

namespace {

inline bool Has(uint32_t mask, int bit) { return ((mask >> bit) & 1u) != 0; }

// The decimal value of the leading digits of a text (after blanks and an optional sign),
// saturated to 32 bits; 0 without digits.
int32_t LeadingInt(const std::wstring& s) {
    size_t i = 0;
    while (i < s.size() && (s[i] == L' ' || s[i] == L'\t')) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == L'+' || s[i] == L'-')) negative = s[i++] == L'-';
    int64_t v = 0;
    for (; i < s.size() && s[i] >= L'0' && s[i] <= L'9'; ++i) {
        if (v < 0x80000000LL) v = v * 10 + (s[i] - L'0');
    }
    if (negative) v = -v;
    if (v > INT32_MAX) v = INT32_MAX;
    if (v < INT32_MIN) v = INT32_MIN;
    return static_cast<int32_t>(v);
}

class Writer {
public:
    explicit Writer(CMsgBuffer& b) : m_b(b) {}
    bool Version(int32_t v, bool /*checked*/ = true) {
        m_b.WriteInt32(v);
        return true;
    }
    void Mask(int i, int32_t m) {
        m_mask[i] = static_cast<uint32_t>(m);
        m_b.WriteInt32(m);
    }
    void Field(int32_t v) { m_b.WriteInt32(v); }
    // 8 bytes little-endian: the low word, then the high word.
    void Field(int64_t v) {
        uint64_t u = static_cast<uint64_t>(v);
        m_b.WriteInt32(static_cast<int32_t>(static_cast<uint32_t>(u)));
        m_b.WriteInt32(static_cast<int32_t>(static_cast<uint32_t>(u >> 32)));
    }
    void Field(const std::wstring& s) { m_b.WriteString(s); }
    // An integer member that travels as its decimal text.
    void IntText(int32_t v) { m_b.WriteString(std::to_wstring(v)); }
    template <class T>
    void Bit(int i, int bit, const T& x) {
        if (Has(m_mask[i], bit)) Field(x);
    }
    void BitIntText(int i, int bit, int32_t v) {
        if (Has(m_mask[i], bit)) IntText(v);
    }

private:
    CMsgBuffer& m_b;
    uint32_t m_mask[3] = {0, 0, 0};
};

class Reader {
public:
    explicit Reader(CMsgBuffer& b) : m_b(b) {}
    bool Version(int32_t& v, bool checked = true) {
        v = m_b.ReadInt32();
        return !checked || v == 1;
    }
    void Mask(int i, int32_t& m) {
        m = m_b.ReadInt32();
        m_mask[i] = static_cast<uint32_t>(m);
    }
    void Field(int32_t& v) { v = m_b.ReadInt32(); }
    void Field(int64_t& v) {
        uint32_t lo = static_cast<uint32_t>(m_b.ReadInt32());
        uint32_t hi = static_cast<uint32_t>(m_b.ReadInt32());
        v = static_cast<int64_t>((static_cast<uint64_t>(hi) << 32) | lo);
    }
    void Field(std::wstring& s) { m_b.ReadString(s); }
    void IntText(int32_t& v) {
        std::wstring s;
        m_b.ReadString(s);
        v = LeadingInt(s);
    }
    template <class T>
    void Bit(int i, int bit, T& x) {
        if (Has(m_mask[i], bit)) Field(x);
    }
    void BitIntText(int i, int bit, int32_t& v) {
        if (Has(m_mask[i], bit)) IntText(v);
    }

private:
    CMsgBuffer& m_b;
    uint32_t m_mask[3] = {0, 0, 0};
};

// Counts the bytes of the smallest whole 7991 encoding of a record (every mask clear, every
// string empty).
class Sizer {
public:
    template <class V>
    bool Version(const V&, bool /*checked*/ = true) {
        m_bytes += 4;
        return true;
    }
    template <class V>
    void Mask(int, const V&) { m_bytes += 4; }
    void Field(const int32_t&) { m_bytes += 4; }
    void Field(const int64_t&) { m_bytes += 8; }
    void Field(const std::wstring&) { m_bytes += 4; }
    template <class V>
    void IntText(const V&) { m_bytes += 4; }
    template <class T>
    void Bit(int, int, const T&) {}
    template <class V>
    void BitIntText(int, int, const V&) {}

    size_t Bytes() const { return m_bytes; }

private:
    size_t m_bytes = 0;
};

constexpr int M1 = 0, M2 = 1, M3 = 2;

template <class Op, class R>
void WebLiteratureInfo(Op& op, R& r) {
    if (!op.Version(r.nVersion)) return;
    op.Mask(M1, r.nMask);
    op.Mask(M2, r.nMask2);
    op.Mask(M3, r.nMask3);
    op.Field(r.sVunGuid);
    op.Field(r.sLiterGuid);
    op.Field(r.sUserId);
    op.Bit(M1, 0, r.sDOI);
    op.Bit(M1, 1, r.sTitle);
    op.Bit(M1, 2, r.sAuthors);
    op.Bit(M1, 3, r.sSource);
    op.Bit(M1, 4, r.sStyle);
    op.Bit(M1, 5, r.sType);
    op.Bit(M1, 6, r.sPubTime);
    op.Bit(M1, 7, r.sKeyWord);
    op.Bit(M1, 8, r.sSummary);
    op.Bit(M1, 9, r.sPath);
    op.Bit(M1, 10, r.sLink);
    op.Bit(M1, 11, r.sYear);
    op.Bit(M1, 12, r.sPeriod);
    op.Bit(M1, 13, r.sPageCount);
    op.Bit(M1, 14, r.sPage);
    op.Bit(M1, 15, r.sReferenceNum);
    op.Bit(M1, 16, r.sVolume);
    op.Bit(M1, 17, r.sCity);
    op.Bit(M1, 18, r.sDegree);
    op.Bit(M1, 19, r.sTeacher);
    op.Bit(M1, 20, r.sImportant);
    op.Bit(M1, 21, r.sMediaEn);
    op.Bit(M1, 22, r.sEPubLocate);
    op.Bit(M1, 23, r.sEPublisher);
    op.Bit(M1, 24, r.sETitle);
    op.Bit(M1, 25, r.sMedia);
    op.Bit(M1, 26, r.sISSN);
    op.Bit(M1, 27, r.sCountry);
    op.Bit(M1, 28, r.sVersions);
    op.Bit(M1, 29, r.nDownloadNum);
    op.Bit(M2, 0, r.sPrints);
    op.Bit(M2, 1, r.sPubLocate);
    op.Bit(M2, 2, r.sEAuthor);
    op.Bit(M2, 3, r.sCountryEn);
    op.Bit(M2, 4, r.sVersionEn);
    op.Bit(M2, 5, r.sMediaAddressEn);
    op.Bit(M2, 6, r.sDegreeType);
    op.Bit(M2, 7, r.sDepartment);
    op.Bit(M2, 8, r.sApplicationNum);
    op.Bit(M2, 9, r.sPublicationDate);
    op.Bit(M2, 10, r.sInternationalClassification);
    op.Bit(M2, 11, r.sDutyPersonEn);
    op.Bit(M2, 12, r.sModifiedDate);
    op.Bit(M2, 13, r.sPublisher);
    op.Bit(M2, 14, r.sAccessedTime);
    op.Bit(M2, 15, r.sLCID);
    op.Bit(M2, 17, r.sInternationalDOI);
    op.Bit(M2, 18, r.sFileName);
    op.Bit(M2, 19, r.sTableName);
    op.Bit(M2, 21, r.sKnowledgeID);
    op.Bit(M2, 22, r.nIsModify);
    op.Bit(M2, 23, r.sSchool);
    op.Bit(M2, 25, r.sOdataCode);
    op.Bit(M2, 26, r.sLocalModifyTime);
    op.Bit(M2, 27, r.sServerModifyTime);
    op.Bit(M3, 0, r.sWebField63);
    op.Bit(M3, 1, r.sWebField64);
    op.Bit(M3, 2, r.sWebField65);
    op.Bit(M3, 3, r.sWebField66);
    op.Bit(M3, 4, r.sWebField67);
    op.Bit(M3, 5, r.sWebField68);
    op.Bit(M3, 6, r.sWebField69);
    op.Bit(M3, 7, r.sWebField70);
    op.Bit(M3, 8, r.sWebField71);
    op.Bit(M3, 9, r.sWebField72);
    op.Bit(M3, 10, r.nWebField73);
    op.Bit(M3, 11, r.nWebField74);
    op.Bit(M3, 12, r.nWebField75);
    op.Bit(M3, 13, r.nWebField76);
    op.Bit(M3, 14, r.nWebField77);
    op.Bit(M3, 15, r.sWebField78);
    op.Bit(M3, 16, r.sWebField79);
    op.Bit(M3, 17, r.sWebField80);
    op.Bit(M3, 18, r.sWebField81);
    op.Bit(M3, 19, r.sWebField82);
    op.Bit(M3, 20, r.sWebField83);
    op.Bit(M3, 21, r.sWebField84);
    op.Bit(M3, 22, r.sWebField85);
    op.Bit(M3, 23, r.sWebField86);
    op.Bit(M3, 24, r.sWebField87);
    op.Bit(M3, 25, r.sWebField88);
    op.Bit(M3, 26, r.sWebField89);
    op.Bit(M3, 27, r.sWebField90);
}

template <class Op, class R>
void WebNoteInfo(Op& op, R& r) {
    if (!op.Version(r.nVersion)) return;
    op.Mask(M1, r.nMask);
    op.Mask(M2, r.nMask2);
    op.Field(r.nRecycled);
    op.Field(r.sVunGuid);
    op.Field(r.sPosID);
    op.Field(r.sNoteGuid);
    op.Field(r.sLiterGuid);
    op.Field(r.sUserId);
    op.Bit(M1, 4, r.sTitle);
    op.Bit(M1, 9, r.sCreateTime);
    op.Bit(M1, 10, r.sModifyTime);
    op.Bit(M1, 5, r.sHtmlContent);
    op.Bit(M1, 6, r.sTxtContent);
    op.Bit(M1, 7, r.sComments);
    op.Bit(M1, 8, r.sLocation);
    op.Bit(M1, 11, r.sNoteSource);
    op.Bit(M1, 17, r.sNotePath);
    op.Bit(M1, 18, r.sAdjunct);
    op.Bit(M1, 14, r.nTypeId);
    op.Bit(M1, 12, r.nImportance);
    op.Bit(M1, 13, r.nAux);
    op.Bit(M1, 20, r.nIsCompiled);
    op.Bit(M1, 15, r.nIsPublic);
    op.Bit(M1, 21, r.sUnitId);
    op.Bit(M1, 19, r.sKnowledgeId);
    op.Bit(M1, 23, r.sServerModifyTime);
    op.Bit(M1, 24, r.nIsRecycled);
    op.Bit(M1, 25, r.nIsRemoved);
    op.Bit(M1, 26, r.nIsModify);
    op.Bit(M2, 0, r.sWebField31);
    op.Bit(M2, 1, r.sWebField32);
    op.Bit(M2, 2, r.sWebField33);
    op.Bit(M2, 3, r.nWebField34);
    op.Bit(M2, 4, r.sWebField35);
    op.Bit(M2, 5, r.nWebField36);
    op.Bit(M2, 6, r.sWebField37);
    op.Bit(M2, 7, r.sWebField38);
    op.Bit(M2, 8, r.sWebField39);
    op.Bit(M2, 9, r.sWebField40);
    op.Bit(M2, 10, r.sWebField41);
    op.Bit(M2, 11, r.sWebField42);
    op.Bit(M2, 12, r.nWebField43);
    op.Bit(M2, 13, r.nWebField44);
    op.Bit(M2, 14, r.sWebField45);
    op.Bit(M2, 15, r.sWebField46);
    op.Bit(M2, 16, r.llWebField47);
    op.Bit(M2, 17, r.nWebField48);
    op.Bit(M2, 18, r.nWebField49);
    op.Bit(M2, 19, r.sWebField50);
    op.Bit(M2, 20, r.nWebField51);
}

template <class Op, class R>
void WebVunInfo(Op& op, R& r) {
    op.Version(r.nVersion, false);  // read in full whatever the version
    op.Mask(M1, r.nMask);
    op.Field(r.sVunGuid);
    op.Bit(M1, 4, r.sCreateTime);
    op.Bit(M1, 3, r.sUserId);
    op.Bit(M1, 5, r.sLocalModifyTime);
    op.Bit(M1, 2, r.sVunName);
    op.Bit(M1, 0, r.nIsModify);
    op.Bit(M1, 7, r.nIsRecycled);
    op.Bit(M1, 8, r.nIsRemoved);
    op.Bit(M1, 6, r.sServerModifyTime);
    op.Bit(M1, 9, r.nIsClosed);
    op.Bit(M1, 10, r.sParentId);
    op.Bit(M1, 11, r.nIsSync);
    op.Bit(M1, 12, r.sWebField15);
    op.Bit(M1, 13, r.nWebField16);
    op.Bit(M1, 14, r.nWebField17);
    op.Bit(M1, 15, r.sWebField18);
    op.Bit(M1, 16, r.nWebField19);
}

template <class Op, class R>
void WebLiteratureFolder(Op& op, R& r) {
    if (!op.Version(r.nVersion)) return;
    op.Mask(M1, r.nMask);
    op.Field(r.sVunGuid);
    op.Field(r.sCategoryGuid);
    op.Field(r.sParentGuid);
    op.Field(r.sCreateTime);
    op.Bit(M1, 0, r.sCategoryName);
    op.Bit(M1, 4, r.sUserId);
    op.Bit(M1, 5, r.sLocalModifyTime);
    op.Bit(M1, 6, r.sServerModifyTime);
    op.Bit(M1, 11, r.sCategoryPath);
    op.Bit(M1, 7, r.nIsModify);
    op.Bit(M1, 9, r.nIsRemoved);
    op.Bit(M1, 8, r.nIsRecycled);
    op.Bit(M1, 10, r.nRecycleId);
    op.Bit(M1, 13, r.sWebField16);
    op.Bit(M1, 14, r.nWebField17);
    op.Bit(M1, 15, r.nWebField18);
    op.Bit(M1, 16, r.sWebField19);
}

template <class Op, class R>
void WebCategoryLiteraInfo(Op& op, R& r) {
    if (!op.Version(r.nVersion)) return;
    op.Mask(M1, r.nMask);
    op.Bit(M1, 0, r.sCategoryLiteraGuid);
    op.Bit(M1, 1, r.sVunGuid);
    op.Bit(M1, 2, r.sLiteraturePath);
    op.Bit(M1, 3, r.sCategoryGuid);
    op.Bit(M1, 4, r.sLiterGuid);
    op.Bit(M1, 5, r.sUserId);
    op.Bit(M1, 6, r.sLocalModifyTime);
    op.Bit(M1, 7, r.sServerModifyTime);
    op.Bit(M1, 8, r.nRecycleId);
    op.Bit(M1, 9, r.nIsRecycled);
    op.Bit(M1, 10, r.nIsRemoved);
    op.Bit(M1, 11, r.nIsModify);
    op.Bit(M1, 12, r.sWebField15);
}

template <class Op, class R>
void WebLiteratureRelate(Op& op, R& r) {
    if (!op.Version(r.nVersion)) return;
    op.Mask(M1, r.nMask);
    op.Field(r.sLiterGuid);
    op.Field(r.nFileType);
    op.Field(r.sWebField5);
    op.Bit(M1, 2, r.sLastReadTime);
    op.Bit(M1, 1, r.sCreateTime);
    op.Bit(M1, 3, r.sAdjunct);
    op.Bit(M1, 4, r.sRemark);
    op.Bit(M1, 5, r.sMarkPos);
    op.Bit(M1, 6, r.nIsRead);
    op.Bit(M1, 7, r.nLocked);
    op.Bit(M1, 8, r.nIsModify);
    op.BitIntText(M1, 9, r.nLastReadPos);
    op.Bit(M1, 10, r.nReadingProgress);
    op.Bit(M1, 16, r.nMaxReadProcess);
    op.Bit(M1, 13, r.sUserId);
    op.Bit(M1, 14, r.sServerModifyTime);
    op.Bit(M1, 15, r.sLocalModifyTime);
    op.Bit(M1, 18, r.sWebField20);
    op.Bit(M1, 19, r.sWebField21);
    op.Bit(M1, 20, r.nWebField22);
    op.Bit(M1, 28, r.nWebField23);
    op.Bit(M1, 21, r.sWebField24);
    op.Bit(M1, 22, r.nWebField25);
    op.Bit(M1, 23, r.sWebField26);
    op.Bit(M1, 24, r.sWebField27);
    op.Bit(M1, 25, r.sWebField28);
    op.Bit(M1, 26, r.sWebField29);
    op.Bit(M1, 29, r.sWebField30);
}

template <class Op, class R>
void WebLabelInfo(Op& op, R& r) {
    if (!op.Version(r.nVersion)) return;
    op.Mask(M1, r.nMask);
    op.Field(r.nLabelId);
    op.Field(r.sWebField4);
    op.Field(r.sWebField5);
    op.Field(r.nWebField6);
    op.Field(r.sWebField7);
    op.Bit(M1, 0, r.nIsModify);
    op.Bit(M1, 1, r.nIsRemoved);
    op.Bit(M1, 8, r.nIsRecycled);
    op.Bit(M1, 2, r.sLabelText);
    op.Bit(M1, 3, r.sNoteGuid);
    op.Bit(M1, 4, r.sVunGuid);
    op.Bit(M1, 5, r.sServerModifyTime);
    op.Bit(M1, 6, r.sLocalModifyTime);
    op.Bit(M1, 7, r.sUserId);
}

template <class Op, class R>
void WebUserInfo(Op& op, R& r) {
    if (!op.Version(r.nVersion)) return;
    op.Mask(M1, r.nMask);
    op.Field(r.sUserName);
    op.Field(r.sPassword);
    op.Field(r.nLoginType);
    op.Field(r.nWebField6);
    op.Bit(M1, 2, r.sSID);
    op.Bit(M1, 3, r.sUid);
    op.Bit(M1, 4, r.sUserId);
    op.Bit(M1, 6, r.nIsFeeFlag);
    op.Bit(M1, 7, r.sPostTime);
    op.Bit(M1, 9, r.sUnitId);
    op.Bit(M1, 11, r.sRealName);
    op.Bit(M1, 12, r.sSuperiorName);
    op.Bit(M1, 13, r.sPositionName);
    op.Bit(M1, 8, r.nStatus);
    op.Bit(M1, 10, r.nUserFlag);
    op.Bit(M1, 14, r.sDeptID);
}

template <class Op, class R>
void WebAdjunctInfo(Op& op, R& r) {
    op.IntText(r.nServerId);
    op.Field(r.sUserId);
    op.Field(r.sAdjunctGuid);
    op.Field(r.sLiteratureGuid);
    op.Field(r.sNoteGuid);
    op.Field(r.sFileName);
    op.Field(r.sMd5);
    op.Field(r.nAdjunctType);
    op.Field(r.sServerModifyTime);
    op.Field(r.nFileSize);
    op.Field(r.sWebField11);
    op.Field(r.sWebField12);
}

}  // namespace

#define VEMO_WEB_TABLE(Name, Type)                                  \
    CMsgBuffer& Read##Name##Web(CMsgBuffer& buf, Type& rec) {       \
        Reader op(buf);                                             \
        Web##Name(op, rec);                                         \
        return buf;                                                 \
    }                                                               \
    CMsgBuffer& Write##Name##Web(CMsgBuffer& buf, const Type& rec) { \
        Writer op(buf);                                             \
        Web##Name(op, rec);                                         \
        return buf;                                                 \
    }                                                               \
    size_t Min##Name##WebBytes() {                                  \
        static const size_t bytes = [] {                            \
            Sizer op;                                               \
            const Type rec{};                                       \
            Web##Name(op, rec);                                     \
            return op.Bytes();                                      \
        }();                                                        \
        return bytes;                                               \
    }

VEMO_WEB_TABLE(LiteratureInfo, SLiteratureInfo)
VEMO_WEB_TABLE(NoteInfo, SNoteInfo)
VEMO_WEB_TABLE(VunInfo, SVunInfo)
VEMO_WEB_TABLE(LiteratureFolder, SLiteratureFolder)
VEMO_WEB_TABLE(CategoryLiteraInfo, SCategoryLiteraInfo)
VEMO_WEB_TABLE(LiteratureRelate, SLiteratureRelate)
VEMO_WEB_TABLE(LabelInfo, SLabelInfo)
VEMO_WEB_TABLE(UserInfo, SUserInfo)
VEMO_WEB_TABLE(AdjunctInfo, SAdjunctInfo)
#undef VEMO_WEB_TABLE

// The records whose 7991 layout is their usual one.
#define VEMO_WEB_SAME(Name, Type)                                                                 \
    CMsgBuffer& Read##Name##Web(CMsgBuffer& buf, Type& rec) { return Read##Name(buf, rec); }       \
    CMsgBuffer& Write##Name##Web(CMsgBuffer& buf, const Type& rec) { return Write##Name(buf, rec); } \
    size_t Min##Name##WebBytes() { return Min##Name##Bytes(); }

VEMO_WEB_SAME(CommentInfo, SCommentInfo)
VEMO_WEB_SAME(NoteReply, SNoteReply)
VEMO_WEB_SAME(ContributorInfo, SContributorInfo)
VEMO_WEB_SAME(AnalyPushData, SAnalyPushData)
VEMO_WEB_SAME(UserCommentInfo, SUserCommentInfo)
VEMO_WEB_SAME(ReplyInfo, SReplyInfo)
VEMO_WEB_SAME(AssemblyInfo, SAssemblyInfo)
VEMO_WEB_SAME(ViewKnowledgeInfo, SViewKnowledgeInfo)
VEMO_WEB_SAME(KnowledgeCategoryInfo, SKnowledgeCategoryInfo)
VEMO_WEB_SAME(KnowledgeTag, SKnowledgeTag)
VEMO_WEB_SAME(DepartmentInfo, SDepartmentInfo)
VEMO_WEB_SAME(LibraryLabelInfo, SLibraryLabelInfo)
VEMO_WEB_SAME(LibraryColumnInfo, SLibraryColumnInfo)
VEMO_WEB_SAME(LibraryChildColumnInfo, SLibraryChildColumnInfo)
VEMO_WEB_SAME(WebApiResult, SWebApiResult)
#undef VEMO_WEB_SAME
