#pragma once
// Filling of URL templates from the configuration. A template holds printf-style
// placeholders; its values come from outside, so the template is never handed to a printf
// function: each placeholder is checked and replaced here.
//
// Placeholders: "%s" takes a text, "%d", "%i", "%u", "%ld", "%lu", "%I64d", "%I64u", "%lld"
// and "%llu" take a number or a text of decimal digits. "%%" is a percent sign. A percent
// sign followed by two hexadecimal digits that are not one of the placeholders above (an
// escape already in the template, e.g. "%E7%9B") is kept as it stands. Anything else after a
// percent sign, and a count of placeholders other than the count of values, fails the fill.
// Texts are percent-encoded as UTF-8 (all but A-Z a-z 0-9 - _ . ~) unless given as raw.

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

class UrlArg {
public:
    UrlArg(const std::wstring& text) : m_text(text) {}  // NOLINT: implicit by design
    UrlArg(const wchar_t* text) : m_text(text ? text : L"") {}
    UrlArg(int32_t number) : m_text(std::to_wstring(number)), m_number(true) {}
    UrlArg(int64_t number) : m_text(std::to_wstring(number)), m_number(true) {}
    UrlArg(uint32_t number) : m_text(std::to_wstring(number)), m_number(true) {}
    // A trusted text inserted as it is: a base address from the configuration, or a value the
    // caller has encoded itself.
    static UrlArg Raw(const std::wstring& text) {
        UrlArg a(text);
        a.m_raw = true;
        return a;
    }

    const std::wstring& Text() const { return m_text; }
    bool IsNumber() const { return m_number; }
    bool IsRaw() const { return m_raw; }

private:
    std::wstring m_text;
    bool m_number = false;
    bool m_raw = false;
};

// The filled URL, or nothing when the template does not fit the values.
std::optional<std::wstring> TryFillUrlTemplate(const std::wstring& tmpl,
                                               const std::vector<UrlArg>& args);
// The same; a template that does not fit gives the empty string (and a log entry).
std::wstring FillUrlTemplate(const std::wstring& tmpl, const std::vector<UrlArg>& args);

// UTF-8 percent-encoding of one value (every byte but A-Z a-z 0-9 - _ . ~).
std::wstring PercentEncode(const std::wstring& value);
// UTF-8 percent-encoding of every byte of the value, letters and digits included.
std::wstring EncodeEveryByte(const std::wstring& value);
