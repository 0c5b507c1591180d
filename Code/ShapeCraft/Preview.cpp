// The style preview's sample record and the runs it gives.

#include "Code/ShapeCraft/Preview.h"

#include "Code/ShapeCraft/TemplateItems.h"
#include "Header/CiteForge/StyleText.h"
#include "Platform/Text/Unicode.h"

namespace shapecraft {

const citeforge::LiteralFieldMap& SampleRecord() {
    static const citeforge::LiteralFieldMap record = {
        {L"Authors", L"王建华;李明;张晓燕;陈志刚;刘芳;"},
        {L"Type", L"journal"},
        {L"Year", L"2009"},
        {L"Place", L""},
        {L"Press", L"情报学报"},
        {L"Title", L"基于引文网络的学科知识结构研究"},
        {L"Volume", L"v.20"},
        {L"Issue", L"01"},
        {L"PageScope", L"34-44"},
        {L"DOI", L""},
        {L"Country", L"中国"},
        {L"Version", L""},
        {L"ISSN", L"1000-0135"},
        {L"Prints", L""},
        {L"Url", L"http://www.example.cn/qbxb/2009/01/34.html"},
        {L"AuthorEnglish", L"WANG Jian-hua, LI Ming, ZHANG Xiao-yan, CHEN Zhi-gang, LIU Fang"},
        {L"ConferenceForeignTitle", L"Research on the Knowledge Structure of Disciplines Based on Citation Networks"},
        {L"PublisherAddressEn", L""},
        {L"PublisherEn", L"Journal of the China Society for Scientific and Technical Information"},
        {L"CountryEn", L"China"},
        {L"VersionEn", L""},
        {L"DutyPerson", L""},
        {L"PrintDate", L"2009-01-15"},
        {L"Media", L"情报学报"},
        {L"MediaEn", L"Journal of the China Society for Scientific and Technical Information"},
        {L"AccessedDate", L"2012-8-15"},
    };
    return record;
}

std::vector<PreviewRun> BuildPreview(literalstyle::Style& style) {
    std::vector<PreviewRun> runs;
    runs.push_back({L"预览：\r\r"});
    citeforge::LiteralFieldMap record = SampleRecord(), formatted;
    {
        citeforge::CLiteralDataHanding formatter(&style);
        formatter.InitRefListNameRules();
        citeforge::LiteralFieldMap copy = record;
        formatter.FormatReferenceFields(copy, formatted);
    }
    literalstyle::ReferenceList* chinese = nullptr;
    for (auto& list : *style.mutable_reference_list())
        if (list.language() == "zh-CHS") {
            chinese = &list;
            break;
        }
    if (!chinese) return runs;
    const bool numeric = style.common_info().reference_type() == literalstyle::RS_NUMERIC_REFERENCES_METHOD;
    const literalstyle::EditGroup* group = FindGroup(GetTemplate(chinese, numeric), "journal");
    if (!group) return runs;
    const auto& keys = FieldCommandMap();
    for (const auto& member : group->member()) {
        const std::wstring key = ToHalfWidth(citeforge::StyleText(member.context()));
        if (!keys.count(key)) continue;
        PreviewRun run;
        if (member.has_font()) {
            run.bold = member.font().bold();
            run.italic = member.font().italic();
            run.underline = member.font().underline();
        }
        if (record.count(key)) {
            auto f = formatted.find(key);
            run.text = f == formatted.end() ? std::wstring() : f->second;
        } else {
            run.text = key == L"\n" ? L"\r" : key;
        }
        runs.push_back(std::move(run));
    }
    return runs;
}

std::string PreviewDump(const std::vector<PreviewRun>& given) {
    // Neighbours of one format as one run.
    std::vector<PreviewRun> runs;
    for (const auto& r : given) {
        if (r.text.empty()) continue;
        if (!runs.empty() && runs.back().bold == r.bold && runs.back().italic == r.italic && runs.back().underline == r.underline)
            runs.back().text += r.text;
        else
            runs.push_back(r);
    }
    std::wstring out;
    for (const auto& r : runs) {
        if (r.bold) out += L"[b]";
        if (r.italic) out += L"[i]";
        if (r.underline) out += L"[u]";
        for (wchar_t c : r.text) out += c == L'\r' ? L'\n' : c;
        if (r.underline) out += L"[/u]";
        if (r.italic) out += L"[/i]";
        if (r.bold) out += L"[/b]";
    }
    return vemo::text::WideToUtf8(out);
}

}  // namespace shapecraft
