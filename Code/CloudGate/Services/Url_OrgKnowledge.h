#pragma once
// The client of the organisation-knowledge service: knowledge items and categories, the item
// view with its small query language, the organisation's users and departments, assemblies
// with their contributors and the note statistics. One request at a time per object.
//
// Results: 0 success; kTransferFailed when the transfer did not complete; otherwise the
// parse's verdict: 1 (GetKnowledgeInfo, GetOrderCatagoryInfos, GetKnowledgeCategoryId,
// GetOrgUserInfo) or 3 (the others) when the answer was rejected.

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Code/CloudGate/Resources/UrlTemplate.h"
#include "Code/CloudGate/Services/ServiceRequest.h"
#include "Header/Records/SharedRecords.h"

class Url_OrgKnowledge {
public:
    using TextSet = std::set<std::wstring>;
    template <class T>
    using List = std::vector<std::shared_ptr<T>>;

    static constexpr int kTransferFailed = 4;

    void SetStop(const STransferStop* stop) { m_request.SetStop(stop); }

    int GetKnowledgeInfo(List<SViewKnowledgeInfo>& out, const std::wstring& userName, const TextSet& categoryIds,
                         int page, int count, int& total);
    int GetOrderCatagoryInfos(List<SKnowledgeCategoryInfo>& out, const std::wstring& userName,
                              const TextSet& categoryIds, const std::wstring& time);
    int GetKnowledgeCategoryId(const std::wstring& userName, const std::wstring& unitId, const std::wstring& uid,
                               TextSet& out);
    int GetKnowledgeUseLastTime(const std::wstring& userName, const std::wstring& uid, std::wstring& out);
    int GetViewKnowledgeInfo(List<SViewKnowledgeInfo>& out, int& total, const std::wstring& uid,
                             const SQueryMaskAndOrder& maskAndOrder, const List<SViewKnowledgeQuery>& conditions,
                             int page, int pageSize);

    int GetOrgUserInfo(SUserInfo& out, const std::wstring& userName, int userFlag);
    int GetDepartmentInfo(List<SDepartmentInfo>& out, const std::wstring& userName, int direction, int self);
    int GetAllContributorInfo(const std::wstring& assemblyId, List<SContributorInfo>& out);
    int GetContributorInfo(const std::wstring& assemblyId, int page, int count, List<SContributorInfo>& out);
    int GetAssemblyInfo(const std::wstring& assemblyId, SAssemblyInfo& out);
    int AddNoteStatistic(const std::wstring& itemId, std::wstring& out);
    int ReduceNoteStatistic(const std::wstring& itemId, const std::wstring& oldTime, std::wstring& out);

    // The pieces of the item view's URL.
    static std::wstring BuildFieldList(int mask);
    static std::wstring BuildQueryText(const List<SViewKnowledgeQuery>& conditions);
    static std::wstring BuildOrderText(int sortKey, int sortDirection);

    // The readers of the answers: 0, or the parse's own code (1 empty, 2 no result, 3 rejected).
    static int ParseKnowledgeInfos(const std::string& reply, List<SViewKnowledgeInfo>& out, int& total);
    static int ParseCategoryInfos(const std::string& reply, List<SKnowledgeCategoryInfo>& out);
    static int ParseCategoryIds(const std::string& reply, TextSet& out);
    static int ParseLastTime(const std::string& reply, std::wstring& out);
    static int ParseViewKnowledgeInfos(const std::string& reply, List<SViewKnowledgeInfo>& out, int& total);
    static int ParseOrgUserInfo(const std::string& reply, SUserInfo& out);
    static int ParseDepartmentInfos(const std::string& reply, List<SDepartmentInfo>& out);
    static int ParseContributorInfos(const std::string& reply, List<SContributorInfo>& out);
    static int ParseAssemblyInfo(const std::string& reply, SAssemblyInfo& out);
    static int ParseMessageResult(const std::string& reply, std::wstring& out);

private:
    // Performs one request; false when the transfer failed.
    bool Send(const std::wstring& url, const std::string* body = nullptr);
    static std::wstring Url(const wchar_t* key, const std::vector<UrlArg>& args);
    // The operation's result for a completed transfer and its parse code.
    static int Judge(int parse, int failure) { return parse == 0 ? 0 : failure; }

    CServiceRequest m_request;
};
