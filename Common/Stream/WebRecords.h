#pragma once
// Codecs of the records as they travel on port 7991 (the web-access program's command port).
// Several records carry more fields there than on the data server's port, and
// SLiteratureInfo a third mask; the layouts are given with each record in
// Header/Records/SharedRecords.h and LiteratureInfo.h. Records not listed here travel on
// 7991 in their usual layout (Common/Stream/RecordCodec.h); ReadRecordWeb/WriteRecordWeb
// pick the right codec for any record type.
//
// The rules are those of RecordCodec.h: a reader decodes over the record it is given (masked
// fields whose bit is clear keep their values), a versioned record whose version is not 1
// ends after its version word (SVunInfo excepted), a read past the data throws 242, a write
// that cannot grow throws 241.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Common/Stream/CMsgBuffer.h"
#include "Header/Records/LiteratureInfo.h"
#include "Common/Stream/RecordCodec.h"
#include "Header/Records/SharedRecords.h"

#define VEMO_WEB_CODEC(Name, Type)                                  \
    CMsgBuffer& Read##Name##Web(CMsgBuffer& buf, Type& rec);        \
    CMsgBuffer& Write##Name##Web(CMsgBuffer& buf, const Type& rec); \
    size_t Min##Name##WebBytes();                                   \
    inline CMsgBuffer& ReadRecordWeb(CMsgBuffer& b, Type& r) { return Read##Name##Web(b, r); } \
    inline CMsgBuffer& WriteRecordWeb(CMsgBuffer& b, const Type& r) { return Write##Name##Web(b, r); } \
    inline size_t MinRecordBytesWeb(const Type*) { return Min##Name##WebBytes(); }

VEMO_WEB_CODEC(LiteratureInfo, SLiteratureInfo)
VEMO_WEB_CODEC(NoteInfo, SNoteInfo)
VEMO_WEB_CODEC(VunInfo, SVunInfo)
VEMO_WEB_CODEC(LiteratureFolder, SLiteratureFolder)
VEMO_WEB_CODEC(CategoryLiteraInfo, SCategoryLiteraInfo)
VEMO_WEB_CODEC(LiteratureRelate, SLiteratureRelate)
VEMO_WEB_CODEC(LabelInfo, SLabelInfo)
VEMO_WEB_CODEC(UserInfo, SUserInfo)
VEMO_WEB_CODEC(CommentInfo, SCommentInfo)
VEMO_WEB_CODEC(NoteReply, SNoteReply)
VEMO_WEB_CODEC(ContributorInfo, SContributorInfo)
VEMO_WEB_CODEC(AnalyPushData, SAnalyPushData)
VEMO_WEB_CODEC(UserCommentInfo, SUserCommentInfo)
VEMO_WEB_CODEC(ReplyInfo, SReplyInfo)
VEMO_WEB_CODEC(AssemblyInfo, SAssemblyInfo)
VEMO_WEB_CODEC(ViewKnowledgeInfo, SViewKnowledgeInfo)
VEMO_WEB_CODEC(KnowledgeCategoryInfo, SKnowledgeCategoryInfo)
VEMO_WEB_CODEC(KnowledgeTag, SKnowledgeTag)
VEMO_WEB_CODEC(DepartmentInfo, SDepartmentInfo)
VEMO_WEB_CODEC(LibraryLabelInfo, SLibraryLabelInfo)
VEMO_WEB_CODEC(LibraryColumnInfo, SLibraryColumnInfo)
VEMO_WEB_CODEC(LibraryChildColumnInfo, SLibraryChildColumnInfo)
VEMO_WEB_CODEC(WebApiResult, SWebApiResult)
VEMO_WEB_CODEC(AdjunctInfo, SAdjunctInfo)
#undef VEMO_WEB_CODEC

// Any other record travels on 7991 in its usual layout.
template <class T>
CMsgBuffer& ReadRecordWeb(CMsgBuffer& b, T& r) {
    return ReadRecord(b, r);
}
template <class T>
CMsgBuffer& WriteRecordWeb(CMsgBuffer& b, const T& r) {
    return WriteRecord(b, r);
}
template <class T>
size_t MinRecordBytesWeb(const T* r) {
    return MinRecordBytes(r);
}

// A vector of records on 7991: the count, then each record in its 7991 layout, read by the one
// list reader under the rules of RecordCodec.h (a negative count reads as 0, a count the data
// cannot hold at the record's smallest 7991 encoding throws 242); the writer writes an empty
// pointer as a default record.
template <class T>
CMsgBuffer& ReadRecordVectorWeb(CMsgBuffer& buf, std::vector<std::shared_ptr<T>>& vec) {
    return ReadRecordList(buf, vec, ListCount::Signed, MinRecordBytesWeb(static_cast<const T*>(nullptr)),
                          [](CMsgBuffer& b, T& r) { ReadRecordWeb(b, r); });
}

template <class T>
CMsgBuffer& WriteRecordVectorWeb(CMsgBuffer& buf, const std::vector<std::shared_ptr<T>>& vec) {
    buf.WriteInt32(static_cast<int32_t>(vec.size()));
    for (const auto& rec : vec) {
        if (rec) {
            WriteRecordWeb(buf, *rec);
        } else {
            WriteRecordWeb(buf, T{});
        }
    }
    return buf;
}

// Named vector helpers of the replies and notifications.
inline CMsgBuffer& ReadLiteratureListWeb(CMsgBuffer& b, std::vector<std::shared_ptr<SLiteratureInfo>>& v) {
    return ReadRecordVectorWeb(b, v);
}
inline CMsgBuffer& WriteLiteratureListWeb(CMsgBuffer& b, const std::vector<std::shared_ptr<SLiteratureInfo>>& v) {
    return WriteRecordVectorWeb(b, v);
}
inline CMsgBuffer& ReadNoteInfoVectorWeb(CMsgBuffer& b, std::vector<std::shared_ptr<SNoteInfo>>& v) {
    return ReadRecordVectorWeb(b, v);
}
inline CMsgBuffer& WriteNoteInfoVectorWeb(CMsgBuffer& b, const std::vector<std::shared_ptr<SNoteInfo>>& v) {
    return WriteRecordVectorWeb(b, v);
}

// Sets of wide strings and narrow strings travel as on the other ports.
inline CMsgBuffer& ReadStringSetWeb(CMsgBuffer& b, std::set<std::wstring>& s) { return ReadStringMap(b, s); }
inline CMsgBuffer& WriteStringSetWeb(CMsgBuffer& b, const std::set<std::wstring>& s) {
    return WriteStringMap(b, s);
}
