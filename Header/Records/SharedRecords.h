#pragma once
// The shared records other than the literature record. They cross process boundaries inside
// frames (codecs in Common/Stream/RecordCodec.h) and are shared in a process as
// std::shared_ptr. Members are in declaration order; each record's comment gives its wire
// order when that differs. "bit k" is bit k of nMask: the field travels only when it is set.
// Unless said otherwise a record has nVersion 1 and nMask 0, and its reader stops after the
// version when that is not 1.

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Header/Records/LiteratureInfo.h"
#include "Platform/Base/WinTypes.h"

// A note. Wire: nVersion, nMask, nRecycled, sVunGuid, sPosID, sNoteGuid, sLiterGuid, sUserId,
// then by bit: 4 sTitle, 9 sCreateTime, 10 sModifyTime, 5 sHtmlContent, 6 sTxtContent,
// 7 sComments, 8 sLocation, 11 sNoteSource, 17 sNotePath, 18 sAdjunct, 14 nTypeId,
// 12 nImportance, 13 nAux, 20 nIsCompiled, 15 nIsPublic, 21 sUnitId, 19 sKnowledgeId,
// 23 sServerModifyTime, 24 nIsRecycled, 25 nIsRemoved, 26 nIsModify. nMask2 never travels
// here; on port 7991 (Common/Stream/WebRecords.h) it follows nMask, a new note has every field
// of its group present, and the web fields at the end follow by nMask2 bit: 0 to 2
// sWebField31 to 33, 3 nWebField34, 4 sWebField35, 5 nWebField36, 6 to 11 sWebField37 to 42,
// 12 and 13 nWebField43 and 44, 14 and 15 sWebField45 and 46, 16 llWebField47 (64-bit),
// 17 and 18 nWebField48 and 49, 19 sWebField50, 20 nWebField51 (numbers: wire positions).
struct SNoteInfo {
    int32_t nVersion = 1;
    int32_t nMask = 0;
    int32_t nMask2 = -1;
    std::wstring sNoteGuid;
    std::wstring sLiterGuid;
    std::wstring sVunGuid;
    std::wstring sUserId;
    std::wstring sTitle;
    std::wstring sHtmlContent;
    std::wstring sTxtContent;
    std::wstring sComments;
    std::wstring sLocation;
    std::wstring sCreateTime;
    std::wstring sModifyTime;
    std::wstring sServerModifyTime;
    std::wstring sNoteSource;
    int32_t nImportance = 0;
    int32_t nAux = 0;  // not stored by the data server
    int32_t nTypeId = 1;
    int32_t nIsPublic = 3;
    std::wstring sPosID;
    std::wstring sNotePath;
    std::wstring sAdjunct;
    std::wstring sKnowledgeId;
    int32_t nIsCompiled = 0;
    int32_t nIsRecycled = 0;
    int32_t nIsRemoved = 0;
    int32_t nIsModify = 0;
    std::wstring sUnitId;
    int32_t nRecycled = 0;  // recycled state as the web service reports it
    std::wstring sWebField31, sWebField32, sWebField33;
    int32_t nWebField34 = 0;
    std::wstring sWebField35 = L"CRSP_PSMC_DEV";
    int32_t nWebField36 = 0;
    std::wstring sWebField37, sWebField38, sWebField39, sWebField40, sWebField41, sWebField42;
    int32_t nWebField43 = 0;
    int32_t nWebField44 = 0;
    std::wstring sWebField45, sWebField46;
    int64_t llWebField47 = 0;
    int32_t nWebField48 = 0;
    int32_t nWebField49 = 0;
    std::wstring sWebField50;
    int32_t nWebField51 = 0;

    bool operator==(const SNoteInfo&) const = default;
};

// A note found by a search; sGroupLabelText always follows the note.
struct SNoteInfoEx : SNoteInfo {
    std::wstring sGroupLabelText;

    bool operator==(const SNoteInfoEx&) const = default;
};

// A learning unit; read in full whatever its version. Wire: nVersion, nMask, sVunGuid, then by
// bit: 4 sCreateTime, 3 sUserId, 5 sLocalModifyTime, 2 sVunName, 0 nIsModify, 7 nIsRecycled,
// 8 nIsRemoved, 6 sServerModifyTime, 9 nIsClosed, 10 sParentId, 11 nIsSync; on port 7991 also
// 12 sWebField15, 13 nWebField16, 14 nWebField17, 15 sWebField18, 16 nWebField19.
struct SVunInfo {
    int32_t nVersion = 1;
    int32_t nMask = 0;
    int32_t nIsModify = 0;
    int32_t nIsRecycled = 0;
    int32_t nIsRemoved = 0;
    int32_t nIsClosed = 0;
    int32_t nIsSync = 1;
    std::wstring sVunGuid;
    std::wstring sVunName;
    std::wstring sUserId;
    std::wstring sCreateTime;
    std::wstring sLocalModifyTime;
    std::wstring sServerModifyTime;
    std::wstring sParentId;
    std::wstring sWebField15;
    int32_t nWebField16 = 0;
    int32_t nWebField17 = 0;
    std::wstring sWebField18;
    int32_t nWebField19 = 0;

    bool operator==(const SVunInfo&) const = default;
};

// A folder. Wire: nVersion, nMask, sVunGuid, sCategoryGuid, sParentGuid, sCreateTime, then by
// bit: 0 sCategoryName, 4 sUserId, 5 sLocalModifyTime, 6 sServerModifyTime, 11 sCategoryPath,
// 7 nIsModify, 9 nIsRemoved, 8 nIsRecycled, 10 nRecycleId; on port 7991 also 13 sWebField16,
// 14 nWebField17, 15 nWebField18, 16 sWebField19.
struct SLiteratureFolder {
    int32_t nVersion = 1;
    int32_t nMask = 0;
    std::wstring sCategoryName;
    std::wstring sCategoryGuid;
    std::wstring sParentGuid;
    std::wstring sVunGuid;
    std::wstring sUserId;
    std::wstring sLocalModifyTime;
    std::wstring sServerModifyTime;
    std::wstring sCreateTime;
    std::wstring sCategoryPath;
    int32_t nIsModify = 0;
    int32_t nIsRecycled = 0;
    int32_t nIsRemoved = 0;
    int32_t nRecycleId = 0;
    std::wstring sWebField16;
    int32_t nWebField17 = 0;
    int32_t nWebField18 = 0;
    std::wstring sWebField19;

    bool operator==(const SLiteratureFolder&) const = default;
};

// A folder-literature link. Wire: nVersion, nMask, then bits 0 to 11 in member order; on port
// 7991 also bit 12 sWebField15.
struct SCategoryLiteraInfo {
    int32_t nVersion = 1;
    int32_t nMask = 0;
    std::wstring sCategoryLiteraGuid;  // bit 0
    std::wstring sVunGuid;             // 1
    std::wstring sLiteraturePath;      // 2
    std::wstring sCategoryGuid;        // 3
    std::wstring sLiterGuid;           // 4
    std::wstring sUserId;              // 5
    std::wstring sLocalModifyTime;     // 6
    std::wstring sServerModifyTime;    // 7
    int32_t nRecycleId = 0;            // 8
    int32_t nIsRecycled = 0;           // 9
    int32_t nIsRemoved = 0;            // 10
    int32_t nIsModify = 0;             // 11
    std::wstring sWebField15;          // 12, port 7991 only

    bool operator==(const SCategoryLiteraInfo&) const = default;
};

// Reading state of a literature for a user. Wire: nVersion, nMask, sLiterGuid, nFileType, then
// by bit: 2 sLastReadTime, 1 sCreateTime, 3 sAdjunct, 4 sRemark, 5 sMarkPos, 6 nIsRead,
// 7 nLocked, 8 nIsModify, 9 nLastReadPos, 10 nReadingProgress, 16 nMaxReadProcess, 13 sUserId,
// 14 sServerModifyTime, 15 sLocalModifyTime. nReserved never travels. On port 7991 sWebField5
// follows nFileType, nLastReadPos travels as its decimal text, and after sLocalModifyTime come
// 18 sWebField20, 19 sWebField21, 20 nWebField22, 28 nWebField23, 21 sWebField24,
// 22 nWebField25, 23 to 26 sWebField26 to 29, 29 sWebField30.
struct SLiteratureRelate {
    int32_t nVersion = 1;
    int32_t nMask = 0;
    std::wstring sLiterGuid;
    std::wstring sCreateTime;
    std::wstring sLastReadTime;
    std::wstring sAdjunct;
    std::wstring sRemark;
    std::wstring sServerModifyTime;
    std::wstring sLocalModifyTime;
    std::wstring sUserId;
    std::wstring sMarkPos;
    int32_t nIsRead = 0;
    int32_t nLocked = 0;
    int32_t nIsModify = 0;
    int32_t nLastReadPos = 0;
    int32_t nReadingProgress = 0;
    int32_t nMaxReadProcess = 0;
    int32_t nFileType = 0;
    int32_t nReserved = 0;
    std::wstring sWebField5;
    std::wstring sWebField20, sWebField21;
    int32_t nWebField22 = 1;
    int32_t nWebField23 = 0;
    std::wstring sWebField24;
    int32_t nWebField25 = 2;
    std::wstring sWebField26, sWebField27, sWebField28, sWebField29, sWebField30;

    bool operator==(const SLiteratureRelate&) const = default;
};

// A label on a note. Wire: nVersion, nMask, nLabelId, then by bit: 0 nIsModify, 1 nIsRemoved,
// 8 nIsRecycled, 2 sLabelText, 3 sNoteGuid, 4 sVunGuid, 5 sServerModifyTime,
// 6 sLocalModifyTime, 7 sUserId. On port 7991 nLabelId is followed by the always-present
// sWebField4, sWebField5, nWebField6 and sWebField7.
struct SLabelInfo {
    int32_t nVersion = 1;
    int32_t nMask = 0;
    int32_t nLabelId = -1;
    int32_t nIsModify = 0;
    int32_t nIsRemoved = 0;
    int32_t nIsRecycled = 0;
    std::wstring sLabelText;
    std::wstring sNoteGuid;
    std::wstring sVunGuid;
    std::wstring sServerModifyTime;
    std::wstring sLocalModifyTime;
    std::wstring sUserId;
    std::wstring sWebField4, sWebField5;
    int32_t nWebField6 = 2;
    std::wstring sWebField7;

    bool operator==(const SLabelInfo&) const = default;
};

// A reply to a note. Wire: nVersion, nMask, then bits 0 to 7 in member order.
struct SNoteReply {
    int32_t nVersion = 1;
    int32_t nMask = 0;
    std::wstring sReplyGuid;
    std::wstring sVunGuid;
    std::wstring sUserId;
    std::wstring sNoteGuid;
    std::wstring sTitle;
    std::wstring sContent;
    std::wstring sCreateTime;
    std::wstring sLocalModifyTime;

    bool operator==(const SNoteReply&) const = default;
};

// An attachment; no version, no mask. Wire: as declared, except that nAdjunctType comes
// before sServerModifyTime. On port 7991 nServerId travels as its decimal text and
// sWebField11 and sWebField12 follow nFileSize.
struct SAdjunctInfo {
    int32_t nServerId = 0;
    std::wstring sUserId;
    std::wstring sAdjunctGuid;
    std::wstring sLiteratureGuid;
    std::wstring sNoteGuid;
    std::wstring sFileName;
    std::wstring sMd5;
    std::wstring sServerModifyTime;
    int32_t nAdjunctType = 0;
    int32_t nFileSize = 0;
    std::wstring sWebField11, sWebField12;

    bool operator==(const SAdjunctInfo&) const = default;
};

// Result of one web-service call; no version, no mask. A new record reports success.
// Wire: nIsSuccess, sServerModifyTime, sErrorMessage, sKey, nErrorCode, nResultValue.
struct SWebApiResult {
    int32_t nIsSuccess = 1;
    int32_t nErrorCode = 0;
    int32_t nResultValue = 0;
    std::wstring sServerModifyTime;
    std::wstring sErrorMessage;
    std::wstring sKey;

    bool operator==(const SWebApiResult&) const = default;
};

// A token reply; no version, no mask. Wire: nStatus, sMessage, sToken.
struct STokenInfo {
    int32_t nStatus = 0;
    std::wstring sToken;
    std::wstring sMessage;

    bool operator==(const STokenInfo&) const = default;
};

// One group of a grouped note list; no version, no mask; wire in member order.
struct SLiteratureNotes {
    std::wstring sLiterGuid;
    std::wstring sLiterTitle;
    std::wstring sCreateDate;
    std::wstring sModifyDate;
    std::vector<std::shared_ptr<SNoteInfo>> vecNotes;

    bool operator==(const SLiteratureNotes& o) const;
};

// A download entry. Wire: nVersion, nMask, then bits 0 to 10 in member order.
struct SDownloadInfo {
    int32_t nVersion = 1;
    int32_t nMask = 0;
    std::wstring sLiterGuid;     // bit 0
    std::wstring sVunGuid;       // 1
    std::wstring sTitle;         // 2
    std::wstring sLink;          // 3
    std::wstring sPubYear;       // 4
    std::wstring sShowText;      // 5
    std::wstring sPath;          // 6
    std::wstring sDownloadTime;  // 7
    int32_t nStatus = 0;         // 8
    int32_t nExpand = 0;         // 9
    std::wstring sErrUrl;        // 10

    bool operator==(const SDownloadInfo&) const = default;
};

// A comment. Wire: nVersion, nMask, then bits 0 to 12 in member order.
struct SCommentInfo {
    int32_t nVersion = 1;
    int32_t nMask = 0;
    std::wstring sCommentId;   // bit 0
    std::wstring sTitle;       // 1
    int32_t nScore = 0;        // 2
    int32_t nPraiseCount = 0;  // 3
    int32_t nReplayCount = 0;  // 4
    std::wstring sTag;         // 5
    std::wstring sContent;     // 6
    std::wstring sPostTime;    // 7
    std::wstring sUserName;    // 8
    std::wstring sRelationId;  // 9
    std::wstring sSystemFlag;  // 10
    int32_t nType = -1;        // 11
    int32_t nTotal = 0;        // 12

    bool operator==(const SCommentInfo&) const = default;
};

// A reply to a comment. Wire: nVersion, nMask, then bits 0 to 5 in member order.
struct SReplyInfo {
    int32_t nVersion = 1;
    int32_t nMask = 0;
    std::wstring sReplyId;
    std::wstring sCommentId;
    std::wstring sContent;
    std::wstring sPostTime;
    std::wstring sUserName;
    int32_t nTotal = 0;

    bool operator==(const SReplyInfo&) const = default;
};

// Comment statistics of a record. Wire: nVersion, nMask, then bits 0 to 4 in member order.
struct SUserCommentInfo {
    int32_t nVersion = 1;
    int32_t nMask = 0;
    std::wstring sCommentNum;
    std::wstring sLastTime;
    std::wstring sPraisePercent;
    std::wstring sRelationId;
    int32_t nTotal = 0;

    bool operator==(const SUserCommentInfo&) const = default;
};

// A push-analysis item. Wire: nVersion, nMask, then bits 0 to 4 in member order.
struct SAnalyPushData {
    int32_t nVersion = 1;
    int32_t nMask = 0;
    std::wstring sTitle;
    std::wstring sCreator;
    std::wstring sSource;
    std::wstring sYear;
    int32_t nCount = 0;

    bool operator==(const SAnalyPushData&) const = default;
};

// An organisation's department. Wire: nVersion, nMask, then bits 0 to 5 in member order.
struct SDepartmentInfo {
    int32_t nVersion = 1;
    int32_t nMask = 0;
    std::wstring sDeptId;
    std::wstring sDeptName;
    std::wstring sParentId;
    int32_t nSortNo = 0;
    std::wstring sUnitId;
    std::wstring sPostTime;

    bool operator==(const SDepartmentInfo&) const = default;
};

// A contributor of organisation knowledge. Wire: nVersion, nMask, then bits 0 to 7 in order.
struct SContributorInfo {
    int32_t nVersion = 1;
    int32_t nMask = 0;
    std::wstring sId;
    std::wstring sAid;
    std::wstring sConUserName;
    std::wstring sConType;
    std::wstring sConId;
    std::wstring sConPostTime;
    std::wstring sConRealName;
    std::wstring sConPositionName;

    bool operator==(const SContributorInfo&) const = default;
};

// A knowledge assembly. Wire: nVersion, nMask, then bits 0 to 10 in member order.
struct SAssemblyInfo {
    int32_t nVersion = 1;
    int32_t nMask = 0;
    std::wstring sID;            // bit 0
    std::wstring sKID;           // 1
    std::wstring sClaimTime;     // 2
    std::wstring sDownLoadTime;  // 3
    std::wstring sUploadTime;    // 4
    int32_t nDealStatus = 0;     // 5
    std::wstring sDealUserName;  // 6
    std::wstring sDealRealName;  // 7
    std::wstring sPositionName;  // 8
    std::wstring sKATitle;       // 9
    std::wstring sContent;       // 10

    bool operator==(const SAssemblyInfo&) const = default;
};

// A category of organisation knowledge. Wire: nVersion, nMask, sCategoryId, nUnitId, then
// bits 1 to 8 in member order.
struct SKnowledgeCategoryInfo {
    int32_t nVersion = 1;
    int32_t nMask = 0;
    std::wstring sCategoryId;    // always
    int32_t nUnitId = 0;         // always
    std::wstring sCategoryName;  // bit 1
    int32_t nReserved = 0;       // 2
    std::wstring sReserved;      // 3
    std::wstring sPostTime;      // 4
    std::wstring sParentId;      // 5
    int32_t nType = 0;           // 6
    int32_t nStatus = 0;         // 7
    int32_t nUpdateCount = 0;    // 8

    bool operator==(const SKnowledgeCategoryInfo&) const = default;
};

// An item of organisation knowledge. Wire: nVersion, nMask, then bits 0 to 30 in member order
// (bit 16 has no field).
struct SViewKnowledgeInfo {
    int32_t nVersion = 1;
    int32_t nMask = 0;
    std::wstring sTitle;                // bit 0
    std::wstring sTitleEn;              // 1
    std::wstring sAbstract;             // 2
    std::wstring sAuthors;              // 3
    std::wstring sFileCode;             // 4
    int32_t nReserved = 0;              // 5
    std::wstring sPostTime;             // 6
    std::wstring sAuthorsOrganization;  // 7
    std::wstring sJournalName;          // 8
    std::wstring sJournalNameEn;        // 9
    std::wstring sPublishTime;          // 10
    std::wstring sIssue;                // 11
    std::wstring sLanguage;             // 12
    std::wstring sPageNo;               // 13
    int32_t nFileType = 0;              // 14
    int32_t nSourceType = 0;            // 15
    int32_t nViewCount = 0;             // 17
    int32_t nDownCount = 0;             // 18
    int32_t nPraise = 0;                // 19
    int32_t nQuotedCount = 0;           // 20
    std::wstring sKid;                  // 21
    std::wstring sId;                   // 22
    std::wstring sAddUserID;            // 23
    std::wstring sUnitId;               // 24
    int32_t nStatus = 0;                // 25
    std::wstring sCategoryId;           // 26
    std::wstring sAddUserName;          // 27
    std::wstring sCategoryName;         // 28
    std::wstring sAddUserRealName;      // 29
    std::wstring sSource;               // 30

    bool operator==(const SViewKnowledgeInfo&) const = default;
};

// A knowledge tag. Wire: nVersion, nMask, bit 0 sTagName, bit 1 nTotalCount.
struct SKnowledgeTag {
    int32_t nVersion = 1;
    int32_t nMask = 0;
    std::wstring sTagName;
    int32_t nTotalCount = 0;

    bool operator==(const SKnowledgeTag&) const = default;
};

// One condition of a knowledge-item query, as command frames carry it: nField, nOperator,
// sValue, nJoin, all always present, no version and no mask.
struct SViewKnowledgeQuery {
    int32_t nField = 0;     // 1 title, 2 file code, 3 authors, 4 year
    int32_t nOperator = 0;  // 1 equal, 2 like, 3 "vq"
    std::wstring sValue;
    int32_t nJoin = 0;      // 0 none, 1 "or", 2 "and"

    bool operator==(const SViewKnowledgeQuery&) const = default;
};

// Field mask and order of a knowledge-item query: three int32 in member order.
struct SQueryMaskAndOrder {
    int32_t nMask = -1;
    int32_t nSortKey = 0;
    int32_t nSortDirection = 0;

    bool operator==(const SQueryMaskAndOrder&) const = default;
};

// The account's user information. Wire: nVersion, nMask, sUserName, sPassword, nLoginType,
// then by bit: 2 sSID, 3 sUid, 4 sUserId, 6 nIsFeeFlag, 7 sPostTime, 9 sUnitId, 11 sRealName,
// 12 sSuperiorName, 13 sPositionName, 8 nStatus, 10 nUserFlag, 14 sDeptID. The always-present
// fields hold the places of bits 0, 1 and 5. On port 7991 nWebField6 follows nLoginType.
struct SUserInfo {
    int32_t nVersion = 1;
    int32_t nMask = 0;
    int32_t nLoginType = 0;  // 0 by public address, 1 by account
    int32_t nIsFeeFlag = 0;
    std::wstring sUserName;
    std::wstring sPassword;
    std::wstring sSID;
    std::wstring sUid;
    std::wstring sUserId;
    std::wstring sPostTime;
    int32_t nStatus = 0;
    std::wstring sUnitId;
    int32_t nUserFlag = -1;
    std::wstring sRealName;
    std::wstring sSuperiorName;
    std::wstring sPositionName;
    std::wstring sDeptID;
    int32_t nWebField6 = 3;

    bool operator==(const SUserInfo&) const = default;
};

// A pushed literature item. Wire: nVersion (no mask), the eleven strings sPushInfoGuid to
// sVolume, nDownTimes, nCiteTimes, nPosition; sOdataCode never travels.
struct SPushLiterature {
    int32_t nVersion = 1;
    std::wstring sPushInfoGuid;
    std::wstring sTitle;
    std::wstring sAuthor;
    std::wstring sMedia;
    std::wstring sPubYear;
    std::wstring sPeriod;
    std::wstring sDoi;
    std::wstring sDataType;
    std::wstring sSrcDatabase;
    std::wstring sFileName;
    std::wstring sVolume;
    std::wstring sOdataCode;
    int32_t nDownTimes = 0;
    int32_t nCiteTimes = 0;
    int32_t nPosition = 0;

    bool operator==(const SPushLiterature&) const = default;
};

// A registered client of the data server, all fields always present, in member order. The
// connection number stands where other records carry their mask; the data server fills it
// with the connection id of a listed client.
struct SClientInfo {
    int32_t nVersion = 1;
    int32_t nSocket = 0;
    std::wstring sText1;
    std::wstring sText2;
    int32_t nClientKind = 0;  // 1 main program, 2 Word add-in, 4 download service, 8 web access
    int32_t nValue = 0;

    bool operator==(const SClientInfo&) const = default;
};

// The four library-column records relayed for the web-access program. Field names give the
// mask bit (or the position of an always-present field); wire in member order.
struct SLibraryLabelInfo {
    int32_t nVersion = 1;
    int32_t nMask = 0;
    std::wstring sField0;  // always
    std::wstring sField1;  // always
    int32_t nField2 = 0;   // bit 2

    bool operator==(const SLibraryLabelInfo&) const = default;
};

struct SLibraryChildColumnInfo {
    int32_t nVersion = 1;
    int32_t nMask = 0;
    std::wstring sField0;  // always
    std::wstring sField1;  // always
    std::wstring sField2;  // bits 2 to 4
    std::wstring sField3;
    std::wstring sField4;

    bool operator==(const SLibraryChildColumnInfo&) const = default;
};

struct SLibraryColumnInfo {
    int32_t nVersion = 1;
    int32_t nMask = 0;
    std::wstring sField0;  // always
    std::wstring sField1;  // always
    std::wstring sField2;  // bits 2 to 5
    std::wstring sField3;
    std::wstring sField4;
    std::wstring sField5;

    bool operator==(const SLibraryColumnInfo&) const = default;
};

struct SSubjectLibColumnInfo {
    int32_t nVersion = 1;
    int32_t nMask = 0;
    std::wstring sField0;  // bits 0 to 5
    std::wstring sField1;
    std::wstring sField2;
    std::wstring sField3;
    std::wstring sField4;
    std::wstring sField5;

    bool operator==(const SSubjectLibColumnInfo&) const = default;
};

// A node of the notes tree. Wire: nVersion, nMask, sVunGuid, nID, nNodeType, then by bit:
// 2 nSortID, 3 nSortDesc, 4 sNodeText, 5 sSortName.
struct SNoteSortInfo {
    int32_t nVersion = 1;
    int32_t nMask = 0;
    int32_t nID = 0;
    int32_t nNodeType = 0;
    int32_t nSortID = 0;
    int32_t nSortDesc = 0;
    std::wstring sNodeText;
    std::wstring sSortName;
    std::wstring sVunGuid;

    bool operator==(const SNoteSortInfo&) const = default;
};

// A row of the literature list; no version, no mask. Wire: the sixteen strings sLiterGuid to
// sAdjunct, nLocked, nIsRead, nReadingProgress, nFileType, sSummary, sKeyWord, nDownloadNum,
// sPubTime, sPubLocate, nMaxReadProcess. nIsMatch is kept by the list side and never travels.
struct SLiteratureListInfo {
    std::wstring sLiterGuid;
    std::wstring sTitle;
    std::wstring sAuthors;
    std::wstring sYear;
    std::wstring sSource;
    std::wstring sMedia;
    std::wstring sDOI;
    std::wstring sVunGuid;
    std::wstring sPath;
    std::wstring sLink;
    std::wstring sImportantDegree;
    std::wstring sStyle;
    std::wstring sLastReadTime;
    std::wstring sReferenceNum;
    std::wstring sRemark;
    std::wstring sAdjunct;
    std::wstring sSummary;
    std::wstring sKeyWord;
    std::wstring sPubTime;
    std::wstring sPubLocate;
    int32_t nLocked = 0;
    int32_t nIsRead = 0;
    int32_t nReadingProgress = 0;
    int32_t nMaxReadProcess = 0;
    int32_t nFileType = 0;
    int32_t nDownloadNum = 0;
    int32_t nIsMatch = 1;  // the row is shown

    bool operator==(const SLiteratureListInfo&) const = default;
};

// A failed file transfer; no version, no mask; wire in member order.
struct SFileTransferInfo {
    int32_t nId = 0;
    int32_t nAdjunctType = 0;
    int32_t nErrorId = 0;
    std::wstring sUserId;
    std::wstring sFilePath;
    std::wstring sLiteratureGuid;
    std::wstring sNoteGuid;
    std::wstring sTransferTime;
    std::wstring sErrorMsg;
    std::wstring sAdjunctGuid;

    bool operator==(const SFileTransferInfo&) const = default;
};

// One recycle-bin item. Wire: nVersion, nMask, then by bit: 0 nRecycleID, 1 sVunGuid, 2 sPath,
// 3 sCategoryLiteraGuid, 4 nType, 5 sModifyTime, 6 sCategoryGuid, 8 sLiterGuid; nReserved
// (bit 7's place) never travels.
struct STrash {
    int32_t nVersion = 1;
    int32_t nMask = 0;
    int32_t nRecycleID = 0;
    std::wstring sVunGuid;
    std::wstring sPath;
    std::wstring sCategoryLiteraGuid;
    int32_t nType = 0;  // 0 folder, 1 literature
    std::wstring sModifyTime;
    std::wstring sCategoryGuid;
    int32_t nReserved = 0;
    std::wstring sLiterGuid;

    bool operator==(const STrash&) const = default;
};

// The feedback record: the six texts travel in member order, no version, no mask; nResult and
// sMessage are the verdict, which the reply carries separately.
struct SFeedBackInfo {
    std::wstring sName;
    std::wstring sUnitName;
    std::wstring sEmail;
    std::wstring sMobilePhone;
    std::wstring sTitle;
    std::wstring sContent;
    int32_t nResult = -1;
    std::wstring sMessage;

    bool operator==(const SFeedBackInfo&) const = default;
};

// One usage report: opr, then obj.
struct SOperationTask {
    int32_t opr = 0;
    std::wstring obj;

    bool operator==(const SOperationTask&) const = default;
};

// A download task of the web sync. Wire: nType, sVunGuid, sExtra1, sUserName, nWaiting, the 16
// bytes of guidTask in the binary GUID layout; sExtra2 never travels.
struct TaskDownload {
    int32_t nType = 0;  // object type 1, 2, 8, 16, 32, 64, 1024, or -1 for every kind
    int32_t nWaiting = 1;
    std::wstring sVunGuid;
    std::wstring sUserName;
    std::wstring sExtra1;
    std::wstring sExtra2;
    GUID guidTask{};

    bool operator==(const TaskDownload& o) const {
        return nType == o.nType && nWaiting == o.nWaiting && sVunGuid == o.sVunGuid &&
               sUserName == o.sUserName && sExtra1 == o.sExtra1 && sExtra2 == o.sExtra2 &&
               std::memcmp(&guidTask, &o.guidTask, sizeof(GUID)) == 0;
    }
};

// The price of one full-text download: four texts in member order.
struct SDownLoadPriceInfo {
    std::wstring sBalance;
    std::wstring sTickets;
    std::wstring sExpenses;
    std::wstring sMessage;

    bool operator==(const SDownLoadPriceInfo&) const = default;
};

// One web-sync upload task (one row of the data server's task table). It has no frame codec:
// no process sends it.
struct TaskUpload {
    int32_t nTaskId = 0;
    std::wstring sGuid;
    std::wstring sParam;
    std::wstring sTableName;
    std::wstring sUserId;
    std::wstring sServerModifyTime;  // from the web answer; no column
    std::wstring sVunGuid;
    int32_t nOperationType = 0;  // 0 add, 1 update, 2 delete, 3 restore
    int32_t nErrorCode = 0;      // of the last web answer; no column

    bool operator==(const TaskUpload&) const = default;
};

// One attachment file that the download sync compares with the local disk. It stays inside
// the data server and has no frame codec.
struct SDataAjunct {
    int32_t nType = 0;  // 0 full text, 3 saved page, 1 note attachment
    int32_t nFileSize = 0;
    std::wstring sOwnerGuid;
    std::wstring sPosGuid;
    std::wstring sAdjunctGuid;
    std::wstring sMd5;
    std::wstring sFileName;
    std::wstring sLocalPath;
    std::wstring sServerModifyTime;

    bool operator==(const SDataAjunct&) const = default;
};

// Groups compare their notes by value.
inline bool SLiteratureNotes::operator==(const SLiteratureNotes& o) const {
    if (sLiterGuid != o.sLiterGuid || sLiterTitle != o.sLiterTitle || sCreateDate != o.sCreateDate ||
        sModifyDate != o.sModifyDate || vecNotes.size() != o.vecNotes.size())
        return false;
    for (size_t i = 0; i < vecNotes.size(); ++i) {
        const auto& a = vecNotes[i];
        const auto& b = o.vecNotes[i];
        if (!a || !b) {
            if (a != b) return false;
        } else if (!(*a == *b)) {
            return false;
        }
    }
    return true;
}
