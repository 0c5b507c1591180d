#pragma once
// Command ids of port 7991, notification kinds and the result codes of the replies.

#include <cstdint>

enum EWebCmd : int32_t {
    eWebCmdConnectToWebServer = 0,
    eWebCmdSearchLiterature = 1,
    eWebCmdNotifySearchLiterature = 2,  // kind
    eWebCmdUpdateLiterature = 3,
    eWebCmdGetUid = 8,
    eWebCmdOperationCollect = 10,
    eWebCmdGetDownloadUrl = 11,
    eWebCmdFeedBack = 12,
    eWebCmdJournalStatus = 13,
    eWebCmdJournalLogin = 14,
    eWebCmdScholarSearch = 15,
    eWebCmdNotifyScholarSearchPaged = 16,   // kind
    eWebCmdNotifyScholarSearchSingle = 17,  // kind
    eWebCmdExitProcess = 26,
    eWebCmdAddComment = 28,
    eWebCmdDelComments = 29,
    eWebCmdCommentList = 30,
    eWebCmdLoadUserHeadImages = 31,
    eWebCmdCommentInfo = 32,
    eWebCmdUpPraise = 33,
    eWebCmdPraiseRate = 34,
    eWebCmdCheckPraise = 35,
    eWebCmdAddReply = 36,
    eWebCmdDelReply = 37,
    eWebCmdReplyList = 38,
    eWebCmdRelationComments = 39,
    eWebCmdUserImages = 40,
    eWebCmdLoadUserHeadImage = 41,
    eWebCmdUserComments = 42,
    eWebCmdNotifyUserHeadImages = 43,  // kind
    eWebCmdGetOdataUserInfoByUid = 48,
    eWebCmdKnowledgeList = 51,
    eWebCmdKnowledgeTask = 52,
    eWebCmdOrgUserInfo = 53,
    eWebCmdDownloadedFileMetadata = 56,
    eWebCmdNotifyDownloadedFileMetadata = 57,  // kind
    eWebCmdKnowledgeCategoryIds = 58,
    eWebCmdOrderCategoryInfos = 59,
    eWebCmdCategoryTask = 60,
    eWebCmdKnowledgeUseLastTime = 61,
    eWebCmdViewKnowledgeQuery = 62,
    eWebCmdOdataLoadPushData = 63,
    eWebCmdNotifyOdataLoadPushData = 64,  // kind
    eWebCmdAddNoteStatistic = 65,
    eWebCmdReduceNoteStatistic = 66,
    eWebCmdKnowledgeTags = 67,
    eWebCmdTagList = 68,
    eWebCmdDepartments = 69,
    eWebCmdUpdateComment = 70,
    eWebCmdAssemblyInfo = 71,
    eWebCmdAllContributors = 72,
    eWebCmdContributors = 73,
    eWebCmdGetAllVun = 74,
    // 75 to 122, 137 to 157 and 169: the web-API operations of the same order (see the table).
    eWebCmdAnalyPushData = 123,
    eWebCmdAnalyPushDataKind1 = 125,
    eWebCmdAnalyPushDataKind8 = 127,
    eWebCmdAnalyPushDataKind2 = 129,
    eWebCmdAnalyPushDataKind2Marked = 131,
    eWebCmdNotifyAnalyPushDataPage = 132,  // kind
    eWebCmdNotifyAnalyPushData = 134,      // kind
    eWebCmdGetDownloadPrice = 135,
    eWebCmdGetOdataSID = 136,
    eWebCmdDownloadFileAsyn = 153,
    eWebCmdGetTotalSize = 154,
    eWebCmdUploadTask = 158,
    eWebCmdNotifyUploadFinished = 159,  // kind
    eWebCmdDownloadTask = 160,
    eWebCmdNotifyDownloadFinished = 161,  // kind
    eWebCmdTitleSearch = 162,
    eWebCmdTitleSearchTask = 163,
    eWebCmdNotifyTitleSearch = 164,  // kind
    eWebCmdGetLoginToken = 165,
    eWebCmdRedirecttoUrl = 166,
    eWebCmdGetTokenStatus = 167,
    eWebCmdRefreshToken = 168,
    eWebCmdGetServerTime = 169,
    eWebCmdGetLiteratureByFilename = 170,
    eWebCmdGetOdataUserInfoByLogin = 171,
    eWebCmdGetOdataUserInfo = 172,
    eWebCmdLast = 172,
};

// The word in the place of the sequence number of a notification frame.
constexpr int32_t kNotifySequence = 100;
// A result word meaning: accepted, the outcome follows as a notification.
constexpr int32_t kWebResultPending = 1001;

// Result codes of the replies.
constexpr uint32_t WEB_ERR_UNKNOWN = 0x20001F37;          // also an exception inside a command
constexpr uint32_t WEB_ERR_NOT_IMPLEMENTED = 0x20001F39;  // no handler for the id
constexpr uint32_t WEB_ERR_NETWORK = 0x20001F5A;
constexpr uint32_t WEB_ERR_COMMENT = 0x20001F72;
constexpr uint32_t WEB_ERR_ORG_KNOWLEDGE = 0x20001F73;  // also the server time
constexpr uint32_t WEB_ERR_WEBAPI = 0x20001F75;
constexpr uint32_t WEB_ERR_TOKEN = 0x20001F85;
constexpr uint32_t WEB_ERR_USER_INFO = 0x20001F88;
