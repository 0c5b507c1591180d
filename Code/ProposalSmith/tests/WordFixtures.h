#pragma once
// The fixture of the worker's word-processor tests: the real data server of the test's root,
// the word processor stand-in installed as "WINWORD" with the recording test add-in
// registered, the worker run as DocBridge runs it (the progress pipe served by
// host-pipeprobe), and the documents of the running word processor read back by saving them
// through its object model and reading the file with host-wordctl.
#include <gtest/gtest.h>

#include <sstream>

#include "Code/ProposalSmith/WordAutomation.h"
#include "Code/ProposalSmith/tests/RunningWord.h"
#include "Code/ProposalSmith/tests/WorkerSupport.h"
#include "Common/Settings/SettingsStore.h"
#include "Common/WordJob/CommandProtocol.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Platform/System/Process.h"
#include "tests/harness/VaultWithSwitchboard.h"
#include "tests/support/MessageBoxLog.h"

namespace worker_test {

using namespace proposalsmith;


inline std::string Joined(const std::vector<std::string>& reads) {
    std::string all;
    for (const std::string& r : reads) all += r;
    return all;
}

// "2\n20\n..." as the probe shows the texts written.
inline std::string Steps(std::initializer_list<const char*> steps) {
    std::string all;
    for (const char* s : steps) all += std::string(s) + "\\n";
    return all;
}

class WordCommands : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(m_vault.Start(vemo::test::Root().string(), &why)) << why;
        m_wordProgram = InstallWord();
        RegisterTestAddIns();
        vemo::test::TakeMessageBoxes();
    }
    void TearDown() override {
        m_app.Release();
        m_word.reset();
        // A word processor the worker started and left running.
        for (pid_t pid : vemo::test::ProgramsOfRoot("WINWORD")) kill(pid, SIGKILL);
    }

    // The command run to its end: its exit code, its progress texts in *progress.
    int Run(const std::wstring& type, const std::wstring& data, std::string* progress) {
        PipeServer pipe("WordCommand" + std::to_string(++m_runs));
        if (!pipe.ready()) return -100;
        std::wstring xml;
        if (!docbridge::BuildOperationXml(type.c_str(), pipe.FullName(), data, L"", &xml)) return -101;
        const int code = RunWorker(xml);
        bool closed = false;
        *progress = Joined(pipe.Reads(&closed));
        return code;
    }

    void StartWord(const std::vector<std::string>& args = {}) {
        m_word = std::make_unique<RunningWord>(m_wordProgram, args);
        ASSERT_TRUE(m_word->WaitReady());
    }
    bool WordRuns() {
        IUnknown* unk = nullptr;
        const HRESULT hr = GetActiveObject(RunningWord::kWordClsid(), nullptr, &unk);
        if (unk) unk->Release();
        return SUCCEEDED(hr);
    }
    bool WaitWordGone() {
        return recordvault_test::WaitUntil(20s, [&] { return !WordRuns(); });
    }
    // The application of the running word processor, and its documents.
    CDispatchDriver& App() {
        if (!m_app) {
            IUnknown* unk = nullptr;
            if (SUCCEEDED(GetActiveObject(RunningWord::kWordClsid(), nullptr, &unk)) && unk) {
                m_app.Attach(unk);
                unk->Release();
            }
        }
        return m_app;
    }
    long Count() {
        CDispatchDriver documents;
        if (FAILED(App().GetChild(dispid::kDocuments, &documents))) return -1;
        _variant_t n;
        if (FAILED(documents.Invoke(dispid::kCount, DISPATCH_PROPERTYGET, {}, &n))) return -1;
        return n.lVal;
    }
    // Document i of the running word processor saved as a .docx file (FileFormat 12).
    bool SaveDocument(long i, const fs::path& out) {
        CDispatchDriver documents, document;
        _variant_t index(i);
        if (FAILED(App().GetChild(dispid::kDocuments, &documents)) ||
            FAILED(documents.GetChild(dispid::kItem, &document, {&index})))
            return false;
        _variant_t file(vemo::text::Utf8ToWide(out.string()).c_str()), format(12L);
        return SUCCEEDED(document.Invoke(dispid::kSaveAs, DISPATCH_METHOD, {&file, &format}, nullptr));
    }
    // Document i saved to a file of the test and read back: its paragraphs' lines of host-wordctl.
    std::string SavedText(long i, const std::string& name) {
        const fs::path out = vemo::test::Root() / name;
        if (!SaveDocument(i, out)) return "";
        vemo::test::ChildProcess dump("host-wordctl", {"dump", out.string(), "--text"});
        std::string all;
        for (const std::string& line : dump.RemainingLines()) all += line + "\n";
        dump.Wait();
        return all;
    }
    std::string AddInLog() { return vemo::test::ReadFile(vemo::test::Root() / "docbridge-addin.log"); }
    // The lines of the add-in's calls (its connection lines left out).
    std::string AddInCalls() {
        std::istringstream lines(AddInLog());
        std::string calls;
        for (std::string line; std::getline(lines, line);)
            if (line.find(" InsertReferences ") != std::string::npos || line.find(" UpdateStyle ") != std::string::npos)
                calls += line + "\n";
        return calls;
    }
    fs::path NewDocx(const std::string& name, const std::string& text) {
        const fs::path file = vemo::test::Root() / name;
        vemo::test::ChildProcess make("host-wordctl", {"new", file.string(), "--text", text});
        make.Wait();
        return file;
    }

    recordvault_test::VaultWithSwitchboard m_vault;
    fs::path m_wordProgram;
    std::unique_ptr<RunningWord> m_word;
    CDispatchDriver m_app;
    int m_runs = 0;
};

}  // namespace worker_test
