/*
 * Shows the chooser's tree list alone in a window, filled with made-up rows, until the window is
 * closed or the UI script ends. RunTreeListScene creates the window and the view, adds the columns
 * and images, lets Fill put in the rows, and then runs the message loop. WM_CLOSE leads to Finish,
 * which saves the snapshot if one is wanted and destroys the window, and that ends the loop. The
 * texts depend on the row number alone, so the same options give the same content.
 */
#include "Code/LinkAide/TreeListScene.h"

#include <string>
#include <vector>

#include "Code/LinkAide/TreeList.h"
#include "Platform/Gdi/Gdi.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/UiScript.h"
#include "Platform/Window/WindowFunctions.h"

namespace {

struct Scene {
    TreeListSceneOptions options;
    HWND window = nullptr;
    // Wraps the window's handle, because the view's Create takes a CWnd as its parent.
    CWnd frame;
    linkaide::CTreeListView view;
};

Scene* g_scene = nullptr;

void Finish(Scene& s) {
    if (!s.options.snap.empty()) {
        RedrawWindow(s.window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        vemo::platform::gdi::SaveWindowSurfacePng(s.window, vemo::text::Utf8ToWide(s.options.snap));
    }
    DestroyWindow(s.window);
}

LRESULT CALLBACK SceneProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    switch (m) {
        case WM_CLOSE:
            if (g_scene) Finish(*g_scene);
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcW(h, m, w, l);
    }
}

// Collects four folders in the order folder 1, sub folder 1, folder 2, sub folder 2, and deals the
// rows out to them in turn. Row k = 5 goes to index 1, sub folder 1, with image 2, the third type
// and the year 1990 + 35 % 30 = 1995. With no rows the folders alone are shown.
void Fill(linkaide::CTreeList& tree, long rows) {
    std::vector<HTREEITEM> folders;
    for (int u = 1; u <= 2; ++u) {
        HTREEITEM unit = tree.InsertItem((L"单元" + std::to_wstring(u)).c_str(), 0);
        HTREEITEM folder = tree.InsertItem((L"文献夹 " + std::to_wstring(u)).c_str(), 0, unit);
        HTREEITEM sub = tree.InsertItem((L"子文献夹 " + std::to_wstring(u)).c_str(), 0, folder);
        folders.push_back(folder);
        folders.push_back(sub);
    }
    const wchar_t* types[] = {L"期刊", L"图书", L"学位论文"};
    for (long k = 0; k < rows; ++k) {
        std::wstring title = L"题名 " + std::to_wstring(k + 1);
        if (k % 3 == 2) title += L" A study of the long titles that do not fit into their column";
        HTREEITEM item = tree.InsertItem(title.c_str(), k % 2 ? 2 : 1, folders[static_cast<size_t>(k) % folders.size()]);
        tree.SetItemText(item, 1, (L"作者" + std::to_wstring(k % 7)).c_str());
        tree.SetItemText(item, 2, (L"来源 " + std::to_wstring(k % 5)).c_str());
        tree.SetItemText(item, 3, types[k % 3]);
        tree.SetItemText(item, 4, std::to_wstring(1990 + (k * 7) % 30).c_str());
    }
    // Expanded last, since a tree item without children does not open. The loops reach the units
    // and their folders; the sub folders are not opened here.
    for (HTREEITEM unit = tree.GetRoot(); unit; unit = tree.GetNextSibling(unit)) {
        tree.Expand(unit, TVE_EXPAND);
        for (HTREEITEM f = tree.GetChild(unit); f; f = tree.GetNextSibling(f)) tree.Expand(f, TVE_EXPAND);
    }
}

// Three 16 x 16 images: a folder (yellow), a record with its file (green dot), without (grey).
HIMAGELIST MakeImages() {
    HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 3, 1);
    const COLORREF colours[] = {RGB(230, 180, 40), RGB(40, 170, 60), RGB(150, 150, 150)};
    HDC screen = GetDC(nullptr);
    for (COLORREF c : colours) {
        HDC dc = CreateCompatibleDC(screen);
        HBITMAP bmp = CreateCompatibleBitmap(screen, 16, 16);
        HGDIOBJ old = SelectObject(dc, bmp);
        RECT all{0, 0, 16, 16}, dot{3, 3, 13, 13};
        HBRUSH white = CreateSolidBrush(RGB(255, 255, 255)), brush = CreateSolidBrush(c);
        FillRect(dc, &all, white);
        FillRect(dc, &dot, brush);
        DeleteObject(white);
        DeleteObject(brush);
        // The bitmap must leave the DC before the image list reads it and before it can be
        // deleted.
        SelectObject(dc, old);
        // White is the mask colour, so the margin around the 10 x 10 dot turns transparent. The
        // list keeps its own copy of the image, so the bitmap can go.
        ImageList_AddMasked(list, bmp, RGB(255, 255, 255));
        DeleteObject(bmp);
        DeleteDC(dc);
    }
    ReleaseDC(nullptr, screen);
    return list;
}

}  // namespace

int RunTreeListScene(const TreeListSceneOptions& options) {
    Scene s;
    s.options = options;
    g_scene = &s;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = SceneProc;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
    wc.lpszClassName = L"VemoTreeListScene";
    RegisterClassExW(&wc);
    RECT r{0, 0, 700, 300};
    AdjustWindowRectEx(&r, WS_OVERLAPPED | WS_CAPTION, FALSE, 0);
    s.window = CreateWindowExW(0, L"VemoTreeListScene", L"TreeList", WS_OVERLAPPED | WS_CAPTION | WS_CLIPCHILDREN, 100,
                               100, r.right - r.left, r.bottom - r.top, nullptr, nullptr, nullptr, nullptr);
    if (!s.window) return 1;
    s.frame.Attach(s.window);
    if (!s.view.Create(&s.frame, RECT{0, 0, 700, 300}, 237)) return 1;
    // The order gives the column numbers 0 to 4 that Fill writes to. The widths add up to 650,
    // which fits the view's 700.
    const std::pair<const wchar_t*, int> columns[] = {
        {L"分类/题名", 240}, {L"作者", 100}, {L"来源", 170}, {L"类型", 60}, {L"出版年", 80}};
    int index = 0;
    for (const auto& [text, width] : columns) s.view.AddColumn(index++, text, width);
    HIMAGELIST images = MakeImages();
    s.view.Tree().SetImageList(images);
    Fill(s.view.Tree(), options.rows);
    vemo::platform::window::SetUiScriptEndHandler([&s](bool) { PostMessageW(s.window, WM_CLOSE, 0, 0); });
    ShowWindow(s.window, SW_SHOW);
    UpdateWindow(s.window);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    // Finish has already destroyed the window, so the wrapper lets go of the handle before its
    // destructor runs.
    s.frame.Detach();
    // A tree control does not free its image list, so it is destroyed here, once the window is
    // gone.
    ImageList_Destroy(images);
    g_scene = nullptr;
    return 0;
}
