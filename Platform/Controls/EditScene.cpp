// The edit scene: three edit controls in the probe's window.
#include "Platform/Controls/EditScene.h"

#include <cstdio>

#include "Platform/Controls/Clipboard.h"
#include "Platform/Controls/RichEdit.h"
#include "Platform/Controls/TextServ.h"
#include "Platform/Text/Unicode.h"

namespace vemo::platform::controls {
namespace {

// The rect holds edges in the parent's client area, not a size; CreateEditScene does the
// subtraction, so {20, 20, 220, 46} becomes a control 200 wide and 26 high.
struct Item {
    int id;
    LPCWSTR cls;
    DWORD style;
    RECT rect;
};
const Item kItems[] = {
    {1, WC_EDITW, ES_AUTOHSCROLL, {20, 20, 220, 46}},
    {2, WC_EDITW, ES_AUTOHSCROLL | ES_PASSWORD, {20, 56, 220, 82}},
    {3, RICHEDIT_CLASSW, ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL, {20, 92, 380, 280}},
};

HFONT SceneFont() {
    // Made on the first call and then shared by the controls. WM_SETFONT does not hand over
    // ownership, so the font has to outlive them and is not deleted here. The negative height asks
    // for characters 14 high, not for a cell of 14.
    static HFONT font = CreateFontW(-14, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, GB2312_CHARSET, OUT_DEFAULT_PRECIS,
                                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"微软雅黑");
    return font;
}

std::string Escaped(const std::wstring& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        // A CR, an LF and the pair CR LF each give one escaped break: the LF after a CR is
        // skipped, so "a", CR, LF, "b" is written as a\nb.
        if (c == L'\r') {
            out += "\\n";
            if (i + 1 < text.size() && text[i + 1] == L'\n') ++i;
        } else if (c == L'\n') {
            out += "\\n";
        } else if (c == L'\\') {
            out += "\\\\";
        } else if (c == L'\t') {
            out += "\\t";
        } else {
            out += vemo::text::WideToUtf8(std::wstring_view(&c, 1));
        }
    }
    return out;
}

// The whole file in memory and how far it has been read. It lives on CreateEditScene's stack,
// which is enough because SendMessageW returns after the streaming is done.
struct FileSource {
    std::string bytes;
    size_t at = 0;
};

DWORD CALLBACK ReadFileSource(DWORD_PTR cookie, LPBYTE buf, LONG cb, LONG* pcb) {
    auto* s = reinterpret_cast<FileSource*>(cookie);
    // Gives out what is left at most. Ten bytes read with a cb of 4 come as 4, 4, 2 and then 0,
    // and the count of 0 ends the stream; the return value 0 means no error.
    const size_t n = std::min<size_t>(static_cast<size_t>(cb), s->bytes.size() - s->at);
    std::memcpy(buf, s->bytes.data() + s->at, n);
    s->at += n;
    *pcb = static_cast<LONG>(n);
    return 0;
}

}  // namespace

bool CreateEditScene(HWND parent, const std::wstring& rtfFile) {
    // Must come before the loop, since CreateWindowExW fails for a class that is not registered.
    RegisterEditClasses();
    HWND first = nullptr;
    for (const Item& it : kItems) {
        HWND h = CreateWindowExW(0, it.cls, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | it.style, it.rect.left, it.rect.top,
                                 it.rect.right - it.rect.left, it.rect.bottom - it.rect.top, parent,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(it.id)), nullptr, nullptr);
        if (!h) return false;
        SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(SceneFont()), FALSE);
        if (it.id == 1) first = h;
        if (it.id == 3) {
            if (!rtfFile.empty()) {
                FileSource src;
                FILE* f = std::fopen(vemo::text::WideToUtf8(rtfFile).c_str(), "rb");
                if (!f) return false;
                char buf[65536];
                size_t n;
                while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) src.bytes.append(buf, n);
                std::fclose(f);
                EDITSTREAM es{};
                es.dwCookie = reinterpret_cast<DWORD_PTR>(&src);
                es.pfnCallback = ReadFileSource;
                SendMessageW(h, EM_STREAMIN, SF_RTF, reinterpret_cast<LPARAM>(&es));
            }
            // Set after the RTF is streamed in, so that the loading itself is not reported to the
            // parent as a change.
            SendMessageW(h, EM_SETEVENTMASK, 0, ENM_CHANGE);
        }
    }
    SetFocus(first);
    return true;
}

void DrawEditSceneGround(HDC dc, const RECT& client) {
    HBRUSH ground = CreateSolidBrush(RGB(230, 232, 236));
    FillRect(dc, &client, ground);
    DeleteObject(ground);
    HBRUSH frame = CreateSolidBrush(RGB(90, 90, 90));
    for (const Item& it : kItems) {
        // One pixel larger on each side, so that the line falls outside the control: {20, 20, 220,
        // 46} is framed by {19, 19, 221, 47}.
        RECT r{it.rect.left - 1, it.rect.top - 1, it.rect.right + 1, it.rect.bottom + 1};
        FrameRect(dc, &r, frame);
    }
    DeleteObject(frame);
}

std::string EditSceneDump(HWND parent) {
    std::string out;
    for (const Item& it : kItems) {
        HWND h = GetDlgItem(parent, it.id);
        if (!h) continue;
        const int n = GetWindowTextLengthW(h);
        // One character more than the text, for the NUL that GetWindowTextW writes; resizing to
        // the count it returns drops that NUL again.
        std::wstring text(static_cast<size_t>(n) + 1, L'\0');
        text.resize(static_cast<size_t>(GetWindowTextW(h, text.data(), n + 1)));
        out += std::to_string(it.id) + "\t" + Escaped(text) + "\n";
        if (it.id == 3) {
            out += "runs";
            for (const TextRun& r : TextRunsOfWindow(h)) {
                char field[64];
                // A bold red run of five characters at the start gives a tab and "0,5,#FF0000,b".
                std::snprintf(field, sizeof field, "\t%d,%d,#%02X%02X%02X%s%s", static_cast<int>(r.start), static_cast<int>(r.length),
                              GetRValue(r.color), GetGValue(r.color), GetBValue(r.color), r.bold ? ",b" : "", r.underline ? ",u" : "");
                out += field;
            }
            out += "\n";
        }
    }
    out += "clipboard\t" + Escaped(ClipboardText()) + "\n";
    return out;
}

}  // namespace vemo::platform::controls
