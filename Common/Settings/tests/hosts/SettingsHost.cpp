// host-inspector-settings: runs one operation of the settings store under the current VEMO_ROOT
// and prints its result on one line (docs/test-hosts.md). Passwords are never printed.
// Exit 0; 1 when a value or an operation failed; 2 on bad arguments (the reason on stderr).
#include <cstdio>
#include <cstring>
#include <cwctype>
#include <iostream>
#include <map>
#include <thread>
#include <string>
#include <vector>

#include "Common/Settings/SettingsStore.h"
#include "Header/SystemOptions/ISysOption.h"
#include "Header/SystemOptions/KnowledgeList.h"
#include "Platform/Text/Unicode.h"

namespace {

using vemo::text::Utf8ToWide;
using vemo::text::WideToUtf8;

// Turns one command line into one call on the settings store and prints the result. main hands the
// words to Parse, Run picks the operation by the first word, and GetOrSet looks up named settings
// in a table of getters and setters. Wrong input is thrown as this type from any depth and caught
// in main, which alone turns it into a message and exit status 2. Arguments are therefore checked
// before the store is called, because even a read can create registry keys.
struct BadArguments {
    std::string reason;
};

// The words of the command line: positional words and the --options with their values.
struct Arguments {
    std::vector<std::string> words;
    // Keyed without the leading dashes, so --user is found as "user". A repeated option keeps its
    // last value.
    std::map<std::string, std::string> options;

    // Tells an option that was given with an empty value from one that was not given, which Option
    // with its default fallback cannot.
    bool Has(const char* name) const { return options.count(name) != 0; }
    std::wstring Option(const char* name, const std::wstring& fallback = L"") const {
        auto it = options.find(name);
        return it == options.end() ? fallback : Utf8ToWide(it->second);
    }
};

// The program name is skipped, and options may stand before, between or after the positional
// words.
Arguments Parse(int argc, char** argv) {
    static const char* const kValued[] = {"--user", "--default", "--state", "--date", "--times", "--threads"};
    Arguments a;
    for (int i = 1; i < argc; ++i) {
        std::string w = argv[i];
        bool valued = false;
        for (const char* name : kValued) valued = valued || w == name;
        if (valued) {
            if (i + 1 >= argc) throw BadArguments{w + " needs a value"};
            // The next word is taken as the value whatever it looks like, so --default -5 works.
            // The index moves on so that the value is not read again as a word.
            a.options[w.substr(2)] = argv[++i];
        } else if (w.rfind("--", 0) == 0 && w.size() > 2) {
            throw BadArguments{"unknown option " + w};
        } else {
            // A single dash in front is no option, so -7 can be a value and a lone - can ask for
            // standard input.
            a.words.push_back(w);
        }
    }
    return a;
}

// Accepts an optional sign and up to ten digits within -2147483648 to 4294967295, the signed and
// unsigned 32-bit ranges together, since a colour needs the upper half.
bool IsNumber(const std::wstring& text) {
    // The sign is skipped only if something follows it; a lone - stays in the digit check below
    // and is refused there.
    size_t i = text.size() > 1 && (text[0] == L'-' || text[0] == L'+') ? 1 : 0;
    // Ten digits always fit in a long long, so the conversion below cannot overflow; 9999999999
    // gets that far and then fails the range check.
    if (i >= text.size() || text.size() - i > 10) return false;
    for (; i < text.size(); ++i)
        if (text[i] < L'0' || text[i] > L'9') return false;
    const long long v = std::stoll(text);
    return v >= -2147483648LL && v <= 4294967295LL;
}

int Number(const std::wstring& text, const char* what) {
    if (!IsNumber(text)) throw BadArguments{std::string(what) + " is not a number: " + WideToUtf8(text)};
    // Values above 2147483647 wrap into the negative range: 4294967295 becomes -1.
    return static_cast<int>(static_cast<long long>(std::stoll(text)));
}

int Print(const std::wstring& text) {
    std::printf("%s\n", WideToUtf8(text).c_str());
    return 0;
}

// One accessor of the store: its value as text, and the setter of a text.
struct Accessor {
    const char* name;
    bool perUser;
    bool integer;
    bool takesDefault;  // the getter has a caller's default (--default)
    // An empty default text means that none was given, and each getter that takes one then uses
    // its own, such as 1 for HighlightNoteSet. An empty --default for a number never gets here, as
    // GetOrSet refuses it.
    std::wstring (*get)(const std::wstring& user, const std::wstring& defaultText);
    // The user is passed to all setters, and those of shared settings ignore it, so one signature
    // serves the whole table.
    void (*set)(const std::wstring& value, const std::wstring& user);
};

// Compares character by character after lowering both; the length check first keeps the index
// valid for the second text.
bool EqualTextNoCase(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::towlower(a[i]) != std::towlower(b[i])) return false;
    return true;
}

// Throws a standard exception on text that is no number, which main does not catch, so callers
// have to run Number over the text beforehand.
int Int(const std::wstring& text) { return static_cast<int>(std::stoll(text)); }
std::wstring Text(int v) { return std::to_wstring(v); }

using W = const std::wstring&;
// Lambdas without captures convert to the plain function pointers of Accessor. The names are what
// the command line uses, and the flags must match the getter, as GetOrSet decides by them which
// options to demand or refuse.
const Accessor kAccessors[] = {
    {"ProxyUse", true, true, true, [](W u, W d) { return Text(GetProxyUse(u, d.empty() ? 0 : Int(d))); },
     [](W v, W u) { SetProxyUse(Int(v), u); }},
    {"ProxyType", true, true, false, [](W u, W) { return Text(GetProxyType(u)); },
     [](W v, W u) { SetProxyType(Int(v), u); }},
    {"ProxyIP", true, false, false, [](W u, W) { return GetProxyIP(u); }, [](W v, W u) { SetProxyIP(v, u); }},
    {"ProxyPort", true, false, false, [](W u, W) { return GetProxyPort(u); }, [](W v, W u) { SetProxyPort(v, u); }},
    {"ProxyUserName", true, false, false, [](W u, W) { return GetProxyUserName(u); },
     [](W v, W u) { SetProxyUserName(v, u); }},
    {"SyncroName", false, false, false, [](W, W) { return GetSyncroName(); }, [](W v, W) { SetSyncroName(v); }},
    {"ShowCompareDlg", false, true, true, [](W, W d) { return Text(GetShowCompareDlg(d.empty() ? 0 : Int(d))); },
     [](W v, W) { SetShowCompareDlg(Int(v)); }},
    {"UpdateAllFields", false, true, true, [](W, W d) { return Text(GetUpdateAllFields(d.empty() ? 0 : Int(d))); },
     [](W v, W) { SetUpdateAllFields(Int(v)); }},
    {"HighlightNoteSet", false, true, true,
     [](W, W d) { return Text(GetHighlightNoteSet(d.empty() ? 1 : Int(d))); },
     [](W v, W) { SetHighlightNoteSet(Int(v)); }},
    {"DelFileTip", false, true, false, [](W, W) { return Text(GetDelFileTip()); },
     [](W v, W) { SetDelFileTip(Int(v)); }},
    {"DelFileSet", false, true, false, [](W, W) { return Text(GetDelFileSet()); },
     [](W v, W) { SetDelFileSet(Int(v)); }},
    {"BackupSet", false, true, false, [](W, W) { return Text(GetBackupSet()); },
     [](W v, W) { SetBackupSet(Int(v)); }},
    {"ForceBkColor", false, true, false, [](W, W) { return Text(GetForceBkColor()); },
     [](W v, W) { SetForceBkColor(Int(v)); }},
    {"BkColor", false, true, false, [](W, W) { return std::to_wstring(GetBkColor()); },
     [](W v, W) { SetBkColor(static_cast<COLORREF>(std::stoll(v))); }},
    {"KnowledgeSet", false, false, true, [](W, W d) { return GetKnowledgeSet(d); },
     [](W v, W) { SetKnowledgeSet(v); }},
    {"DownUserName", true, false, false, [](W u, W) { return GetDownUserName(u); },
     [](W v, W u) { SetDownUserName(v, u); }},
    {"UseIPAccount", true, true, false, [](W u, W) { return Text(GetUseIPAccount(u)); },
     [](W v, W u) { SetUseIPAccount(Int(v), u); }},
    {"DownState", true, true, false, [](W u, W) { return Text(GetDownState(u)); },
     [](W v, W u) { SetDownState(Int(v), u); }},
    {"AutoDownload", true, true, false, [](W u, W) { return Text(GetAutoDownload(u)); },
     [](W v, W u) { SetAutoDownload(Int(v), u); }},
    {"DownCloseSet", true, true, false, [](W u, W) { return Text(GetDownCloseSet(u)); },
     [](W v, W u) { SetDownCloseSet(Int(v), u); }},
    {"AutoIgnoreDownload", false, true, false, [](W, W) { return Text(GetAutoIgnoreDownload()); },
     [](W v, W) { SetAutoIgnoreDownload(Int(v)); }},
};

// The match is exact, including letter case. The result points into the static table, so it stays
// valid and must not be freed; null means an unknown name.
const Accessor* FindAccessor(const std::string& name) {
    for (const Accessor& a : kAccessors)
        if (name == a.name) return &a;
    return nullptr;
}

// The user of a per-user operation: required, and one the store accepts.
std::wstring RequiredUser(const Arguments& a, const std::string& what) {
    // Only the presence of the option is checked. An empty name passes, which lets a set with a
    // refused user name end with status 1 and not 2.
    if (!a.Has("user")) throw BadArguments{what + " needs --user"};
    return a.Option("user");
}

// Counts positional words including the command itself; options are not counted, so get NAME
// --user U has two.
void Expect(const Arguments& a, size_t words, const char* usage) {
    if (a.words.size() != words) throw BadArguments{std::string("usage: host-inspector-settings ") + usage};
}

int GetOrSet(const Arguments& a, bool set) {
    Expect(a, set ? 3 : 2, set ? "set NAME VALUE [--user USER]" : "get NAME [--user USER] [--default TEXT]");
    const std::string& name = a.words[1];
    // Handled apart from the table because it carries a state beside the folder, and both are
    // printed.
    if (name == "DownPath") {
        const std::wstring user = RequiredUser(a, name);
        int state = Number(a.Option("state", L"0"), "--state");
        if (set) {
            SetDownPath(state, Utf8ToWide(a.words[2]), user);
            return 0;
        }
        // The call can change state, for example from 0 to a stored 1, so it must be finished
        // before the line with the state is put together.
        const std::wstring folder = GetDownPath(state, a.Option("default"), user);
        return Print(L"state=" + std::to_wstring(state) + L" path=" + folder);
    }
    const Accessor* acc = FindAccessor(name);
    if (!acc) throw BadArguments{"unknown setting " + name};
    std::wstring user;
    if (acc->perUser) user = RequiredUser(a, name);
    if (set) {
        const std::wstring value = Utf8ToWide(a.words[2]);
        // Called for its exception alone; the setter converts the text again and relies on this
        // check.
        if (acc->integer) Number(value, "VALUE");
        // The setter reports nothing back, so the name is tested here to make a refusal visible in
        // the exit status. A get needs no such test, as it simply answers with the default.
        if (acc->perUser && !IsStoreUserName(user)) {
            std::fprintf(stderr, "the user name is refused\n");
            return 1;
        }
        acc->set(value, user);
        return 0;
    }
    const std::wstring def = a.Option("default");
    // A default that the getter would ignore is an error, so that a test cannot believe it was
    // used.
    if (a.Has("default") && !acc->takesDefault) throw BadArguments{name + " takes no --default"};
    if (acc->integer && a.Has("default")) Number(def, "--default");
    return Print(acc->get(user, def));
}

// The three passwords, their setters and getters.
struct Password {
    const char* name;
    bool perUser;
    // The SyncroPassword entry ignores the user, as that password is kept once and not for each
    // user.
    std::wstring (*get)(const std::wstring& user);
    void (*set)(const std::wstring& value, const std::wstring& user);
};
const Password kPasswords[] = {
    {"ProxyPassword", true, [](W u) { return GetProxyPassword(u); }, [](W v, W u) { SetProxyPassword(v, u); }},
    {"SyncroPassword", false, [](W) { return GetSyncroPassword(); }, [](W v, W) { SetSyncroPassword(v); }},
    {"DownPassword", true, [](W u) { return GetDownPassword(u); }, [](W v, W u) { SetDownPassword(v, u); }},
};

// Setting prints nothing, and checking prints one of three words, so the password itself never
// gets into the output.
int PasswordCommand(const Arguments& a, bool set) {
    Expect(a, 3, set ? "set-password NAME VALUE|- [--user USER]" : "check-password NAME VALUE [--user USER]");
    const Password* p = nullptr;
    for (const Password& candidate : kPasswords)
        if (a.words[1] == candidate.name) p = &candidate;
    if (!p) throw BadArguments{"unknown password " + a.words[1]};
    std::wstring user;
    if (p->perUser) user = RequiredUser(a, a.words[1]);
    std::string value = a.words[2];
    if (set && value == "-") {
        // Reads one line without its line end; the check after it also drops the carriage return
        // of a Windows line end. At the end of input the value is empty.
        std::getline(std::cin, value);
        if (!value.empty() && value.back() == '\r') value.pop_back();
    }
    if (set) {
        if (p->perUser && !IsStoreUserName(user)) return 1;
        p->set(Utf8ToWide(value), user);
        return 0;
    }
    const std::wstring stored = p->get(user);
    // Comes before the comparison, so an empty stored password is "empty" even when the given
    // VALUE is empty too. A protected block that cannot be opened also ends here.
    if (stored.empty()) return Print(L"empty");
    return Print(stored == Utf8ToWide(value) ? L"match" : L"differs");
}

// Shows a value as it is stored, without the unscrambling of the getters, which lets a test check
// that nothing readable was kept.
int Raw(const Arguments& a) {
    Expect(a, 3, "raw KEY NAME");
    DWORD type = REG_NONE;
    std::vector<BYTE> bytes;
    // The first read finds the type and whether the value exists at all; a missing one gives
    // status 1 and no output, unlike an empty text, which prints an empty line.
    if (!RegReadAppValue(Utf8ToWide(a.words[1]), Utf8ToWide(a.words[2]), type, bytes)) return 1;
    if (type == REG_SZ || type == REG_EXPAND_SZ)
        return Print(RegReadAppString(Utf8ToWide(a.words[1]), Utf8ToWide(a.words[2]), L""));
    static const char kHex[] = "0123456789abcdef";
    std::string hex = "binary:";
    for (BYTE b : bytes) {
        // High half first, so the byte 63 is written as 3f.
        hex.push_back(kHex[b >> 4]);
        hex.push_back(kHex[b & 15]);
    }
    std::printf("%s\n", hex.c_str());
    return 0;
}

// down-info get|set|count through the exported counter functions.
int DownInfo(const Arguments& a) {
    if (a.words.size() < 2) throw BadArguments{"usage: host-inspector-settings down-info get|set|count ..."};
    const std::string& op = a.words[1];
    // Demanded before the operation is looked at, so an unknown operation without --user is
    // reported as the missing user.
    const std::wstring user = RequiredUser(a, "down-info");
    if (op == "get") {
        Expect(a, 2, "down-info get --user USER");
        std::wstring date;
        // GetDownInfo leaves its outputs alone when nothing parses, so these starting values are
        // what an unknown user prints: an empty date and 0.
        int count = 0;
        ISysOption::GetDownInfo(date, count, user);
        return Print(L"date=" + date + L" count=" + std::to_wstring(count));
    }
    if (op == "set") {
        Expect(a, 4, "down-info set DATE COUNT --user USER");
        ISysOption::SetDownInfo(Utf8ToWide(a.words[2]), Number(Utf8ToWide(a.words[3]), "COUNT"), user);
        return 0;
    }
    if (op == "count") {
        Expect(a, 2, "down-info count --user USER --date DATE --times N [--threads T]");
        if (!a.Has("date") || !a.Has("times")) throw BadArguments{"down-info count needs --date and --times"};
        const std::wstring today = a.Option("date");
        const int times = Number(a.Option("times"), "--times");
        const int threads = Number(a.Option("threads", L"1"), "--threads");
        // At least one worker is needed to do the counting, and the upper limit keeps a typing
        // error from starting a flood of threads. Zero times is allowed and changes nothing.
        if (times < 0 || threads < 1 || threads > 64) throw BadArguments{"--times or --threads out of range"};
        // As the download service counts a finished download: read, then store today's date
        // with the count plus one (one on another day), the pair under the user's lock.
        auto countOne = [&] {
            // Held until the lambda returns, so it spans the read and the write. Released between
            // them, two workers could both read 5 and both store 6.
            auto lock = LockDownInfo(user);
            std::wstring date;
            int count = 0;
            ISysOption::GetDownInfo(date, count, user);
            ISysOption::SetDownInfo(today, EqualTextNoCase(date, today) ? count + 1 : 1, user);
        };
        std::vector<std::thread> workers;
        // Each worker takes every threads-th number beginning with its own index: 50 times on 4
        // threads is split 13, 13, 12 and 12. The index is captured by value because the loop
        // changes it while workers are already running.
        for (int t = 0; t < threads; ++t)
            workers.emplace_back([&, t] {
                for (int i = t; i < times; i += threads) countOne();
            });
        // The workers use local variables by reference, so they must all end before this block is
        // left.
        for (auto& w : workers) w.join();
        return 0;
    }
    throw BadArguments{"unknown down-info operation " + op};
}

// knowledge get: the stored list as the options read it, completed with the known columns it
// lacks (hidden), as one line of XML; knowledge set XML: stores the text as given.
int Knowledge(const Arguments& a) {
    if (a.words.size() == 2 && a.words[1] == "get") {
        KnowledgeList list = ReadKnowledgeList();
        // Completed only in memory; the stored text stays as it was, and a get does not repair it.
        CompleteKnowledgeList(list);
        std::wstring xml = BuildKnowledgeXml(list);
        // Line breaks are taken out so that the answer remains a single line that tests can
        // compare whole.
        std::erase_if(xml, [](wchar_t c) { return c == L'\r' || c == L'\n'; });
        return Print(xml);
    }
    if (a.words.size() == 3 && a.words[1] == "set") {
        SetKnowledgeSet(Utf8ToWide(a.words[2]));
        return 0;
    }
    throw BadArguments{"usage: host-inspector-settings knowledge get | knowledge set XML"};
}

int Run(const Arguments& a) {
    if (a.words.empty()) throw BadArguments{"usage: host-inspector-settings COMMAND ... (docs/test-hosts.md)"};
    const std::string& what = a.words[0];
    if (what == "get") return GetOrSet(a, false);
    if (what == "set") return GetOrSet(a, true);
    if (what == "set-password") return PasswordCommand(a, true);
    if (what == "check-password") return PasswordCommand(a, false);
    if (what == "raw") return Raw(a);
    if (what == "users") {
        Expect(a, 1, "users");
        std::set<std::wstring> users;
        EnumSyncroUsers(users);
        // The one command that prints several lines, one for each user in sorted order, and none
        // when there are no users.
        for (const auto& u : users) Print(u);
        return 0;
    }
    if (what == "size") {
        Expect(a, 2, "size KB");
        const std::wstring kb = Utf8ToWide(a.words[1]);
        size_t used = 0;
        long long v = 0;
        // Uses its own conversion and not Number, since sizes go up to the full 64-bit range. Text
        // that is no number or too large throws, and is then marked as unused.
        try {
            v = std::stoll(kb, &used);
        } catch (...) {
            used = 0;
        }
        // All characters must have been consumed: for 12kb the conversion stops after 2 of 4, so
        // the text is refused and not read as 12.
        if (used == 0 || used != kb.size()) throw BadArguments{"KB is not a number: " + a.words[1]};
        return Print(FormatSizeText(v));
    }
    if (what == "sync-path") {
        Expect(a, 1, "sync-path");
        return Print(ReadSyncPath());
    }
    if (what == "write-sync-path") {
        Expect(a, 2, "write-sync-path PATH");
        WriteSyncPath(Utf8ToWide(a.words[1]));
        return 0;
    }
    if (what == "my-ini-datadir") {
        if (a.words.size() > 2) throw BadArguments{"usage: host-inspector-settings my-ini-datadir [FILE]"};
        // Without FILE it reads the options file that write-my-ini also works on; with FILE a test
        // can supply its own.
        return Print(ReadMyIniDataDir(a.words.size() == 2 ? Utf8ToWide(a.words[1]) : GetMyIniPath()));
    }
    if (what == "write-my-ini") {
        Expect(a, 2, "write-my-ini SYNCPATH");
        return WriteMyIni(Utf8ToWide(a.words[1])) ? 0 : 1;
    }
    if (what == "down-info") return DownInfo(a);
    if (what == "knowledge") return Knowledge(a);
    throw BadArguments{"unknown command " + what};
}

}  // namespace

// Returns the operation's own 0 or 1. For bad arguments the reason goes to standard error, so
// standard output stays empty.
int main(int argc, char** argv) {
    try {
        return Run(Parse(argc, argv));
    } catch (const BadArguments& bad) {
        std::fprintf(stderr, "%s\n", bad.reason.c_str());
        return 2;
    }
}
