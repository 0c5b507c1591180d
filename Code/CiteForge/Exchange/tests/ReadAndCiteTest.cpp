// From a reference file to a printed entry through the two programs: citeforge-exchange read
// gives the records as the readers leave them, each is made a field map as the citation export
// makes it, and citeforge-cite formats them with the shipped national standard. A record of a
// year alone prints its year and no day the file did not give; an online article prints the
// date it was seen.

#include <gtest/gtest.h>

#include <json/json.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "Code/CiteForge/Exchange/tests/ExchangeTestSupport.h"
#include "Header/CiteForge/StyleFields.h"
#include "Header/Records/LiteratureInfoFields.h"

using namespace exchange_test;

namespace {

namespace fs = std::filesystem;

// The records citeforge-exchange reads from a file, one field-map line each (JSON).
std::string FieldLines(const fs::path& file) {
    const SRun read = RunTool({"read", file.string()});
    EXPECT_EQ(read.status, 0) << read.err;
    std::string lines;
    std::istringstream in(read.out);
    for (std::string line; std::getline(in, line);) {
        Json::Value json;
        std::istringstream one(line);
        EXPECT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), one, &json, nullptr)) << line;
        if (json.isMember("accepted")) continue;  // the count line
        SLiteratureInfo record;
        for (const auto& f : kLiteratureInfoTextFields) {
            if (json.isMember(f.name)) record.*f.member = W(json[f.name].asString());
        }
        citeforge::LiteralFieldMap map;
        citeforge::LiteratureToStyleFields(record, map);
        Json::Value out(Json::objectValue);
        for (const auto& [key, value] : map) out[U8(key)] = U8(value);
        Json::StreamWriterBuilder writer;
        writer["indentation"] = "";
        writer["emitUTF8"] = true;
        lines += Json::writeString(writer, out) + "\n";
    }
    return lines;
}

// The entries citeforge-cite prints for field-map lines with the shipped national standard.
std::vector<std::string> Entries(const vemo::test::TempDir& dir, const std::string& fieldLines) {
    const fs::path fields = dir.path() / "fields.jsonl";
    vemo::test::WriteFile(fields, fieldLines);
    const fs::path style = vemo::test::BinDir() / ".." / "share" / "DefaultStyle" / fs::u8path("国标7714-2005.els");
    const std::string cmd = Quote((vemo::test::BinDir() / "citeforge-cite").string()) + " format --style " +
                            Quote(style.string()) + " --fields " + Quote(fields.string());
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    EXPECT_NE(p, nullptr) << cmd;
    if (!p) return {};
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), p)) > 0) out.append(buf, n);
    EXPECT_EQ(pclose(p), 0) << cmd;
    std::vector<std::string> entries = Lines(out);
    while (!entries.empty() && entries.back().empty()) entries.pop_back();
    return entries;
}

}  // namespace

TEST(ReadAndCite, YearsAloneAndAccessDatesFromEachFormatPrintAsWritten) {
    vemo::test::TempDir dir("read-and-cite");
    const struct {
        const char* name;
        const char* text;
        std::vector<std::string> entries;
    } files[] = {
        {"online.ris",
         "TY  - EJOUR\nAU  - Fischer, Anna\nTI  - Open data in hydrology\nT2  - Hydrology and Earth System Sciences\n"
         "PY  - 1998\nVL  - 2\nSP  - 101\nEP  - 110\nUR  - https://example.org/hess-2-101\n"
         "Y2  - 2019/01/14/10:47:23\nER  - \n\n"
         "TY  - NEWS\nAU  - 谢希德\nTI  - 创造学习的新思路\nT2  - 人民日报\nPY  - 1998\nIS  - 10\nER  - \n\n"
         "TY  - NEWS\nAU  - 谢希德\nTI  - 创造学习的新思路\nT2  - 人民日报\nPY  - 1998\nDA  - 1998/12/25/\nIS  - 10\n"
         "ER  - \n",
         {"[1]FISCHER A. Open data in hydrology[J/OL]. Hydrology and Earth System Sciences, 1998, 2: "
          "101-110[2019-01-14]. https://example.org/hess-2-101.",
          "[2]谢希德. 创造学习的新思路[N]. 人民日报, 1998(10).",
          "[3]谢希德. 创造学习的新思路[N]. 人民日报, 1998-12-25(10)."}},
        {"online.bib",
         "@article{fischer1998,\n  author = {Fischer, Anna},\n  title = {Open data in hydrology},\n"
         "  journal = {Hydrology and Earth System Sciences},\n  year = 1998,\n  volume = {2},\n"
         "  pages = {101--110},\n  url = {https://example.org/hess-2-101},\n  urldate = {2019-01-14}\n}\n",
         {"[1]FISCHER A. Open data in hydrology[J/OL]. Hydrology and Earth System Sciences, 1998, 2: "
          "101-110[2019-01-14]. https://example.org/hess-2-101."}},
        {"online.enw",
         "%0 Journal Article\n%A Fischer, Anna\n%T Open data in hydrology\n%J Hydrology and Earth System Sciences\n"
         "%D 1998\n%V 2\n%P 101-110\n%U https://example.org/hess-2-101\n%[ January 14, 2019\n",
         {"[1]FISCHER A. Open data in hydrology[J/OL]. Hydrology and Earth System Sciences, 1998, 2: "
          "101-110[2019-01-14]. https://example.org/hess-2-101."}},
    };
    for (const auto& f : files) {
        const fs::path file = dir.path() / f.name;
        vemo::test::WriteFile(file, f.text);
        const std::vector<std::string> entries = Entries(dir, FieldLines(file));
        EXPECT_EQ(entries, f.entries) << f.name;
        for (const auto& e : entries) EXPECT_EQ(e.find("1998-01-01"), std::string::npos) << e;
    }
}
