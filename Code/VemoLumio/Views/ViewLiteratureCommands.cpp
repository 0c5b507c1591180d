// The reading view's context menus and reading commands: the four menus by the reader's
// selection kind (0 nothing, 1 text, 2 picture, 3 annotation), the tools (reader property
// 13), page steps (two pages at a time in the facing layouts 2 and 3), delete and copy,
// bookmarks, the state button 16 and the enabling of the reading commands.

#include <algorithm>
#include <cwctype>

#include "Code/VemoLumio/Reading/NotePackage.h"
#include "Code/VemoLumio/Views/ViewLiterature.h"
#include "Code/VemoLumio/Workspace/GlobalRes.h"
#include "Code/VemoLumio/Workspace/SearchLinks.h"
#include "Header/DocReader/DocReaderIds.h"
#include "Header/Marginalia/IMarginalia.h"
#include "Platform/Controls/Clipboard.h"
#include "Platform/Controls/Menus.h"

namespace View {

namespace {

namespace com = vemo::platform::com;

// Several functions test these ids by range: 32818 to 32828 are tools and page steps, 32907 to
// 32911 the copy group, 32946 to 32949 the drawing tools. Renumbering an id, or placing a new one
// inside a range, therefore changes what OnReaderCommand routes and what EnableReadingCommands and
// UpdateToolChecks touch.
enum : UINT {
    kCmdTool13 = 32818,
    kCmdTool12 = 32819,
    kCmdDrag = 32820,
    kCmdSelectObject = 32821,
    kCmdSelectText = 32822,
    kCmdSelectImage = 32823,
    kCmdRecognizeTool = 32824,
    kCmdFirstPage = 32825,
    kCmdPrevPage = 32826,
    kCmdNextPage = 32827,
    kCmdLastPage = 32828,
    kCmdCatalog = 32836,
    kCmdAnnotationSet = 32838,
    kCmdBackground = 32841,
    kCmdDomestic = 32842,
    kCmdAbroad = 32843,
    kCmdQuickNote = 32844,
    kCmdLiteratureNote = 32845,
    kCmdDeleteNote = 32846,
    kCmdPageNote = 32848,
    kCmdPenRectangle = 32849,
    kCmdDelete = 32900,
    kCmdAddNote = 32906,
    kCmdTextToWord = 32907,
    kCmdCopyText = 32908,
    kCmdImageToWord = 32909,
    kCmdCopyImage = 32910,
    kCmdRecognize = 32911,
    kCmdUpdateRecord = 32923,
    kCmdLocateInFolder = 32926,
    kCmdLocateOnDisk = 32927,
    kCmdLineTool = 32946,
    kCmdCurveTool = 32947,
    kCmdRectangleTool = 32948,
    kCmdEllipseTool = 32949,
    kCmdHighlight = 32950,
    kCmdSearchResults = 32970,
    kCmdBookmark = 32977,
    kCmdUnderline = 32978,
    kCmdExportNotes = 32979,
    kCmdImportance0 = 32983,
    kCmdPrint = 32785,
};

// Compared with what AnnotationKind returns: 1 picks the menu text for a highlight, 19 alone is
// enough to enable the delete-note command 32846.
constexpr int kKindHighlight = 1, kKindNote = 19;

struct ToolOf {
    UINT command;
    int tool;
};
// Read in both directions: OnToolCmd goes from command to reader tool, ToolCommand from tool to
// command. The pen rectangle has no row because it is also tool 9 and differs from 32948 only by
// the pen flag, so both functions treat it before they use the table.
constexpr ToolOf kTools[] = {
    {kCmdTool13, 13},       {kCmdTool12, 12},       {kCmdDrag, 0},          {kCmdSelectObject, 4},
    {kCmdSelectText, 1},    {kCmdSelectImage, 2},   {kCmdRecognizeTool, 3}, {kCmdLineTool, 5},
    {kCmdCurveTool, 6},     {kCmdRectangleTool, 9}, {kCmdEllipseTool, 10},
};

// True for 32818 to 32824, 32849 and 32946 to 32949. The page steps 32825 to 32828 follow the
// tools directly but are momentary commands that carry no tick. UpdateToolChecks builds the same
// set by hand, so a new tool has to enter both.
bool IsToolCheck(UINT id) {
    return (id >= kCmdTool13 && id <= kCmdRecognizeTool) || id == kCmdPenRectangle ||
           (id >= kCmdLineTool && id <= kCmdEllipseTool);
}

constexpr wchar_t kTextCopyFailed[] = L"可能由于文件问题，文本复制失败，请调整选择位置重试";
constexpr wchar_t kImageCopyFailed[] = L"可能由于文件问题，图片复制失败，请调整选择位置重试";

// Types the shell may open for button 16: documents, never programs, scripts or links.
bool IsDocumentType(const std::wstring& path) {
    // Entries must be lower case, since the extension is lowered before the comparison and a
    // capital here would never match.
    static const wchar_t* const kTypes[] = {L"pdf", L"caj", L"kdh", L"nh",  L"teb",  L"doc",  L"docx", L"rtf",
                                            L"odt", L"wps", L"txt", L"xls", L"xlsx", L"ods",  L"et",   L"ppt",
                                            L"pptx", L"odp", L"dps", L"epub", L"djvu", L"ps",  L"jpg",  L"jpeg",
                                            L"png", L"bmp", L"gif", L"tif", L"tiff"};
    // A dot counts only in the last path part. In C:\a.b\paper the last slash is at 6 and the last
    // dot at 4, so the dot belongs to the folder and the file has no type.
    const size_t slash = path.find_last_of(L"\\/");
    const size_t dot = path.rfind(L'.');
    if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash)) return false;
    // A name ending in a dot yields an empty extension, which equals no entry and is refused;
    // Paper.PDF becomes pdf and is accepted.
    std::wstring ext = path.substr(dot + 1);
    for (wchar_t& c : ext) c = static_cast<wchar_t>(std::towlower(c));
    return std::any_of(std::begin(kTypes), std::end(kTypes), [&](const wchar_t* t) { return ext == t; });
}

// A 16 x 16 item picture drawn in its colour: a page with lines (note items), a plus (add
// note), a marker stroke (highlight) or an underlined letter (underline).
enum class Glyph { NoteItem, AddNote, Highlight, Underline };
// The caller owns the returned bitmap. It is made compatible with the screen DC, because a new
// memory DC holds a monochrome bitmap and would give a picture without colours.
HBITMAP MenuBitmap(Glyph g) {
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bmp = CreateCompatibleBitmap(screen, 16, 16);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bmp);
    RECT all{0, 0, 16, 16};
    HBRUSH ground = CreateSolidBrush(RGB(0xF0, 0xF0, 0xF0));
    FillRect(dc, &all, ground);
    DeleteObject(ground);
    // The right and bottom edges are exclusive, as in FillRect: fill(7, 2, 9, 14) paints columns 7
    // and 8 and rows 2 to 13.
    auto fill = [&](int l, int t, int r, int b, COLORREF c) {
        RECT rc{l, t, r, b};
        HBRUSH br = CreateSolidBrush(c);
        FillRect(dc, &rc, br);
        DeleteObject(br);
    };
    switch (g) {
        case Glyph::NoteItem:
            fill(3, 1, 13, 15, RGB(60, 110, 180));
            // White one pixel inside the blue block leaves a one-pixel frame; the loop below then
            // draws its lines at y = 4, 7 and 10.
            fill(4, 2, 12, 14, RGB(255, 255, 255));
            for (int y = 4; y < 13; y += 3) fill(5, y, 11, y + 1, RGB(60, 110, 180));
            break;
        case Glyph::AddNote:
            fill(7, 2, 9, 14, RGB(30, 140, 60));
            fill(2, 7, 14, 9, RGB(30, 140, 60));
            break;
        case Glyph::Highlight:
            fill(1, 5, 15, 11, RGB(255, 230, 0));
            break;
        case Glyph::Underline:
            fill(4, 2, 6, 11, RGB(0, 102, 204));
            fill(10, 2, 12, 11, RGB(0, 102, 204));
            fill(4, 10, 12, 12, RGB(0, 102, 204));
            fill(2, 13, 14, 15, RGB(0, 102, 204));
            break;
    }
    // The bitmap has to leave the DC before it is handed out: GDI does not let a bitmap be
    // selected into two DCs, and the menu must be able to draw it.
    SelectObject(dc, old);
    DeleteDC(dc);
    return bmp;
}

// The item is appended first and then found again by its command id to receive the picture, so an
// id may occur only once in a menu built this way.
void AppendWithBitmap(HMENU menu, UINT id, const wchar_t* text, Glyph g) {
    AppendMenuW(menu, MF_STRING, id, text);
    // The menu keeps the picture for its life; one set is made for the process.
    static HBITMAP bitmaps[4] = {MenuBitmap(Glyph::NoteItem), MenuBitmap(Glyph::AddNote), MenuBitmap(Glyph::Highlight),
                                 MenuBitmap(Glyph::Underline)};
    MENUITEMINFOW mi{};
    mi.cbSize = sizeof mi;
    mi.fMask = MIIM_BITMAP;
    // The enum value is the array index, so the order of Glyph and the order of the bitmaps array
    // must stay the same.
    mi.hbmpItem = bitmaps[static_cast<int>(g)];
    SetMenuItemInfoW(menu, id, FALSE, &mi);
}

}  // namespace

// The inverse of OnToolCmd: tool 9 gives 32849 with the pen and 32948 without it. A tool missing
// from the table, such as 7, gives 0, which equals no command id.
UINT CViewLiterature::ToolCommand(int tool, bool pen) {
    if (tool == 9 && pen) return kCmdPenRectangle;
    for (const ToolOf& t : kTools)
        if (t.tool == tool) return t.command;
    return 0;
}

// Only the disabled ids are stored, so enabling an id that was never disabled changes nothing in
// the set. The frame is told on each call, even when the state stays the same.
void CViewLiterature::SetCommandEnabled(UINT id, bool enable) {
    if (enable) m_disabled.erase(id);
    else m_disabled.insert(id);
    CGlobalRes::Instance().NotifyFrameCommand(id, enable ? 1 : 0, false);
}

// Underline (32978) is deliberately not in this group: these six depend on selected text and on a
// layout that can show notes (0, 1 or 4), while underline needs the text only. Callers therefore
// set it separately.
void CViewLiterature::EnableNoteCommands(bool enable, bool update) {
    (void)update;
    for (UINT id : {kCmdBackground, kCmdDomestic, kCmdAbroad, kCmdQuickNote, kCmdAddNote, kCmdHighlight})
        SetCommandEnabled(id, enable);
}

// Covers the commands that depend on a document rather than on a selection; the note, underline
// and delete commands follow the selection elsewhere.
void CViewLiterature::EnableReadingCommands(bool flag) {
    std::vector<UINT> ids{kCmdPageNote, kCmdLiteratureNote, kCmdCatalog, kCmdAnnotationSet, 32912, 32833, 32834, 32835,
                          kCmdRecognize, kCmdPenRectangle, kCmdPrint};
    for (UINT id = 32829; id <= 32832; ++id) ids.push_back(id);
    for (UINT id = kCmdTool13; id <= kCmdLastPage; ++id) ids.push_back(id);
    for (UINT id = kCmdLineTool; id <= kCmdEllipseTool; ++id) ids.push_back(id);
    for (UINT id : ids) SetCommandEnabled(id, flag);
    // Runs after the general loop because it takes part of it back: with a document still open,
    // false leaves 32818 to 32823 and printing enabled, while the recognition tool, the page steps
    // and the drawing tools stay off.
    if (!flag && m_bOpened && m_spReader) {
        for (UINT id = kCmdTool13; id <= kCmdSelectImage; ++id) SetCommandEnabled(id, true);
        SetCommandEnabled(kCmdPrint, true);
    }
}

// Makes the tool ticks behave like radio buttons: at most the given id is ticked and the others
// are cleared, both in m_checked and in the frame. An id outside the set, such as 0, clears them
// all.
void CViewLiterature::UpdateToolChecks(UINT id) {
    std::vector<UINT> all{kCmdPenRectangle};
    for (UINT c = kCmdTool13; c <= kCmdRecognizeTool; ++c) all.push_back(c);
    for (UINT c = kCmdLineTool; c <= kCmdEllipseTool; ++c) all.push_back(c);
    for (UINT c : all) {
        const bool on = c == id;
        if (on) m_checked.insert(c);
        else m_checked.erase(c);
        CGlobalRes::Instance().PostCheckMenu(c, on ? 1 : 0);
    }
}

// Selected text enables commands only while the text tool (1) is active. Kinds 2 and 3 are just
// remembered, for OnContextMenu and OnCopyCmd to read later. In the layouts outside 0, 1 and 4 a
// text selection enables underline and leaves the note commands as they were.
void CViewLiterature::OnSelectionKind(int kind) {
    m_nSelKind = kind;
    if (kind == 0) {
        EnableNoteCommands(false, false);
        SetCommandEnabled(kCmdUnderline, false);
    } else if (kind == 1 && m_nTool == 1) {
        m_bTextSelected = true;
        if (m_nLayoutMode == 0 || m_nLayoutMode == 1 || m_nLayoutMode == 4) EnableNoteCommands(true, false);
        SetCommandEnabled(kCmdUnderline, true);
    }
}

// Takes the annotation (the reader's object) as the current one and tells the reader and
// the page-note pane; 32846 follows whether it carries a note.
void CViewLiterature::TakeCurrentAnnotation(IDispatch* annotation) {
    // The view keeps these three values and not the object itself, so a caller may release its
    // reference afterwards. The menu texts read the kind, and the delete command passes the id to
    // the note pane.
    m_nCurAnnotKind = AnnotationKind(annotation);
    m_sCurAnnotId = AnnotationId(annotation);
    m_nCurAnnotInteger = AnnotationInteger(annotation);
    Call(kReaderMarkCurrent, {com::LentObjectVariant(annotation), com::IntVariant(-1), com::IntVariant(0)});
    if (IMarginalia* pane = NotePane()) pane->SelectReaderObject(annotation);
    SetCommandEnabled(kCmdDeleteNote,
                      m_nCurAnnotKind == kKindNote || IsCommentAnnotation(m_spReader, annotation));
}

// Here kind is the phase of the call, not the selection kind: 1 brings the command states in line
// with the selection and shows nothing, 2 builds the menu, shows it and runs the choice. Other
// values only hide the float bar.
void CViewLiterature::OnContextMenu(int kind, int x, int y) {
    HideFloatBar();
    if (!m_spReader) return;
    if (kind == 1) {
        IntCall(kReaderCurrentPage);
        const bool noteLayout = m_nLayoutMode == 0 || m_nLayoutMode == 1 || m_nLayoutMode == 4;
        if (m_nSelKind == 0) {
            VARIANT r;
            VariantInit(&r);
            Call(kReaderObjectAt, {com::IntVariant(x), com::IntVariant(y)}, &r);
            // The pointer is borrowed from the variant, so it must be used before VariantClear
            // releases the object.
            if (IDispatch* a = com::ArgObject(r)) TakeCurrentAnnotation(a);
            VariantClear(&r);
            SetCommandEnabled(kCmdUnderline, false);
            EnableNoteCommands(false, true);
        } else if (m_nSelKind == 1) {
            SetCommandEnabled(kCmdUnderline, true);
            EnableNoteCommands(noteLayout, true);
        } else {
            SetCommandEnabled(kCmdUnderline, false);
            EnableNoteCommands(false, true);
        }
        return;
    }
    if (kind != 2) return;
    bool left = false;
    HMENU menu = BuildReaderMenu(m_nSelKind, POINT{x, y}, &left);
    // No menu means a selection kind outside 0 to 3. The reader's own-menu property is then set to
    // 1; after a menu of the view has been shown it is set back to 0.
    if (!menu) {
        Call(kReaderOwnMenu, {com::IntVariant(1)}, nullptr, DISPATCH_PROPERTYPUT);
        return;
    }
    POINT screen{x, y};
    // The point is relative to the reader's control, the first child of the host window. The
    // layout may place the host away from the view's left edge, so converting from the view's
    // window would shift the menu; that window is only the fallback.
    HWND control = m_hReaderHost ? GetWindow(m_hReaderHost, GW_CHILD) : nullptr;
    ClientToScreen(control ? control : m_hWnd, &screen);
    // TPM_RETURNCMD makes the call return the chosen id instead of sending WM_COMMAND, and 0 when
    // the menu is dismissed. The view therefore has to dispatch the choice itself, below.
    const UINT flags = TPM_RETURNCMD | (left ? TPM_LEFTBUTTON : TPM_RIGHTBUTTON);
    const int chosen = m_nSelKind == 1
                           ? CGlobalRes::Instance().TrackPopupMenu(menu, flags, screen.x, screen.y, nullptr)
                           : ::TrackPopupMenu(menu, flags, CGlobalRes::MenuPointX(screen.x, screen.y), screen.y, 0,
                                              m_hWnd, nullptr);
    // This also frees the importance submenu, but not the item pictures, which Windows leaves to
    // the program and which later menus use again.
    DestroyMenu(menu);
    Call(kReaderOwnMenu, {com::IntVariant(0)}, nullptr, DISPATCH_PROPERTYPUT);
    // Through the command table, so the rule of the temporary units holds for the menu too.
    if (chosen > 0) OnCommand(static_cast<UINT>(chosen), 0);
}

// The caller destroys the returned menu. Building it is not free of side effects: it may change
// the current annotation, tell the reader and the note pane about it, and change which commands
// are enabled. leftButton becomes true only for the short menus of an annotation found while
// nothing is selected.
HMENU CViewLiterature::BuildReaderMenu(int selectionKind, POINT at, bool* leftButton) {
    if (leftButton) *leftButton = false;
    // Tested before the menu is created, so the early return leaves no menu handle behind.
    if (selectionKind < 0 || selectionKind > 3) return nullptr;
    HMENU menu = CreatePopupMenu();
    auto item = [&](UINT id, const wchar_t* text, bool checked = false) {
        AppendMenuW(menu, MF_STRING | (checked ? MF_CHECKED : 0), id, text);
    };
    auto separator = [&] { AppendMenuW(menu, MF_SEPARATOR, 0, nullptr); };
    auto selected = [&]() -> IDispatch* {
        VARIANT r;
        VariantInit(&r);
        Call(kReaderSelectedAnnotation, {}, &r);
        IDispatch* a = com::ArgObject(r);
        // The extra reference keeps the object alive when VariantClear drops the variant's own.
        // Whoever gets a non-null result must release it.
        if (a) a->AddRef();
        VariantClear(&r);
        return a;
    };
    // 32846 is enabled exactly for a note or a commented annotation (TakeCurrentAnnotation).
    auto oneItem = [&] {
        // The note test comes first, so a highlight that carries a comment is offered as a note to
        // delete and only a bare one as a highlight. Both the enabled state and the kind must come
        // from a TakeCurrentAnnotation call made just before.
        if (IsCommandEnabled(kCmdDeleteNote)) item(kCmdDeleteNote, L"删除笔记");
        else if (m_nCurAnnotKind == kKindHighlight) item(kCmdDelete, L"删除高亮");
        else item(kCmdDelete, L"删除");
    };
    const bool noteLayout = m_nLayoutMode == 0 || m_nLayoutMode == 1 || m_nLayoutMode == 4;

    // Three steps: an annotation under the pointer wins, then the one the reader has selected, and
    // only when there is neither does the full reading menu appear.
    if (selectionKind == 0) {
        VARIANT r;
        VariantInit(&r);
        Call(kReaderObjectAt, {com::IntVariant(at.x), com::IntVariant(at.y)}, &r);
        IDispatch* here = com::ArgObject(r);
        if (here) {
            // Has to come before VariantClear, which may end the object's life, and before
            // oneItem, which reads the state set here.
            TakeCurrentAnnotation(here);
            VariantClear(&r);
            if (leftButton) *leftButton = true;
            oneItem();
            return menu;
        }
        VariantClear(&r);
        if (IDispatch* a = selected()) {
            TakeCurrentAnnotation(a);
            a->Release();
            if (leftButton) *leftButton = true;
            item(m_nCurAnnotKind == kKindNote ? kCmdDeleteNote : kCmdDelete,
                 m_nCurAnnotKind == kKindNote ? L"删除笔记" : L"删除");
            return menu;
        }
        if (noteLayout) item(kCmdPageNote, L"页面笔记", m_bNoteColumn);
        // Each pane's tick is one bit of the pane mask: bit 0 catalogue, bit 1 literature notes,
        // bit 2 search results, bit 3 annotation set. A mask of 5 (binary 0101) ticks the
        // catalogue and the search results.
        item(kCmdLiteratureNote, L"文献笔记", (m_nPaneMask >> 1) & 1);
        item(kCmdCatalog, L"文献目录", m_nPaneMask & 1);
        item(kCmdSearchResults, L"文内搜索结果", (m_nPaneMask >> 2) & 1);
        separator();
        item(kCmdAnnotationSet, L"标注集", (m_nPaneMask >> 3) & 1);
        separator();
        HMENU importance = CreatePopupMenu();
        static const wchar_t* const kLevels[6] = {L"零级", L"一级", L"二级", L"三级", L"四级", L"五级"};
        const std::wstring value = m_spLiterature ? m_spLiterature->sImportant : L"";
        // The stored importance is compared as decimal text: "3" ticks the fourth entry, 三级, whose
        // command is 32983 + 3 = 32986. Text such as "03" ticks none. The six ids 32983 to 32988
        // must stay consecutive.
        for (int i = 0; i < 6; ++i)
            AppendMenuW(importance, MF_STRING | (value == std::to_wstring(i) ? MF_CHECKED : 0), kCmdImportance0 + i,
                        kLevels[i]);
        // Once attached, the submenu belongs to the menu and goes with it, so it needs no
        // DestroyMenu of its own.
        AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(importance), L"重要度");
        separator();
        item(kCmdDrag, L"拖拽", m_nTool == 0);
        item(kCmdSelectObject, L"选择对象工具", m_nTool == 4);
        item(kCmdSelectText, L"选择文本", m_nTool == 1);
        item(kCmdSelectImage, L"选择图像", m_nTool == 2);
        separator();
        item(kCmdFirstPage, L"显示第一页");
        item(kCmdPrevPage, L"上一页");
        item(kCmdNextPage, L"下一页");
        item(kCmdLastPage, L"显示最后一页");
        separator();
        item(kCmdUpdateRecord, L"更新题录");
        item(kCmdExportNotes, L"导出文献笔记");
        separator();
        // Both items need a library item and its record. Items of the units TempRead and
        // BroswerImport get only the location on disk; the two names are compared letter for
        // letter, so their spelling must not be altered here alone.
        if (m_spItem && m_spLiterature) {
            if (m_spItem->sVunGuid != L"TempRead" && m_spItem->sVunGuid != L"BroswerImport")
                item(kCmdLocateInFolder, L"打开文献所在文献夹位置");
            item(kCmdLocateOnDisk, L"打开文献所在本地位置");
        }
        return menu;
    }
    if (selectionKind == 1) {
        // OnReaderCommand looks ids up among the selection searches too, so the entries offered
        // here are meant to be exactly those it can route to OnSearchSelection.
        for (const search_links::SSelectionSearch& search : search_links::kSelectionSearches)
            item(search.id, search.menuText);
        separator();
        SetCommandEnabled(kCmdUnderline, true);
        // Outside layouts 0, 1 and 4 the note items and the highlight are not added at all; the
        // text menu then holds the searches, underline, sending to Word and copy.
        if (noteLayout) {
            EnableNoteCommands(true, true);
            AppendWithBitmap(menu, kCmdBackground, L"背景及意义", Glyph::NoteItem);
            AppendWithBitmap(menu, kCmdDomestic, L"国内发展现状", Glyph::NoteItem);
            AppendWithBitmap(menu, kCmdAbroad, L"国外发展现状", Glyph::NoteItem);
            separator();
            AppendWithBitmap(menu, kCmdAddNote, L"添加笔记", Glyph::AddNote);
            separator();
            AppendWithBitmap(menu, kCmdQuickNote, L"快速添加笔记", Glyph::AddNote);
            AppendWithBitmap(menu, kCmdHighlight, L"高亮", Glyph::Highlight);
        }
        AppendWithBitmap(menu, kCmdUnderline, L"下划线", Glyph::Underline);
        separator();
        item(kCmdTextToWord, L"将选中内容添加到Word");
        separator();
        item(kCmdCopyText, L"复制");
        return menu;
    }
    if (selectionKind == 2) {
        item(kCmdImageToWord, L"发送图像到Word");
        item(kCmdRecognize, L"文字识别");
        separator();
        item(kCmdCopyImage, L"复制");
        return menu;
    }
    if (IDispatch* a = selected()) {
        TakeCurrentAnnotation(a);
        a->Release();
    }
    item(m_nCurAnnotKind == kKindNote ? kCmdDeleteNote : kCmdDelete, m_nCurAnnotKind == kKindNote ? L"删除笔记" : L"删除");
    return menu;
}

// Splits the commands by id range; an id that fits no branch is ignored. Delete (32900) lies
// outside the copy range 32907 to 32911 and is named separately, because OnCopyCmd handles it as
// well.
void CViewLiterature::OnReaderCommand(UINT id) {
    if ((id >= kCmdTool13 && id <= kCmdLastPage) || id == kCmdPenRectangle || (id >= kCmdLineTool && id <= kCmdEllipseTool))
        OnToolCmd(id);
    else if (id == kCmdDelete || (id >= kCmdTextToWord && id <= kCmdRecognize))
        OnCopyCmd(id);
    else if (id == kCmdBookmark)
        OnBookmarkCmd();
    else if (search_links::FindSelectionSearch(id))
        OnSearchSelection(id);
}

void CViewLiterature::StepPage(int page, int direction) {
    // The position in this array is the direction: 0 jump, 1 previous, 2 next, 3 first, 4 last.
    // The clamp keeps the index inside it, so -1 acts as a jump and 9 as last page.
    static const int kCodes[5] = {CLiteratureToolBar::kJumpToPage, CLiteratureToolBar::kPrevPage,
                                  CLiteratureToolBar::kNextPage, CLiteratureToolBar::kFirstPage,
                                  CLiteratureToolBar::kLastPage};
    OnPageRequest(page, kCodes[std::clamp(direction, 0, 4)]);
}

void CViewLiterature::OnToolCmd(UINT id) {
    if (!m_spReader) return;
    // The pen is dropped before every command and only the pen rectangle takes it up again.
    // Without this the plain rectangle, also tool 9, would keep drawing in pen mode after the pen
    // rectangle was used.
    Call(kReaderPen, {com::IntVariant(0)}, nullptr, DISPATCH_PROPERTYPUT);
    m_bPen = false;
    const bool facing = m_nLayoutMode == 2 || m_nLayoutMode == 3;
    if (id == kCmdPenRectangle) {
        Call(kReaderPen, {com::IntVariant(1)}, nullptr, DISPATCH_PROPERTYPUT);
        Call(kReaderTool, {com::IntVariant(9)}, nullptr, DISPATCH_PROPERTYPUT);
        m_nTool = 9;
        m_bPen = true;
    } else if (id == kCmdFirstPage) {
        StepPage(0, 3);
    } else if (id == kCmdLastPage) {
        StepPage(0, 4);
    } else if (id == kCmdPrevPage || id == kCmdNextPage) {
        // A spread is two pages: the facing layouts step twice.
        const int direction = id == kCmdPrevPage ? 1 : 2;
        StepPage(0, direction);
        if (facing) StepPage(0, direction);
    } else {
        for (const ToolOf& t : kTools)
            if (t.command == id) {
                Call(kReaderTool, {com::IntVariant(t.tool)}, nullptr, DISPATCH_PROPERTYPUT);
                m_nTool = t.tool;
            }
    }
    UpdateToolChecks(IsToolCheck(id) ? id : 0);
    m_bPenOff = !m_bPen;
    // Looked up with find so that a document without a saved state does not gain an entry. Where
    // one exists, it keeps the tool and the pen, the latter inverted as bPenOff.
    auto it = g_mapReadState.find(ReadStateKey(m_sObjGuid, m_sVunGuid));
    if (it != g_mapReadState.end()) {
        it->second.nTool = m_nTool;
        it->second.bPenOff = m_bPenOff ? 1 : 0;
    }
}

void CViewLiterature::OnCopyCmd(UINT id) {
    if (!m_spReader) return;
    auto failed = [&](const wchar_t* text) { MessageBoxW(m_hWnd, text, L"提示", MB_ICONINFORMATION); };
    switch (id) {
        case kCmdDelete:
            // Deletes by the id that TakeCurrentAnnotation stored last, through the note pane;
            // without a pane nothing is deleted. The delete-note command is switched off in either
            // case until another annotation is taken.
            if (IMarginalia* pane = NotePane()) pane->DeleteNote(m_sCurAnnotId, FALSE, 1);
            SetCommandEnabled(kCmdDeleteNote, false);
            return;
        case kCmdCopyText: {
            // With a picture selected the reader's copy is left as it is: the text rewriting below
            // empties the clipboard and would throw the picture away.
            if (m_nSelKind == 2) {
                if (FAILED(Call(kReaderCopy, {}))) failed(kImageCopyFailed);
                return;
            }
            // The reader fills the clipboard first, and the view then opens it to rewrite the
            // text. If another program holds the clipboard at that moment, the reader's copy stays
            // there with its line breaks.
            if (FAILED(Call(kReaderCopy, {}))) return failed(kTextCopyFailed);
            // The reader's text without its line breaks, as the clipboard's only content.
            if (!OpenClipboard(m_hWnd)) return;
            std::wstring text;
            // This handle belongs to the clipboard and must not be freed here. Its text is copied
            // out now because EmptyClipboard below destroys it.
            if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) {
                if (const auto* p = static_cast<const wchar_t*>(GlobalLock(h))) {
                    text = p;
                    GlobalUnlock(h);
                }
            }
            // Lines are joined without a space: "ab\r\ncd" becomes "abcd", while a lone \n stays.
            // Each search starts at the beginning again, so a pair that forms only through a
            // removal is found too.
            for (size_t at; (at = text.find(L"\r\n")) != std::wstring::npos;) text.erase(at, 2);
            // Besides clearing the old formats this makes the view's window the clipboard owner,
            // which SetClipboardData needs.
            EmptyClipboard();
            // The size is in bytes and includes the terminating zero: four characters take (4 + 1)
            // * 2 = 10 bytes.
            if (HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t))) {
                if (auto* p = static_cast<wchar_t*>(GlobalLock(mem))) {
                    std::copy(text.c_str(), text.c_str() + text.size() + 1, p);
                    GlobalUnlock(mem);
                    // After a successful call the system owns the memory and it must not be freed;
                    // only a failed one leaves it to this code.
                    if (!SetClipboardData(CF_UNICODETEXT, mem)) GlobalFree(mem);
                } else {
                    GlobalFree(mem);
                }
            }
            CloseClipboard();
            return;
        }
        case kCmdCopyImage:
            if (FAILED(Call(kReaderCopy, {}))) failed(kImageCopyFailed);
            return;
        case kCmdRecognize: {
            VARIANT r;
            VariantInit(&r);
            Call(kReaderPageText, {}, &r);
            VariantClear(&r);
            return;
        }
        default:
            return;  // sending to Word: the other share of the reading commands
    }
}

void CViewLiterature::OnBookmarkCmd() {
    if (!m_spReader) return;
    IDispatch* mark = nullptr;
    VARIANT out;
    VariantInit(&out);
    // The reader writes its bookmark object straight into mark through this by-reference variant.
    // The variant owns nothing, so it is not cleared; the reference received is released below,
    // and mark stays null if nothing was written.
    out.vt = VT_BYREF | VT_DISPATCH;
    out.ppdispVal = &mark;
    Call(kReaderBookmark, {com::IntVariant(0), out});
    if (mark) mark->Release();
}

void CViewLiterature::OnOpenWithDefaultApp() {
    // Without a record or a path the command does nothing and gives no message; a refused file
    // type, in contrast, is reported to the reader.
    if (!m_spLiterature || m_spLiterature->sPath.empty()) return;
    // Full texts come from sync and downloads: the shell opens documents only.
    if (!IsDocumentType(m_spLiterature->sPath)) {
        MessageBoxW(m_hWnd, L"该全文不是文档类型，不能以默认应用程序打开。", L"提示", MB_ICONINFORMATION);
        return;
    }
    ShellExecuteW(m_hWnd, L"Open", m_spLiterature->sPath.c_str(), nullptr, nullptr, SW_SHOWDEFAULT);
}

}  // namespace View
