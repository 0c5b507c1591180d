// The list dialog in this process over the shipped configuration's personal list: shown again
// after it was closed, and its answer to the real style editor's name question (the editor
// registered in the test's root): every open dialog is asked, a name of a self-defined journal
// is refused with one box however many dialogs are open, and a dialog whose window is gone is
// asked no more.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Code/ManuscriptPost/Data/DataManager.h"
#include "Code/ManuscriptPost/Data/Utilities.h"
#include "Code/ManuscriptPost/Dialogs/DlgHtmlOper.h"
#include "Code/ManuscriptPost/Dialogs/SubmissionActions.h"
#include "Code/ManuscriptPost/tests/ProductFolder.h"
#include "Code/ManuscriptPost/tests/StyleEditorPlaces.h"
#include "Common/CipherDb/CipherDb.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/WindowFunctions.h"

namespace vemo::test {
namespace {

namespace fs = std::filesystem;

// Runs the editor on the file as the journal actions do; its answer ("path|name" or empty).
std::string RunEditor(const fs::path& style) {
    IStyleEditObj* editor = GetStyleEditor();
    if (!editor) return "no editor";
    BSTR answer = nullptr;
    const std::wstring path = style.wstring();
    BSTR file = SysAllocStringLen(path.data(), static_cast<UINT>(path.size()));
    const HRESULT hr = editor->ShowEditDlg(&answer, file, 0);
    SysFreeString(file);
    editor->Release();
    std::string out = FAILED(hr) ? "failed" : text::WideToUtf8(answer ? std::wstring(answer, SysStringLen(answer)) : L"");
    SysFreeString(answer);
    return out;
}

std::unique_ptr<CDlgHtmlOper> OpenList(const std::shared_ptr<CDataManager>& manager) {
    auto dialog = std::make_unique<CDlgHtmlOper>(GetProductDocumentsPathW() + L"投稿\\我的投稿库.html", "classify:local:SDJ");
    dialog->SetDataManager(manager);
    RECT r = {0, 0, 400, 300};
    EXPECT_NE(dialog->Create(nullptr, &r, L"list", WS_POPUP), nullptr);
    // Its window lives, hidden: the page's completion (which would show it and take the
    // activation from the editor the script drives) is not delivered.
    MSG msg;
    while (PeekMessageW(&msg, dialog->m_hWnd, CDlgHtmlOper::kDocumentCompleteMessage,
                        CDlgHtmlOper::kDocumentCompleteMessage, PM_REMOVE)) {
    }
    return dialog;
}

class ShippedList : public ::testing::Test {
protected:
    void SetUp() override {
        const fs::path source = fs::path(VEMO_SOURCE_DIR) / "resources" / "manuscriptpost";
        fs::create_directories(ProductDir() / "投稿");
        fs::copy_file(source / "config.xml", ProductDir() / "config.xml", fs::copy_options::overwrite_existing);
        fs::copy_file(source / "投稿" / "我的投稿库.html", ProductDir() / "投稿" / "我的投稿库.html",
                      fs::copy_options::overwrite_existing);
        WriteFile(Root() / "edit.txt", "begin\ninsert p_id=1;p_cname=北京学报;p_ename=E1\n"
                                       "insert p_id=2;p_cname=Own;p_ename=E2\nend\n");
        for (const char* table : {"DB:detail:SDJ", "DB:local:SDJ"}) {
            int status = -1;
            ProgramOutput("host-manuscriptpost-probe", {"edit", table, (Root() / "edit.txt").string()}, &status);
            ASSERT_EQ(status, 0) << table;
        }
        // The second journal's name as the publication dialog stores it (escaped).
        vemo::db::CipherDb db;
        ASSERT_TRUE(db.Open((ProductDir() / "sdjlocal.db").wstring(), ""));
        ASSERT_TRUE(db.Exec("update local_sdj set p_cname='Own &amp; Co&lsb;1&rsb;' where p_id='2';")) << db.Error();
    }
    static std::shared_ptr<CDataManager> Manager() {
        auto manager = CreateDataManager();
        manager->Start();
        manager->WaitLoaded();
        manager->EnsureTableTools();
        return manager;
    }
};

// A modeless list closed (its window destroyed) and shown again loads its page again: the
// rows, the count and the active tab are there the second time too.
TEST_F(ShippedList, AModelessListShownAgainAfterItClosedShowsItsRows) {
    auto manager = Manager();
    CDlgHtmlOper dialog(GetProductDocumentsPathW() + L"投稿\\我的投稿库.html", "classify:local:SDJ");
    dialog.SetDataManager(manager);
    for (int showing = 0; showing < 2; ++showing) {
        ASSERT_NE(dialog.ShowModeless(), nullptr);
        MSG msg;
        while (!dialog.IsWindowVisible() && GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
        const auto* total = dialog.ById(L"ID_TOTAL_COUNT");
        ASSERT_NE(total, nullptr);
        EXPECT_EQ(total->InnerText(), L"出版物总数: 2") << showing;
        EXPECT_NE(dialog.ById(L"row:1"), nullptr) << showing;
        EXPECT_EQ(dialog.ById(L"classify:local:SDJ")->Attr(L"class"), L"active") << showing;
        EXPECT_TRUE(dialog.EndWith(2));
        EXPECT_EQ(dialog.m_hWnd, nullptr);
    }
}

// The answer for a name: refused, with the box, when a self-defined journal has it as stored
// or as shown; a name refused before comes back refused without a box.
TEST_F(ShippedList, ANameOfASelfDefinedJournalIsRefused) {
    auto manager = Manager();
    CDlgHtmlOper dialog(GetProductDocumentsPathW() + L"投稿\\我的投稿库.html", "classify:local:SDJ");
    dialog.SetDataManager(manager);
    int boxes = 0;
    platform::window::SetMessageBoxResponder([&](HWND, const std::wstring& text, const std::wstring& caption, UINT type) {
        EXPECT_EQ(text + L"|" + caption + L"|" + std::to_wstring(type), L"样式名称重复，请重新输入样式名称！|提示|0");
        ++boxes;
        return IDOK;
    });
    const struct {
        const wchar_t* name;
        VARIANT_BOOL before, after;
        int boxes;
    } cases[] = {
        {L"北京学报", VARIANT_TRUE, VARIANT_FALSE, 1},
        {L"Own & Co[1]", VARIANT_TRUE, VARIANT_FALSE, 1},           // shown unescaped
        {L"Own &amp; Co&lsb;1&rsb;", VARIANT_TRUE, VARIANT_FALSE, 1},  // as stored
        {L"北京学报 ", VARIANT_TRUE, VARIANT_TRUE, 0},
        {L"新样式", VARIANT_TRUE, VARIANT_TRUE, 0},
        {L"", VARIANT_TRUE, VARIANT_TRUE, 0},
        {L"新样式", VARIANT_FALSE, VARIANT_FALSE, 0},  // refused by another dialog already
        {L"北京学报", VARIANT_FALSE, VARIANT_FALSE, 0},
    };
    for (const auto& c : cases) {
        boxes = 0;
        BSTR name = SysAllocString(c.name);
        VARIANT_BOOL valid = c.before;
        dialog.IsNewFileNameValid(name, &valid);
        SysFreeString(name);
        EXPECT_EQ(valid, c.after) << text::WideToUtf8(c.name);
        EXPECT_EQ(boxes, c.boxes) << text::WideToUtf8(c.name);
    }
    platform::window::SetMessageBoxResponder({});
}

TEST_F(ShippedList, EveryOpenDialogIsAskedAndARefusalIsShownOnce) {
    int status = -1;
    const fs::path style = Root() / "style.els";
    fs::copy_file(BinDir().parent_path() / "share" / "DefaultStyle" / "国标7714-2005.els", style);
    std::vector<std::string> boxes;
    platform::window::SetMessageBoxResponder([&](HWND, const std::wstring& text, const std::wstring& caption, UINT type) {
        boxes.push_back(text::WideToUtf8(caption + L"|" + text) + "|" + std::to_string(type));
        return IDOK;
    });
    // The script of the process (read when its first window is made): two runs of the editor.
    const fs::path saved = Root() / "北京学报.els";
    WriteFile(Root() / "script.txt",
              EditorSaveAs("北京学报") + "close\n" + EditorSaveAs("北京学报") + "answer " + saved.string() + "\n");
    setenv("VEMO_UI_SCRIPT", (Root() / "script.txt").c_str(), 1);
    auto manager = Manager();

    // Without a registered editor a dialog works unconnected.
    EXPECT_FALSE(OpenList(manager)->StyleEditorConnected());
    ASSERT_EQ(ProgramOutput("vemo-regsvr", {(BinDir() / "libShapeCraft.so").string()}, &status),
              "DllRegisterServer 0x00000000\n");
    // Two lists open: the journal's name is refused, with one box, and the editor closed
    // unsaved; both lists closed, the same name is taken.
    auto a = OpenList(manager), b = OpenList(manager);
    EXPECT_TRUE(a->StyleEditorConnected());
    EXPECT_TRUE(b->StyleEditorConnected());
    EXPECT_EQ(RunEditor(style), "");
    EXPECT_EQ(boxes, std::vector<std::string>{"提示|样式名称重复，请重新输入样式名称！|0"});
    a->DestroyWindow();
    b->DestroyWindow();
    EXPECT_FALSE(a->StyleEditorConnected());
    boxes.clear();
    EXPECT_EQ(RunEditor(style), saved.string() + "|北京学报");
    unsetenv("VEMO_UI_SCRIPT");
    EXPECT_TRUE(boxes.empty());
    platform::window::SetMessageBoxResponder({});
}

}  // namespace
}  // namespace vemo::test
