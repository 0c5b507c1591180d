#pragma once
// The JSON forms of the web API's records, each described once. A form walks one record's keys
// in the order the body carries them, calling the operation of each key's kind on an Op: the
// writer (WebApiJson.cpp) puts every value into the request tree as text, the reader
// (ParseWebApi.cpp) takes each key from an answer with the accessor the kind names:
//   Text         string; null or missing: empty; boolean "true"/"false"
//   TextOrNull   Text, and the word "null" in any case read as empty (written as Text)
//   Int          number in the int32 range; boolean 1/0; null 0
//   IntInText    the leading decimal integer of the value read as Text
//   Flag         truthiness of any value
//   Zero         written as "0", never read
// A key is spelled alike in both directions unless a FormKey names both spellings; a null
// spelling leaves the key out of that direction. Forms take the record as const for writing.

#include <cstdint>
#include <string>

#include "Header/Records/LiteratureInfo.h"
#include "Header/Records/SharedRecords.h"

namespace webapi_forms {

struct FormKey {
    const char* write;
    const char* read;
    FormKey(const char* both) : write(both), read(both) {}  // NOLINT: a key is usually one spelling
    FormKey(const char* written, const char* readBack) : write(written), read(readBack) {}
};

inline FormKey WrittenOnly(const char* key) {
    return FormKey(key, nullptr);
}
inline FormKey ReadOnly(const char* key) {
    return FormKey(nullptr, key);
}

template <class Op, class R>
void VunForm(Op& op, R& v) {
    op.Text("VunId", v.sVunGuid);
    op.Text("UserId", v.sUserId);
    op.Text("VunName", v.sVunName);
    op.Text("CreateTime", v.sCreateTime);
    op.Text("LocalModifyTime", v.sLocalModifyTime);
    op.Text("ServerModifyTime", v.sServerModifyTime);
    op.Flag("IsRecycled", v.nIsRecycled);
    op.Flag("IsRemoved", v.nIsRemoved);
    op.Flag("IsModify", v.nIsModify);
}

template <class Op, class R>
void FolderForm(Op& op, R& f) {
    op.Text("CategoryId", f.sCategoryGuid);
    op.Text("VunId", f.sVunGuid);
    op.Text("UserId", f.sUserId);
    op.Text("CategoryName", f.sCategoryName);
    op.Text("ParentGuid", f.sParentGuid);
    op.Zero("CategoryLiterVersionInfo");
    op.Text("CategoryPath", f.sCategoryPath);
    op.Int("RecycleId", f.nRecycleId);
    op.Text("LocalModifyTime", f.sLocalModifyTime);
    op.Text("ServerModifyTime", f.sServerModifyTime);
    op.Flag("IsRecycled", f.nIsRecycled);
    op.Flag("IsRemoved", f.nIsRemoved);
    op.Flag("IsModify", f.nIsModify);
    op.TextOrNull("CreateTime", f.sCreateTime);
}

template <class Op, class R>
void LinkForm(Op& op, R& l) {
    op.Text("CategoryLiteraId", l.sCategoryLiteraGuid);
    op.Text("CategoryId", l.sCategoryGuid);
    op.Text("VunId", l.sVunGuid);
    op.Text("UserId", l.sUserId);
    op.Text("LiteratureId", l.sLiterGuid);
    op.Text("LiteraturePath", l.sLiteraturePath);
    op.Int("RecycleId", l.nRecycleId);
    op.Text("LocalModifyTime", l.sLocalModifyTime);
    op.Text("ServerModifyTime", l.sServerModifyTime);
    op.Flag("IsRecycled", l.nIsRecycled);
    op.Flag("IsRemoved", l.nIsRemoved);
}

template <class Op, class R>
void LabelForm(Op& op, R& l) {
    op.Text("UserId", l.sUserId);
    op.Text("VunId", l.sVunGuid);
    op.Text("NoteId", l.sNoteGuid);
    op.Text("LabelText", l.sLabelText);
    op.Text("LocalModifyTime", l.sLocalModifyTime);
    op.Text("ServerModifyTime", l.sServerModifyTime);
    op.Flag("IsRemoved", l.nIsRemoved);
    op.Flag("IsRecycled", l.nIsRecycled);
}

// The service answers the digest as "Md5" and takes it as "MD5".
template <class Op, class R>
void AdjunctForm(Op& op, R& a) {
    op.Text("UserId", a.sUserId);
    op.Text("AdjunctGuid", a.sAdjunctGuid);
    op.Text("LiteratureGuid", a.sLiteratureGuid);
    op.Text("NoteGuid", a.sNoteGuid);
    op.Int("AdjunctType", a.nAdjunctType);
    op.Text("FileName", a.sFileName);
    op.Text(FormKey("MD5", "Md5"), a.sMd5);
    op.Int("Id", a.nServerId);
    op.Text("ServerModifyTime", a.sServerModifyTime);
    op.Int("FileSize", a.nFileSize);
}

// Sent and answered under the same keys, spellings such as "ImpotanceDegree", "Epublocate" and
// "DepartMent" included, except the former DOI (sent only) and the English responsible person
// (sent as "DutyPersonen", answered as "DutyPersonEn").
template <class Op, class R>
void LiteratureForm(Op& op, R& r) {
    op.Text("LiteratureId", r.sLiterGuid);
    op.Text("VunId", r.sVunGuid);
    op.Text("UserId", r.sUserId);
    op.Text("Doi", r.sDOI);
    op.Text(WrittenOnly("OldDoi"), r.sInternationalDOI);
    op.Text("Title", r.sTitle);
    op.Text("Author", r.sAuthors);
    op.Text("Source", r.sSource);
    op.Text("KeyWord", r.sKeyWord);
    op.Text("Summary", r.sSummary);
    op.Text("Etitle", r.sETitle);
    op.Text("Eauthor", r.sEAuthor);
    op.Text("PubYear", r.sYear);
    op.Text("Period", r.sPeriod);
    op.Text("Issn", r.sISSN);
    op.Text("FileName", r.sFileName);
    op.Text("PubTime", r.sPubTime);
    op.Text("SrcDataBase", r.sType);
    op.Text("PageCount", r.sPageCount);
    op.Text("Publisher", r.sPublisher);
    op.Text("FilePath", r.sPath);
    op.Text("DataType", r.sStyle);
    op.Text("Link", r.sLink);
    op.Text("Page", r.sPage);
    op.Text("ReferenceNum", r.sReferenceNum);
    op.Text("Degree", r.sDegree);
    op.Text("Teacher", r.sTeacher);
    op.Text("ImpotanceDegree", r.sImportant);
    op.Text("MediaEn", r.sMediaEn);
    op.Text("Epublocate", r.sEPubLocate);
    op.Text("EPublisher", r.sEPublisher);
    op.Text("Media", r.sMedia);
    op.Text("Country", r.sCountry);
    op.Text("Versions", r.sVersions);
    op.Text("Prints", r.sPrints);
    op.Text("CountryEn", r.sCountryEn);
    op.Text("VersionEn", r.sVersionEn);
    op.Text("MediaAddressEn", r.sMediaAddressEn);
    op.Text("DegreeType", r.sDegreeType);
    op.Text("DepartMent", r.sDepartment);
    op.Text("ApplicationNum", r.sApplicationNum);
    op.Text("PublicationDate", r.sPublicationDate);
    op.Text("InternationalClassification", r.sInternationalClassification);
    op.Text(FormKey("DutyPersonen", "DutyPersonEn"), r.sDutyPersonEn);
    op.Text("ModifiedDate", r.sModifiedDate);
    op.Text("Lcid", r.sLCID);
    op.Text("Roll", r.sVolume);
    op.Text("City", r.sCity);
    op.Text("PubLocate", r.sPubLocate);
    op.Text("RecentReadTime", r.sAccessedTime);
    op.Text("TableName", r.sTableName);
    op.Text("KnowledgeId", r.sKnowledgeID);
    op.Text("LocalModifyTime", r.sLocalModifyTime);
    op.Text("ServerModifyTime", r.sServerModifyTime);
    op.Flag("IsModify", r.nIsModify);
    op.Int("DownloadNum", r.nDownloadNum);
}

template <class Op, class R>
void RelateForm(Op& op, R& r) {
    op.Text("LiteratureId", r.sLiterGuid);
    op.Text("UserId", r.sUserId);
    op.IntInText("ReadingProgress", r.nReadingProgress);
    op.Flag("Locked", r.nLocked);
    op.IntInText("LastReadPos", r.nLastReadPos);
    op.Text("MarkPos", r.sMarkPos);
    op.Text("Remark", r.sRemark);
    op.Text("Adjunct", r.sAdjunct);
    op.Text("LastReadTime", r.sLastReadTime);
    op.Flag("IsRead", r.nIsRead);
    op.IntInText("FileType", r.nFileType);
    op.Text("CreateTime", r.sCreateTime);
    op.Text("ServerModifyTime", r.sServerModifyTime);
    op.Flag("IsModify", r.nIsModify);
    op.Int("MaxReadProcess", r.nMaxReadProcess);
}

// Read with "NoteId", "VunId", "UserId" first (NoteReadLead).
template <class Op, class R>
void NoteForm(Op& op, R& n) {
    op.Text("UserId", n.sUserId);
    op.Text("VunId", n.sVunGuid);
    op.Text("NoteId", n.sNoteGuid);
    op.Int("TypeId", n.nTypeId);
    op.Text("CreateTime", n.sCreateTime);
    op.Text("Title", n.sTitle);
    op.Text("Content", n.sHtmlContent);
    op.Text("LiteratureId", n.sLiterGuid);
    op.Text("PosId", n.sPosID);
    op.Text("Comments", n.sComments);
    op.Int(ReadOnly("Recycled"), n.nRecycled);
    op.Int("IsPublic", n.nIsPublic);
    op.Flag("IsCompiled", n.nIsCompiled);
    op.Text("UnitId", n.sUnitId);
    op.Text("TxtContent", n.sTxtContent);
    op.Text("Location", n.sLocation);
    op.Text("Source", n.sNoteSource);
    op.Int("Importance", n.nImportance);
    op.Text("Path", n.sNotePath);
    op.Text("Adjunct", n.sAdjunct);
    op.Text("KnowledgeId", n.sKnowledgeId);
    op.Text("LocalModifyTime", n.sModifyTime);
    op.Text("ServerModifyTime", n.sServerModifyTime);
    op.Flag("IsRecycled", n.nIsRecycled);
    op.Flag("IsRemoved", n.nIsRemoved);
    op.Flag(ReadOnly("IsModify"), n.nIsModify);
}

// Read with "ReplyId" first (ReplyReadLead).
template <class Op, class R>
void ReplyForm(Op& op, R& r) {
    op.Text("VunId", r.sVunGuid);
    op.Text("UserId", r.sUserId);
    op.Text("Title", r.sTitle);
    op.Text("Content", r.sContent);
    op.Text("NoteId", r.sNoteGuid);
    op.Text("ReplyId", r.sReplyGuid);
    op.Text("CreateTime", r.sCreateTime);
    op.Text("LocalModifyTime", r.sLocalModifyTime);
}

// The keys a reader takes before the rest of a form, in this order: a record read into the
// caller's own object keeps what was read before a refused value.
inline constexpr const char* kNoteReadLead[] = {"NoteId", "VunId", "UserId"};
inline constexpr const char* kReplyReadLead[] = {"ReplyId"};

}  // namespace webapi_forms
