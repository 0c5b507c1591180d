// A journal's template written from as the service's programs do it, with nothing in between:
// the template archive fetched from a loopback download root and unpacked, then the real
// document bridge (its progress window and the report worker beside the program) drives the
// word processor stand-in started on demand, which makes a new document from the template and
// is given the journal's reference style through the citation add-in (the recording one, then
// the word processor's own, whose style field the document keeps).
// The documents are saved through the word processor's object model and read back by another
// reader (python-docx) and by the stand-in's own reader.
#include <gtest/gtest.h>
#include <json/json.h>
#include <signal.h>

#include <cctype>
#include <sstream>

#include "Code/ManuscriptPost/Data/Utilities.h"
#include "Code/ManuscriptPost/tests/ProductFolder.h"
#include "Common/CipherDb/CipherDb.h"
#include "Common/Settings/SettingsStore.h"
#include "Header/CiteForge/LiteralStyle.h"
#include "Header/CiteForge/StyleFile.h"
#include "Platform/Com/Remoting.h"
#include "Platform/Com/ComSupport.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Word/Word.h"
#include "tests/harness/VaultWithSwitchboard.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/WordProcessorStandIn.h"
#include "tests/webservice/LoopbackHttpServer.h"

namespace vemo::test {
namespace {

namespace fs = std::filesystem;
using vemo::text::Utf8ToWide;
using vemo::text::WideToUtf8;

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// The paragraphs of a .docx as python-docx reads them (one line "<unreadable …>" otherwise).
std::vector<std::string> DocxParagraphs(const fs::path& file) {
    int status = -1;
    const std::string text = ProgramOutput(
        "/usr/bin/python3", {"-c", "import docx,sys\nfor p in docx.Document(sys.argv[1]).paragraphs: print(p.text)", file.string()},
        &status);
    if (status != 0) return {"<unreadable: " + text + ">"};
    return Lines(text);
}

// A zip of one file made by Python's zipfile, as another program makes it.
std::string ZipOf(const std::string& name, const fs::path& file) {
    const fs::path out = Root() / "archive.zip";
    EXPECT_EQ(RunProgram("/usr/bin/python3", {"-c", "import zipfile,sys\nz=zipfile.ZipFile(sys.argv[1],'w',zipfile.ZIP_DEFLATED)\n"
                                                    "z.write(sys.argv[2],sys.argv[3])\nz.close()",
                                              out.string(), file.string(), name}),
              0);
    return ReadFile(out);
}

void Exec(const fs::path& file, const std::string& sql) {
    vemo::db::CipherDb db;
    ASSERT_TRUE(db.Open(file.wstring(), ""));
    ASSERT_TRUE(db.Exec(sql)) << db.Error();
}

class WordRoute : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("VEMO_HEADLESS", "1", 1);
        unsetenv("VEMO_UI_SCRIPT");
        // The journal's manuscript template, a word-processing document of its own.
        const fs::path made = Root() / "made.docx";
        ASSERT_EQ(RunProgram("host-wordctl", {"new", made.string(), "--text", "投稿模板正文\\n第二段"}), 0);
        server.Route("/tpl/JW/C.zip", HttpResponse::Answer(200, ZipOf("[模板]论文模板.docx", made), "application/zip"));
        WriteFile(ProductDir() / "config.xml",
                  "<root><UpdateCfgUrl checkState=\"0\"/><downloadUrl root=\"" + server.Url("/tpl/") +
                      "\" timeout=\"10000\"/><defaultStyle name=\"国标7714-2005.els\"/>"
                      "<DatabaseTables><DatabaseTable id=\"detail\" filename=\"j.db\" tablename=\"detail\"/>"
                      "<DatabaseTable id=\"local\" filename=\"u.db\" tablename=\"local\"/></DatabaseTables>"
                      "<tables><table id=\"mine\" db1=\"detail\" db2=\"local\" fillType=\"0\"/></tables></root>");
        // The template question was turned off ("不再提示！" ticked before).
        WriteFile(ProductDir() / "user.xml", "<root><NotifyWritting check=\"0\"/></root>");
        Exec(ProductDir() / "j.db",
             "create table detail(p_id text, p_ename text, p_cname text, p_post_type text, p_com_template_c text,"
             " p_template_remark text, p_stytle text);"
             "insert into detail values('1','JW','武汉大学学报','2','[模板]论文模板.docx','','');");
        Exec(ProductDir() / "u.db",
             "create table local(p_id text, p_cname text, p_refEname text, p_submitURL text);"
             "insert into local values('1','武汉大学学报','','');");
        InstallWordStandIn();
        RegisterRecordingWordAddIns();
    }
    void TearDown() override {
        // The word processor the worker started stays for the user: ended with the test.
        for (pid_t pid : ProgramsOfRoot("WINWORD")) kill(pid, SIGKILL);
    }
    // The running word processor's document i saved as a .docx (FileFormat 12).
    bool SaveDocument(long i, const fs::path& out) {
        IDispatch* app = nullptr;
        if (FAILED(platform::com::GetRunningObject(L"Word.Application", &app))) return false;
        VARIANT documents, document, index, file, format, result;
        VariantInit(&documents);
        VariantInit(&document);
        VariantInit(&result);
        index.vt = VT_I4;
        index.lVal = i;
        format.vt = VT_I4;
        format.lVal = 12;
        file.vt = VT_BSTR;
        file.bstrVal = SysAllocString(Utf8ToWide(out.string()).c_str());
        HRESULT hr = platform::word::InvokeByName(app, L"Documents", DISPATCH_PROPERTYGET, {}, &documents);
        if (SUCCEEDED(hr))
            hr = platform::word::InvokeByName(documents.pdispVal, L"Item", DISPATCH_METHOD | DISPATCH_PROPERTYGET, {index},
                                              &document);
        if (SUCCEEDED(hr)) hr = platform::word::InvokeByName(document.pdispVal, L"SaveAs", DISPATCH_METHOD, {file, format}, &result);
        VariantClear(&file);
        VariantClear(&result);
        VariantClear(&document);
        VariantClear(&documents);
        app->Release();
        return SUCCEEDED(hr);
    }
    // The probe's standard output: its documented lines only (the worker it starts writes the
    // data layer's start lines to standard error).
    static std::string Probe(const std::vector<std::string>& args, int* status) {
        return ProgramOutput("host-manuscriptpost-probe", args, status);
    }
    static std::string Running(const char* path) {
        int status = -1;
        const std::string out = ProgramOutput("host-wordctl", {"get", path}, &status);
        return status == 0 ? out : "<none>";
    }

    LoopbackHttpServer server;
};

TEST_F(WordRoute, ATemplateFromTheDownloadRootOpensAsANewDocumentWithTheJournalsStyle) {
    const std::string product = WideToUtf8(GetProductDocumentsPathW());
    const std::string style = product + "DefaultStyle\\国标7714-2005.els";
    // The template's link: fetched, unpacked and opened as a new document, the style set.
    int status = -1;
    EXPECT_EQ(Probe({"tool", "mine", "--click", "download:1|@C:论文模板.docx|@[模板]"}, &status),
              "1\nclick 1\n");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(server.Requests().size(), 1u);
    ASSERT_TRUE(fs::exists(ProductDir() / "unzip" / "JW" / "C" / "[模板]论文模板.docx"));
    EXPECT_EQ(Running("Documents.Count"), "1\n");
    // Writing from the journal's template (no question asked): another new document.
    EXPECT_EQ(Probe({"tool", "mine", "--write", "1"}, &status), "1\nwrite 1\n");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(server.Requests().size(), 1u);  // the template was on disk
    EXPECT_EQ(Running("Documents.Count"), "2\n");
    // Both are documents of their own, not the template: each saved and read back.
    for (long i : {1L, 2L}) {
        const fs::path out = Root() / ("paper" + std::to_string(i) + ".docx");
        ASSERT_TRUE(SaveDocument(i, out)) << i;
        EXPECT_EQ(DocxParagraphs(out), (std::vector<std::string>{"投稿模板正文", "第二段"})) << i;
        int dumped = -1;
        const std::string dump = ProgramOutput("host-wordctl", {"dump", out.string(), "--text"}, &dumped);
        EXPECT_EQ(dumped, 0) << dump;
        EXPECT_NE(dump.find("投稿模板正文"), std::string::npos) << dump;
    }
    EXPECT_NE(Running("ActiveDocument.FullName"), "<none>");
    // The citation add-in of the word processor was given the journal's style each time (the
    // configured default style: the journal has none of its own).
    const std::vector<std::string> calls = Lines(ReadFile(Root() / "docbridge-addin.log"));
    std::vector<std::string> styles;
    for (const std::string& c : calls)
        if (c.find(" UpdateStyle ") != std::string::npos) styles.push_back(c.substr(c.find(" UpdateStyle ") + 13));
    EXPECT_EQ(styles, (std::vector<std::string>{style, style})) << ReadFile(Root() / "docbridge-addin.log");
    // The template itself was not changed.
    EXPECT_EQ(DocxParagraphs(fs::path(ProductDir() / "unzip" / "JW" / "C" / "[模板]论文模板.docx")),
              (std::vector<std::string>{"投稿模板正文", "第二段"}));
}

// With the word processor's own citation add-in (libWordLinkX64.so registered as the 64-bit
// add-in) in place of the recording one, the new document itself carries the journal's style:
// its style field names the configured style, not the add-in's own default.
TEST_F(WordRoute, WithTheCitationAddInTheNewDocumentCarriesTheStyle) {
    RegisterRecordingWordAddIns(0);  // not loaded
    recordvault_test::VaultWithSwitchboard vault;
    std::string why;
    ASSERT_TRUE(vault.Start(Root().string(), &why)) << why;
    SetSyncroName(L"route-user");
    fs::create_directories(Root() / "User" / "Documents" / "Vemo Lumio" / "vunlibrary" / "data" / "lumio");
    fs::create_directories(ProductDir() / "DefaultStyle");
    for (const char* style : {"国标7714-2005.els", "Vemo标准样式.els"})
        fs::copy_file(BinDir().parent_path() / "share" / "DefaultStyle" / style, ProductDir() / "DefaultStyle" / style);
    std::string config = ReadFile(ProductDir() / "config.xml");
    config.replace(config.find("国标7714-2005.els"), std::string("国标7714-2005.els").size(), "Vemo标准样式.els");
    WriteFile(ProductDir() / "config.xml", config);
    const fs::path module = Root() / "addin" / "libWordLinkX64.so";
    fs::create_directories(module.parent_path());
    fs::create_symlink(BinDir() / "libWordLinkX64.so", module);
    int status = -1;
    ASSERT_EQ(ProgramOutput("vemo-regsvr", {module.string()}, &status), "DllRegisterServer 0x00000000\n");
    EXPECT_EQ(Probe({"tool", "mine", "--click", "download:1|@C:论文模板.docx|@[模板]"}, &status), "1\nclick 1\n");
    EXPECT_EQ(Running("Documents.Count"), "1\n");
    const fs::path out = Root() / "styled.docx";
    ASSERT_TRUE(SaveDocument(1, out));
    EXPECT_EQ(DocxParagraphs(out), (std::vector<std::string>{"投稿模板正文", "第二段"}));
    const std::string dump = ProgramOutput("host-wordctl", {"dump", out.string()}, &status);
    EXPECT_EQ(status, 0);
    std::string data;
    for (const std::string& line : Lines(dump)) {
        if (line.find("\"code\":\"ADDIN VemoSM.UserStyle\"") == std::string::npos) continue;
        Json::Value field;
        ASSERT_TRUE(Json::Reader().parse(line, field)) << line;
        data = field["data"].asString();
    }
    ASSERT_FALSE(data.empty()) << dump;
    literalstyle::Style style;
    std::wstring name;
    ASSERT_TRUE(citeforge::DecodeStyleFromDocument(data, style, &name));
    EXPECT_EQ(WideToUtf8(name), "Vemo标准样式");
}

}  // namespace
}  // namespace vemo::test
