#pragma once
// Seeds and the common check of the style targets: the shipped styles as the build made
// them, and a style that was read formats a few records (as the program does with a style
// from a file or a document).

#include <fstream>
#include <iterator>
#include <string>

#include "Code/CiteForge/Style/LiteralDataHanding.h"
#include "Code/CiteForge/Style/StyleFile.h"
#include "Code/CiteForge/Style/literalstyle.pb.h"
#include "Platform/System/Path.h"

namespace stylefuzz {

inline const wchar_t* const kShipped[] = {L"国标7714-2005.els", L"Vemo标准样式.els", L"APA.els"};

inline std::string ShippedBytes(const wchar_t* name) {
    std::ifstream in(vemo::platform::NativePath(citeforge::DefaultStylePath(name)), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void FormatWith(const literalstyle::Style& style) {
    citeforge::LiteralFieldMap records[] = {
        {{L"Type", L"journal"}, {L"Language", L"2052"}, {L"Authors", L"张三;李四;王五;赵六"},
         {L"Title", L"题名"}, {L"Media", L"刊名"}, {L"Year", L"2012"}, {L"Volume", L"5"},
         {L"Issue", L"3"}, {L"PageScope", L"1-9"}},
        {{L"Type", L"book"}, {L"Language", L"en"}, {L"Authors", L"smith, john;doe, a"},
         {L"Title", L"Title"}, {L"Version", L"2"}, {L"Year", L"2010"}, {L"Url", L"http://j.org/1"}},
    };
    for (auto& fields : records) {
        citeforge::CLiteralDataHanding formatter(&style);
        formatter.LoadNameSettings();
        std::wstring entry;
        formatter.FormatReference(fields, entry, 1);
    }
}

}  // namespace stylefuzz
