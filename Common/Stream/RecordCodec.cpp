// Wire tables of the shared records. Each Wire<Name> walks one record in wire order with a
// WireWriter (const record) or a WireReader; it returns false when a reader stopped at a
// version other than 1.
#include "Common/Stream/RecordCodec.h"

#include <algorithm>

#include "Common/Stream/WireOps.h"
#include "Platform/Text/Unicode.h"

namespace vemo::records {

template <class T>
void WireWriter::Records(const std::vector<std::shared_ptr<T>>& v) {
    WriteRecordVector(m_buf, v);
}

template <class T>
void WireReader::Records(std::vector<std::shared_ptr<T>>& v) {
    ReadRecordVector(m_buf, v);
}

namespace {

template <class Op, class R>
bool WireLiteratureInfo(Op& op, R& r) {
    if (!op.Version(r.nVersion)) return false;
    op.Mask(r.nMask);
    op.Mask2(r.nMask2);
    op.Field(r.sVunGuid);
    op.Field(r.sLiterGuid);
    op.Field(r.sUserId);
    op.Bit(0, r.sDOI);
    op.Bit(1, r.sTitle);
    op.Bit(2, r.sAuthors);
    op.Bit(3, r.sSource);
    op.Bit(4, r.sStyle);
    op.Bit(5, r.sType);
    op.Bit(6, r.sPubTime);
    op.Bit(7, r.sKeyWord);
    op.Bit(8, r.sSummary);
    op.Bit(9, r.sPath);
    op.Bit(10, r.sLink);
    op.Bit(11, r.sYear);
    op.Bit(12, r.sPeriod);
    op.Bit(13, r.sPageCount);
    op.Bit(14, r.sPage);
    op.Bit(15, r.sReferenceNum);
    op.Bit(16, r.sVolume);
    op.Bit(17, r.sCity);
    op.Bit(18, r.sDegree);
    op.Bit(19, r.sTeacher);
    op.Bit(20, r.sImportant);
    op.Bit(21, r.sMediaEn);
    op.Bit(22, r.sEPubLocate);
    op.Bit(23, r.sEPublisher);
    op.Bit(24, r.sETitle);
    op.Bit(25, r.sMedia);
    op.Bit(26, r.sISSN);
    op.Bit(27, r.sCountry);
    op.Bit(28, r.sVersions);
    op.Bit(29, r.nDownloadNum);
    op.Bit2(0, r.sPrints);
    op.Bit2(1, r.sPubLocate);
    op.Bit2(2, r.sEAuthor);
    op.Bit2(3, r.sCountryEn);
    op.Bit2(4, r.sVersionEn);
    op.Bit2(5, r.sMediaAddressEn);
    op.Bit2(6, r.sDegreeType);
    op.Bit2(7, r.sDepartment);
    op.Bit2(8, r.sApplicationNum);
    op.Bit2(9, r.sPublicationDate);
    op.Bit2(10, r.sInternationalClassification);
    op.Bit2(11, r.sDutyPersonEn);
    op.Bit2(12, r.sModifiedDate);
    op.Bit2(13, r.sPublisher);
    op.Bit2(14, r.sAccessedTime);
    op.Bit2(15, r.sLCID);
    op.Bit2(17, r.sInternationalDOI);
    op.Bit2(18, r.sFileName);
    op.Bit2(19, r.sTableName);
    op.Bit2(21, r.sKnowledgeID);
    op.Bit2(22, r.nIsModify);
    op.Bit2(23, r.sSchool);
    op.Bit2(25, r.sOdataCode);
    op.Bit2(26, r.sLocalModifyTime);
    op.Bit2(27, r.sServerModifyTime);
    return true;
}

template <class Op, class R>
bool WireLiteratureInfoEx(Op& op, R& r) {
    if (!WireLiteratureInfo(op, r)) return false;
    op.Field(r.sHitVunGuid);
    op.Field(r.sVunName);
    op.Field(r.sCategoryGuid);
    op.Field(r.sReadingProgress);
    op.Field(r.sLastReadTime);
    return true;
}

template <class Op, class R>
bool WireNoteInfo(Op& op, R& r) {
    if (!op.Version(r.nVersion)) return false;
    op.Mask(r.nMask);
    op.Field(r.nRecycled);
    op.Field(r.sVunGuid);
    op.Field(r.sPosID);
    op.Field(r.sNoteGuid);
    op.Field(r.sLiterGuid);
    op.Field(r.sUserId);
    op.Bit(4, r.sTitle);
    op.Bit(9, r.sCreateTime);
    op.Bit(10, r.sModifyTime);
    op.Bit(5, r.sHtmlContent);
    op.Bit(6, r.sTxtContent);
    op.Bit(7, r.sComments);
    op.Bit(8, r.sLocation);
    op.Bit(11, r.sNoteSource);
    op.Bit(17, r.sNotePath);
    op.Bit(18, r.sAdjunct);
    op.Bit(14, r.nTypeId);
    op.Bit(12, r.nImportance);
    op.Bit(13, r.nAux);
    op.Bit(20, r.nIsCompiled);
    op.Bit(15, r.nIsPublic);
    op.Bit(21, r.sUnitId);
    op.Bit(19, r.sKnowledgeId);
    op.Bit(23, r.sServerModifyTime);
    op.Bit(24, r.nIsRecycled);
    op.Bit(25, r.nIsRemoved);
    op.Bit(26, r.nIsModify);
    return true;
}

template <class Op, class R>
bool WireNoteInfoEx(Op& op, R& r) {
    if (!WireNoteInfo(op, r)) return false;
    op.Field(r.sGroupLabelText);
    return true;
}

template <class Op, class R>
bool WireVunInfo(Op& op, R& r) {
    op.Version(r.nVersion, false);  // read in full whatever the version
    op.Mask(r.nMask);
    op.Field(r.sVunGuid);
    op.Bit(4, r.sCreateTime);
    op.Bit(3, r.sUserId);
    op.Bit(5, r.sLocalModifyTime);
    op.Bit(2, r.sVunName);
    op.Bit(0, r.nIsModify);
    op.Bit(7, r.nIsRecycled);
    op.Bit(8, r.nIsRemoved);
    op.Bit(6, r.sServerModifyTime);
    op.Bit(9, r.nIsClosed);
    op.Bit(10, r.sParentId);
    op.Bit(11, r.nIsSync);
    return true;
}

template <class Op, class R>
bool WireLiteratureFolder(Op& op, R& r) {
    if (!op.Version(r.nVersion)) return false;
    op.Mask(r.nMask);
    op.Field(r.sVunGuid);
    op.Field(r.sCategoryGuid);
    op.Field(r.sParentGuid);
    op.Field(r.sCreateTime);
    op.Bit(0, r.sCategoryName);
    op.Bit(4, r.sUserId);
    op.Bit(5, r.sLocalModifyTime);
    op.Bit(6, r.sServerModifyTime);
    op.Bit(11, r.sCategoryPath);
    op.Bit(7, r.nIsModify);
    op.Bit(9, r.nIsRemoved);
    op.Bit(8, r.nIsRecycled);
    op.Bit(10, r.nRecycleId);
    return true;
}

template <class Op, class R>
bool WireCategoryLiteraInfo(Op& op, R& r) {
    if (!op.Version(r.nVersion)) return false;
    op.Mask(r.nMask);
    op.Bit(0, r.sCategoryLiteraGuid);
    op.Bit(1, r.sVunGuid);
    op.Bit(2, r.sLiteraturePath);
    op.Bit(3, r.sCategoryGuid);
    op.Bit(4, r.sLiterGuid);
    op.Bit(5, r.sUserId);
    op.Bit(6, r.sLocalModifyTime);
    op.Bit(7, r.sServerModifyTime);
    op.Bit(8, r.nRecycleId);
    op.Bit(9, r.nIsRecycled);
    op.Bit(10, r.nIsRemoved);
    op.Bit(11, r.nIsModify);
    return true;
}

template <class Op, class R>
bool WireLiteratureRelate(Op& op, R& r) {
    if (!op.Version(r.nVersion)) return false;
    op.Mask(r.nMask);
    op.Field(r.sLiterGuid);
    op.Field(r.nFileType);
    op.Bit(2, r.sLastReadTime);
    op.Bit(1, r.sCreateTime);
    op.Bit(3, r.sAdjunct);
    op.Bit(4, r.sRemark);
    op.Bit(5, r.sMarkPos);
    op.Bit(6, r.nIsRead);
    op.Bit(7, r.nLocked);
    op.Bit(8, r.nIsModify);
    op.Bit(9, r.nLastReadPos);
    op.Bit(10, r.nReadingProgress);
    op.Bit(16, r.nMaxReadProcess);
    op.Bit(13, r.sUserId);
    op.Bit(14, r.sServerModifyTime);
    op.Bit(15, r.sLocalModifyTime);
    return true;
}

template <class Op, class R>
bool WireLabelInfo(Op& op, R& r) {
    if (!op.Version(r.nVersion)) return false;
    op.Mask(r.nMask);
    op.Field(r.nLabelId);
    op.Bit(0, r.nIsModify);
    op.Bit(1, r.nIsRemoved);
    op.Bit(8, r.nIsRecycled);
    op.Bit(2, r.sLabelText);
    op.Bit(3, r.sNoteGuid);
    op.Bit(4, r.sVunGuid);
    op.Bit(5, r.sServerModifyTime);
    op.Bit(6, r.sLocalModifyTime);
    op.Bit(7, r.sUserId);
    return true;
}

template <class Op, class R>
bool WireNoteReply(Op& op, R& r) {
    if (!op.Version(r.nVersion)) return false;
    op.Mask(r.nMask);
    op.Bit(0, r.sReplyGuid);
    op.Bit(1, r.sVunGuid);
    op.Bit(2, r.sUserId);
    op.Bit(3, r.sNoteGuid);
    op.Bit(4, r.sTitle);
    op.Bit(5, r.sContent);
    op.Bit(6, r.sCreateTime);
    op.Bit(7, r.sLocalModifyTime);
    return true;
}

template <class Op, class R>
bool WireAdjunctInfo(Op& op, R& r) {
    op.Field(r.nServerId);
    op.Field(r.sUserId);
    op.Field(r.sAdjunctGuid);
    op.Field(r.sLiteratureGuid);
    op.Field(r.sNoteGuid);
    op.Field(r.sFileName);
    op.Field(r.sMd5);
    op.Field(r.nAdjunctType);
    op.Field(r.sServerModifyTime);
    op.Field(r.nFileSize);
    return true;
}

template <class Op, class R>
bool WireWebApiResult(Op& op, R& r) {
    op.Field(r.nIsSuccess);
    op.Field(r.sServerModifyTime);
    op.Field(r.sErrorMessage);
    op.Field(r.sKey);
    op.Field(r.nErrorCode);
    op.Field(r.nResultValue);
    return true;
}

template <class Op, class R>
bool WireTokenInfo(Op& op, R& r) {
    op.Field(r.nStatus);
    op.Field(r.sMessage);
    op.Field(r.sToken);
    return true;
}

template <class Op, class R>
bool WireLiteratureNotes(Op& op, R& r) {
    op.Field(r.sLiterGuid);
    op.Field(r.sLiterTitle);
    op.Field(r.sCreateDate);
    op.Field(r.sModifyDate);
    op.Records(r.vecNotes);
    return true;
}

template <class Op, class R>
bool WireDownloadInfo(Op& op, R& r) {
    if (!op.Version(r.nVersion)) return false;
    op.Mask(r.nMask);
    op.Bit(0, r.sLiterGuid);
    op.Bit(1, r.sVunGuid);
    op.Bit(2, r.sTitle);
    op.Bit(3, r.sLink);
    op.Bit(4, r.sPubYear);
    op.Bit(5, r.sShowText);
    op.Bit(6, r.sPath);
    op.Bit(7, r.sDownloadTime);
    op.Bit(8, r.nStatus);
    op.Bit(9, r.nExpand);
    op.Bit(10, r.sErrUrl);
    return true;
}

template <class Op, class R>
bool WireCommentInfo(Op& op, R& r) {
    if (!op.Version(r.nVersion)) return false;
    op.Mask(r.nMask);
    op.Bit(0, r.sCommentId);
    op.Bit(1, r.sTitle);
    op.Bit(2, r.nScore);
    op.Bit(3, r.nPraiseCount);
    op.Bit(4, r.nReplayCount);
    op.Bit(5, r.sTag);
    op.Bit(6, r.sContent);
    op.Bit(7, r.sPostTime);
    op.Bit(8, r.sUserName);
    op.Bit(9, r.sRelationId);
    op.Bit(10, r.sSystemFlag);
    op.Bit(11, r.nType);
    op.Bit(12, r.nTotal);
    return true;
}

template <class Op, class R>
bool WireReplyInfo(Op& op, R& r) {
    if (!op.Version(r.nVersion)) return false;
    op.Mask(r.nMask);
    op.Bit(0, r.sReplyId);
    op.Bit(1, r.sCommentId);
    op.Bit(2, r.sContent);
    op.Bit(3, r.sPostTime);
    op.Bit(4, r.sUserName);
    op.Bit(5, r.nTotal);
    return true;
}

template <class Op, class R>
bool WireUserCommentInfo(Op& op, R& r) {
    if (!op.Version(r.nVersion)) return false;
    op.Mask(r.nMask);
    op.Bit(0, r.sCommentNum);
    op.Bit(1, r.sLastTime);
    op.Bit(2, r.sPraisePercent);
    op.Bit(3, r.sRelationId);
    op.Bit(4, r.nTotal);
    return true;
}

template <class Op, class R>
bool WireAnalyPushData(Op& op, R& r) {
    if (!op.Version(r.nVersion)) return false;
    op.Mask(r.nMask);
    op.Bit(0, r.sTitle);
    op.Bit(1, r.sCreator);
    op.Bit(2, r.sSource);
    op.Bit(3, r.sYear);
    op.Bit(4, r.nCount);
    return true;
}

template <class Op, class R>
bool WireDepartmentInfo(Op& op, R& r) {
    if (!op.Version(r.nVersion)) return false;
    op.Mask(r.nMask);
    op.Bit(0, r.sDeptId);
    op.Bit(1, r.sDeptName);
    op.Bit(2, r.sParentId);
    op.Bit(3, r.nSortNo);
    op.Bit(4, r.sUnitId);
    op.Bit(5, r.sPostTime);
    return true;
}

template <class Op, class R>
bool WireContributorInfo(Op& op, R& r) {
    if (!op.Version(r.nVersion)) return false;
    op.Mask(r.nMask);
    op.Bit(0, r.sId);
    op.Bit(1, r.sAid);
    op.Bit(2, r.sConUserName);
    op.Bit(3, r.sConType);
    op.Bit(4, r.sConId);
    op.Bit(5, r.sConPostTime);
    op.Bit(6, r.sConRealName);
    op.Bit(7, r.sConPositionName);
    return true;
}

template <class Op, class R>
bool WireAssemblyInfo(Op& op, R& r) {
    if (!op.Version(r.nVersion)) return false;
    op.Mask(r.nMask);
    op.Bit(0, r.sID);
    op.Bit(1, r.sKID);
    op.Bit(2, r.sClaimTime);
    op.Bit(3, r.sDownLoadTime);
    op.Bit(4, r.sUploadTime);
    op.Bit(5, r.nDealStatus);
    op.Bit(6, r.sDealUserName);
    op.Bit(7, r.sDealRealName);
    op.Bit(8, r.sPositionName);
    op.Bit(9, r.sKATitle);
    op.Bit(10, r.sContent);
    return true;
}

template <class Op, class R>
bool WireKnowledgeCategoryInfo(Op& op, R& r) {
    if (!op.Version(r.nVersion)) return false;
    op.Mask(r.nMask);
    op.Field(r.sCategoryId);
    op.Field(r.nUnitId);
    op.Bit(1, r.sCategoryName);
    op.Bit(2, r.nReserved);
    op.Bit(3, r.sReserved);
    op.Bit(4, r.sPostTime);
    op.Bit(5, r.sParentId);
    op.Bit(6, r.nType);
    op.Bit(7, r.nStatus);
    op.Bit(8, r.nUpdateCount);
    return true;
}

template <class Op, class R>
bool WireViewKnowledgeInfo(Op& op, R& r) {
    if (!op.Version(r.nVersion)) return false;
    op.Mask(r.nMask);
    op.Bit(0, r.sTitle);
    op.Bit(1, r.sTitleEn);
    op.Bit(2, r.sAbstract);
    op.Bit(3, r.sAuthors);
    op.Bit(4, r.sFileCode);
    op.Bit(5, r.nReserved);
    op.Bit(6, r.sPostTime);
    op.Bit(7, r.sAuthorsOrganization);
    op.Bit(8, r.sJournalName);
    op.Bit(9, r.sJournalNameEn);
    op.Bit(10, r.sPublishTime);
    op.Bit(11, r.sIssue);
    op.Bit(12, r.sLanguage);
    op.Bit(13, r.sPageNo);
    op.Bit(14, r.nFileType);
    op.Bit(15, r.nSourceType);
    op.Bit(17, r.nViewCount);
    op.Bit(18, r.nDownCount);
    op.Bit(19, r.nPraise);
    op.Bit(20, r.nQuotedCount);
    op.Bit(21, r.sKid);
    op.Bit(22, r.sId);
    op.Bit(23, r.sAddUserID);
    op.Bit(24, r.sUnitId);
    op.Bit(25, r.nStatus);
    op.Bit(26, r.sCategoryId);
    op.Bit(27, r.sAddUserName);
    op.Bit(28, r.sCategoryName);
    op.Bit(29, r.sAddUserRealName);
    op.Bit(30, r.sSource);
    return true;
}

template <class Op, class R>
bool WireKnowledgeTag(Op& op, R& r) {
    if (!op.Version(r.nVersion)) return false;
    op.Mask(r.nMask);
    op.Bit(0, r.sTagName);
    op.Bit(1, r.nTotalCount);
    return true;
}

template <class Op, class R>
bool WireViewKnowledgeQuery(Op& op, R& r) {
    op.Field(r.nField);
    op.Field(r.nOperator);
    op.Field(r.sValue);
    op.Field(r.nJoin);
    return true;
}

template <class Op, class R>
bool WireQueryMaskAndOrder(Op& op, R& r) {
    op.Field(r.nMask);
    op.Field(r.nSortKey);
    op.Field(r.nSortDirection);
    return true;
}

template <class Op, class R>
bool WireUserInfo(Op& op, R& r) {
    if (!op.Version(r.nVersion)) return false;
    op.Mask(r.nMask);
    op.Field(r.sUserName);
    op.Field(r.sPassword);
    op.Field(r.nLoginType);
    op.Bit(2, r.sSID);
    op.Bit(3, r.sUid);
    op.Bit(4, r.sUserId);
    op.Bit(6, r.nIsFeeFlag);
    op.Bit(7, r.sPostTime);
    op.Bit(9, r.sUnitId);
    op.Bit(11, r.sRealName);
    op.Bit(12, r.sSuperiorName);
    op.Bit(13, r.sPositionName);
    op.Bit(8, r.nStatus);
    op.Bit(10, r.nUserFlag);
    op.Bit(14, r.sDeptID);
    return true;
}

template <class Op, class R>
bool WirePushLiterature(Op& op, R& r) {
    if (!op.Version(r.nVersion)) return false;
    op.Field(r.sPushInfoGuid);
    op.Field(r.sTitle);
    op.Field(r.sAuthor);
    op.Field(r.sMedia);
    op.Field(r.sPubYear);
    op.Field(r.sPeriod);
    op.Field(r.sDoi);
    op.Field(r.sDataType);
    op.Field(r.sSrcDatabase);
    op.Field(r.sFileName);
    op.Field(r.sVolume);
    op.Field(r.nDownTimes);
    op.Field(r.nCiteTimes);
    op.Field(r.nPosition);
    return true;
}

template <class Op, class R>
bool WireClientInfo(Op& op, R& r) {
    if (!op.Version(r.nVersion)) return false;
    op.Field(r.nSocket);
    op.Field(r.sText1);
    op.Field(r.sText2);
    op.Field(r.nClientKind);
    op.Field(r.nValue);
    return true;
}

template <class Op, class R>
bool WireLibraryLabelInfo(Op& op, R& r) {
    if (!op.Version(r.nVersion)) return false;
    op.Mask(r.nMask);
    op.Field(r.sField0);
    op.Field(r.sField1);
    op.Bit(2, r.nField2);
    return true;
}

template <class Op, class R>
bool WireLibraryChildColumnInfo(Op& op, R& r) {
    if (!op.Version(r.nVersion)) return false;
    op.Mask(r.nMask);
    op.Field(r.sField0);
    op.Field(r.sField1);
    op.Bit(2, r.sField2);
    op.Bit(3, r.sField3);
    op.Bit(4, r.sField4);
    return true;
}

template <class Op, class R>
bool WireLibraryColumnInfo(Op& op, R& r) {
    if (!op.Version(r.nVersion)) return false;
    op.Mask(r.nMask);
    op.Field(r.sField0);
    op.Field(r.sField1);
    op.Bit(2, r.sField2);
    op.Bit(3, r.sField3);
    op.Bit(4, r.sField4);
    op.Bit(5, r.sField5);
    return true;
}

template <class Op, class R>
bool WireSubjectLibColumnInfo(Op& op, R& r) {
    if (!op.Version(r.nVersion)) return false;
    op.Mask(r.nMask);
    op.Bit(0, r.sField0);
    op.Bit(1, r.sField1);
    op.Bit(2, r.sField2);
    op.Bit(3, r.sField3);
    op.Bit(4, r.sField4);
    op.Bit(5, r.sField5);
    return true;
}

template <class Op, class R>
bool WireNoteSortInfo(Op& op, R& r) {
    if (!op.Version(r.nVersion)) return false;
    op.Mask(r.nMask);
    op.Field(r.sVunGuid);
    op.Field(r.nID);
    op.Field(r.nNodeType);
    op.Bit(2, r.nSortID);
    op.Bit(3, r.nSortDesc);
    op.Bit(4, r.sNodeText);
    op.Bit(5, r.sSortName);
    return true;
}

template <class Op, class R>
bool WireLiteratureListInfo(Op& op, R& r) {
    op.Field(r.sLiterGuid);
    op.Field(r.sTitle);
    op.Field(r.sAuthors);
    op.Field(r.sYear);
    op.Field(r.sSource);
    op.Field(r.sMedia);
    op.Field(r.sDOI);
    op.Field(r.sVunGuid);
    op.Field(r.sPath);
    op.Field(r.sLink);
    op.Field(r.sImportantDegree);
    op.Field(r.sStyle);
    op.Field(r.sLastReadTime);
    op.Field(r.sReferenceNum);
    op.Field(r.sRemark);
    op.Field(r.sAdjunct);
    op.Field(r.nLocked);
    op.Field(r.nIsRead);
    op.Field(r.nReadingProgress);
    op.Field(r.nFileType);
    op.Field(r.sSummary);
    op.Field(r.sKeyWord);
    op.Field(r.nDownloadNum);
    op.Field(r.sPubTime);
    op.Field(r.sPubLocate);
    op.Field(r.nMaxReadProcess);
    return true;
}

template <class Op, class R>
bool WireFileTransferInfo(Op& op, R& r) {
    op.Field(r.nId);
    op.Field(r.nAdjunctType);
    op.Field(r.nErrorId);
    op.Field(r.sUserId);
    op.Field(r.sFilePath);
    op.Field(r.sLiteratureGuid);
    op.Field(r.sNoteGuid);
    op.Field(r.sTransferTime);
    op.Field(r.sErrorMsg);
    op.Field(r.sAdjunctGuid);
    return true;
}

template <class Op, class R>
bool WireTrash(Op& op, R& r) {
    if (!op.Version(r.nVersion)) return false;
    op.Mask(r.nMask);
    op.Bit(0, r.nRecycleID);
    op.Bit(1, r.sVunGuid);
    op.Bit(2, r.sPath);
    op.Bit(3, r.sCategoryLiteraGuid);
    op.Bit(4, r.nType);
    op.Bit(5, r.sModifyTime);
    op.Bit(6, r.sCategoryGuid);
    op.Bit(8, r.sLiterGuid);
    return true;
}

template <class Op, class R>
bool WireFeedBackInfo(Op& op, R& r) {
    op.Field(r.sName);
    op.Field(r.sUnitName);
    op.Field(r.sEmail);
    op.Field(r.sMobilePhone);
    op.Field(r.sTitle);
    op.Field(r.sContent);
    return true;
}

template <class Op, class R>
bool WireOperationTask(Op& op, R& r) {
    op.Field(r.opr);
    op.Field(r.obj);
    return true;
}

template <class Op, class R>
bool WireTaskDownload(Op& op, R& r) {
    op.Field(r.nType);
    op.Field(r.sVunGuid);
    op.Field(r.sExtra1);
    op.Field(r.sUserName);
    op.Field(r.nWaiting);
    op.Field(r.guidTask);
    return true;
}

template <class Op, class R>
bool WireDownLoadPriceInfo(Op& op, R& r) {
    op.Field(r.sBalance);
    op.Field(r.sTickets);
    op.Field(r.sExpenses);
    op.Field(r.sMessage);
    return true;
}

}  // namespace
}  // namespace vemo::records

#define VEMO_RECORD_CODEC(Name, Type)                                      \
    CMsgBuffer& Read##Name(CMsgBuffer& buf, Type& rec) {                   \
        vemo::records::WireReader op(buf);                                 \
        vemo::records::Wire##Name(op, rec);                                \
        return buf;                                                        \
    }                                                                      \
    CMsgBuffer& Write##Name(CMsgBuffer& buf, const Type& rec) {            \
        vemo::records::WireWriter op(buf);                                 \
        vemo::records::Wire##Name(op, rec);                                \
        return buf;                                                        \
    }                                                                      \
    size_t Min##Name##Bytes() {                                            \
        static const size_t bytes = [] {                                   \
            vemo::records::WireSizer op;                                   \
            const Type rec{};                                              \
            vemo::records::Wire##Name(op, rec);                            \
            return op.Bytes();                                             \
        }();                                                               \
        return bytes;                                                      \
    }

VEMO_RECORD_CODEC(LiteratureInfo, SLiteratureInfo)

size_t LiteratureInfoWireBytes(const SLiteratureInfo& rec) {
    vemo::records::WireCounter op;
    vemo::records::WireLiteratureInfo(op, rec);
    return op.Bytes();
}

VEMO_RECORD_CODEC(LiteratureInfoEx, SLiteratureInfoEx)
VEMO_RECORD_CODEC(NoteInfo, SNoteInfo)
VEMO_RECORD_CODEC(NoteInfoEx, SNoteInfoEx)
VEMO_RECORD_CODEC(VunInfo, SVunInfo)
VEMO_RECORD_CODEC(LiteratureFolder, SLiteratureFolder)
VEMO_RECORD_CODEC(CategoryLiteraInfo, SCategoryLiteraInfo)
VEMO_RECORD_CODEC(LiteratureRelate, SLiteratureRelate)
VEMO_RECORD_CODEC(LabelInfo, SLabelInfo)
VEMO_RECORD_CODEC(NoteReply, SNoteReply)
VEMO_RECORD_CODEC(AdjunctInfo, SAdjunctInfo)
VEMO_RECORD_CODEC(WebApiResult, SWebApiResult)
VEMO_RECORD_CODEC(TokenInfo, STokenInfo)
VEMO_RECORD_CODEC(LiteratureNotes, SLiteratureNotes)
VEMO_RECORD_CODEC(DownloadInfo, SDownloadInfo)
VEMO_RECORD_CODEC(CommentInfo, SCommentInfo)
VEMO_RECORD_CODEC(ReplyInfo, SReplyInfo)
VEMO_RECORD_CODEC(UserCommentInfo, SUserCommentInfo)
VEMO_RECORD_CODEC(AnalyPushData, SAnalyPushData)
VEMO_RECORD_CODEC(DepartmentInfo, SDepartmentInfo)
VEMO_RECORD_CODEC(ContributorInfo, SContributorInfo)
VEMO_RECORD_CODEC(AssemblyInfo, SAssemblyInfo)
VEMO_RECORD_CODEC(KnowledgeCategoryInfo, SKnowledgeCategoryInfo)
VEMO_RECORD_CODEC(ViewKnowledgeInfo, SViewKnowledgeInfo)
VEMO_RECORD_CODEC(KnowledgeTag, SKnowledgeTag)
VEMO_RECORD_CODEC(ViewKnowledgeQuery, SViewKnowledgeQuery)
VEMO_RECORD_CODEC(QueryMaskAndOrder, SQueryMaskAndOrder)
VEMO_RECORD_CODEC(UserInfo, SUserInfo)
VEMO_RECORD_CODEC(PushLiterature, SPushLiterature)
VEMO_RECORD_CODEC(ClientInfo, SClientInfo)
VEMO_RECORD_CODEC(LibraryLabelInfo, SLibraryLabelInfo)
VEMO_RECORD_CODEC(LibraryChildColumnInfo, SLibraryChildColumnInfo)
VEMO_RECORD_CODEC(LibraryColumnInfo, SLibraryColumnInfo)
VEMO_RECORD_CODEC(SubjectLibColumnInfo, SSubjectLibColumnInfo)
VEMO_RECORD_CODEC(NoteSortInfo, SNoteSortInfo)
VEMO_RECORD_CODEC(LiteratureListInfo, SLiteratureListInfo)
VEMO_RECORD_CODEC(FileTransferInfo, SFileTransferInfo)
VEMO_RECORD_CODEC(Trash, STrash)
VEMO_RECORD_CODEC(FeedBackInfo, SFeedBackInfo)
VEMO_RECORD_CODEC(OperationTask, SOperationTask)
VEMO_RECORD_CODEC(TaskDownload, TaskDownload)
VEMO_RECORD_CODEC(DownLoadPriceInfo, SDownLoadPriceInfo)

#undef VEMO_RECORD_CODEC

CMsgBuffer& ReadStringMap(CMsgBuffer& buf, std::set<std::wstring>& set) {
    set.clear();
    int32_t count = buf.ReadInt32();
    std::wstring s;
    for (int32_t i = 0; i < count; ++i) {
        buf.ReadString(s);
        set.insert(s);
    }
    return buf;
}

// std::set<std::wstring> orders by code point, which puts U+E000..U+FFFF before characters
// above U+FFFF; the wire order is by UTF-16 code units, where surrogates come first.
CMsgBuffer& WriteStringMap(CMsgBuffer& buf, const std::set<std::wstring>& set) {
    std::vector<std::pair<std::u16string, const std::wstring*>> sorted;
    sorted.reserve(set.size());
    bool needSort = false;
    for (const auto& s : set) {
        for (wchar_t c : s) {
            if (static_cast<uint32_t>(c) >= 0xD800) {
                needSort = true;
                break;
            }
        }
        sorted.emplace_back(std::u16string(), &s);
    }
    if (needSort) {
        for (auto& e : sorted) e.first = vemo::text::WideToUtf16(*e.second);
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
    }
    buf.WriteInt32(static_cast<int32_t>(sorted.size()));
    for (const auto& e : sorted) buf.WriteString(*e.second);
    return buf;
}
