// Editing in the page view: a keystroke in the middle of a note body of 20,000 characters
// (typed, then taken back by Backspace, each one laid out and painted again with its undo
// step kept), and a selection dragged across 1,000 lines (each move of the pointer finding
// its position, selecting from the first line and painting the view).
// Targets: a keystroke laid out and painted within 8 ms; a move of the drag within a frame of
// the display (16 ms). Each figure is printed beside its target ("target_ms").

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "Platform/Html/PageView.h"
#include "Platform/Window/Window.h"

namespace {

using namespace vemo::platform::html;

struct EditPage {
    EditPage(const std::string& content, int width, int height) {
        path = std::filesystem::temp_directory_path() / ("pageedit-bench-" + std::to_string(getpid()) + ".html");
        const std::string html =
            "<html><head><meta charset=\"utf-8\"><style>body { margin: 0px; font-family: 宋体; font-size: 9pt; "
            "line-height: 1.4; } p { margin-top: 2px; margin-bottom: 2px; }</style></head><body>"
            "<div id=\"content\" contenteditable=\"true\">" + content + "</div></body></html>";
        if (FILE* f = std::fopen(path.c_str(), "we")) {
            std::fwrite(html.data(), 1, html.size(), f);
            std::fclose(f);
        }
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = L"PageEditBenchTop";
        RegisterClassExW(&wc);
        top = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP | WS_CLIPCHILDREN, 0, 0, width, height, nullptr,
                              nullptr, nullptr, nullptr);
        window = CreatePageView(top, path.wstring(), RECT{0, 0, width, height}, 1);
        view = PageView::Of(window);
        ShowWindow(top, SW_SHOW);
        UpdateWindow(window);
    }
    ~EditPage() {
        DestroyWindow(top);
        std::filesystem::remove(path);
    }
    void Press(int x, int y) {
        SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    }
    std::filesystem::path path;
    HWND top = nullptr, window = nullptr;
    PageView* view = nullptr;
};

// 200 paragraphs of 100 characters and their number, Chinese and Latin words mixed.
std::string LongNote() {
    std::string out;
    for (int p = 0; p < 200; ++p) {
        out += "<p>" + std::to_string(p) + " ";
        for (int i = 0; i < 5; ++i) out += "研究方法 and results 结论 ";  // 20 characters
        out += "</p>";
    }
    return out;
}

void BM_KeystrokeInALongNote(benchmark::State& state) {
    EditPage page(LongNote(), 240, 600);
    PageNode* content = page.view ? page.view->ById(L"content") : nullptr;
    if (!content || content->InnerText().size() < 20000) {
        state.SkipWithError("the note body is not there");
        return;
    }
    // The caret in the middle of the body, in view.
    page.view->ScrollTo(page.view->ContentHeight() / 2);
    UpdateWindow(page.window);
    page.Press(100, 300);
    UpdateWindow(page.window);
    bool typed = false;
    for (auto _ : state) {
        if (!typed) SendMessageW(page.window, WM_CHAR, L'字', 0);
        else SendMessageW(page.window, WM_KEYDOWN, VK_BACK, 0);
        typed = !typed;
        UpdateWindow(page.window);
    }
    state.counters["chars"] = static_cast<double>(content->InnerText().size());
    state.counters["target_ms"] = 8;
}
BENCHMARK(BM_KeystrokeInALongNote)->Unit(benchmark::kMillisecond);

void BM_SelectionDragAcrossAThousandLines(benchmark::State& state) {
    std::string lines;
    for (int i = 0; i < 1000; ++i) lines += "<p>第" + std::to_string(i) + "行 a line of the note 笔记</p>";
    EditPage page(lines, 400, 600);
    if (!page.view) {
        state.SkipWithError("the page did not load");
        return;
    }
    // Pressed on the first line, the page then scrolled to its end: every move selects from
    // the first line to one of the last.
    SendMessageW(page.window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 8));
    page.view->ScrollTo(page.view->ContentHeight());
    UpdateWindow(page.window);
    int y = 500;
    for (auto _ : state) {
        SendMessageW(page.window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(120, y));
        UpdateWindow(page.window);
        y = y == 500 ? 540 : 500;
    }
    SendMessageW(page.window, WM_LBUTTONUP, 0, MAKELPARAM(120, y));
    state.counters["selected_chars"] = static_cast<double>(page.view->SelectedText().size());
    state.counters["target_ms"] = 16;
}
BENCHMARK(BM_SelectionDragAcrossAThousandLines)->Unit(benchmark::kMillisecond);

}  // namespace
