// The preview page "预览" (template 201): a read-only rich edit (221) over the page, less 20
// pixels on every side, rebuilt each time the frame shows the page from the style as the other
// pages last wrote it (Preview.h). The member texts go in as plain text, never as rich text.

#include <cmath>

#include "Code/ShapeCraft/Pages.h"
#include "Code/ShapeCraft/Preview.h"
#include "Platform/Controls/AfxViews.h"

namespace shapecraft {
namespace {

class CReviewDlg : public CPropPage<CDialog> {
public:
    CReviewDlg() : CPropPage(201) {}

    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        RECT client{};
        GetClientRect(&client);
        const RECT r{client.left + 20, client.top + 20, client.right - 20, client.bottom - 20};
        m_box.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_READONLY | ES_AUTOVSCROLL | ES_MULTILINE, r, this, 221);
        m_box.SetBackgroundColor(FALSE, ::GetSysColor(COLOR_BTNFACE));
        CHARFORMAT2W cf{};
        cf.dwMask = CFM_FACE | CFM_SIZE | CFM_CHARSET | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_COLOR;
        std::wcscpy(cf.szFaceName, L"宋体");
        cf.yHeight = 200;
        cf.bCharSet = DEFAULT_CHARSET;
        cf.crTextColor = RGB(0, 0, 0);
        m_box.SetDefaultCharFormat(cf);
        return TRUE;
    }

    BOOL LoadFromStyle() override { return TRUE; }
    BOOL SaveToStyle() override { return TRUE; }
    BOOL Activate(int) override {
        RefreshPreview();
        return TRUE;
    }

private:
    void RefreshPreview() {
        if (!m_box.m_hWnd || !m_style) return;
        const std::vector<PreviewRun> runs = BuildPreview(*m_style);
        ::SetWindowTextW(m_box.m_hWnd, L"");
        // The list's Chinese font for everything after the heading.
        const literalstyle::Font& font = m_style->ref_list_layout().chinese_font();
        bool heading = true;
        for (const auto& run : runs) {
            const long end = m_box.GetTextLength();
            m_box.SetSel(end, end);
            CHARFORMAT2W cf{};
            cf.dwMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE;
            if (!heading) {
                cf.dwMask |= CFM_FACE | CFM_SIZE;
                const std::wstring face = Wide(font.name()).substr(0, LF_FACESIZE - 1);
                std::wcscpy(cf.szFaceName, face.c_str());
                cf.yHeight = static_cast<LONG>(std::fabs(font.size())) * 20;
            }
            cf.dwEffects = (run.bold ? CFE_BOLD : 0) | (run.italic ? CFE_ITALIC : 0) | (run.underline ? CFE_UNDERLINE : 0);
            m_box.SetSelectionCharFormat(cf);
            m_box.ReplaceSel(run.text.c_str());
            heading = false;
        }
        m_box.SetSel(0, 0);
        m_box.Invalidate(TRUE);
    }

    CRichEditCtrl m_box;
};

}  // namespace

std::shared_ptr<IPropInterface> MakeReviewPage() { return std::make_shared<CReviewDlg>(); }

}  // namespace shapecraft
