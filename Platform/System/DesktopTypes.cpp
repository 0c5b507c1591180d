#include "Platform/System/DesktopTypes.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Platform/System/Path.h"
#include "Platform/System/Process.h"
#include "Platform/System/ProcessInternal.h"
#include "Platform/System/Registry.h"
#include "Platform/Text/NoCase.h"
#include "Platform/Text/Unicode.h"

namespace fs = std::filesystem;
using vemo::text::Utf8ToWide;
using vemo::text::WideToUtf8;

namespace {
namespace desktop_types {

constexpr char kEntryGroup[] = "[Desktop Entry]";
constexpr char kProgIdsKey[] = "X-Vemo-ProgIds";

std::string Home() {
    const char* home = std::getenv("HOME");
    return home && *home ? home : "/";
}

// An XDG folder variable when it is an absolute path, else the fallback below the home folder.
std::string XdgFolder(const char* variable, const char* fallback) {
    const char* value = std::getenv(variable);
    if (value && value[0] == '/') return value;
    return Home() + fallback;
}

std::string AsciiLower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

bool EqualNoCase(const std::string& a, const std::string& b) { return AsciiLower(a) == AsciiLower(b); }

std::vector<std::string> SplitList(const std::string& value, char by) {
    std::vector<std::string> out;
    std::string part;
    std::istringstream in(value);
    while (std::getline(in, part, by))
        if (!part.empty()) out.push_back(part);
    return out;
}

std::string JoinList(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& item : items) out += item + ";";
    return out;
}

// The default value of HKCR\path as text, an expandable one expanded ("" when there is none).
std::wstring ClassesDefault(const std::wstring& path) {
    DWORD size = 0;
    if (RegGetValueW(HKEY_CLASSES_ROOT, path.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, nullptr,
                     &size) != ERROR_SUCCESS ||
        size == 0)
        return {};
    std::vector<wchar_t> text(size / sizeof(wchar_t) + 1, L'\0');
    if (RegGetValueW(HKEY_CLASSES_ROOT, path.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, text.data(),
                     &size) != ERROR_SUCCESS)
        return {};
    return text.data();
}

bool ReadWhole(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream all;
    all << in.rdbuf();
    text = all.str();
    return true;
}

// Replaces the file whole: a new file beside it renamed over it.
bool WriteWhole(const std::string& path, const std::string& text) {
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    const std::string temp = path + ".vemo-new";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out << text;
        out.flush();
        if (!out) return false;
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

// An extension the places can name: a dot, then letters, digits, "_", "+", "-" or more dots.
bool IsPlainExtension(const std::string& extension) {
    if (extension.size() < 2 || extension[0] != '.') return false;
    return std::all_of(extension.begin() + 1, extension.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '+' ||
               c == '-' || c == '.';
    });
}

// The MIME type the system's shared database gives files named "*.e": the glob of the highest
// weight, the earlier folder's at equal weights; "" when none has it.
std::string SystemType(const std::string& extension) {
    const char* dirs = std::getenv("XDG_DATA_DIRS");
    const std::string list = dirs && *dirs ? dirs : "/usr/local/share:/usr/share";
    const std::string glob = "*" + extension;
    std::string best;
    int bestWeight = -1;
    for (const std::string& dir : SplitList(list, ':')) {
        if (dir[0] != '/') continue;
        std::string text;
        if (!ReadWhole(dir + "/mime/globs2", text)) continue;
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            if (line.empty() || line[0] == '#') continue;
            const std::vector<std::string> f = SplitList(line, ':');
            if (f.size() < 3) continue;
            const bool caseSensitive = f.size() > 3 && f[3].find("cs") != std::string::npos;
            if (caseSensitive ? f[2] != glob : !EqualNoCase(f[2], glob)) continue;
            const int weight = std::atoi(f[0].c_str());
            if (weight > bestWeight) best = f[1], bestWeight = weight;
        }
    }
    return best;
}

// The type of a ProgID's own: "application/x-" and the ProgID in lower case, "." and anything
// a type's name cannot hold as "-".
std::string OwnType(const std::string& progId) {
    std::string name = AsciiLower(progId);
    for (char& c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '-')) c = '-';
    return "application/x-" + name;
}

std::string TypeOf(const std::string& extension, const std::string& progId) {
    const std::string known = SystemType(extension);
    return known.empty() ? OwnType(progId) : known;
}

std::string PackagePath(const std::string& type) {
    return vemo::platform::desktop::DataHome() + "/mime/packages/vemo-" + type.substr(type.find('/') + 1) + ".xml";
}

std::string XmlEscaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string PackageXml(const std::string& type, const std::string& comment, const std::string& extension) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
           "  <mime-type type=\"" + XmlEscaped(type) + "\">\n"
           "    <comment>" + XmlEscaped(comment) + "</comment>\n"
           "    <glob pattern=\"*" + XmlEscaped(extension) + "\"/>\n"
           "  </mime-type>\n"
           "</mime-info>\n";
}

// ---- the desktop entry ---------------------------------------------------------------------

// A value of the entry's text: backslashes and line ends escaped as the format's strings are.
std::string EntryString(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\\') out += "\\\\";
        else if (c == '\n') out += "\\n";
        else if (c == '\t') out += "\\t";
        else if (c == '\r') out += "\\r";
        else out += c;
    }
    return out;
}

// One argument of Exec: quoted when it holds a reserved character, a literal "%" doubled.
std::string ExecArgument(const std::string& arg) {
    std::string text;
    for (char c : arg) text += c == '%' ? std::string("%%") : std::string(1, c);
    static const std::string kReserved = " \t\n\"'\\><~|&;$*?#()`";
    if (!text.empty() && text.find_first_of(kReserved) == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

// The command of the classes keys as Exec: its program as a Linux path, "%1" (or "%L") as the
// file; empty when the program is not there.
std::string ExecLine(const std::wstring& command, std::string& program) {
    const std::vector<std::wstring> args = vemo::platform::process_internal::SplitCommandLine(command);
    if (args.empty()) return {};
    program = vemo::platform::ResolveProgramFile(args[0]);
    if (program.empty()) return {};
    std::string exec = ExecArgument(program);
    for (size_t i = 1; i < args.size(); ++i)
        exec += " " + (args[i] == L"%1" || args[i] == L"%L" ? std::string("%f") : ExecArgument(WideToUtf8(args[i])));
    return exec;
}

// A desktop file id made of the program's file name.
std::string EntryId(const std::string& program) {
    std::string name = fs::path(program).filename().string();
    for (char& c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
              c == '.'))
            c = '-';
    return name + ".desktop";
}

std::string ApplicationsDir() { return vemo::platform::desktop::DataHome() + "/applications"; }

// The lists of an entry this code wrote: its types and the ProgIDs that carried them.
struct Entry {
    std::vector<std::string> types, progIds;
};

bool ReadEntry(const std::string& path, Entry& entry) {
    std::string text;
    if (!ReadWhole(path, text)) return false;
    std::istringstream lines(text);
    bool inGroup = false, ours = false;
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line[0] == '[') inGroup = line == kEntryGroup;
        if (!inGroup) continue;
        if (line.rfind("MimeType=", 0) == 0) entry.types = SplitList(line.substr(9), ';');
        if (line.rfind(std::string(kProgIdsKey) + "=", 0) == 0) {
            entry.progIds = SplitList(line.substr(sizeof kProgIdsKey), ';');
            ours = true;
        }
    }
    return ours;
}

std::string EntryText(const std::string& program, const std::string& exec, const Entry& entry) {
    return std::string(kEntryGroup) + "\nType=Application\nVersion=1.0\nName=" +
           EntryString(fs::path(program).filename().string()) + "\nExec=" + EntryString(exec) +
           "\nNoDisplay=true\nTerminal=false\nMimeType=" + JoinList(entry.types) + "\n" + kProgIdsKey + "=" +
           JoinList(entry.progIds) + "\n";
}

bool Contains(const std::vector<std::string>& items, const std::string& item, bool noCase = false) {
    return std::any_of(items.begin(), items.end(),
                       [&](const std::string& x) { return noCase ? EqualNoCase(x, item) : x == item; });
}

void Remove(std::vector<std::string>& items, const std::string& item, bool noCase = false) {
    items.erase(std::remove_if(items.begin(), items.end(),
                               [&](const std::string& x) { return noCase ? EqualNoCase(x, item) : x == item; }),
                items.end());
}

// ---- mimeapps.list ---------------------------------------------------------------------------

// The list's line of `type` in `group`: `id` out of it, and first in it when `first`; an emptied
// line goes (its group too when nothing is left in it), a missing group or line is made when
// there is something to say.
void EditChoice(std::vector<std::string>& lines, const std::string& group, const std::string& type,
                const std::string& id, bool first) {
    const std::string header = "[" + group + "]", key = type + "=";
    size_t start = lines.size(), end = lines.size();
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] == header) {
            start = i;
            end = lines.size();
            for (size_t j = i + 1; j < lines.size(); ++j)
                if (!lines[j].empty() && lines[j][0] == '[') {
                    end = j;
                    break;
                }
            break;
        }
    }
    if (start == lines.size()) {
        if (!first) return;
        if (!lines.empty() && !lines.back().empty()) lines.push_back("");
        lines.push_back(header);
        lines.push_back(key + id + ";");
        return;
    }
    for (size_t i = start + 1; i < end; ++i) {
        if (lines[i].rfind(key, 0) != 0) continue;
        std::vector<std::string> ids = SplitList(lines[i].substr(key.size()), ';');
        Remove(ids, id);
        if (first) ids.insert(ids.begin(), id);
        if (!ids.empty()) {
            lines[i] = key + JoinList(ids);
            return;
        }
        lines.erase(lines.begin() + static_cast<long>(i));
        // A group left with nothing to say goes with the blank line before it.
        bool empty = true;
        for (size_t j = start + 1; j < end - 1; ++j) empty = empty && lines[j].empty();
        if (empty) {
            lines.erase(lines.begin() + static_cast<long>(start), lines.begin() + static_cast<long>(end - 1));
            if (start > 0 && lines[start - 1].empty()) lines.erase(lines.begin() + static_cast<long>(start - 1));
        }
        return;
    }
    if (!first) return;
    // After the group's last line that says something.
    size_t at = end;
    while (at > start + 1 && lines[at - 1].empty()) --at;
    lines.insert(lines.begin() + static_cast<long>(at), key + id + ";");
}

// The choices of `type` for the entries: `publish` puts the one entry first; otherwise every
// entry leaves the lines of the type.
bool ChangeChoices(const std::string& type, const std::vector<std::string>& ids, bool publish) {
    const std::string path = vemo::platform::desktop::ConfigHome() + "/mimeapps.list";
    std::string text;
    const bool had = ReadWhole(path, text);
    if (!had && !publish) return true;
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    for (const std::string& id : ids) {
        EditChoice(lines, "Default Applications", type, id, publish);
        EditChoice(lines, "Added Associations", type, id, publish);
        EditChoice(lines, "Removed Associations", type, id, false);
    }
    std::string out;
    for (const std::string& line : lines) out += line + "\n";
    return out == text || WriteWhole(path, out);
}

// ---- the whole change --------------------------------------------------------------------------

// The lock of this account's callers, on the data folder (held until the descriptor closes).
int LockData() {
    const int fd = open(vemo::platform::desktop::DataHome().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) flock(fd, LOCK_EX);
    return fd;
}

struct Changed {
    bool entries = false, types = false;
};

// Takes P's type away from every entry P carried it to but `keep`; false when a place could
// not be written.
bool TakeBack(const std::string& progId, const std::string& type, const std::string& keep, Changed& changed) {
    bool ok = true;
    std::error_code ec;
    std::vector<std::string> left;
    for (fs::directory_iterator it(ApplicationsDir(), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name == keep || it->path().extension() != ".desktop") continue;
        Entry entry;
        if (!ReadEntry(it->path().string(), entry) || !Contains(entry.progIds, progId, true)) continue;
        Remove(entry.progIds, progId, true);
        Remove(entry.types, type);
        left.push_back(name);
        changed.entries = true;
        if (entry.progIds.empty()) {
            ok = fs::remove(it->path(), ec) && ok;
            continue;
        }
        // The entry stays for its other types: only its lists change.
        std::string text, out;
        ReadWhole(it->path().string(), text);
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("MimeType=", 0) == 0) line = "MimeType=" + JoinList(entry.types);
            else if (line.rfind(std::string(kProgIdsKey) + "=", 0) == 0) line = std::string(kProgIdsKey) + "=" + JoinList(entry.progIds);
            out += line + "\n";
        }
        ok = WriteWhole(it->path().string(), out) && ok;
    }
    if (!left.empty()) ok = ChangeChoices(type, left, false) && ok;
    if (keep.empty() && type == OwnType(progId) && fs::exists(PackagePath(type), ec)) {
        ok = fs::remove(PackagePath(type), ec) && ok;
        changed.types = true;
    }
    return ok;
}

void Refresh(const Changed& changed) {
    using vemo::platform::process_internal::RunHelper;
    if (changed.types) RunHelper(L"update-mime-database", {vemo::platform::desktop::DataHome() + "/mime"}, true);
    if (changed.entries) RunHelper(L"update-desktop-database", {ApplicationsDir()}, true);
}

}  // namespace desktop_types
}  // namespace

namespace vemo::platform::desktop {

using namespace desktop_types;

std::string DataHome() { return XdgFolder("XDG_DATA_HOME", "/.local/share"); }
std::string ConfigHome() { return XdgFolder("XDG_CONFIG_HOME", "/.config"); }

bool CarryFileType(const std::wstring& extension, const std::wstring& progId) {
    const std::string ext = WideToUtf8(extension), prog = WideToUtf8(progId);
    if (!IsPlainExtension(ext) || prog.empty()) return false;
    const std::string type = TypeOf(ext, prog);

    std::string program, exec;
    const bool associated = vemo::text::EqualsNoCaseInLocale(ClassesDefault(extension), progId);
    if (associated) exec = ExecLine(ClassesDefault(progId + L"\\shell\\open\\command"), program);

    Changed changed;
    bool ok = true;
    if (exec.empty()) {
        // Nothing to take back where no entry could have been written.
        std::error_code ec;
        if (!fs::is_directory(DataHome(), ec)) return true;
        const int lock = LockData();
        ok = TakeBack(prog, type, "", changed);
        if (lock >= 0) close(lock);
    } else {
        std::error_code ec;
        fs::create_directories(ApplicationsDir(), ec);
        const int lock = LockData();
        const std::string id = EntryId(program), path = ApplicationsDir() + "/" + id;
        ok = TakeBack(prog, type, id, changed);
        Entry entry;
        ReadEntry(path, entry);
        if (!Contains(entry.types, type)) entry.types.push_back(type);
        if (!Contains(entry.progIds, prog, true)) entry.progIds.push_back(prog);
        std::string before;
        ReadWhole(path, before);
        const std::string text = EntryText(program, exec, entry);
        if (text != before) {
            ok = WriteWhole(path, text) && ok;
            changed.entries = true;
        }
        if (type == OwnType(prog)) {
            const std::wstring comment = ClassesDefault(progId);
            const std::string xml = PackageXml(type, WideToUtf8(comment.empty() ? progId : comment), ext);
            std::string had;
            if (!ReadWhole(PackagePath(type), had) || had != xml) {
                ok = WriteWhole(PackagePath(type), xml) && ok;
                changed.types = true;
            }
        }
        ok = ChangeChoices(type, {id}, true) && ok;
        if (lock >= 0) close(lock);
    }
    Refresh(changed);
    return ok;
}

}  // namespace vemo::platform::desktop
