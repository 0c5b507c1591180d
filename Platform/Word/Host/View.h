#pragma once
// What the host's window draws: the ribbon strip (tab headers, the active tab's groups with
// their buttons, images and labels), the active document's page (paragraphs in their fonts,
// superscript, alignment and indents, hyperlinks underlined in blue unless their text has a
// colour of its own, field results on a light shading or their codes while ShowCodes is on,
// the selection) and the task panes' place on the right. Versions that offer
// command bars (below "12.0") show their visible bars, one row each, in the ribbon's place:
// buttons by their style (icon, caption, icon and caption beside or below), pictures drawn
// through their masks (white in the mask leaves the bar's ground), a group line before a
// button that begins a group, hidden buttons left out, disabled captions grey.

#include <memory>

#include "Platform/Word/CommandBars.h"
#include "Platform/Word/Host/AddIns.h"

namespace vemo::platform::word::host {

constexpr int kTabRowHeight = 26;
constexpr int kRibbonHeight = 122;

struct ViewHit {
    int tab = -1;         // a tab header
    int item = -1;        // a ribbon control
    int position = -1;    // a document position
    std::shared_ptr<ButtonState> barButton;  // a command-bar button
};

class View {
public:
    View(ApplicationObj* app, Ribbon* ribbon, AddInHost* host) : m_app(app), m_ribbon(ribbon), m_host(host) {}
    // Lays the ribbon out (control rectangles) for the client area.
    void Layout(HDC dc, const RECT& client);
    void Paint(HDC dc, const RECT& client);
    ViewHit HitTest(POINT p) const;
    int PaneWidth() const;
    // Where the document (and the task panes) begin: below the ribbon or the command bars.
    int TopHeight() const;

private:
    // The bars shown, when this version offers command bars; else null.
    CommandBarSet* ShownBars() const;
    void LayoutBars(HDC dc, const RECT& client);
    void PaintBars(HDC dc, const RECT& client);
    void PaintRibbon(HDC dc, const RECT& client);
    void PaintDocument(HDC dc, const RECT& area);

    ApplicationObj* m_app;
    Ribbon* m_ribbon;
    AddInHost* m_host;
    // Document positions drawn: one box per character for hit tests.
    struct CharBox {
        RECT rect;
        int position;
    };
    std::vector<CharBox> m_boxes;
    struct BarButtonBox {
        RECT rect;
        std::shared_ptr<ButtonState> button;
        bool groupLine;
    };
    std::vector<BarButtonBox> m_barButtons;
    std::vector<RECT> m_barRows;
};

}  // namespace vemo::platform::word::host
