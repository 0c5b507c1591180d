// recordvault-merge: runs the merges of downloaded records on the data server's database below
// VEMO_ROOT (never while the data server holds it).
//
//   recordvault-merge --user U --kind unit|folder|link|literature|reading|note|label|attachment FILE
//       FILE holds one JSON object per line, a downloaded record with its fields named by their
//       columns. The merge of that kind runs once over all lines (labels one by one, as the
//       merge takes them). Prints one line per record, "<key> <change code>" ("-" when the
//       merge reports none for it; the key of a label is "<note_id>/<label_text>", a missing
//       key is "-"), then
//       "conflicts <n>" and "result <code>" (0 or the error code in hexadecimal).
//   recordvault-merge --user U --units
//       prints the user's units in the order the data server lists them, "vun_id parent_id".
//   --note-pause MS sets the pause after every merged note (10 unless given).
// The exit status is 0 only when the result is 0.

#include <json/json.h>
#include <mysql.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Code/RecordVault/Storage/DBClient.h"
#include "Code/RecordVault/Storage/DbSettings.h"
#include "Code/RecordVault/Storage/RowMappers.h"
#include "Header/Records/SharedRecords.h"
#include "Platform/System/Sync.h"
#include "Platform/Text/Unicode.h"

namespace {

struct Options {
    std::wstring user;
    std::string kind;
    std::string file;
    bool units = false;
    int notePause = -1;
};

// What --help prints, and a usage error on standard error.
const char kUsage[] =
    "usage: recordvault-merge --user U --kind unit|folder|link|literature|reading|note|label|attachment FILE\n"
    "                         [--note-pause MS]\n"
    "       recordvault-merge --user U --units\n";

int Usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

int Result(int code) {
    std::printf("result %x\n", static_cast<unsigned>(code));
    return code == 0 ? 0 : 1;
}

// The lines of FILE as records; false (with the reason on standard error) when a line is not a
// JSON object of known columns.
template <class R>
bool ReadRecords(const std::string& file, const std::wstring& user, std::vector<std::shared_ptr<R>>& out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", file.c_str());
        return false;
    }
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        Json::Value v;
        std::string error;
        if (!reader->parse(line.data(), line.data() + line.size(), &v, &error) || !v.isObject()) {
            std::fprintf(stderr, "line %d: not a JSON object %s\n", number, error.c_str());
            return false;
        }
        auto rec = std::make_shared<R>();
        rec->sUserId = user;
        for (const std::string& column : v.getMemberNames()) {
            const Json::Value& cell = v[column];
            std::string text = cell.isString() ? cell.asString() : cell.isNull() ? "" : cell.toStyledString();
            while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
            if (!storage_detail::SetFromColumn(*rec, column, vemo::text::Utf8ToWide(text))) {
                std::fprintf(stderr, "line %d: column %s is not one of the record's\n", number, column.c_str());
                return false;
            }
        }
        out.push_back(rec);
    }
    return true;
}

template <class R>
void PrintChanges(const std::vector<std::shared_ptr<R>>& records, std::wstring R::*key, const SWebChangeMap& changes) {
    for (const auto& r : records) {
        auto it = changes.find((*r).*key);
        std::string code = it == changes.end() ? "-" : std::to_string(it->second);
        const std::wstring& k = (*r).*key;
        std::printf("%s %s\n", k.empty() ? "-" : vemo::text::WideToUtf8(k).c_str(), code.c_str());
    }
}

// One batch merge of the records of FILE.
template <class R>
int Batch(const Options& o, std::wstring R::*key,
          const std::function<int(std::vector<std::shared_ptr<R>>&, SWebChangeMap&, int&)>& merge) {
    std::vector<std::shared_ptr<R>> records;
    if (!ReadRecords(o.file, o.user, records)) return Result(DB_ERR_BAD_PARAMETER);
    SWebChangeMap changes;
    int conflicts = 0;
    int rc = merge(records, changes, conflicts);
    PrintChanges(records, key, changes);
    std::printf("conflicts %d\n", conflicts);
    return Result(rc);
}

int RunKind(const Options& o) {
    DBClient* db = DBClient::Instance();
    const std::wstring& user = o.user;
    if (o.kind == "literature")
        return Batch<SLiteratureInfo>(o, &SLiteratureInfo::sLiterGuid, [&](auto& r, auto& c, int&) {
            return db->UpdateLiteraWebData(r, c, user);
        });
    if (o.kind == "reading")
        return Batch<SLiteratureRelate>(o, &SLiteratureRelate::sLiterGuid, [&](auto& r, auto& c, int&) {
            return db->UpdateLiteraReaderInfoWebData(r, c, user);
        });
    if (o.kind == "note")
        return Batch<SNoteInfo>(o, &SNoteInfo::sNoteGuid, [&](auto& r, auto& c, int& n) {
            std::vector<std::shared_ptr<SNoteInfo>> conflicts;
            int rc = db->UpdateNoteWebData(r, c, user, conflicts);
            n = static_cast<int>(conflicts.size());
            return rc;
        });
    if (o.kind == "unit")
        return Batch<SVunInfo>(o, &SVunInfo::sVunGuid, [&](auto& r, auto& c, int&) {
            return db->UpdateVunFromWebData(r, c, user);
        });
    if (o.kind == "folder")
        return Batch<SLiteratureFolder>(o, &SLiteratureFolder::sCategoryGuid, [&](auto& r, auto& c, int&) {
            return db->UpdateCategoryWebData(r, c, user);
        });
    if (o.kind == "link")
        return Batch<SCategoryLiteraInfo>(o, &SCategoryLiteraInfo::sCategoryLiteraGuid, [&](auto& r, auto& c, int&) {
            return db->UpdateCategoryLiteraWebData(r, c, user);
        });
    if (o.kind == "attachment")
        return Batch<SAdjunctInfo>(o, &SAdjunctInfo::sAdjunctGuid, [&](auto& r, auto&, int&) {
            return db->UpdateAdjunctWebDate(r, user);
        });
    if (o.kind == "label") {
        std::vector<std::shared_ptr<SLabelInfo>> labels;
        if (!ReadRecords(o.file, o.user, labels)) return Result(DB_ERR_BAD_PARAMETER);
        if (labels.empty()) {
            std::printf("conflicts 0\n");
            return Result(DB_ERR_BAD_PARAMETER);
        }
        int rc = 0;
        for (const auto& l : labels) {
            int change = -1;
            if (rc == 0) rc = db->UpdateLabelWebDate(l, change);
            std::string key = vemo::text::WideToUtf8(l->sNoteGuid + L"/" + l->sLabelText);
            std::printf("%s %s\n", key.c_str(), change < 0 ? "-" : std::to_string(change).c_str());
        }
        std::printf("conflicts 0\n");
        return Result(rc);
    }
    std::fprintf(stderr, "unknown kind %s\n", o.kind.c_str());
    return Result(DB_ERR_BAD_PARAMETER);
}

int ListUnits(const Options& o) {
    std::vector<std::shared_ptr<SVunInfo>> units;
    int rc = DBClient::Instance()->GetAllVun(units, o.user, -1, 1);
    for (const auto& u : units)
        std::printf("%s %s\n", vemo::text::WideToUtf8(u->sVunGuid).c_str(), vemo::text::WideToUtf8(u->sParentId).c_str());
    return rc == 0 ? 0 : Result(rc);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--user" && i + 1 < argc)
            o.user = vemo::text::Utf8ToWide(argv[++i]);
        else if (a == "--kind" && i + 1 < argc)
            o.kind = argv[++i];
        else if (a == "--note-pause" && i + 1 < argc)
            o.notePause = std::atoi(argv[++i]);
        else if (a == "--units")
            o.units = true;
        else if (o.file.empty() && !a.empty() && a[0] != '-')
            o.file = a;
        else
            return Usage();
    }
    if (o.user.empty() || (!o.units && (o.kind.empty() || o.file.empty()))) return Usage();

    // The data server holds the database while it runs.
    if (HANDLE running = OpenMutexW(SYNCHRONIZE, FALSE, L"Global\\RecordVault.exe")) {
        CloseHandle(running);
        std::fprintf(stderr, "the data server is running: its database is not merged into from here\n");
        return Result(DB_ERR_CONNECT_FAILED);
    }
    if (o.notePause >= 0) DBClient::SetNoteMergePause(o.notePause);
    {
        // The settings file's name is announced on standard output, which here holds the results.
        std::streambuf* out = std::cout.rdbuf(std::cerr.rdbuf());
        ReadDbSettings("ZyClient.ini");
        std::cout.rdbuf(out);
    }
    DBClient* db = DBClient::Instance();
    db->LoadConnectParam();
    if (db->DBInit() != 0) {
        std::fprintf(stderr, "the database could not be started (another process may hold it)\n");
        return Result(DB_ERR_CONNECT_FAILED);
    }
    int status = 0;
    // Database work runs on a worker thread, not on the thread that started the server.
    std::thread worker([&] {
        MysqlThreadInit();
        int rc = db->InitConnectPool(4);
        if (rc == 0) rc = db->UpdateDBVersion();
        if (rc != 0)
            status = Result(rc);
        else
            status = o.units ? ListUnits(o) : RunKind(o);
        std::fflush(stdout);
        db->ClosePool();
        MysqlThreadEnd();
    });
    worker.join();
    mysql_library_end();
    return status;
}
