// The field labels of the compare dialog's record views and the edit of one labelled value.
#include <map>

#include "Code/CloudGate/UpdateCitationDlg.h"

namespace {

struct SFieldRow {
    const wchar_t* key;
    int id;
    std::initializer_list<const wchar_t*> labels;
};

const SFieldRow kRows[] = {
    {L"Link", 0, {L"获取和访问路径"}},
    {L"ModifiedDate", 1, {L"更新/修订日期"}},
    {L"MediaEn", 2, {L"篇名英译", L"会议名称英译", L"刊名英译", L"图书题名英译", L"报纸名称英译"}},
    {L"EPubLocate", 3, {L"出版地英译"}},
    {L"EPublisher", 4, {L"出版者英译"}},
    {L"DataType", 5, {L"文献类型"}},
    {L"Title", 6, {L"标题", L"文章标题", L"标准名称", L"专利名称"}},
    {L"ETitle", 7, {L"标题英译", L"标准名称英译", L"专利名称英译"}},
    {L"Media", 8,
     {L"论文集篇名", L"学位授予单位", L"会议/论文集", L"刊名", L"媒体类型", L"标准编号", L"报纸名称", L"报告编号",
      L"专利类型", L"图书题名"}},
    {L"ISSN", 9, {L"ISBN", L"ISSN", L"ISSN/ISBN", L"专利号"}},
    {L"Pub_Year", 10, {L"出版年"}},
    {L"Roll", 11, {L"卷"}},
    {L"Period", 12, {L"期", L"会议地点", L"公告日期"}},
    {L"Author", 13, {L"作者", L"制定机构", L"所有者"}},
    {L"Teacher", 14, {L"译者", L"编者", L"导师", L"第二责任人", L"发布部门", L"组织/研究所", L"申请者"}},
    {L"Country", 15, {L"国家和地区", L"国别"}},
    {L"Version", 16, {L"版本"}},
    {L"PubTime", 17, {L"发表时间", L"会议日期", L"发布日期", L"申请日期", L"出版日期", L"时间"}},
    {L"Prints", 18, {L"印次"}},
    {L"Page", 19, {L"页码范围"}},
    {L"PubLocate", 20, {L"出版地", L"地点"}},
    {L"Publisher", 21, {L"出版者"}},
    {L"EAuthor", 22, {L"作者英译", L"所有者英译"}},
    {L"CountryEn", 23, {L"国家英译", L"国别英译"}},
    {L"VersionEn", 24, {L"版本英译"}},
    {L"MediaAddressEn", 25, {L"会议地点英译"}},
    {L"DegreeType", 26, {L"论文类型"}},
    {L"Department", 27, {L"院系"}},
    {L"Organ", 28, {L"大学"}},
    {L"City", 29, {L"城市", L"发行地点"}},
    {L"Degree", 30, {L"学位"}},
    {L"ApplicationNum", 31, {L"标准状态", L"申请号"}},
    {L"PublicationDate", 32, {L"公开日期"}},
    {L"InternationalClassification", 33, {L"国际专利分类号"}},
    {L"DutyPersonEn", 34, {L"申请者英译"}},
    {L"SrcDatabase", 35, {L"来源数据库"}},
    {L"Keyword", 36, {L"关键词", L"主题"}},
    {L"Summary", 37, {L"摘要", L"图片说明"}},
    {L"RecentReadTime", 38, {L"引用日期"}},
    {L"LCID", 39, {L"语言"}},
    {L"PageCount", 40, {L"页数"}},
};

// The field of an id with its presence bit: mask 1 or 2 and the bit.
struct SFieldSlot {
    std::wstring SLiteratureInfo::*field;
    int mask;
    int bit;
};

void Set(SLiteratureInfo& r, const SFieldSlot& slot, const std::wstring& text) {
    r.*slot.field = text;
    int32_t& mask = slot.mask == 1 ? r.nMask : r.nMask2;
    mask = static_cast<int32_t>(static_cast<uint32_t>(mask) | (1u << slot.bit));
}

const std::map<int, std::vector<SFieldSlot>>& Slots() {
    using L = SLiteratureInfo;
    static const std::map<int, std::vector<SFieldSlot>> slots = {
        {0, {{&L::sLink, 1, 10}}},
        {1, {{&L::sModifiedDate, 2, 12}}},
        {2, {{&L::sMediaEn, 1, 21}}},
        {3, {{&L::sEPubLocate, 1, 22}}},
        {4, {{&L::sEPublisher, 1, 23}}},
        {5, {{&L::sStyle, 1, 4}}},
        {6, {{&L::sTitle, 1, 1}}},
        {7, {{&L::sETitle, 1, 24}}},
        {8, {{&L::sSource, 1, 3}, {&L::sMedia, 1, 25}}},
        {9, {{&L::sISSN, 1, 26}}},
        {10, {{&L::sYear, 1, 11}}},
        {11, {{&L::sVolume, 1, 16}}},
        {12, {{&L::sPeriod, 1, 12}}},
        {13, {{&L::sAuthors, 1, 2}}},
        {14, {{&L::sTeacher, 1, 19}}},
        {15, {{&L::sCountry, 1, 27}}},
        {16, {{&L::sVersions, 1, 28}}},
        {17, {{&L::sPubTime, 1, 6}}},
        {18, {{&L::sPrints, 2, 0}}},
        {19, {{&L::sPage, 1, 14}}},
        {20, {{&L::sPubLocate, 2, 1}}},
        {21, {{&L::sPublisher, 2, 13}}},
        {22, {{&L::sEAuthor, 2, 2}}},
        {23, {{&L::sCountryEn, 2, 3}}},
        {24, {{&L::sVersionEn, 2, 4}}},
        {25, {{&L::sMediaAddressEn, 2, 5}}},
        {26, {{&L::sDegreeType, 2, 6}}},
        {27, {{&L::sDepartment, 2, 7}}},
        {28, {{&L::sSchool, 2, 23}}},
        {29, {{&L::sCity, 1, 17}}},
        {30, {{&L::sDegree, 1, 18}}},
        {31, {{&L::sApplicationNum, 2, 8}}},
        {32, {{&L::sPublicationDate, 2, 9}}},
        {33, {{&L::sInternationalClassification, 2, 10}}},
        {34, {{&L::sDutyPersonEn, 2, 11}}},
        {35, {{&L::sType, 1, 5}}},
        {36, {{&L::sKeyWord, 1, 7}}},
        {37, {{&L::sSummary, 1, 8}}},
        {38, {{&L::sAccessedTime, 2, 14}}},
        {39, {{&L::sLCID, 2, 15}}},
        {40, {{&L::sPageCount, 1, 13}}},
    };
    return slots;
}

}  // namespace

const std::map<std::wstring, SFieldLabel>& CUpdateCitationDlg::GetFieldLabelTable() {
    static const std::map<std::wstring, SFieldLabel> table = [] {
        std::map<std::wstring, SFieldLabel> t;
        for (const SFieldRow& row : kRows)
            for (const wchar_t* label : row.labels) t.emplace(label, SFieldLabel{row.key, row.id});
        return t;
    }();
    return table;
}

bool CUpdateCitationDlg::ApplyEditedField(SLiteratureInfo& record, const std::wstring& label, const std::wstring& text) {
    const auto& table = GetFieldLabelTable();
    auto it = table.find(label);
    if (it == table.end()) return false;
    auto slots = Slots().find(it->second.nId);
    if (slots == Slots().end()) return false;
    for (const SFieldSlot& slot : slots->second) Set(record, slot, text);
    return true;
}

int CUpdateCitationDlg::OnMyRecordEdit(const std::wstring& label, const std::wstring& text) {
    if (m_spTask && m_spStoredRecord) ApplyEditedField(*m_spStoredRecord, label, text);
    return 1;
}

int CUpdateCitationDlg::OnCandidateEdit(const std::wstring& label, const std::wstring& text) {
    if (m_nSelection >= 0 && m_nSelection < static_cast<int>(m_candidates.size()))
        ApplyEditedField(*m_candidates[m_nSelection], label, text);
    return 1;
}
