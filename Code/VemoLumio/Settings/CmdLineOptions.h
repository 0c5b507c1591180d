#pragma once
// The program's command-line options: an ordered map from option text (with its leading
// '-', compared exactly) to its list of values.
//
// Parse rules, over the arguments as the platform splits a command line (CommandLineToArgvW:
// quotes group, 2n backslashes before a quote give n and the quote toggles, 2n+1 give n and a
// literal quote, other backslashes stay, an unbalanced quote runs to the end):
// 1. An argument is an option when it has at least two characters, begins with '-' and its
//    second character is no decimal digit ("-5" is a value).
// 2. An option takes the next argument as its value when that is no option. It goes into the
//    map with a list holding that value, or an empty list when it has no value or the value
//    is empty; an option already in the map keeps its earlier list. It becomes the current
//    option.
// 3. Any other argument is appended to the current option's list when that option is in the
//    map; otherwise it is dropped (so is the program path in front).

#include <map>
#include <string>
#include <vector>

class CmdLineOptions {
public:
    void Parse(int argc, const wchar_t* const* argv);
    // Splits the text as the platform does (the program path first) and parses the parts.
    void ParseCommandLine(const wchar_t* commandLine);

    bool Has(const std::wstring& option) const;
    // The number of values, -1 when the option is absent.
    int Count(const std::wstring& option) const;
    // The value text, empty when the option or the value is absent.
    std::wstring Get(const std::wstring& option, int index) const;
    std::wstring GetOr(const std::wstring& option, int index, const std::wstring& defaultValue) const;

private:
    std::map<std::wstring, std::vector<std::wstring>> m_options;
};
