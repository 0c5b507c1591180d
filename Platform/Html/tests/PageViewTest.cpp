// The page view: the live tree read back as markup and text, a module page drawn headless
// with its style sheet's boxes and heights that follow its text, its functions through the
// script object, and editing by the keys with the events the host sees.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Platform/Gdi/AtlImage.h"
#include "Platform/Html/PageView.h"
#include "Platform/Text/Locale.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/Window.h"

namespace {

using namespace vemo::platform::html;

TEST(PageDom, MarkupAndTextRoundTrip) {
    const struct {
        const wchar_t* in;
        const wchar_t* html;
        const wchar_t* text;
    } cases[] = {
        {L"<P class=a>x &amp; y</P>", L"<p class=\"a\">x &amp; y</p>", L"x & y"},
        {L"a<br>b", L"a<br>b", L"a\r\nb"},
        {L"<img src='1.png' alt=\"q&quot;\">", L"<img src=\"1.png\" alt=\"q&quot;\">", L""},
        {L"<b>粗<i>斜</b>", L"<b>粗<i>斜</i></b>", L"粗斜"},
        {L"<script>if (a < b) x();</script>t", L"<script>if (a < b) x();</script>t", L"t"},
    };
    for (const auto& c : cases) {
        auto div = PageNode::Element(L"div");
        div->SetInnerHTML(c.in);
        EXPECT_EQ(div->InnerHTML(), c.html) << vemo::text::WideToUtf8(c.in);
        EXPECT_EQ(div->InnerText(), c.text) << vemo::text::WideToUtf8(c.in);
    }
    auto div = PageNode::Element(L"div");
    div->SetInnerText(L"<b>不是标签</b>");
    EXPECT_EQ(div->InnerHTML(), L"&lt;b&gt;不是标签&lt;/b&gt;");
    div->SetStyleProp(L"height", L"20px");
    div->SetStyleProp(L"display", L"none");
    div->SetStyleProp(L"height", L"");
    EXPECT_EQ(div->Attr(L"style"), L"display: none;");
    EXPECT_EQ(div->StyleProp(L"display"), L"none");
}

std::wstring PageUrl() {
    char buf[4096];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    buf[n > 0 ? n : 0] = 0;
    return L"res://" + vemo::text::Utf8ToWide(buf) + L"/1";
}

class Echo final : public PageScript {
public:
    bool Has(const std::wstring& name) const override { return name == L"Echo"; }
    ScriptValue Call(const std::wstring&, const std::vector<ScriptValue>& args) override {
        std::wstring out;
        for (const auto& a : args) {
            if (const auto* t = std::get_if<std::wstring>(&a)) out += *t;
            if (const auto* n = std::get_if<int>(&a)) out += L"#" + std::to_wstring(*n);
        }
        return out;
    }
    bool OnPageEvent(PageView&, PageEvent&) override { return true; }
};

class Host final : public PageEventHandler {
public:
    bool OnPageEvent(PageView&, PageEvent& e) override {
        events.push_back(e.type + L" " + (e.src ? e.src->Id() : L"-"));
        return true;
    }
    std::vector<std::wstring> events;
};

class PageViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterPageScript(PageUrl(), [](PageView&) { return std::unique_ptr<PageScript>(new Echo); });
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = L"PageViewTestTop";
        RegisterClassExW(&wc);
        top = CreateWindowExW(0, wc.lpszClassName, L"t", WS_POPUP | WS_CLIPCHILDREN, 0, 0, 200, 300, nullptr, nullptr,
                              nullptr, nullptr);
        window = CreatePageView(top, PageUrl(), RECT{0, 0, 200, 300}, 1);
        ASSERT_NE(window, nullptr);
        view = PageView::Of(window);
        view->SetHost(&host);
        ShowWindow(top, SW_SHOW);
    }
    void TearDown() override { DestroyWindow(top); }
    HWND top = nullptr, window = nullptr;
    PageView* view = nullptr;
    Host host;
};

TEST_F(PageViewTest, DrawsTheStyleSheetsBoxesAndMeasuresTheText) {
    EXPECT_EQ(view->Title(), L"Test page");
    EXPECT_EQ(view->BoxOf(view->ById(L"band")).bottom, 20);
    EXPECT_EQ(view->BoxOf(view->ById(L"gone")).bottom, 0);
    PageNode* text = view->ById(L"text");
    text->SetInnerText(L"一行");
    view->Changed();
    const RECT one = view->BoxOf(text);
    std::wstring many;
    for (int i = 0; i < 60; ++i) many += L"很长的中文";
    text->SetInnerText(many);
    view->Changed();
    const RECT wrapped = view->BoxOf(text);
    EXPECT_GT(one.bottom - one.top, 10);
    EXPECT_GT(wrapped.bottom - wrapped.top, (one.bottom - one.top) * 10);  // wrapped between CJK characters
    EXPECT_LE(wrapped.right, 200);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    const auto png = std::filesystem::temp_directory_path() / ("pageview" + std::to_string(getpid()) + ".png");
    ASSERT_TRUE(vemo::platform::gdi::SaveWindowSurfacePng(top, png.wstring()));
    CImage image;
    ASSERT_TRUE(SUCCEEDED(image.Load(png.wstring().c_str())));
    // The wrapped text makes the page taller than the view: the scroll bar takes the right edge
    // and the band reaches it.
    RECT client{};
    GetClientRect(window, &client);
    ASSERT_GT(view->ContentHeight(), 300);
    EXPECT_EQ(client.right, 200 - GetSystemMetrics(SM_CXVSCROLL));
    EXPECT_EQ(image.GetPixel(100, 10) & 0xFFFFFF, RGB(255, 0, 0));
    EXPECT_EQ(image.GetPixel(client.right - 1, 19) & 0xFFFFFF, RGB(255, 0, 0));
    EXPECT_NE(image.GetPixel(client.right - 1, 20) & 0xFFFFFF, RGB(255, 0, 0));  // the band is 20 high
    EXPECT_NE(image.GetPixel(client.right, 19) & 0xFFFFFF, RGB(255, 0, 0));      // the bar
    int dark = 0;
    for (int y = 20; y < 60; ++y)
        for (int x = 0; x < 200; ++x)
            if (GetRValue(image.GetPixel(x, y)) < 100) ++dark;
    EXPECT_GT(dark, 50);  // the text
    std::filesystem::remove(png);
}

TEST_F(PageViewTest, TheScriptObjectCallsThePagesFunctionsByName) {
    IDispatch* script = view->ScriptObject();
    DISPID id = 0;
    LPOLESTR name = const_cast<LPOLESTR>(L"Echo");
    ASSERT_EQ(script->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_SYSTEM_DEFAULT, &id), S_OK);
    LPOLESTR missing = const_cast<LPOLESTR>(L"Nothing");
    DISPID none = 0;
    EXPECT_EQ(script->GetIDsOfNames(IID_NULL, &missing, 1, LOCALE_SYSTEM_DEFAULT, &none), DISP_E_UNKNOWNNAME);
    VARIANT args[2] = {vemo::platform::com::IntVariant(7), vemo::platform::com::TextVariant(L"文字")};  // last first
    DISPPARAMS params{args, nullptr, 2, 0};
    VARIANT result;
    VariantInit(&result);
    ASSERT_EQ(script->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &result, nullptr, nullptr), S_OK);
    ASSERT_EQ(result.vt, VT_BSTR);
    EXPECT_EQ(std::wstring(result.bstrVal), L"文字#7");
    VariantClear(&result);
    VariantClear(&args[1]);
}

TEST_F(PageViewTest, TypingEditsTheFocusedElementAndTheHostSeesTheKeys) {
    PageNode* edit = view->ById(L"edit");
    view->Focus(edit);
    for (wchar_t c : std::wstring(L"ab")) SendMessageW(window, WM_CHAR, c, 0);
    SendMessageW(window, WM_KEYDOWN, VK_BACK, 0);
    SendMessageW(window, WM_KEYUP, VK_BACK, 0);
    EXPECT_EQ(edit->InnerHTML(), L"a");
    SendMessageW(window, WM_KEYDOWN, VK_RETURN, 0);
    SendMessageW(window, WM_CHAR, L'c', 0);
    EXPECT_EQ(edit->InnerHTML(), L"<p>a</p><p>c</p>");
    SendMessageW(window, WM_KEYDOWN, VK_F5, 0);  // no reload: the page stays
    EXPECT_EQ(view->ById(L"edit"), edit);
    EXPECT_NE(std::find(host.events.begin(), host.events.end(), L"focus edit"), host.events.end());
    EXPECT_NE(std::find(host.events.begin(), host.events.end(), L"keyup edit"), host.events.end());
    EXPECT_NE(std::find(host.events.begin(), host.events.end(), L"keypress edit"), host.events.end());
    // Nothing else takes text.
    view->Focus(view->ById(L"band"));
    EXPECT_FALSE(view->InsertText(L"x"));
}

}  // namespace

// A table row lays its cells side by side by their column spans; a check box is drawn as one
// and a click on it changes it before the page and the host are told (and back when one of
// them cancels the click).
class CancellingHost final : public PageEventHandler {
public:
    bool OnPageEvent(PageView&, PageEvent& e) override {
        seen.push_back(e.src && e.src->HasAttr(L"checked"));
        return allow;
    }
    bool allow = true;
    std::vector<bool> seen;  // whether the box was checked when its click was told
};

TEST_F(PageViewTest, TableRowsAndCheckBoxes) {
    PageNode* text = view->ById(L"text");
    text->SetInnerHTML(
        L"<table><tr id=\"head\"><td colspan=\"5\">头</td></tr>"
        L"<tr id=\"row\"><td id=\"c1\"><input type=\"checkbox\" id=\"b1\">甲</td><td id=\"c2\">乙</td><td>丙</td>"
        L"<td>丁</td><td id=\"c5\">戊</td></tr></table>");
    view->Changed();
    const RECT head = view->BoxOf(view->ById(L"head")), row = view->BoxOf(view->ById(L"row"));
    const RECT c1 = view->BoxOf(view->ById(L"c1")), c2 = view->BoxOf(view->ById(L"c2")), c5 = view->BoxOf(view->ById(L"c5"));
    EXPECT_LE(head.bottom, row.top);
    EXPECT_EQ(c1.top, c2.top);  // side by side
    EXPECT_EQ(c2.left, c1.right);
    EXPECT_NEAR(c1.right - c1.left, (row.right - row.left) / 5, 1);
    EXPECT_EQ(c5.right, row.right);
    PageNode* box = view->ById(L"b1");
    const RECT line = view->BoxOf(box);  // an inline element's box is its line's height
    EXPECT_EQ(line.right - line.left, 13);
    const int middle = (line.top + line.bottom) / 2;
    const RECT b{line.left, middle - 6, line.left + 13, middle + 7};  // the 13 x 13 box drawn

    CancellingHost cancelling;
    view->SetHost(&cancelling);
    const LPARAM at = MAKELPARAM((b.left + b.right) / 2, (b.top + b.bottom) / 2);
    auto click = [&] {
        SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageW(window, WM_LBUTTONUP, 0, at);
    };
    click();
    EXPECT_TRUE(box->HasAttr(L"checked"));
    cancelling.allow = false;
    click();  // unchecked while told, checked again once cancelled
    EXPECT_TRUE(box->HasAttr(L"checked"));
    EXPECT_EQ(cancelling.seen, (std::vector<bool>{true, false}));

    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    const auto png = std::filesystem::temp_directory_path() / ("pageview-box" + std::to_string(getpid()) + ".png");
    ASSERT_TRUE(vemo::platform::gdi::SaveWindowSurfacePng(top, png.wstring()));
    CImage image;
    ASSERT_TRUE(SUCCEEDED(image.Load(png.wstring().c_str())));
    auto dark = [&](const RECT& r) {
        int n = 0;
        for (int y = r.top + 2; y < r.bottom - 2; ++y)
            for (int x = r.left + 2; x < r.right - 2; ++x)
                if (GetRValue(image.GetPixel(x, y)) < 100) ++n;
        return n;
    };
    EXPECT_GT(dark(b), 5);  // the tick
    int frame = 0;  // the box's grey frame
    for (int y = b.top - 2; y < b.bottom + 2; ++y)
        for (int x = b.left - 2; x < b.right + 2; ++x)
            if (GetRValue(image.GetPixel(x, y)) == 112) ++frame;
    EXPECT_GE(frame, 40);
    box->RemoveAttr(L"checked");
    view->Changed();
    RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    ASSERT_TRUE(vemo::platform::gdi::SaveWindowSurfacePng(top, png.wstring()));
    ASSERT_TRUE(SUCCEEDED(image.Load(png.wstring().c_str())));
    EXPECT_EQ(dark(b), 0);
    std::filesystem::remove(png);
}

// A drop-down list is drawn closed with its chosen option in a frame; a click gives it the
// focus and Down/Up choose the next or previous option, raising "change" each time one moves.
// A password input shows dots, never its value.
TEST_F(PageViewTest, DropDownListsAndPasswords) {
    PageNode* text = view->ById(L"text");
    text->SetInnerHTML(
        L"<select id=\"list\"><option>甲</option><option selected>乙乙乙乙</option><option>丙</option></select>"
        L"<br><input type=\"password\" id=\"secret\" value=\"WWWWWWWW\">");
    view->Changed();
    PageNode* list = view->ById(L"list");
    const RECT box = view->BoxOf(list);
    const int oneLine = box.bottom - box.top;
    EXPECT_GT(box.right - box.left, 40);   // as wide as its widest option and the arrow
    EXPECT_LT(box.right - box.left, 120);  // not every option side by side
    const LPARAM at = MAKELPARAM(box.left + 5, (box.top + box.bottom) / 2);
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(window, WM_LBUTTONUP, 0, at);
    EXPECT_EQ(view->Focused(), list);
    auto chosen = [&] {
        for (PageNode* n : list->All())
            if (n->Tag() == L"option" && n->HasAttr(L"selected")) return n->InnerText();
        return std::wstring();
    };
    const struct {
        WPARAM key;
        const wchar_t* chosen;
    } keys[] = {{VK_DOWN, L"丙"}, {VK_DOWN, L"丙"}, {VK_UP, L"乙乙乙乙"}, {VK_UP, L"甲"}, {VK_UP, L"甲"}};
    for (const auto& k : keys) {
        SendMessageW(window, WM_KEYDOWN, k.key, 0);
        EXPECT_EQ(chosen(), k.chosen);
    }
    EXPECT_EQ(std::count(host.events.begin(), host.events.end(), L"change list"), 3);
    EXPECT_EQ(view->BoxOf(list).bottom - view->BoxOf(list).top, oneLine);

    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    const auto png = std::filesystem::temp_directory_path() / ("pageview-list" + std::to_string(getpid()) + ".png");
    ASSERT_TRUE(vemo::platform::gdi::SaveWindowSurfacePng(top, png.wstring()));
    CImage image;
    ASSERT_TRUE(SUCCEEDED(image.Load(png.wstring().c_str())));
    auto dark = [&](const RECT& r) {
        int n = 0;
        for (int y = r.top + 3; y < r.bottom - 3; ++y)
            for (int x = r.left + 3; x < r.right - 3; ++x)
                if (GetRValue(image.GetPixel(x, y)) < 100) ++n;
        return n;
    };
    const RECT drawn = view->BoxOf(list);
    EXPECT_GT(dark({drawn.left, drawn.top, drawn.left + 20, drawn.bottom}), 10);  // "甲"
    EXPECT_GT(dark({drawn.right - 16, drawn.top, drawn.right, drawn.bottom}), 3);  // the arrow
    // The focused list's frame is blue.
    EXPECT_EQ(image.GetPixel(drawn.left, (drawn.top + drawn.bottom) / 2) & 0xFFFFFF, RGB(0, 120, 215));
    // Eight dots are far less ink than eight W.
    const RECT secret = view->BoxOf(view->ById(L"secret"));
    const int dots = dark(secret);
    view->ById(L"secret")->SetAttr(L"type", L"text");
    view->Changed();
    RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    ASSERT_TRUE(vemo::platform::gdi::SaveWindowSurfacePng(top, png.wstring()));
    ASSERT_TRUE(SUCCEEDED(image.Load(png.wstring().c_str())));
    EXPECT_GT(dark(secret), dots + 20);
    EXPECT_GT(dots, 8);
    std::filesystem::remove(png);
}

// A text input takes what is typed into it at the caret (a click right of its text puts it at
// the end); Backspace takes the character before it off; a line break never goes in.
TEST_F(PageViewTest, TextInputsTakeTypedText) {
    PageNode* text = view->ById(L"text");
    text->SetInnerHTML(L"<input type=\"text\" id=\"name\" value=\"ab\">");
    view->Changed();
    PageNode* name = view->ById(L"name");
    const RECT box = view->BoxOf(name);
    const LPARAM at = MAKELPARAM(box.right - 5, (box.top + box.bottom) / 2);
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(window, WM_LBUTTONUP, 0, at);
    ASSERT_EQ(view->Focused(), name);
    for (wchar_t c : std::wstring(L"c'&")) SendMessageW(window, WM_CHAR, c, 0);
    EXPECT_EQ(name->Attr(L"value"), L"abc'&");
    SendMessageW(window, WM_KEYDOWN, VK_BACK, 0);
    EXPECT_EQ(name->Attr(L"value"), L"abc'");
    EXPECT_TRUE(view->InsertText(L"中\r\n文"));
    EXPECT_EQ(name->Attr(L"value"), L"abc'中文");
}
