/*
 * Turns a command line into a map from option to values and answers lookups on it. Parsing
 * replaces the whole earlier content, and the getters never change the map. Absent options and
 * out-of-range indexes are answered with -1 or a default.
 */
#include "Code/VemoLumio/Settings/CmdLineOptions.h"

#include "Platform/System/Error.h"
#include "Platform/System/Process.h"

namespace {

bool IsOption(const wchar_t* text) {
    return text && text[0] == L'-' && text[1] != 0 && !(text[1] >= L'0' && text[1] <= L'9');
}

}  // namespace

void CmdLineOptions::Parse(int argc, const wchar_t* const* argv) {
    m_options.clear();
    // Points at a key inside the map. std::map does not move its nodes on insertion, so the
    // pointer holds while further options are added.
    const std::wstring* current = nullptr;
    for (int i = 0; i < argc; ++i) {
        const wchar_t* arg = argv[i] ? argv[i] : L"";
        if (IsOption(arg)) {
            std::vector<std::wstring> values;
            if (i + 1 < argc && argv[i + 1] && !IsOption(argv[i + 1])) {
                if (*argv[i + 1]) values.emplace_back(argv[i + 1]);
                ++i;
            }
            // emplace leaves an existing entry alone. For "-a x -a y z" the second "-a" takes y
            // and loses it, then z is appended, so the list is x, z.
            auto it = m_options.emplace(arg, std::move(values)).first;
            current = &it->first;
        } else if (current) {
            m_options[*current].emplace_back(arg);
        }
    }
}

void CmdLineOptions::ParseCommandLine(const wchar_t* commandLine) {
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(commandLine ? commandLine : L"", &argc);
    if (!argv) {
        // A failed split must not leave the options of an earlier parse in place.
        m_options.clear();
        return;
    }
    Parse(argc, argv);
    // CommandLineToArgvW allocates the array and its strings as one block; Parse has copied what
    // it needs by now.
    LocalFree(argv);
}

bool CmdLineOptions::Has(const std::wstring& option) const { return m_options.count(option) != 0; }

int CmdLineOptions::Count(const std::wstring& option) const {
    auto it = m_options.find(option);
    return it == m_options.end() ? -1 : static_cast<int>(it->second.size());
}

std::wstring CmdLineOptions::Get(const std::wstring& option, int index) const { return GetOr(option, index, L""); }

std::wstring CmdLineOptions::GetOr(const std::wstring& option, int index, const std::wstring& defaultValue) const {
    auto it = m_options.find(option);
    // The index is tested for being negative first, and the size is cast to int so that the
    // comparison stays signed.
    if (it == m_options.end() || index < 0 || index >= static_cast<int>(it->second.size())) return defaultValue;
    return it->second[index];
}
