#include "Code/PaneWorks/NamedConst.h"

namespace Oru {

namespace {

struct SNamedConst {
    const wchar_t* name;
    int value;
};

const SNamedConst kConsts[] = {
    // Events (bit 23 has no name).
    {L"UIEVENT_MOUSEMOVE", 0x1},
    {L"UIEVENT_MOUSELEAVE", 0x2},
    {L"UIEVENT_MOUSEENTER", 0x4},
    {L"UIEVENT_MOUSEHOVER", 0x8},
    {L"UIEVENT_KEYDOWN", 0x10},
    {L"UIEVENT_KEYUP", 0x20},
    {L"UIEVENT_CHAR", 0x40},
    {L"UIEVENT_SYSKEY", 0x80},
    {L"UIEVENT_KILLFOCUS", 0x100},
    {L"UIEVENT_SETFOCUS", 0x200},
    {L"UIEVENT_LBUTTONDOWN", 0x400},
    {L"UIEVENT_LBUTTONUP", 0x800},
    {L"UIEVENT_RBUTTONDOWN", 0x1000},
    {L"UIEVENT_RBUTTONUP", 0x2000},
    {L"UIEVENT_DBLCLICK", 0x4000},
    {L"UIEVENT_CONTEXTMENU", 0x8000},
    {L"UIEVENT_VSCROLL", 0x10000},
    {L"UIEVENT_HSCROLL", 0x20000},
    {L"UIEVENT_SCROLLWHEEL", 0x40000},
    {L"UIEVENT_DRAWITEM", 0x80000},
    {L"UIEVENT_TIMER", 0x100000},
    {L"UIEVENT_TEXTCHANGED", 0x200000},
    {L"UIEVENT_NOTIFY", 0x400000},
    {L"UIEVENT_COMMAND", 0x1000000},
    {L"UIEVENT_RECT_CHANGED", 0x2000000},
    {L"UIEVENT_CHECK_ITEM_CHANGE", 0x4000000},
    {L"UIEVENT_COMBO_SEL_CHANGE", 0x8000000},
    // Draw states.
    {L"DRAWSTATE_FOCUSED", 0x1},
    {L"DRAWSTATE_SELECTED", 0x2},
    {L"DRAWSTATE_DISABLED", 0x4},
    {L"DRAWSTATE_HOT", 0x8},
    {L"DRAWSTATE_PUSHED", 0x10},
    {L"DRAWSTATE_CHECKED", 0x20},
    {L"DRAWSTATE_READONLY", 0x40},
    {L"DRAWSTATE_CAPTURED", 0x80},
    {L"DRAWSTATE_NORMAL", 0x100},
    // Alignments of AlignRect.
    {L"ALIGN_STRETCH", 0},
    {L"ALIGN_CENTER", 1},
    {L"ALIGN_LEFT", 2},
    {L"ALIGN_LEFTTOP", 3},
    {L"ALIGN_TOP", 4},
    {L"ALIGN_RIGHTTOP", 5},
    {L"ALIGN_RIGHT", 6},
    {L"ALIGN_RIGHTBOTTOM", 7},
    {L"ALIGN_BOTTOM", 8},
    {L"ALIGN_LEFTBOTTOM", 9},
    // Text formats.
    {L"DT_TOP", 0x0},
    {L"DT_LEFT", 0x0},
    {L"DT_CENTER", 0x1},
    {L"DT_RIGHT", 0x2},
    {L"DT_VCENTER", 0x4},
    {L"DT_BOTTOM", 0x8},
    {L"DT_WORDBREAK", 0x10},
    {L"DT_SINGLELINE", 0x20},
    {L"DT_EXPANDTABS", 0x40},
    {L"DT_TABSTOP", 0x80},
    {L"DT_NOCLIP", 0x100},
    {L"DT_EXTERNALLEADING", 0x200},
    {L"DT_CALCRECT", 0x400},
    {L"DT_NOPREFIX", 0x800},
    {L"DT_INTERNAL", 0x1000},
    {L"DT_EDITCONTROL", 0x2000},
    {L"DT_PATH_ELLIPSIS", 0x4000},
    {L"DT_END_ELLIPSIS", 0x8000},
    {L"DT_MODIFYSTRING", 0x10000},
    {L"DT_RTLREADING", 0x20000},
    {L"DT_WORD_ELLIPSIS", 0x40000},
    {L"DT_NOFULLWIDTHCHARBREAK", 0x80000},
    {L"DT_HIDEPREFIX", 0x100000},
    {L"DT_PREFIXONLY", 0x200000},
    // Cursors.
    {L"IDC_ARROW", 32512},
    {L"IDC_IBEAM", 32513},
    {L"IDC_WAIT", 32514},
    {L"IDC_CROSS", 32515},
    {L"IDC_UPARROW", 32516},
    {L"IDC_SIZE", 32640},
    {L"IDC_ICON", 32641},
    {L"IDC_SIZENWSE", 32642},
    {L"IDC_SIZENESW", 32643},
    {L"IDC_SIZEWE", 32644},
    {L"IDC_SIZENS", 32645},
    {L"IDC_SIZEALL", 32646},
    {L"IDC_NO", 32648},
    {L"IDC_HAND", 32649},
    {L"IDC_APPSTARTING", 32650},
    {L"IDC_HELP", 32651},
    // Icons.
    {L"IDI_APPLICATION", 32512},
    {L"IDI_HAND", 32513},
    {L"IDI_QUESTION", 32514},
    {L"IDI_EXCLAMATION", 32515},
    {L"IDI_ASTERISK", 32516},
    {L"IDI_WINLOGO", 32517},
    {L"IDI_WARNING", 32515},
    {L"IDI_ERROR", 32513},
    {L"IDI_INFORMATION", 32516},
    // Edit styles.
    {L"ES_LEFT", 0x0},
    {L"ES_CENTER", 0x1},
    {L"ES_RIGHT", 0x2},
    {L"ES_MULTILINE", 0x4},
    {L"ES_UPPERCASE", 0x8},
    {L"ES_LOWERCASE", 0x10},
    {L"ES_PASSWORD", 0x20},
    {L"ES_AUTOVSCROLL", 0x40},
    {L"ES_AUTOHSCROLL", 0x80},
    {L"ES_NOHIDESEL", 0x100},
    {L"ES_OEMCONVERT", 0x400},
    {L"ES_READONLY", 0x800},
    {L"ES_WANTRETURN", 0x1000},
    {L"ES_NUMBER", 0x2000},
    // Text-host property bits.
    {L"TXTBIT_RICHTEXT", 0x1},
    {L"TXTBIT_MULTILINE", 0x2},
    {L"TXTBIT_READONLY", 0x4},
    {L"TXTBIT_SHOWACCELERATOR", 0x8},
    {L"TXTBIT_USEPASSWORD", 0x10},
    {L"TXTBIT_HIDESELECTION", 0x20},
    {L"TXTBIT_SAVESELECTION", 0x40},
    {L"TXTBIT_AUTOWORDSEL", 0x80},
    {L"TXTBIT_VERTICAL", 0x100},
    {L"TXTBIT_SELBARCHANGE", 0x200},
    {L"TXTBIT_WORDWRAP", 0x400},
    {L"TXTBIT_ALLOWBEEP", 0x800},
    {L"TXTBIT_DISABLEDRAG", 0x1000},
    // Pen styles.
    {L"PS_SOLID", 0},
    {L"PS_DASH", 1},
    {L"PS_DOT", 2},
    {L"PS_DASHDOT", 3},
    {L"PS_DASHDOTDOT", 4},
    {L"PS_NULL", 5},
    {L"PS_INSIDEFRAME", 6},
};

}  // namespace

CNamedConstTable::CNamedConstTable() {
    for (const SNamedConst& c : kConsts) m_values.emplace(c.name, c.value);
}

CNamedConstTable& CNamedConstTable::Instance() {
    static CNamedConstTable table;
    return table;
}

int CNamedConstTable::Lookup(const std::wstring& name) const {
    auto it = m_values.find(name);
    return it == m_values.end() ? -1 : it->second;
}

}  // namespace Oru
