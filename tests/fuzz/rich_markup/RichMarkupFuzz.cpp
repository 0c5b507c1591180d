// The rich text control's bracket mark-up (UTF-8 input) as the control reads it, laid out in a
// 300-pixel box and painted: every text gives runs and pieces, never a crash or a hang. The
// seeds are the mark-up of the control's own tests.
#include <cstring>
#include <string>

#include "Code/PaneWorks/CtrlRichText.h"
#include "Platform/Gdi/Gdi.h"
#include "Platform/Text/Unicode.h"
#include "tests/fuzz/FuzzTarget.h"

using namespace Oru;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::wstring text = vemo::text::Utf8ToWide(std::string(reinterpret_cast<const char*>(data), size));
    auto control = CUIObjPool<CCtrlRichText>::Create();
    control->SetText(text.c_str());
    CCtrlRichText::AtomList runs;
    control->ParseMarkup(runs);
    runs.clear();
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 300, 200);
    HGDIOBJ old = SelectObject(dc, bitmap);
    control->EnsureLayout(dc, 0, 0, 300, 200);
    control->DrawContent(dc, RECT{0, 0, 300, 200}, 0);
    for (const auto& piece : control->Pieces())
        if (piece->text.empty()) __builtin_trap();  // a piece holds at least one character
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return 0;
}

extern "C" void VemoFuzzSeeds(void (*add)(const uint8_t* data, size_t size)) {
    const char* const seeds[] = {
        "[b]A[/b]B[i]C",
        "x[br][br]y",
        "[p]one[/p][p align=right]two[/p]",
        "[center]centred[/center] after",
        "[ B ][P x=1]para[a]link[/a][a href=\"http://example.org/a b\"]web[/a]",
        "[font height=20][font face=Arial]inner[/font]outer[/font]plain",
        "[font value=\"f:宋体,h:16,b:1\" color=255,0,96,0 id=@3]中文字符按字断行的一段文字[/font]",
        "a&lt;b&gt;c&amp;d &LT; &unknown; & lone &ampl t; &lsb;b&rsb;",
        "[a href=cmd:12]command[/a] and [a href=mailto:x@example.org]mail[/a]",
        "unclosed [b tag and text",
        "Supercalifragilisticexpialidocious words that wrap at the edge of the box 2026-12-17",
        "line one\r\nline two\r\n\r\nline four",
    };
    for (const char* s : seeds) add(reinterpret_cast<const uint8_t*>(s), std::strlen(s));
}
