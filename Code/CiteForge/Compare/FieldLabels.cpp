// The label table of record-editing lists.

#include "Code/CiteForge/Compare/FieldLabels.h"

namespace citeforge {
namespace {

using L = SLiteratureInfo;

// Every label of a row stands for the same fields, and a row with several fields fills them all
// from one text.
struct SRow {
    std::vector<SFieldRef> fields;
    std::vector<const wchar_t*> labels;
};

FieldLabelTable Build() {
    // Each field is given as member, mask word and bit. No two fields here share a word and bit,
    // and a new row must keep it so, or setting one field would also flag another.
    const SRow rows[] = {
        {{{&L::sLink, 0, 10}}, {L"获取和访问路径"}},
        {{{&L::sModifiedDate, 1, 12}}, {L"更新/修订日期"}},
        {{{&L::sMediaEn, 0, 21}}, {L"篇名英译", L"会议名称英译", L"刊名英译", L"图书题名英译", L"报纸名称英译"}},
        {{{&L::sEPubLocate, 0, 22}}, {L"出版地英译"}},
        {{{&L::sEPublisher, 0, 23}}, {L"出版者英译"}},
        {{{&L::sStyle, 0, 4}}, {L"文献类型"}},
        {{{&L::sTitle, 0, 1}}, {L"标题", L"文章标题", L"标准名称", L"专利名称"}},
        {{{&L::sETitle, 0, 24}}, {L"标题英译", L"标准名称英译", L"专利名称英译"}},
        {{{&L::sMedia, 0, 25}, {&L::sSource, 0, 3}},
         {L"论文集篇名", L"学位授予单位", L"会议/论文集", L"刊名", L"媒体类型", L"标准编号", L"报纸名称", L"报告编号",
          L"专利类型", L"图书题名"}},
        {{{&L::sISSN, 0, 26}}, {L"ISBN", L"ISSN", L"ISSN/ISBN", L"专利号"}},
        {{{&L::sYear, 0, 11}}, {L"出版年"}},
        {{{&L::sVolume, 0, 16}}, {L"卷"}},
        {{{&L::sPeriod, 0, 12}}, {L"期", L"会议地点", L"公告日期"}},
        {{{&L::sAuthors, 0, 2}}, {L"作者", L"制定机构", L"所有者"}},
        {{{&L::sTeacher, 0, 19}}, {L"译者", L"编者", L"导师", L"第二责任人", L"发布部门", L"组织/研究所", L"申请者"}},
        {{{&L::sCountry, 0, 27}}, {L"国家和地区", L"国别"}},
        {{{&L::sVersions, 0, 28}}, {L"版本"}},
        {{{&L::sPubTime, 0, 6}}, {L"发表时间", L"会议日期", L"发布日期", L"申请日期", L"出版日期", L"时间"}},
        {{{&L::sPrints, 1, 0}}, {L"印次"}},
        {{{&L::sPage, 0, 14}}, {L"页码范围"}},
        {{{&L::sPubLocate, 1, 1}}, {L"出版地", L"地点"}},
        {{{&L::sPublisher, 1, 13}}, {L"出版者"}},
        {{{&L::sEAuthor, 1, 2}}, {L"作者英译", L"所有者英译"}},
        {{{&L::sCountryEn, 1, 3}}, {L"国家英译", L"国别英译"}},
        {{{&L::sVersionEn, 1, 4}}, {L"版本英译"}},
        {{{&L::sMediaAddressEn, 1, 5}}, {L"会议地点英译"}},
        {{{&L::sDegreeType, 1, 6}}, {L"论文类型"}},
        {{{&L::sDepartment, 1, 7}}, {L"院系"}},
        {{{&L::sSchool, 1, 23}}, {L"大学"}},
        {{{&L::sCity, 0, 17}}, {L"城市", L"发行地点"}},
        {{{&L::sDegree, 0, 18}}, {L"学位"}},
        {{{&L::sApplicationNum, 1, 8}}, {L"标准状态", L"申请号"}},
        {{{&L::sPublicationDate, 1, 9}}, {L"公开日期"}},
        {{{&L::sInternationalClassification, 1, 10}}, {L"国际专利分类号"}},
        {{{&L::sDutyPersonEn, 1, 11}}, {L"申请者英译"}},
        {{{&L::sType, 0, 5}}, {L"来源数据库"}},
        {{{&L::sKeyWord, 0, 7}}, {L"关键词", L"主题"}},
        {{{&L::sSummary, 0, 8}}, {L"摘要", L"图片说明"}},
        {{{&L::sAccessedTime, 1, 14}}, {L"引用日期"}},
        {{{&L::sLCID, 1, 15}}, {L"语言"}},
        {{{&L::sPageCount, 0, 13}}, {L"页数"}},
    };
    FieldLabelTable table;
    for (const auto& row : rows) {
        // Each label gets its own copy of the row's field list, so the table does not depend on
        // rows after the return.
        for (const wchar_t* label : row.labels) table.emplace(label, row.fields);
    }
    return table;
}

}  // namespace

// Built on the first call and shared from then on; the language makes that first initialisation
// happen once even with several threads.
const FieldLabelTable& GetFieldLabelTable() {
    static const FieldLabelTable table = Build();
    return table;
}

// The label must match a table key exactly. An unknown one returns false with the record
// unchanged. An empty text is stored like any other and still sets the field's bit, so the mask
// tells that a field was assigned, not that it has content.
bool ApplyFieldLabel(SLiteratureInfo& record, const std::wstring& label, const std::wstring& text) {
    const auto& table = GetFieldLabelTable();
    auto it = table.find(label);
    if (it == table.end()) return false;
    for (const auto& f : it->second) {
        record.*f.member = text;
        int32_t& mask = f.word == 0 ? record.nMask : record.nMask2;
        // Bits set earlier are kept. For "刊名" the text goes to sMedia and sSource, and nMask gains
        // bits 25 and 3, which is 0x02000008.
        mask |= static_cast<int32_t>(1u << f.bit);
    }
    return true;
}

}  // namespace citeforge
