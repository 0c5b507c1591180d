// The office stand-ins' PDF export through LibreOffice (Engine.h).

#include "Platform/Word/Engine.h"
#include "Platform/Word/Word.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <system_error>
#include <vector>

#include "Platform/Base/Root.h"
#include "Platform/Reader/Document.h"
#include "Platform/System/Path.h"
#include "Platform/Text/Unicode.h"

// Handed to posix_spawn below, so the engine runs with this process's own environment variables.
extern char** environ;

namespace vemo::platform::word {

namespace fs = std::filesystem;

namespace {

// Shared by all conversions of the process; together with the process id it gives each one a tag
// of its own for its work folder and profile.
std::atomic<unsigned> g_counter{0};

// A file URL of an absolute path, every byte outside the unreserved set percent-encoded.
std::string FileUrl(const std::string& path) {
    // Works byte by byte on the UTF-8 path: a space (0x20) becomes "%20", and a two-byte letter
    // becomes two escapes. "/" stays as it is, so the folders remain separate in the URL.
    static const char hex[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            url += static_cast<char>(c);
        } else {
            url += '%';
            url += hex[c >> 4];
            url += hex[c & 15];
        }
    }
    return url;
}

// Runs the engine in a process group of its own; false when it did not end with 0 in time
// (the group is killed then).
bool RunEngine(const std::string& program, const std::vector<std::string>& args, int limitMs, std::string* why) {
    // The array holds bare pointers into program and args, so both must stay unchanged until the
    // spawn has returned. The closing nullptr ends the list, as exec requires.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    // Input, output and errors all go to /dev/null: the engine can neither wait for a terminal nor
    // mix its messages into this process's output. Failure is therefore seen only in the exit
    // status and the missing file.
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // The child starts with no signal blocked and with default handling, whatever mask or ignored
    // signals the calling thread has; otherwise it would inherit them.
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    // Group 0 means a new group whose id is the child's own pid. That is what lets kill(-pid)
    // further down reach the engine's helper processes without touching this process.
    posix_spawnattr_setpgroup(&attr, 0);
    // Without these flags posix_spawn ignores the mask, default set and group stored in attr.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, program.c_str(), &files, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) {
        *why = "the engine cannot be started: " + std::generic_category().message(rc);
        return false;
    }
    // A pidfd becomes readable when the process ends, so one poll covers both the exit and the
    // time limit. It does not reap the child: the status is still there for waitpid afterwards.
    // Kernels without the call give a negative result and take the loop instead.
    const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    bool ended = false;
    if (pidfd >= 0) {
        pollfd p{pidfd, POLLIN, 0};
        ended = poll(&p, 1, limitMs) == 1;
        close(pidfd);
    } else {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
        int status = 0;
        // Here waitpid itself collects the child as soon as it has ended, looking every 20 ms
        // until the limit.
        while (!(ended = waitpid(pid, &status, WNOHANG) == pid) && std::chrono::steady_clock::now() < until)
            usleep(20000);
        // The status has been consumed by the loop, so this branch must answer at once; a second
        // waitpid for the same pid would find no child.
        if (ended) {
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
                *why = "the engine failed";
                return false;
            }
            return true;
        }
    }
    if (!ended) {
        // The negative pid kills the whole group, since the program started may only be a launcher
        // for the real worker. The waitpid after it collects the killed child so that no zombie
        // stays behind.
        kill(-pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        *why = "the engine did not finish in time";
        return false;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // Helpers the engine left in its group end with it.
    kill(-pid, SIGKILL);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        *why = "the engine failed (status " + std::to_string(status) + ")";
        return false;
    }
    return true;
}

}  // namespace

std::string EngineProgram() {
    if (const char* e = std::getenv("VEMO_OFFICE_ENGINE")) {
        std::string p = e;
        // A set variable decides alone: if it is empty or not executable the answer is "no
        // engine", and PATH is not searched.
        return !p.empty() && access(p.c_str(), X_OK) == 0 ? p : std::string();
    }
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string candidate = dirs.substr(start, end - start) + "/soffice";
        // Empty PATH entries are skipped (in "/a::/b" the middle one has end == start), so the
        // current folder is not searched in their place.
        if (end > start && access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return {};
}

bool FixedFormatExportAvailable() { return !EngineProgram().empty(); }

int ExportTimeLimitMs() {
    if (const char* e = std::getenv("VEMO_OFFICE_TIMEOUT_MS")) {
        long v = std::strtol(e, nullptr, 10);
        // Text without a leading number gives 0 from strtol and falls through to the default, as
        // do zero and negative values.
        if (v > 0) return static_cast<int>(v);
    }
    return 120000;
}

std::string ConvertToArgument(const PdfOptions& o) {
    if (o == PdfOptions{}) return "pdf";
    std::string json;
    // Appends one entry such as "UseTaggedPDF":{"type":"boolean","value":"true"}. Values are not
    // escaped, so they must stay plain literals and numbers.
    const auto add = [&](const char* name, const char* type, const std::string& value) {
        json += std::string(json.empty() ? "" : ",") + "\"" + name + "\":{\"type\":\"" + type + "\",\"value\":\"" +
                value + "\"}";
    };
    const auto flag = [&](const char* name, bool on) {
        if (on) add(name, "boolean", "true");
    };
    if (o.firstPage > 0 || o.lastPage > 0) {
        // Pages 0 to 3 give "1-3", 4 to 0 gives the open range "4-", and a last page before the
        // first is raised to it, so 5 to 2 gives "5-5".
        const std::string from = std::to_string(std::max(1, o.firstPage));
        add("PageRange", "string", o.lastPage > 0 ? from + "-" + std::to_string(std::max(o.lastPage, std::max(1, o.firstPage)))
                                                  : from + "-");
    }
    // The filter's own default writes the headings' outline; asked for or not, it is said.
    add("ExportBookmarks", "boolean", o.outline ? "true" : "false");
    flag("ExportBookmarksToPDFDestination", o.namedDestinations);
    flag("UseTaggedPDF", o.tagged);
    if (o.pdfA) add("SelectPdfVersion", "long", "1");
    flag("ExportNotes", o.comments);
    if (o.imageDpi > 0) {
        add("ReduceImageResolution", "boolean", "true");
        add("MaxImageResolution", "long", std::to_string(o.imageDpi));
    }
    // A quality of 0 or less leaves the entry out; larger values are held to 100, so 250 is sent
    // as 100.
    if (o.jpegQuality > 0) add("Quality", "long", std::to_string(std::clamp(o.jpegQuality, 1, 100)));
    const char* filter = o.filter == PdfOptions::Filter::Spreadsheet    ? "calc_pdf_Export"
                         : o.filter == PdfOptions::Filter::Presentation ? "impress_pdf_Export"
                                                                        : "writer_pdf_Export";
    return std::string("pdf:") + filter + ":{" + json + "}";
}

bool ConvertDocument(const std::string& source, const std::string& target, const std::string& convertTo,
                     std::string* why, const std::function<bool(const std::string& written, std::string* why)>& check,
                     const std::string& infilter) {
    std::string reason;
    // A caller that passes no why gets a local string instead, so every failure path here and in
    // RunEngine can write through the pointer untested.
    if (!why) why = &reason;
    const std::string program = EngineProgram();
    if (program.empty()) {
        *why = "no layout engine is installed";
        return false;
    }
    std::error_code ec;
    // Platform path texts ("\" separators, drive letters) as the file system knows them.
    const fs::path src = fs::absolute(fs::path(NativePath(vemo::text::Utf8ToWide(source))), ec);
    if (ec || !fs::is_regular_file(src, ec)) {
        *why = "the document does not exist: " + source;
        return false;
    }
    const fs::path dst = fs::absolute(fs::path(NativePath(vemo::text::Utf8ToWide(target))), ec);
    const unsigned n = ++g_counter;
    const std::string tag = std::to_string(getpid()) + "-" + std::to_string(n);
    // The engine names its output after the source; it goes to a folder of its own beside the
    // target, on the target's file system, so that the rename below is atomic.
    const fs::path work = dst.parent_path() / (".~convert-" + tag);
    // A folder that already exists also makes this false, so a conversion never works in a folder
    // it did not create.
    if (!fs::create_directory(work, ec) || ec) {
        *why = "the target folder cannot be written: " + dst.parent_path().string();
        return false;
    }
    const fs::path profile = fs::path(RootSubdir("office")) / ("profile-" + tag);
    // Removes the work folder and the profile on every return below, success included; by then the
    // finished file has been moved out. The error_code forms keep the destructor from throwing.
    struct Cleanup {
        fs::path a, b;
        ~Cleanup() {
            std::error_code e;
            fs::remove_all(a, e);
            fs::remove_all(b, e);
        }
    } cleanup{work, profile};
    std::vector<std::string> args = {"-env:UserInstallation=" + FileUrl(profile.string()), "--headless", "--norestore",
                                     "--nolockcheck"};
    // Web pages are laid out as word-processing documents (the engine's web view would write
    // an empty page); their scripts are never run.
    std::string ext = src.extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // A filter given by the caller wins over the one chosen by the web page extension.
    if (!infilter.empty()) args.push_back("--infilter=" + infilter);
    else if (ext == ".htm" || ext == ".html" || ext == ".xhtml") args.push_back("--infilter=HTML (StarWriter)");
    args.insert(args.end(), {"--convert-to", convertTo, "--outdir", work.string(), src.string()});
    if (!RunEngine(program, args, ExportTimeLimitMs(), why)) return false;
    // Rebuilds the engine's output name: source "report.odt" with "docx:MS Word 2007 XML" gives
    // "report.docx". Without a colon, substr takes the whole argument, as with plain "pdf".
    const fs::path written = work / (src.stem().string() + "." + convertTo.substr(0, convertTo.find(':')));
    if (!fs::is_regular_file(written, ec)) {
        *why = "the engine wrote no " + convertTo.substr(0, convertTo.find(':')) + " file";
        return false;
    }
    // The check sees the file while it is still in the work folder, so a refusal leaves an earlier
    // target as it was.
    if (check && !check(written.string(), why)) return false;
    fs::rename(written, dst, ec);
    if (ec) {
        *why = "the file cannot be put in place: " + ec.message();
        return false;
    }
    return true;
}

bool ExportPdf(const std::string& source, const std::string& target, int* pages, std::string* why,
               const PdfOptions& options) {
    if (pages) *pages = 0;
    int count = 0;
    // The check runs inside ConvertDocument, before the rename, and stores the page count in the
    // local variable. The caller's pages is filled only once the file is in place; on a failed
    // rename it stays 0.
    const bool ok = ConvertDocument(source, target, ConvertToArgument(options), why, [&](const std::string& written, std::string* no) {
        // Read by the document reader, whose engine loads only here (most users of this
        // facility never export).
        std::unique_ptr<reader::PdfDocument> pdf = reader::PdfDocument::Open(vemo::text::Utf8ToWide(written));
        if (!pdf) *no = "the engine's output is not a readable PDF";
        else count = pdf->PageCount();
        return pdf != nullptr;
    });
    if (ok && pages) *pages = count;
    return ok;
}

}  // namespace vemo::platform::word
