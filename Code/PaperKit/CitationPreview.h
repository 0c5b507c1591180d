#pragma once
// CitationPreview: the selected records of a unit as the entries of a reference list in the
// national standard's default style, in a read-only rich edit, followed by an empty line and
// the grey, right-aligned line naming the standard.
//
// Contract:
// - The default style is read once, when the pane is made; a style that is missing or cannot
//   be read (logged) formats nothing: the pane then shows the empty line and the closing line
//   only, and asks the data server for nothing.
// - ShowCitation keeps the unit and the GUIDs and shows one entry per record found, in the
//   GUIDs' ascending order, numbered 1, 2, 3 ... without holes (records not found take no
//   number); each pass reads each record once and prepares the style's name rules once.
// - A change notice of a shown record (its GUID compared without case) formats the list
//   again; a notice of any other record is ignored without a request.
// - Record texts go into the control as plain text, never as markup.
// - The observer is attached from construction to destruction, also while hidden.

#include <memory>
#include <set>
#include <string>

#include "Header/PaperKit/PaperKit.h"
#include "Header/Switchboard/IZyDataNotice.h"

namespace literalstyle {
class Style;
}

namespace paperkit {

// The closing line after the entries.
extern const wchar_t kCitationClosingLine[];

class CitationPreview : public ICitationPreview, public IZyDataNotice {
public:
    CitationPreview();
    ~CitationPreview() override;
    CitationPreview(const CitationPreview&) = delete;
    CitationPreview& operator=(const CitationPreview&) = delete;

    int Create(HWND parent) override;
    BOOL Move(const RECT* rect) override;
    BOOL Show(BOOL show) override;
    void ShowCitation(const std::wstring& vunGuid, std::set<std::wstring> literGuids) override;

    void OnUpdateLiteratureInfoNotice(std::shared_ptr<SLiteratureInfo> liter) override;

    HWND Window() const { return m_hWnd; }
    // The text the last pass built ("\r\n" between paragraphs).
    const std::wstring& Text() const { return m_text; }
    // Passes made and style preparations done since the pane was made.
    int Passes() const { return m_passes; }
    int Preparations() const { return m_preparations; }

private:
    void LoadDefaultStyle();
    void Display(const std::wstring& text);

    std::unique_ptr<literalstyle::Style> m_style;
    bool m_styleRead = false;
    std::set<std::wstring> m_literGuids;
    std::wstring m_vunGuid;
    HWND m_hWnd = nullptr;
    std::wstring m_text;
    int m_passes = 0;
    int m_preparations = 0;
};

}  // namespace paperkit
