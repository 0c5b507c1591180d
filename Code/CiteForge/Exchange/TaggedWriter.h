#pragma once
// The text the EndNote and NoteExpress writers build: the starting text, then per record
// "\r\n" when text precedes it, one "\r\n<tag> <value>" line per non-empty field, and a
// closing "\r\n". A line break inside a value would start a line the readers take for a tag
// line (or drop), so each run of CR and LF in a value is written as one space.

#include <string>
#include <string_view>

class CTaggedWriter {
public:
    explicit CTaggedWriter(std::wstring start) : m_text(std::move(start)) {}

    void BeginRecord() {
        if (!m_text.empty()) m_text += L"\r\n";
    }
    void Line(std::wstring_view tag, std::wstring_view value) {
        if (value.empty()) return;
        m_text += L"\r\n";
        m_text += tag;
        m_text += L' ';
        for (size_t i = 0; i < value.size(); ++i) {
            if (value[i] == L'\r' || value[i] == L'\n') {
                while (i + 1 < value.size() && (value[i + 1] == L'\r' || value[i + 1] == L'\n')) ++i;
                m_text += L' ';
            } else {
                m_text += value[i];
            }
        }
    }
    // One line per item of a ";"-joined list (items of white space alone are left out).
    void EachItem(std::wstring_view tag, std::wstring_view list) {
        size_t b = 0;
        while (b <= list.size()) {
            size_t e = list.find(L';', b);
            if (e == std::wstring_view::npos) e = list.size();
            std::wstring_view item = list.substr(b, e - b);
            if (item.find_first_not_of(L" \t\r\n") != std::wstring_view::npos) Line(tag, item);
            b = e + 1;
        }
    }
    void EndRecord() { m_text += L"\r\n"; }
    std::wstring Take() { return std::move(m_text); }

private:
    std::wstring m_text;
};
