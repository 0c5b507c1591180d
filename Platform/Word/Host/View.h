#pragma once
// What the host's window draws: the ribbon strip (tab headers, the active tab's groups with
// their buttons, images and labels), the active document's page (paragraphs in their fonts,
// superscript, alignment and indents, field results on a light shading or their codes while
// ShowCodes is on, the selection) and the task panes' place on the right.

#include "Platform/Word/Host/AddIns.h"

namespace vemo::platform::word::host {

constexpr int kTabRowHeight = 26;
constexpr int kRibbonHeight = 122;

struct ViewHit {
    int tab = -1;         // a tab header
    int item = -1;        // a ribbon control
    int position = -1;    // a document position
};

class View {
public:
    View(ApplicationObj* app, Ribbon* ribbon, AddInHost* host) : m_app(app), m_ribbon(ribbon), m_host(host) {}
    // Lays the ribbon out (control rectangles) for the client area.
    void Layout(HDC dc, const RECT& client);
    void Paint(HDC dc, const RECT& client);
    ViewHit HitTest(POINT p) const;
    int PaneWidth() const;

private:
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
};

}  // namespace vemo::platform::word::host
