// manuscriptpost-probe: the submission service's data side, one verb per run, over the product
// folder of VEMO_ROOT; UTF-8 output. Exit 0, 1 when the verb's work failed, 2 for bad arguments.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Code/ManuscriptPost/Data/GlobalConfig.h"
#include "Code/ManuscriptPost/Data/StartupUpdate.h"
#include "Code/ManuscriptPost/Data/Utilities.h"
#include "Common/Log/CxLog.h"
#include "Platform/Text/CodePage.h"
#include "Platform/Text/Unicode.h"

namespace {

std::string U8(const std::wstring& w) { return vemo::text::WideToUtf8(w); }
std::string U8(const std::string& ansi) { return U8(vemo::text::AnsiToWide(ansi)); }

int Usage() {
    std::fprintf(stderr,
                 "usage: manuscriptpost-probe config | update\n");
    return 2;
}

int Config() {
    CGlobalConfig& c = CGlobalConfig::Instance();
    c.EnumWindows([](const std::wstring& id, const std::wstring& focus, const std::wstring& file, int type) {
        std::printf("window\t%s\t%s\t%s\t%d\n", U8(id).c_str(), U8(focus).c_str(), U8(file).c_str(), type);
    });
    c.EnumTables([](const std::string& id, const std::string& db1, const std::string& db2, int styleSave,
                    int fill, const std::wstring& rowFile, const std::string& sort) {
        std::printf("table\t%s\t%s\t%s\t%d\t%s\t%d\t%s\n", U8(id).c_str(), U8(db1).c_str(), U8(db2).c_str(), fill,
                    U8(rowFile).c_str(), styleSave, U8(sort).c_str());
    });
    c.EnumDatabaseTables([](const std::string& id, const std::string& file, const std::string& table,
                            const std::string& create, const std::string& select) {
        std::printf("dbtable\t%s\t%s\t%s\n  create %s\n  select %s\n", U8(id).c_str(), U8(file).c_str(),
                    U8(table).c_str(), U8(create).c_str(), U8(select).c_str());
    });
    c.EnumDelRelations([](const std::string& a, const std::string& b) {
        std::printf("relation\t%s\t%s\n", U8(a).c_str(), U8(b).c_str());
    });
    std::printf("updateurl\t%s\n", U8(c.GetUpdateCfgUrl()).c_str());
    std::printf("downloadurl\t%s\n", U8(c.GetDownloadUrl()).c_str());
    std::printf("timeout\t%d\n", c.GetDownloadTimeout());
    std::printf("loglevel\t%d\n", c.GetLogLevel());
    std::printf("funcname\t%d\n", c.GetShowFunctionName() ? 1 : 0);
    std::printf("checkstate\t%d\n", c.GetCheckState());
    std::printf("notice\t%d\n", c.m_nNotifyWritting);
    std::printf("defaultstyle\t%s\n", U8(c.GetDefaultStyle()).c_str());
    std::fflush(stdout);
    return 0;  // the object goes at exit: "user.xml" is written and empty folders removed
}

int Update() {
    std::vector<std::wstring> lines;
    vemo::manuscript::RunStartupUpdate(GetProductDocumentsPathW(), &lines);
    for (const auto& l : lines) std::printf("%s\n", U8(l).c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    std::string verb = argv[1];
    if (verb == "config" && argc == 2) return Config();
    if (verb == "update" && argc == 2) return Update();
    return Usage();
}
