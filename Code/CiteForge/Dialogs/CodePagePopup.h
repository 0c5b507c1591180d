#pragma once
// The text-encoding menu as a popup menu: the items of CodePageMenu built into a menu (the
// main entries, the separator 2048, "更多" with the five region submenus), the radio mark and
// the copy of a submenu choice kept on the menu as on the model, and tracking at a point
// whose x is clamped by ClampMenuX. The chosen code page arrives at the owner as the command
// id of WM_COMMAND; the owner passes it to Select.

#include <cstdint>
#include <string>

#include "Code/CiteForge/Compare/CodePageMenu.h"
#include "Code/CiteForge/Dialogs/DialogsExport.h"
#include "Platform/Windows.h"

namespace citeforge {

class CITEFORGE_DIALOG_API CCodePagePopup {
public:
    CCodePagePopup();
    explicit CCodePagePopup(uint32_t ansiCodePage);
    ~CCodePagePopup();
    CCodePagePopup(const CCodePagePopup&) = delete;
    CCodePagePopup& operator=(const CCodePagePopup&) = delete;

    void Select(uint32_t codePage);
    bool Lookup(uint32_t codePage, uint32_t& found, std::wstring& name) const;
    uint32_t Current() const;
    HMENU Menu() const { return m_menu; }
    // Tracks the menu at the screen point for `owner` (the choice comes as WM_COMMAND).
    void Track(HWND owner, int x, int y) const;

private:
    void Build();
    int MorePosition() const;

    CodePageMenu m_model;
    HMENU m_menu = nullptr;
    HMENU m_more = nullptr;
    HMENU m_regions[5] = {};
};

}  // namespace citeforge
