// Display names of the reference types.

#include "Code/CiteForge/Duplicate/ReferenceTypes.h"

#include "Code/CiteForge/Exchange/ExchangeText.h"

namespace citeforge {
namespace {

// Turns type numbers into names through one fixed table whose order is the numbering, so new names
// can only go at its end.
constexpr int32_t kJournal = 5;

const wchar_t* const kTypeNames[] = {
    L"图书", L"论文集", L"学位论文", L"会议论文", L"期刊", L"电子文献", L"通用", L"标准",
    L"报纸", L"研究报告", L"专利", L"年鉴", L"引文库", L"专注", L"图片",
};
constexpr int32_t kTypeCount = static_cast<int32_t>(sizeof(kTypeNames) / sizeof(kTypeNames[0]));

bool Known(int32_t type) { return type >= 1 && type <= kTypeCount; }

}  // namespace

std::wstring GetReferenceTypeName(int32_t type) {
    // Numbers start at 1 and the array at 0: 11 reads index 10, while 16 is replaced by 5 and
    // reads index 4.
    return kTypeNames[(Known(type) ? type : kJournal) - 1];
}

std::wstring NormalizeReferenceType(std::wstring& style) {
    const int32_t type = exchange::LeadingInt(style);
    if (Known(type)) return GetReferenceTypeName(type);
    style = std::to_wstring(kJournal);
    return GetReferenceTypeName(kJournal);
}

}  // namespace citeforge
