#include "Code/CloudGate/Services/Url_OrgKnowledge.h"

#include <algorithm>
#include <cwctype>

#include "Code/CloudGate/Resources/GlobalRes.h"
#include "Platform/Text/Format.h"
#include "Platform/Text/Unicode.h"

namespace {

constexpr int kOk = 0;
constexpr int kEmpty = 1;
constexpr int kNoResult = 2;
constexpr int kRejected = 3;

// The common first steps of a parse: an empty answer is 1, unreadable JSON 3.
int ReadRoot(const std::string& reply, Json::Value& root) {
    if (reply.empty()) return kEmpty;
    return ReadJsonAnswer(reply, root) ? kOk : kRejected;
}

std::wstring EmptyForNull(std::wstring text) { return text == L"null" ? std::wstring() : text; }

// A value quoted in '...' of the query text: quotes doubled, then percent-encoded, so that it
// can neither end its quotes nor change the URL.
std::wstring EncodeQuotedValue(const std::wstring& value) {
    std::wstring doubled;
    for (wchar_t c : value) {
        doubled += c;
        if (c == L'\'') doubled += L'\'';
    }
    return PercentEncode(doubled);
}

void ReadViewItem(const Json::Value& e, SViewKnowledgeInfo& k) {
    k.nMask = -1;
    k.sTitle = RequiredText(e, "Title");
    k.sTitleEn = RequiredText(e, "TitleEn");
    k.sAbstract = RequiredText(e, "Abstract");
    k.sAuthors = RequiredText(e, "Authors");
    k.sFileCode = RequiredText(e, "FileCode");
    k.sPostTime = RequiredText(e, "PostTime");
    k.sAuthorsOrganization = RequiredText(e, "AuthorsOrganization");
    k.sJournalName = RequiredText(e, "JournalName");
    k.sJournalNameEn = RequiredText(e, "JournalNameEn");
    k.sPublishTime = RequiredText(e, "PublishTime");
    k.sIssue = RequiredText(e, "Issue");
    k.sLanguage = RequiredText(e, "Language");
    k.sPageNo = RequiredText(e, "PageNo");
    k.nFileType = LeadingNumber(RequiredText(e, "FileType"));
    k.nViewCount = LeadingNumber(RequiredText(e, "ViewCount"));
    k.nDownCount = LeadingNumber(RequiredText(e, "DownCount"));
    k.nPraise = LeadingNumber(RequiredText(e, "Praise"));
    k.nQuotedCount = LeadingNumber(RequiredText(e, "QuotedCount"));
    k.sKid = RequiredText(e, "KID");
    k.sId = RequiredText(e, "ID");
    k.sAddUserID = RequiredText(e, "AddUserID");
    k.sUnitId = RequiredText(e, "UnitID");
    k.nStatus = LeadingNumber(RequiredText(e, "Status"));
    k.sCategoryId = RequiredText(e, "CategoryID");
    k.sAddUserName = RequiredText(e, "AddUserName");
    k.sCategoryName = RequiredText(e, "CategoryName");
    k.sAddUserRealName = RequiredText(e, "AddUserRealName");
    k.sSource = RequiredText(e, "Source");
}

void ReadKnowledgeItem(const Json::Value& e, SViewKnowledgeInfo& k) {
    k.nMask = -1;
    std::wstring v;
    OptionalText(e, "Title", k.sTitle);
    OptionalText(e, "TitleEn", k.sTitleEn);
    OptionalText(e, "Abstract", k.sAbstract);
    OptionalText(e, "Authors", k.sAuthors);
    OptionalText(e, "FileCode", k.sFileCode);
    OptionalText(e, "AuthorsOrganization", k.sAuthorsOrganization);
    OptionalText(e, "PublishTime", k.sPublishTime);
    OptionalText(e, "Issue", k.sIssue);
    OptionalText(e, "Language", k.sLanguage);
    OptionalText(e, "PageNo", k.sPageNo);
    if (OptionalText(e, "FileType", v)) k.nFileType = StrictNumber(v);
    if (OptionalText(e, "SourceType", v)) k.nSourceType = StrictNumber(v);
    if (OptionalText(e, "QuotedCount", v)) k.nQuotedCount = StrictNumber(v);
    OptionalText(e, "KID", k.sKid);
    OptionalText(e, "ID", k.sId);
    OptionalText(e, "UnitID", k.sUnitId);
    if (OptionalText(e, "Status", v)) k.nStatus = StrictNumber(v);
    OptionalText(e, "CategoryID", k.sCategoryId);
}

}  // namespace

// ---- requests ----------------------------------------------------------------------------

std::wstring Url_OrgKnowledge::Url(const wchar_t* key, const std::vector<UrlArg>& args) {
    return FillUrlTemplate(CGlobalRes::Instance().GetHostBookValue(key), args);
}

bool Url_OrgKnowledge::Send(const std::wstring& url, const std::string* body) {
    if (url.empty()) return false;
    return m_request.Perform(url, body) == 0;
}

int Url_OrgKnowledge::GetKnowledgeInfo(List<SViewKnowledgeInfo>& out, const std::wstring& userName,
                                       const TextSet& categoryIds, int page, int count, int& total) {
    const std::string body = CJsonBody()
                                 .Add("UserName", userName)
                                 .AddArray("CategoryIds", categoryIds)
                                 .Add("Page", page)
                                 .Add("Count", count)
                                 .Add("SortKey", L"PostTime")
                                 .Add("SortDirection", L"desc")
                                 .Text();
    if (!Send(Url(L"KnowledgeInfoUrl", {}), &body)) return kTransferFailed;
    return Judge(ParseKnowledgeInfos(m_request.Reply(), out, total), 1);
}

int Url_OrgKnowledge::GetOrderCatagoryInfos(List<SKnowledgeCategoryInfo>& out, const std::wstring& userName,
                                            const TextSet& categoryIds, const std::wstring& time) {
    const std::string body =
        CJsonBody().Add("UserName", userName).AddArray("CategoryIds", categoryIds).Add("Time", time).Text();
    if (!Send(Url(L"OrderCatagoryInfosUrl", {}), &body)) return kTransferFailed;
    return Judge(ParseCategoryInfos(m_request.Reply(), out), 1);
}

int Url_OrgKnowledge::GetKnowledgeCategoryId(const std::wstring& userName, const std::wstring& unitId,
                                             const std::wstring& uid, TextSet& out) {
    if (!Send(Url(L"KnowledgeCategoryIdUrl", {userName, unitId, uid}))) return kTransferFailed;
    return Judge(ParseCategoryIds(m_request.Reply(), out), 1);
}

int Url_OrgKnowledge::GetKnowledgeUseLastTime(const std::wstring& userName, const std::wstring& uid,
                                              std::wstring& out) {
    if (!Send(Url(L"KnowledgeUseLastTimeUrl", {userName, uid}))) return kTransferFailed;
    return Judge(ParseLastTime(m_request.Reply(), out), 3);
}

std::wstring Url_OrgKnowledge::BuildFieldList(int mask) {
    if (mask == -1) return L"*";
    static const std::pair<uint32_t, const wchar_t*> kNames[] = {
        {0x1, L"title"},         {0x8, L"author"}, {0x40000000, L"source"},     {0x40, L"posttime"},
        {0x10, L"filecode"},     {0x200000, L"kid"}, {0x800000, L"adduserid"}};
    std::wstring list;
    for (const auto& [bit, name] : kNames) {
        if (!(static_cast<uint32_t>(mask) & bit)) continue;
        if (!list.empty()) list += L",";
        list += name;
    }
    return list.empty() ? L" " : list;
}

std::wstring Url_OrgKnowledge::BuildQueryText(const List<SViewKnowledgeQuery>& conditions) {
    std::vector<std::wstring> parts;
    std::vector<int> joins;
    for (const auto& c : conditions) {
        if (!c) continue;
        const wchar_t* field = c->nField == 1   ? L"Title"
                               : c->nField == 2 ? L"FileCode"
                               : c->nField == 3 ? L"Authors"
                               : c->nField == 4 ? L"Year"
                                                : nullptr;
        if (!field) continue;
        const wchar_t* op = c->nOperator == 1 ? L"eq" : c->nOperator == 2 ? L"like" : c->nOperator == 3 ? L"vq" : L"";
        const std::wstring value =
            (c->nField == 1 || c->nField == 3) ? EncodeEveryByte(c->sValue) : EncodeQuotedValue(c->sValue);
        parts.push_back(vemo::text::FormatW(L"%s %s '%s'", field, op, value.c_str()));
        joins.push_back(c->nJoin);
    }
    std::wstring text;
    for (size_t i = 0; i < parts.size(); ++i) {
        text += parts[i];
        if (i + 1 < parts.size()) {
            text += L" ";
            text += joins[i] == 1 ? L"or" : joins[i] == 2 ? L"and" : L"";
            text += L" ";
        }
    }
    return text;
}

std::wstring Url_OrgKnowledge::BuildOrderText(int sortKey, int sortDirection) {
    return vemo::text::FormatW(L"%s %s", sortKey == 2 ? L"PublishTime" : L"PostTime",
                               sortDirection == 1 ? L"ASC" : L"DESC");
}

int Url_OrgKnowledge::GetViewKnowledgeInfo(List<SViewKnowledgeInfo>& out, int& total, const std::wstring& uid,
                                           const SQueryMaskAndOrder& maskAndOrder,
                                           const List<SViewKnowledgeQuery>& conditions, int page, int pageSize) {
    std::wstring url = Url(L"ViewKnowledgeInfoUrl",
                           {uid, UrlArg::Raw(BuildFieldList(maskAndOrder.nMask)), UrlArg::Raw(BuildQueryText(conditions)),
                            UrlArg::Raw(L""), UrlArg::Raw(BuildOrderText(maskAndOrder.nSortKey, maskAndOrder.nSortDirection)),
                            page, pageSize});
    std::wstring spaced;
    for (wchar_t c : url) spaced += c == L' ' ? std::wstring(L"%20") : std::wstring(1, c);
    if (!Send(spaced)) return kTransferFailed;
    return Judge(ParseViewKnowledgeInfos(m_request.Reply(), out, total), 3);
}

int Url_OrgKnowledge::GetOrgUserInfo(SUserInfo& out, const std::wstring& userName, int userFlag) {
    const int flag = userFlag == 1 || userFlag == 2 ? userFlag : 0;
    if (!Send(Url(L"OrgUserInfoUrl", {userName, flag}))) return kTransferFailed;
    return Judge(ParseOrgUserInfo(m_request.Reply(), out), 1);
}

int Url_OrgKnowledge::GetDepartmentInfo(List<SDepartmentInfo>& out, const std::wstring& userName, int direction,
                                        int self) {
    if (!Send(Url(L"DepartmentinfoUrl", {userName, direction, self}))) return kTransferFailed;
    return Judge(ParseDepartmentInfos(m_request.Reply(), out), 3);
}

int Url_OrgKnowledge::GetAllContributorInfo(const std::wstring& assemblyId, List<SContributorInfo>& out) {
    if (!Send(Url(L"AllContributorInfoUrl", {assemblyId}))) return kTransferFailed;
    return Judge(ParseContributorInfos(m_request.Reply(), out), 3);
}

int Url_OrgKnowledge::GetContributorInfo(const std::wstring& assemblyId, int page, int count,
                                         List<SContributorInfo>& out) {
    if (!Send(Url(L"ContributorInfoUrl", {assemblyId, page, count}))) return kTransferFailed;
    return Judge(ParseContributorInfos(m_request.Reply(), out), 3);
}

int Url_OrgKnowledge::GetAssemblyInfo(const std::wstring& assemblyId, SAssemblyInfo& out) {
    if (!Send(Url(L"AssemblyInfoUrl", {assemblyId}))) return kTransferFailed;
    return Judge(ParseAssemblyInfo(m_request.Reply(), out), 3);
}

int Url_OrgKnowledge::AddNoteStatistic(const std::wstring& itemId, std::wstring& out) {
    if (!Send(Url(L"AddNoteStatisticUrl", {itemId}))) return kTransferFailed;
    return Judge(ParseMessageResult(m_request.Reply(), out), 3);
}

int Url_OrgKnowledge::ReduceNoteStatistic(const std::wstring& itemId, const std::wstring& oldTime,
                                          std::wstring& out) {
    const std::string body = CJsonBody().Add("KId", itemId).Add("OldTime", oldTime).Text();
    if (!Send(Url(L"ReduceNoteStatisticUrl", {}), &body)) return kTransferFailed;
    return Judge(ParseMessageResult(m_request.Reply(), out), 3);
}

// ---- answers -----------------------------------------------------------------------------

int Url_OrgKnowledge::ParseKnowledgeInfos(const std::string& reply, List<SViewKnowledgeInfo>& out, int& total) {
    Json::Value root;
    if (int rc = ReadRoot(reply, root)) return rc;
    try {
        if (!root.isObject() || !root.isMember("Result")) {
            RequiredText(root, "Message");
            return kNoResult;
        }
        total = LeadingNumber(RequiredText(root, "Total"));
        // A total of 0 is an empty list, not a failure.
        if (total == 0) return kOk;
        for (const auto& e : JsonChildren(root["Result"])) {
            auto item = std::make_shared<SViewKnowledgeInfo>();
            ReadKnowledgeItem(e, *item);
            out.push_back(item);
        }
    } catch (const CAnswerError&) {
        return kRejected;
    }
    return kOk;
}

int Url_OrgKnowledge::ParseCategoryInfos(const std::string& reply, List<SKnowledgeCategoryInfo>& out) {
    Json::Value root;
    if (int rc = ReadRoot(reply, root)) return rc;
    if (root.isObject() && root.isMember("Message")) return kRejected;
    try {
        for (const auto& e : JsonChildren(root)) {
            auto c = std::make_shared<SKnowledgeCategoryInfo>();
            c->nMask = -1;
            c->sCategoryId = RequiredText(e, "CategoryId");
            c->sCategoryName = RequiredText(e, "CategoryName");
            c->sParentId = RequiredText(e, "ParentId");
            c->sPostTime = RequiredText(e, "PostTime");
            c->nUnitId = LeadingNumber(RequiredText(e, "UnitId"));
            c->nType = LeadingNumber(RequiredText(e, "Type"));
            c->nStatus = LeadingNumber(RequiredText(e, "Status"));
            c->nUpdateCount = LeadingNumber(RequiredText(e, "UpdateCount"));
            out.push_back(c);
        }
    } catch (const CAnswerError&) {
        return kRejected;
    }
    return kOk;
}

int Url_OrgKnowledge::ParseCategoryIds(const std::string& reply, TextSet& out) {
    Json::Value root;
    if (int rc = ReadRoot(reply, root)) return rc;
    if (root.isObject() && root.isMember("Message")) return kRejected;
    try {
        for (const auto& e : JsonChildren(root)) out.insert(RequiredText(e, "CategoryID"));
    } catch (const CAnswerError&) {
        return kRejected;
    }
    return kOk;
}

int Url_OrgKnowledge::ParseLastTime(const std::string& reply, std::wstring& out) {
    if (reply.empty()) return kEmpty;
    std::wstring text = vemo::text::Utf8ToWide(reply);
    std::replace(text.begin(), text.end(), L'/', L'-');
    const size_t n = text.size();
    out = n == 0 ? std::wstring() : text.substr(1, std::min<size_t>(10, n - 1));
    return kOk;
}

int Url_OrgKnowledge::ParseViewKnowledgeInfos(const std::string& reply, List<SViewKnowledgeInfo>& out,
                                              int& total) {
    Json::Value root;
    if (int rc = ReadRoot(reply, root)) return rc;
    try {
        if (!root.isObject() || !root.isMember("Result")) {
            RequiredText(root, "Message");
            return kRejected;
        }
        total = LeadingNumber(RequiredText(root, "Total"));
        for (const auto& e : JsonChildren(root["Result"])) {
            auto item = std::make_shared<SViewKnowledgeInfo>();
            ReadViewItem(e, *item);
            out.push_back(item);
        }
    } catch (const CAnswerError&) {
        return kRejected;
    }
    return kOk;
}

int Url_OrgKnowledge::ParseOrgUserInfo(const std::string& reply, SUserInfo& out) {
    Json::Value root;
    if (int rc = ReadRoot(reply, root)) return rc;
    if (root.isObject() && root.isMember("Message")) return kRejected;
    out.nMask = -1;
    try {
        for (const auto& e : JsonChildren(root)) {
            out.sUserName = EmptyForNull(RequiredText(e, "UserName"));
            out.sUserId = EmptyForNull(RequiredText(e, "UserID"));
            out.sRealName = EmptyForNull(RequiredText(e, "RealName"));
            out.nUserFlag = LeadingNumber(RequiredText(e, "UserFlag"));
            out.sPostTime = EmptyForNull(RequiredText(e, "PostTime"));
            out.nStatus = LeadingNumber(RequiredText(e, "Status"));
            out.sUnitId = EmptyForNull(RequiredText(e, "UnitID"));
            out.sDeptID = EmptyForNull(RequiredText(e, "DeptID"));
            out.sSuperiorName = EmptyForNull(RequiredText(e, "SuperiorName"));
            out.sPositionName = EmptyForNull(RequiredText(e, "PositionName"));
            out.sUid = EmptyForNull(RequiredText(e, "Uid"));
        }
    } catch (const CAnswerError&) {
        return kRejected;
    }
    return kOk;
}

int Url_OrgKnowledge::ParseDepartmentInfos(const std::string& reply, List<SDepartmentInfo>& out) {
    Json::Value root;
    if (int rc = ReadRoot(reply, root)) return rc;
    if (root.isObject() && root.isMember("error")) return kOk;
    try {
        for (const auto& e : JsonChildren(root)) {
            auto d = std::make_shared<SDepartmentInfo>();
            d->nMask = -1;
            d->sDeptId = RequiredText(e, "DeptID");
            d->sDeptName = RequiredText(e, "DeptName");
            d->sParentId = RequiredText(e, "ParentID");
            d->nSortNo = LeadingNumber(RequiredText(e, "SortNo"));
            d->sUnitId = RequiredText(e, "UnitID");
            d->sPostTime = RequiredText(e, "PostTime");
            out.push_back(d);
        }
    } catch (const CAnswerError&) {
        return kRejected;
    }
    return kOk;
}

int Url_OrgKnowledge::ParseContributorInfos(const std::string& reply, List<SContributorInfo>& out) {
    Json::Value root;
    if (int rc = ReadRoot(reply, root)) return rc;
    if (!root.isObject() || !root.isMember("Result")) return kOk;
    try {
        RequiredText(root, "Total");
        for (const auto& e : JsonChildren(root["Result"])) {
            auto c = std::make_shared<SContributorInfo>();
            c->nMask = -1;
            c->sId = RequiredText(e, "ID");
            c->sAid = RequiredText(e, "AID");
            c->sConUserName = RequiredText(e, "ConUserName");
            c->sConType = RequiredText(e, "ConType");
            c->sConId = RequiredText(e, "ConID");
            c->sConPostTime = RequiredText(e, "ConPostTime");
            c->sConRealName = RequiredText(e, "ConRealName");
            c->sConPositionName = RequiredText(e, "ConPositionName");
            out.push_back(c);
        }
    } catch (const CAnswerError&) {
        return kRejected;
    }
    return kOk;
}

int Url_OrgKnowledge::ParseAssemblyInfo(const std::string& reply, SAssemblyInfo& out) {
    if (reply.empty()) return kEmpty;
    std::wstring text = vemo::text::Utf8ToWide(reply);
    std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return std::towlower(c); });
    if (text == L"null") return kEmpty;
    Json::Value root;
    if (!ReadJsonAnswer(reply, root) || !root.isObject()) return kRejected;
    try {
        out.nMask = -1;
        out.sID = RequiredText(root, "ID");
        out.sKID = RequiredText(root, "KID");
        out.sClaimTime = RequiredText(root, "ClaimTime");
        out.sDownLoadTime = RequiredText(root, "DownLoadTime");
        out.sUploadTime = RequiredText(root, "UploadTime");
        out.nDealStatus = LeadingNumber(RequiredText(root, "DealStatus"));
        out.sDealUserName = RequiredText(root, "DealUserName");
        out.sDealRealName = RequiredText(root, "DealRealName");
        out.sPositionName = RequiredText(root, "PositionName");
        out.sKATitle = RequiredText(root, "KATitle");
        out.sContent = RequiredText(root, "Content");
    } catch (const CAnswerError&) {
        return kRejected;
    }
    return kOk;
}

int Url_OrgKnowledge::ParseMessageResult(const std::string& reply, std::wstring& out) {
    if (reply.empty()) return kEmpty;
    if (DeclaredFailure(reply)) return kRejected;
    std::wstring text = vemo::text::Utf8ToWide(reply);
    std::erase(text, L'"');
    out = text;
    return kOk;
}
