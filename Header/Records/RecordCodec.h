#pragma once
// Readers and writers of the shared records over the record stream. Each reader and writer
// takes and returns the buffer, so calls chain. A reader decodes over the record it is given:
// a masked field whose bit is clear is not on the wire and keeps the record's value. Readers of
// versioned records stop after a version other than 1 (SVunInfo excepted): nothing more of
// that record is read. A read past the data throws 242, a write that cannot grow throws 241
// (Common/Stream/CMsgBuffer.h).
//
// A vector of records is an int32 count followed by the records, each fully encoded; its
// reader empties the vector and appends a new default record per element. A set of wide
// strings is an int32 count followed by the strings ascending by UTF-16 code units.

#include <algorithm>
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

// Overloads by record type, for the vector codecs.
#define VEMO_RECORD_OVERLOADS(Name, Type)                                                  \
    inline CMsgBuffer& ReadRecord(CMsgBuffer& b, Type& r) { return Read##Name(b, r); }    \
    inline CMsgBuffer& WriteRecord(CMsgBuffer& b, const Type& r) { return Write##Name(b, r); }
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

// Reads a vector of records: empties `vec`, reads the count (a negative count reads as 0) and
// appends one new default record per element.
template <class T>
CMsgBuffer& ReadRecordVector(CMsgBuffer& buf, std::vector<std::shared_ptr<T>>& vec) {
    vec.clear();
    int32_t count = buf.ReadInt32();
    if (count <= 0) return buf;
    // Every record takes at least four bytes: never reserve for more than the data can hold.
    vec.reserve(std::min<size_t>(static_cast<size_t>(count), buf.GetRemaining() / 4));
    for (int32_t i = 0; i < count; ++i) {
        auto rec = std::make_shared<T>();
        ReadRecord(buf, *rec);
        vec.push_back(std::move(rec));
    }
    return buf;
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
