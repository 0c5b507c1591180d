#pragma once
// Containers of the request arguments and results on the record stream:
//   list of records or values  int32 count, then the elements in order
//   map keyed by wide string   int32 count, then key and value per entry, keys ascending by
//                              UTF-16 code units (the order of the sets of the record codec)
// An empty container is its count alone.
//
// ReadVector empties the vector first (its elements are released), reads the count as an
// unsigned number and appends one new element per entry. A count larger than the data can hold
// (each element takes at least its smallest encoding) is refused with the record stream's 242
// before any element is built; data that ends inside an element ends in 242 too, with the
// elements read so far kept. The count rule differs on purpose from the shared records' lists,
// which read a negative count as 0 where this one refuses it as huge (ListCount in
// Common/Stream/RecordCodec.h); both go through the one list reader, ReadList. Only the
// element types the requests use have a reader or a writer.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Common/Stream/CMsgBuffer.h"
#include "Common/Stream/RecordCodec.h"

// Readers.
CMsgBuffer& ReadVector(CMsgBuffer& buf, std::vector<std::shared_ptr<SCommentInfo>>& out);
CMsgBuffer& ReadVector(CMsgBuffer& buf, std::vector<std::shared_ptr<SDownloadInfo>>& out);
CMsgBuffer& ReadVector(CMsgBuffer& buf, std::vector<std::shared_ptr<SKnowledgeCategoryInfo>>& out);
CMsgBuffer& ReadVector(CMsgBuffer& buf, std::vector<std::shared_ptr<SLibraryChildColumnInfo>>& out);
CMsgBuffer& ReadVector(CMsgBuffer& buf, std::vector<std::shared_ptr<SLibraryColumnInfo>>& out);
CMsgBuffer& ReadVector(CMsgBuffer& buf, std::vector<std::shared_ptr<SLibraryLabelInfo>>& out);
CMsgBuffer& ReadVector(CMsgBuffer& buf, std::vector<std::shared_ptr<SLiteratureInfo>>& out);
CMsgBuffer& ReadVector(CMsgBuffer& buf, std::vector<std::shared_ptr<SPushLiterature>>& out);
CMsgBuffer& ReadVector(CMsgBuffer& buf, std::vector<std::shared_ptr<SSubjectLibColumnInfo>>& out);
CMsgBuffer& ReadVector(CMsgBuffer& buf, std::vector<std::shared_ptr<SViewKnowledgeInfo>>& out);
CMsgBuffer& ReadVector(CMsgBuffer& buf, std::vector<int32_t>& out);
CMsgBuffer& ReadVector(CMsgBuffer& buf, std::vector<std::wstring>& out);

// Writers.
CMsgBuffer& WriteVector(CMsgBuffer& buf, const std::vector<std::shared_ptr<SVunInfo>>& in);
CMsgBuffer& WriteVector(CMsgBuffer& buf, const std::vector<std::shared_ptr<SClientInfo>>& in);
CMsgBuffer& WriteVector(CMsgBuffer& buf, const std::vector<std::shared_ptr<SCommentInfo>>& in);
CMsgBuffer& WriteVector(CMsgBuffer& buf, const std::vector<std::shared_ptr<SDownloadInfo>>& in);
CMsgBuffer& WriteVector(CMsgBuffer& buf, const std::vector<std::shared_ptr<SFileTransferInfo>>& in);
CMsgBuffer& WriteVector(CMsgBuffer& buf, const std::vector<std::shared_ptr<SKnowledgeCategoryInfo>>& in);
CMsgBuffer& WriteVector(CMsgBuffer& buf, const std::vector<std::shared_ptr<SLabelInfo>>& in);
CMsgBuffer& WriteVector(CMsgBuffer& buf, const std::vector<std::shared_ptr<SLibraryChildColumnInfo>>& in);
CMsgBuffer& WriteVector(CMsgBuffer& buf, const std::vector<std::shared_ptr<SLibraryColumnInfo>>& in);
CMsgBuffer& WriteVector(CMsgBuffer& buf, const std::vector<std::shared_ptr<SLibraryLabelInfo>>& in);
CMsgBuffer& WriteVector(CMsgBuffer& buf, const std::vector<std::shared_ptr<SLiteratureFolder>>& in);
CMsgBuffer& WriteVector(CMsgBuffer& buf, const std::vector<std::shared_ptr<SLiteratureInfo>>& in);
CMsgBuffer& WriteVector(CMsgBuffer& buf, const std::vector<std::shared_ptr<SLiteratureListInfo>>& in);
CMsgBuffer& WriteVector(CMsgBuffer& buf, const std::vector<std::shared_ptr<SLiteratureNotes>>& in);
CMsgBuffer& WriteVector(CMsgBuffer& buf, const std::vector<std::shared_ptr<SLiteratureRelate>>& in);
CMsgBuffer& WriteVector(CMsgBuffer& buf, const std::vector<std::shared_ptr<SPushLiterature>>& in);
CMsgBuffer& WriteVector(CMsgBuffer& buf, const std::vector<std::shared_ptr<SSubjectLibColumnInfo>>& in);
CMsgBuffer& WriteVector(CMsgBuffer& buf, const std::vector<std::shared_ptr<STrash>>& in);
CMsgBuffer& WriteVector(CMsgBuffer& buf, const std::vector<std::shared_ptr<SViewKnowledgeInfo>>& in);
CMsgBuffer& WriteVector(CMsgBuffer& buf, const std::vector<std::wstring>& in);

// Maps.
CMsgBuffer& WriteMap(CMsgBuffer& buf, const std::map<std::wstring, std::wstring>& in);
CMsgBuffer& WriteMap(CMsgBuffer& buf, const std::map<std::wstring, std::set<std::wstring>>& in);
CMsgBuffer& WriteMap(CMsgBuffer& buf, const std::map<std::wstring, std::shared_ptr<SLiteratureRelate>>& in);
CMsgBuffer& WriteMap(CMsgBuffer& buf, const std::map<std::wstring, SLiteratureRelate>& in);
