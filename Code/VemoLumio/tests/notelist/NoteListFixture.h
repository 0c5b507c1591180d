#pragma once
// What the note list tests share: the data server under the test's root with this process's
// data middle layer, the signed-in user, a 900 x 600 shown window holding one note list
// view, notes written through the middle layer, and the message boxes answered by a table.

#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Code/VemoLumio/tests/hosts/DemoSupport.h"
#include "Code/VemoLumio/Entry/MainRun.h"
#include "Code/VemoLumio/Settings/AppSettings.h"
#include "Code/VemoLumio/Views/DateTimeDlg.h"
#include "Code/VemoLumio/Views/ViewNoteList.h"
#include "Code/VemoLumio/Workspace/GlobalRes.h"
#include "Header/NetCourier/INetCourier.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/Com/Bstr.h"
#include "Platform/Text/Format.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/WindowFunctions.h"
#include "Platform/Windows.h"
#include "tests/harness/VaultSeed.h"
#include "tests/harness/VaultWithSwitchboard.h"
#include "tests/support/TestSupport.h"

namespace notelist_test {

namespace rv = recordvault_test;

inline const std::wstring kUser = L"notes";
inline std::string U(const std::wstring& s) { return vemo::text::WideToUtf8(s); }
inline std::wstring W(const std::string& s) { return vemo::text::Utf8ToWide(s); }

// Boxes answered from `answers` (by text; the default button otherwise) and kept as
// "caption|text".
class Boxes {
public:
    Boxes() {
        vemo::platform::window::SetMessageBoxResponder([this](HWND, const std::wstring& text, const std::wstring& caption,
                                                              UINT type) {
            shown.push_back(caption + L"|" + text);
            const auto found = answers.find(text);
            return found != answers.end() ? found->second : vemo::platform::window::DefaultMessageBoxAnswer(type);
        });
    }
    ~Boxes() { vemo::platform::window::SetMessageBoxResponder({}); }
    std::vector<std::wstring> Take() { return std::exchange(shown, {}); }
    std::map<std::wstring, int> answers;
    std::vector<std::wstring> shown;
};

// A stand-in main frame that keeps what the views hand it: "show KIND UNIT OBJ" for a node to
// show, "open UNIT" for a unit to reopen, "word UNIT XML" for an insertion into Word.
class FrameLog {
public:
    FrameLog() {
        static const bool registered = [] {
            WNDCLASSEXW wc{};
            wc.cbSize = sizeof wc;
            wc.lpfnWndProc = &FrameLog::Proc;
            wc.lpszClassName = L"NoteListTestFrame";
            return RegisterClassExW(&wc) != 0;
        }();
        (void)registered;
        hwnd = CreateWindowExW(0, L"NoteListTestFrame", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        Lines().clear();
        CGlobalRes::Instance().SetMainWnd(hwnd);
    }
    ~FrameLog() {
        CGlobalRes::Instance().SetMainWnd(nullptr);
        DestroyWindow(hwnd);
    }
    static std::vector<std::wstring>& Lines() {
        static std::vector<std::wstring> lines;
        return lines;
    }
    HWND hwnd = nullptr;

private:
    static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
        if (m == WM_USER_SHOW_ITEM && w) {
            const auto* item = reinterpret_cast<const SItemData*>(w);
            Lines().push_back(L"show " + std::to_wstring(item->nType) + L" " + item->sVunGuid + L" " + item->sObjGuid);
            return 0;
        }
        if (m == WM_USER_LOAD_VUN_TEXT) {
            BSTR text = reinterpret_cast<BSTR>(w);
            Lines().push_back(L"open " + std::wstring(text ? text : L""));
            SysFreeString(text);
            return 0;
        }
        if (m == WM_USER_INSERT_REFS_TO_WORD) {
            BSTR first = reinterpret_cast<BSTR>(w), second = reinterpret_cast<BSTR>(l);
            Lines().push_back(L"word " + std::wstring(first ? first : L"") + L" " + std::wstring(second ? second : L""));
            SysFreeString(first);
            SysFreeString(second);
            return 0;
        }
        return DefWindowProcW(h, m, w, l);
    }
};

// The date range dialog's showings handed to `answer` once initialised, while this lives.
struct DialogAnswer {
    explicit DialogAnswer(std::function<void(HWND)> answer) { CDateTimeDlg::SetInitHookForTests(std::move(answer)); }
    ~DialogAnswer() { CDateTimeDlg::SetInitHookForTests({}); }
};

class NoteListVault : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(vault.Start(vemo::test::Root().string(), &why)) << why;
        ZySysUser::Instance().SetUser(kUser);
        RegWriteAppString(L"SyncroSet", L"SyncroName", vemo::switchboard::ShiftScramble(kUser).c_str());
        _Module.Init(nullptr, nullptr);
        _Module.AddMessageLoop(&loop);
        INetCourier::Initialize();
        top = CreateWindowExW(0, L"Static", L"", WS_POPUP | WS_CLIPCHILDREN, 0, 0, 900, 600, nullptr, nullptr, nullptr,
                              nullptr);
        ShowWindow(top, SW_SHOW);
    }
    void TearDown() override {
        views.clear();
        DestroyWindow(top);
        INetCourier::Uninitialize();
        _Module.RemoveMessageLoop();
    }
    ISwitchboard& sb() { return vault.sb(); }

    // A new view over the whole window.
    View::CViewNoteList& NewView() {
        views.push_back(std::make_unique<View::CViewNoteList>());
        View::CViewNoteList& v = *views.back();
        HWND h = v.Create(top);
        MoveWindow(h, 0, 0, 900, 600, TRUE);
        ShowWindow(h, SW_SHOW);
        return v;
    }
    static std::shared_ptr<SItemData> Item(int kind, const std::wstring& unit, const std::wstring& obj = L"",
                                           const std::wstring& caption = L"") {
        auto item = std::make_shared<SItemData>();
        item->nType = kind;
        item->sVunGuid = unit;
        item->sObjGuid = obj;
        item->sText = caption;
        return item;
    }
    // A new note id (32 hexadecimal digits): notes are stored under the id their writer gives.
    static std::wstring NewNoteId() {
        static unsigned made = 0;
        return vemo::text::FormatW(L"%08X%08X%08X%08X", static_cast<unsigned>(getpid()), ++made, 0x4E4F5445u, 0u);
    }
    // A note written as the program writes one; its GUID.
    std::wstring AddNote(const std::wstring& unit, const std::wstring& title, const std::wstring& modified = L"",
                         const std::wstring& liter = L"", const std::vector<std::wstring>& labels = {},
                         const std::wstring& html = L"") {
        auto n = std::make_shared<SNoteInfo>();
        n->sNoteGuid = NewNoteId();
        n->sPosID = NewNoteId();
        n->sVunGuid = unit;
        n->sTitle = title;
        n->sLiterGuid = liter;
        n->sHtmlContent = html.empty() ? L"<p>" + title + L"</p>" : html;
        n->sModifyTime = modified;
        n->sCreateTime = modified;
        EXPECT_EQ(sb().AddNote(n, labels, unit, kUser, 0), 0);
        return n->sNoteGuid;
    }
    // Serves this thread's messages until `done` holds (20 s at most).
    bool PumpUntil(const std::function<bool()>& done) { return demohost::ServeUntil(loop, done, 20000); }
    void Pump() { demohost::PumpAndPaint(top); }

    // The note GUIDs of the shown cards in list order.
    static std::vector<std::wstring> Shown(View::CViewNoteList& v) {
        std::vector<std::wstring> out;
        for (const auto& item : v.ItemsInListOrder())
            if (item->widget && item->widget->IsVisible()) out.push_back(item->note->sNoteGuid);
        return out;
    }
    // The keys of the shown headers in list order.
    static std::vector<std::wstring> Headers(View::CViewNoteList& v) {
        std::vector<std::wstring> out;
        auto list = std::dynamic_pointer_cast<Oru::ICtrlContainer>(v.Ctrl(View::CViewNoteList::kList));
        for (int i = 0, n = list ? list->GetChildCount(0) : 0; i < n; ++i) {
            std::shared_ptr<Oru::ICtrlUnit> c;
            list->GetChildAt(c, i);
            if (!c || c->GetID() >= 0 || !c->IsVisible()) continue;
            for (const auto& g : v.Groups())
                if (g->header == c) out.push_back(g->key);
        }
        return out;
    }
    static std::wstring CountText(const std::shared_ptr<View::SNoteGroup>& g) {
        std::shared_ptr<Oru::ICtrlUnit> c;
        if (auto box = std::dynamic_pointer_cast<Oru::ICtrlContainer>(g ? g->header : nullptr))
            box->FindChild(c, View::CViewNoteList::kGroupCount, FALSE);
        return c ? c->GetText() : L"";
    }

    rv::VaultWithSwitchboard vault;
    CMessageLoop loop;
    HWND top = nullptr;
    std::vector<std::unique_ptr<View::CViewNoteList>> views;
};

}  // namespace notelist_test
