#pragma once
// Readers and writers of the shared records over the record stream. Each reader and writer
// takes and returns the buffer, so calls chain. A reader decodes over the record it is given:
// a masked field whose bit is clear is not on the wire and keeps the record's value. Readers of
// versioned records stop after a version other than 1 (SVunInfo excepted): nothing more of
// that record is read. A read past the data throws 242, a write that cannot grow throws 241
// (CMsgBuffer.h).
//
// A vector of records is an int32 count followed by the records, each fully encoded; its
// reader (ReadList, the one list reader) empties the vector and appends a new default record
// per element read. A set of wide
// strings is an int32 count followed by the strings ascending by UTF-16 code units.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Common/Stream/CMsgBuffer.h"
#include "Header/Records/LiteratureInfo.h"
#include "Header/Records/SharedRecords.h"

CMsgBuffer& ReadLiteratureInfo(CMsgBuffer& buf, SLiteratureInfo& rec);
CMsgBuffer& WriteLiteratureInfo(CMsgBuffer& buf, const SLiteratureInfo& rec);
// The bytes WriteLiteratureInfo writes of the record.
size_t LiteratureInfoWireBytes(const SLiteratureInfo& rec);
CMsgBuffer& ReadLiteratureInfoEx(CMsgBuffer& buf, SLiteratureInfoEx& rec);
CMsgBuffer& WriteLiteratureInfoEx(CMsgBuffer& buf, const SLiteratureInfoEx& rec);
CMsgBuffer& ReadNoteInfo(CMsgBuffer& buf, SNoteInfo& rec);
CMsgBuffer& WriteNoteInfo(CMsgBuffer& buf, const SNoteInfo& rec);
CMsgBuffer& ReadNoteInfoEx(CMsgBuffer& buf, SNoteInfoEx& rec);
CMsgBuffer& WriteNoteInfoEx(CMsgBuffer& buf, const SNoteInfoEx& rec);
CMsgBuffer& ReadVunInfo(CMsgBuffer& buf, SVunInfo& rec);
CMsgBuffer& WriteVunInfo(CMsgBuffer& buf, const SVunInfo& rec);
CMsgBuffer& ReadLiteratureFolder(CMsgBuffer& buf, SLiteratureFolder& rec);
CMsgBuffer& WriteLiteratureFolder(CMsgBuffer& buf, const SLiteratureFolder& rec);
CMsgBuffer& ReadCategoryLiteraInfo(CMsgBuffer& buf, SCategoryLiteraInfo& rec);
CMsgBuffer& WriteCategoryLiteraInfo(CMsgBuffer& buf, const SCategoryLiteraInfo& rec);
CMsgBuffer& ReadLiteratureRelate(CMsgBuffer& buf, SLiteratureRelate& rec);
CMsgBuffer& WriteLiteratureRelate(CMsgBuffer& buf, const SLiteratureRelate& rec);
CMsgBuffer& ReadLabelInfo(CMsgBuffer& buf, SLabelInfo& rec);
CMsgBuffer& WriteLabelInfo(CMsgBuffer& buf, const SLabelInfo& rec);
CMsgBuffer& ReadNoteReply(CMsgBuffer& buf, SNoteReply& rec);
CMsgBuffer& WriteNoteReply(CMsgBuffer& buf, const SNoteReply& rec);
CMsgBuffer& ReadAdjunctInfo(CMsgBuffer& buf, SAdjunctInfo& rec);
CMsgBuffer& WriteAdjunctInfo(CMsgBuffer& buf, const SAdjunctInfo& rec);
CMsgBuffer& ReadWebApiResult(CMsgBuffer& buf, SWebApiResult& rec);
CMsgBuffer& WriteWebApiResult(CMsgBuffer& buf, const SWebApiResult& rec);
CMsgBuffer& ReadTokenInfo(CMsgBuffer& buf, STokenInfo& rec);
CMsgBuffer& WriteTokenInfo(CMsgBuffer& buf, const STokenInfo& rec);
CMsgBuffer& ReadLiteratureNotes(CMsgBuffer& buf, SLiteratureNotes& rec);
CMsgBuffer& WriteLiteratureNotes(CMsgBuffer& buf, const SLiteratureNotes& rec);
CMsgBuffer& ReadDownloadInfo(CMsgBuffer& buf, SDownloadInfo& rec);
CMsgBuffer& WriteDownloadInfo(CMsgBuffer& buf, const SDownloadInfo& rec);
CMsgBuffer& ReadCommentInfo(CMsgBuffer& buf, SCommentInfo& rec);
CMsgBuffer& WriteCommentInfo(CMsgBuffer& buf, const SCommentInfo& rec);
CMsgBuffer& ReadReplyInfo(CMsgBuffer& buf, SReplyInfo& rec);
CMsgBuffer& WriteReplyInfo(CMsgBuffer& buf, const SReplyInfo& rec);
CMsgBuffer& ReadUserCommentInfo(CMsgBuffer& buf, SUserCommentInfo& rec);
CMsgBuffer& WriteUserCommentInfo(CMsgBuffer& buf, const SUserCommentInfo& rec);
CMsgBuffer& ReadAnalyPushData(CMsgBuffer& buf, SAnalyPushData& rec);
CMsgBuffer& WriteAnalyPushData(CMsgBuffer& buf, const SAnalyPushData& rec);
CMsgBuffer& ReadDepartmentInfo(CMsgBuffer& buf, SDepartmentInfo& rec);
CMsgBuffer& WriteDepartmentInfo(CMsgBuffer& buf, const SDepartmentInfo& rec);
CMsgBuffer& ReadContributorInfo(CMsgBuffer& buf, SContributorInfo& rec);
CMsgBuffer& WriteContributorInfo(CMsgBuffer& buf, const SContributorInfo& rec);
CMsgBuffer& ReadAssemblyInfo(CMsgBuffer& buf, SAssemblyInfo& rec);
CMsgBuffer& WriteAssemblyInfo(CMsgBuffer& buf, const SAssemblyInfo& rec);
CMsgBuffer& ReadKnowledgeCategoryInfo(CMsgBuffer& buf, SKnowledgeCategoryInfo& rec);
CMsgBuffer& WriteKnowledgeCategoryInfo(CMsgBuffer& buf, const SKnowledgeCategoryInfo& rec);
CMsgBuffer& ReadViewKnowledgeInfo(CMsgBuffer& buf, SViewKnowledgeInfo& rec);
CMsgBuffer& WriteViewKnowledgeInfo(CMsgBuffer& buf, const SViewKnowledgeInfo& rec);
CMsgBuffer& ReadKnowledgeTag(CMsgBuffer& buf, SKnowledgeTag& rec);
CMsgBuffer& WriteKnowledgeTag(CMsgBuffer& buf, const SKnowledgeTag& rec);
CMsgBuffer& ReadViewKnowledgeQuery(CMsgBuffer& buf, SViewKnowledgeQuery& rec);
CMsgBuffer& WriteViewKnowledgeQuery(CMsgBuffer& buf, const SViewKnowledgeQuery& rec);
CMsgBuffer& ReadQueryMaskAndOrder(CMsgBuffer& buf, SQueryMaskAndOrder& rec);
CMsgBuffer& WriteQueryMaskAndOrder(CMsgBuffer& buf, const SQueryMaskAndOrder& rec);
CMsgBuffer& ReadUserInfo(CMsgBuffer& buf, SUserInfo& rec);
CMsgBuffer& WriteUserInfo(CMsgBuffer& buf, const SUserInfo& rec);
CMsgBuffer& ReadPushLiterature(CMsgBuffer& buf, SPushLiterature& rec);
CMsgBuffer& WritePushLiterature(CMsgBuffer& buf, const SPushLiterature& rec);
CMsgBuffer& ReadClientInfo(CMsgBuffer& buf, SClientInfo& rec);
CMsgBuffer& WriteClientInfo(CMsgBuffer& buf, const SClientInfo& rec);
CMsgBuffer& ReadLibraryLabelInfo(CMsgBuffer& buf, SLibraryLabelInfo& rec);
CMsgBuffer& WriteLibraryLabelInfo(CMsgBuffer& buf, const SLibraryLabelInfo& rec);
CMsgBuffer& ReadLibraryChildColumnInfo(CMsgBuffer& buf, SLibraryChildColumnInfo& rec);
CMsgBuffer& WriteLibraryChildColumnInfo(CMsgBuffer& buf, const SLibraryChildColumnInfo& rec);
CMsgBuffer& ReadLibraryColumnInfo(CMsgBuffer& buf, SLibraryColumnInfo& rec);
CMsgBuffer& WriteLibraryColumnInfo(CMsgBuffer& buf, const SLibraryColumnInfo& rec);
CMsgBuffer& ReadSubjectLibColumnInfo(CMsgBuffer& buf, SSubjectLibColumnInfo& rec);
CMsgBuffer& WriteSubjectLibColumnInfo(CMsgBuffer& buf, const SSubjectLibColumnInfo& rec);
CMsgBuffer& ReadNoteSortInfo(CMsgBuffer& buf, SNoteSortInfo& rec);
CMsgBuffer& WriteNoteSortInfo(CMsgBuffer& buf, const SNoteSortInfo& rec);
CMsgBuffer& ReadLiteratureListInfo(CMsgBuffer& buf, SLiteratureListInfo& rec);
CMsgBuffer& WriteLiteratureListInfo(CMsgBuffer& buf, const SLiteratureListInfo& rec);
CMsgBuffer& ReadFileTransferInfo(CMsgBuffer& buf, SFileTransferInfo& rec);
CMsgBuffer& WriteFileTransferInfo(CMsgBuffer& buf, const SFileTransferInfo& rec);
CMsgBuffer& ReadTrash(CMsgBuffer& buf, STrash& rec);
CMsgBuffer& WriteTrash(CMsgBuffer& buf, const STrash& rec);
CMsgBuffer& ReadFeedBackInfo(CMsgBuffer& buf, SFeedBackInfo& rec);
CMsgBuffer& WriteFeedBackInfo(CMsgBuffer& buf, const SFeedBackInfo& rec);
CMsgBuffer& ReadOperationTask(CMsgBuffer& buf, SOperationTask& rec);
CMsgBuffer& WriteOperationTask(CMsgBuffer& buf, const SOperationTask& rec);
CMsgBuffer& ReadTaskDownload(CMsgBuffer& buf, TaskDownload& rec);
CMsgBuffer& WriteTaskDownload(CMsgBuffer& buf, const TaskDownload& rec);
CMsgBuffer& ReadDownLoadPriceInfo(CMsgBuffer& buf, SDownLoadPriceInfo& rec);
CMsgBuffer& WriteDownLoadPriceInfo(CMsgBuffer& buf, const SDownLoadPriceInfo& rec);

CMsgBuffer& ReadStringMap(CMsgBuffer& buf, std::set<std::wstring>& set);
CMsgBuffer& WriteStringMap(CMsgBuffer& buf, const std::set<std::wstring>& set);

// Overloads by record type, for the vector codecs. MinRecordBytes is the size of the smallest
// whole encoding of the record type (every mask clear, every string empty): no record read whole
// takes fewer bytes of a frame.
#define VEMO_RECORD_OVERLOADS(Name, Type)                                                  \
    size_t Min##Name##Bytes();                                                             \
    inline CMsgBuffer& ReadRecord(CMsgBuffer& b, Type& r) { return Read##Name(b, r); }    \
    inline CMsgBuffer& WriteRecord(CMsgBuffer& b, const Type& r) { return Write##Name(b, r); } \
    inline size_t MinRecordBytes(const Type*) { return Min##Name##Bytes(); }
VEMO_RECORD_OVERLOADS(LiteratureInfo, SLiteratureInfo)
VEMO_RECORD_OVERLOADS(LiteratureInfoEx, SLiteratureInfoEx)
VEMO_RECORD_OVERLOADS(NoteInfo, SNoteInfo)
VEMO_RECORD_OVERLOADS(NoteInfoEx, SNoteInfoEx)
VEMO_RECORD_OVERLOADS(VunInfo, SVunInfo)
VEMO_RECORD_OVERLOADS(LiteratureFolder, SLiteratureFolder)
VEMO_RECORD_OVERLOADS(CategoryLiteraInfo, SCategoryLiteraInfo)
VEMO_RECORD_OVERLOADS(LiteratureRelate, SLiteratureRelate)
VEMO_RECORD_OVERLOADS(LabelInfo, SLabelInfo)
VEMO_RECORD_OVERLOADS(NoteReply, SNoteReply)
VEMO_RECORD_OVERLOADS(AdjunctInfo, SAdjunctInfo)
VEMO_RECORD_OVERLOADS(WebApiResult, SWebApiResult)
VEMO_RECORD_OVERLOADS(TokenInfo, STokenInfo)
VEMO_RECORD_OVERLOADS(LiteratureNotes, SLiteratureNotes)
VEMO_RECORD_OVERLOADS(DownloadInfo, SDownloadInfo)
VEMO_RECORD_OVERLOADS(CommentInfo, SCommentInfo)
VEMO_RECORD_OVERLOADS(ReplyInfo, SReplyInfo)
VEMO_RECORD_OVERLOADS(UserCommentInfo, SUserCommentInfo)
VEMO_RECORD_OVERLOADS(AnalyPushData, SAnalyPushData)
VEMO_RECORD_OVERLOADS(DepartmentInfo, SDepartmentInfo)
VEMO_RECORD_OVERLOADS(ContributorInfo, SContributorInfo)
VEMO_RECORD_OVERLOADS(AssemblyInfo, SAssemblyInfo)
VEMO_RECORD_OVERLOADS(KnowledgeCategoryInfo, SKnowledgeCategoryInfo)
VEMO_RECORD_OVERLOADS(ViewKnowledgeInfo, SViewKnowledgeInfo)
VEMO_RECORD_OVERLOADS(KnowledgeTag, SKnowledgeTag)
VEMO_RECORD_OVERLOADS(ViewKnowledgeQuery, SViewKnowledgeQuery)
VEMO_RECORD_OVERLOADS(QueryMaskAndOrder, SQueryMaskAndOrder)
VEMO_RECORD_OVERLOADS(UserInfo, SUserInfo)
VEMO_RECORD_OVERLOADS(PushLiterature, SPushLiterature)
VEMO_RECORD_OVERLOADS(ClientInfo, SClientInfo)
VEMO_RECORD_OVERLOADS(LibraryLabelInfo, SLibraryLabelInfo)
VEMO_RECORD_OVERLOADS(LibraryChildColumnInfo, SLibraryChildColumnInfo)
VEMO_RECORD_OVERLOADS(LibraryColumnInfo, SLibraryColumnInfo)
VEMO_RECORD_OVERLOADS(SubjectLibColumnInfo, SSubjectLibColumnInfo)
VEMO_RECORD_OVERLOADS(NoteSortInfo, SNoteSortInfo)
VEMO_RECORD_OVERLOADS(LiteratureListInfo, SLiteratureListInfo)
VEMO_RECORD_OVERLOADS(FileTransferInfo, SFileTransferInfo)
VEMO_RECORD_OVERLOADS(Trash, STrash)
VEMO_RECORD_OVERLOADS(FeedBackInfo, SFeedBackInfo)
VEMO_RECORD_OVERLOADS(OperationTask, SOperationTask)
VEMO_RECORD_OVERLOADS(TaskDownload, TaskDownload)
VEMO_RECORD_OVERLOADS(DownLoadPriceInfo, SDownLoadPriceInfo)
#undef VEMO_RECORD_OVERLOADS

// Records of other codecs (a library's own records) take at least one 32-bit word.
template <class T>
size_t MinRecordBytes(const T*) {
    return 4;
}

// How a list reader takes a negative count. The lists of the shared records and the data
// server's request lists (Code/RecordVault/Server/RequestCodecs.h) are specified differently
// here, and each keeps its rule:
enum class ListCount {
    Signed,    // the shared records' lists: a negative count is the empty list
    Unsigned,  // the request lists: the count is unsigned, so a negative one is refused as huge
};

// The one list reader of the record stream. Empties `out` and reads the count. A count larger
// than the bytes left can hold, at `minBytes` per element (a record costs at least its smallest
// encoding in the frame), is refused at once with 242, before any element is built; otherwise
// each element is built, read with `readOne` and appended in turn, so memory grows with the
// elements actually read.
template <class T, class ReadOne>
CMsgBuffer& ReadList(CMsgBuffer& buf, std::vector<T>& out, ListCount rule, size_t minBytes, ReadOne&& readOne) {
    out.clear();
    out.shrink_to_fit();  // the old elements are released before anything is read
    const int32_t word = buf.ReadInt32();
    if (rule == ListCount::Signed && word <= 0) return buf;
    const uint32_t count = static_cast<uint32_t>(word);
    if (count > buf.GetRemaining() / std::max<size_t>(minBytes, 1)) throw CMsgBufferError(MSGBUF_ERR_READ);
    out.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        T element{};
        readOne(element);
        out.push_back(std::move(element));
    }
    return buf;
}

// A list of records, each read with `readRecord` (the record codec of the port), which takes at
// least `minBytes` bytes.
template <class T, class ReadOneRecord>
CMsgBuffer& ReadRecordList(CMsgBuffer& buf, std::vector<std::shared_ptr<T>>& vec, ListCount rule, size_t minBytes,
                           ReadOneRecord&& readRecord) {
    return ReadList(buf, vec, rule, minBytes, [&](std::shared_ptr<T>& element) {
        element = std::make_shared<T>();
        readRecord(buf, *element);
    });
}

// Reads a vector of records: empties `vec`, reads the count (a negative count reads as 0, a
// count the data cannot hold throws 242) and appends one new default record per element.
template <class T>
CMsgBuffer& ReadRecordVector(CMsgBuffer& buf, std::vector<std::shared_ptr<T>>& vec) {
    return ReadRecordList(buf, vec, ListCount::Signed, MinRecordBytes(static_cast<const T*>(nullptr)),
                          [](CMsgBuffer& b, T& r) { ReadRecord(b, r); });
}

// Writes a vector of records; an empty pointer is written as a default record so that the
// count stays true.
template <class T>
CMsgBuffer& WriteRecordVector(CMsgBuffer& buf, const std::vector<std::shared_ptr<T>>& vec) {
    buf.WriteInt32(static_cast<int32_t>(vec.size()));
    for (const auto& rec : vec) {
        if (rec) {
            WriteRecord(buf, *rec);
        } else {
            WriteRecord(buf, T{});
        }
    }
    return buf;
}

inline CMsgBuffer& ReadNoteInfoVector(CMsgBuffer& buf,
                                      std::vector<std::shared_ptr<SNoteInfo>>& vec) {
    return ReadRecordVector(buf, vec);
}
inline CMsgBuffer& WriteNoteInfoVector(CMsgBuffer& buf,
                                       const std::vector<std::shared_ptr<SNoteInfo>>& vec) {
    return WriteRecordVector(buf, vec);
}
inline CMsgBuffer& WriteLiteratureList(CMsgBuffer& buf,
                                       const std::vector<std::shared_ptr<SLiteratureInfo>>& vec) {
    return WriteRecordVector(buf, vec);
}
