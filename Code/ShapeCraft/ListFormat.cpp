// The type sizes and the up-down stepping of the reference-list format page.

#include "Code/ShapeCraft/ListFormat.h"

#include <cmath>
#include <cstdio>
#include <cwchar>

namespace shapecraft {

const FontSize FontSizeTable[kFontSizeCount] = {
    {L"初号", 42},  {L"小初", 36}, {L"一号", 26}, {L"小一", 24}, {L"二号", 22}, {L"小二", 18}, {L"三号", 16}, {L"小三", 15},
    {L"四号", 14},  {L"小四", 12}, {L"五号", 10.5f}, {L"小五", 9}, {L"六号", 7.5f}, {L"小六", 6.5f}, {L"七号", 5.5f},
    {L"八号", 5},   {L"9", 9},     {L"10", 10},   {L"11", 11},   {L"12", 12},   {L"14", 14},   {L"16", 16},   {L"18", 18},
    {L"20", 20},    {L"22", 22},   {L"24", 24},   {L"26", 26},   {L"28", 28},   {L"36", 36},   {L"48", 48},   {L"72", 72},
};

float FontSizeFromName(const std::wstring& name) {
    for (const auto& s : FontSizeTable)
        if (name == s.name) return s.points;
    return 10;
}

std::wstring FontSizeToName(float points) {
    for (const auto& s : FontSizeTable)
        if (s.points == points) return s.name;
    return L"10";
}

float ReadNumber(const std::wstring& text) {
    const wchar_t* s = text.c_str();
    while (*s == L' ' || *s == L'\t') ++s;
    wchar_t* end = nullptr;
    const double v = std::wcstod(s, &end);
    if (end == s) return 0;
    while (*end == L' ' || *end == L'\t') ++end;
    if (*end || !std::isfinite(v)) return 0;
    return static_cast<float>(v);
}

std::wstring ShowNumber(float value) {
    wchar_t text[32] = {};
    std::swprintf(text, 32, L"%.6g", static_cast<double>(value));
    return text;
}

float StepValue(const std::wstring& text, int minimum, int step, int maximum, int delta) {
    const float x = ReadNumber(text);
    const double scaled = static_cast<double>(x) * 100;
    long long e = std::isfinite(scaled) && std::fabs(scaled) < 1e15 ? static_cast<long long>(scaled) : 0;
    if (step > 0) e -= e % step;
    if (e < static_cast<long long>(minimum) - step || e > static_cast<long long>(maximum) + step) e = 0;
    e = delta < 0 ? e + step : e - step;
    if (e < minimum) e = minimum;
    if (e > maximum) e = maximum;
    return static_cast<float>(e) / 100;
}

LineStep StepLineSpacing(int type, const std::wstring& text, int delta) {
    if (InPoints(type)) return {static_cast<literalstyle::LineSpacingType>(type), StepValue(text, 0, 100, 31680, delta)};
    const float v = StepValue(text, 0, 25, 31680, delta);
    if (std::fabs(v) <= 0.000001f) return {literalstyle::LS_SINGLE, v};
    return {literalstyle::LS_MULTIPLE, v};
}

}  // namespace shapecraft
