#include "Code/WebPane/CommandLine.h"

#include <cctype>
#include <mutex>

#include "Platform/System/Process.h"
#include "Platform/System/Error.h"
#include "Platform/Text/Unicode.h"

namespace client {

std::shared_ptr<CommandLine> CommandLine::FromString(const std::wstring& line) {
    auto out = std::make_shared<CommandLine>();
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(line.c_str(), &argc);
    bool switches = true;
    for (int i = 1; argv && i < argc; ++i) {
        std::string a = vemo::text::WideToUtf8(argv[i]);
        if (switches && a == "--") {
            switches = false;
            continue;
        }
        size_t skip = a.rfind("--", 0) == 0 ? 2 : a.rfind("-", 0) == 0 ? 1 : 0;
        if (!switches || !skip || a.size() == skip) {
            out->m_arguments.push_back(a);
            continue;
        }
        const size_t eq = a.find('=');
        std::string name = a.substr(skip, eq == std::string::npos ? std::string::npos : eq - skip);
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        out->m_switches.emplace_back(name, eq == std::string::npos ? "" : a.substr(eq + 1));
    }
    if (argv) LocalFree(argv);
    return out;
}

namespace {
std::shared_ptr<CommandLine>& GlobalLine() {
    static std::shared_ptr<CommandLine> global = CommandLine::FromString(GetCommandLineW());
    return global;
}
}  // namespace

std::shared_ptr<CommandLine> CommandLine::Global() { return GlobalLine(); }

void CommandLine::SetGlobalForTests(std::shared_ptr<CommandLine> line) { GlobalLine() = std::move(line); }

bool CommandLine::HasSwitch(const std::string& name) const {
    for (const auto& [n, v] : m_switches)
        if (n == name) return true;
    return false;
}

std::string CommandLine::GetSwitchValue(const std::string& name) const {
    for (auto it = m_switches.rbegin(); it != m_switches.rend(); ++it)
        if (it->first == name) return it->second;
    return "";
}

void CommandLine::AppendSwitch(const std::string& name) { m_switches.emplace_back(name, ""); }

void CommandLine::AppendSwitchWithValue(const std::string& name, const std::string& value) {
    m_switches.emplace_back(name, value);
}

std::vector<std::string> CommandLine::Switches() const {
    std::vector<std::string> out;
    for (const auto& [n, v] : m_switches) out.push_back("--" + n + (v.empty() ? "" : "=" + v));
    return out;
}

}  // namespace client
