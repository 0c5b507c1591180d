#pragma once
// A process command line as the engine reads it: the program, its switches ("--name=value",
// "--name", "-name"; names without case) in order, and the other arguments. "--" ends the
// switches.

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace client {

class CommandLine {
public:
    static std::shared_ptr<CommandLine> FromString(const std::wstring& line);
    // The process's command line, read once (the same object for every caller).
    static std::shared_ptr<CommandLine> Global();
    // Tests: the process's command line from now on (before CefInit).
    static void SetGlobalForTests(std::shared_ptr<CommandLine> line);

    bool HasSwitch(const std::string& name) const;
    // The switch's last value (empty when absent or given without one).
    std::string GetSwitchValue(const std::string& name) const;
    void AppendSwitch(const std::string& name);
    void AppendSwitchWithValue(const std::string& name, const std::string& value);
    // Every switch in order, "--name" or "--name=value".
    std::vector<std::string> Switches() const;

private:
    std::vector<std::pair<std::string, std::string>> m_switches;
    std::vector<std::string> m_arguments;
};

}  // namespace client
