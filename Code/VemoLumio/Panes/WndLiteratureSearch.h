#pragma once
// CWndLiteratureSearch: the side pane "文内搜索结果" (kind 3): the hits of the last in-text
// search as entries of the skin window 900120 under its counter line 900200, each entry a
// clone of template 80033 (a radio item of the entry container 900201, id = its index from 0)
// with the hit's text in the rich edit 800301, the keyword shown in red (case ignored), and
// "第%d页" in 800302. The counter reads "第0/%d条结果" until an entry is chosen, then
// "第%d/%d条结果" with the entry from 1. Choosing an entry tells the owner (1, the hit's
// index); the close control 900115 tells it (0, 0).
//
// Hit texts come from documents: they are set as plain text and never read as markup or as a
// format. Without the skin factory the pane stays empty. Everything runs on the window's
// thread.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Code/VemoLumio/Panes/PaneWindow.h"
#include "Header/PaneWorks/UIFactory.h"

// One hit of the in-text search, as the reading view hands it to the pane.
struct SSearchHit {
    std::wstring text;  // the hit's surroundings, without the "<H>" and "</H>" marks
    int page = 0;
    int index = 0;      // the hit's number in the reader's result, from 0
};

class CWndLiteratureSearch : public View::CPaneWindow {
public:
    static constexpr int kWindowId = 900120, kCounterId = 900200, kEntriesId = 900201, kEntryTemplate = 80033,
                         kEntryTextId = 800301, kEntryPageId = 800302, kCloseId = 900115;
    static constexpr COLORREF kKeywordColour = 255;  // red

    ~CWndLiteratureSearch() override;
    HWND Create(HWND parent) override { return CreatePaneWindow(parent); }
    void Clear() override;
    virtual HWND CreatePaneWindow(HWND parent);
    virtual void SetNotifyCallback(std::function<int(int code, int value)> callback) { m_fnNotify = std::move(callback); }
    void SetResults(const std::wstring& keyword, const std::vector<std::shared_ptr<SSearchHit>>& hits);
    // The user's choice of entry `index`: checks it and runs what a click does.
    bool PickEntry(int index);

    int HitCount() const { return m_nCount; }
    const std::map<int, std::shared_ptr<SSearchHit>>& Hits() const { return m_mapHits; }
    std::wstring CounterText();
    // The texts of entry `index` (its rich edit and its page line).
    std::wstring EntryText(int index, int control);
    HWND SkinWindow() const { return m_hSkin; }

protected:
    LRESULT OnPaneMessage(UINT msg, WPARAM wParam, LPARAM lParam, bool* handled) override;
    void OnPaneSize(int width, int height) override { FitChild(m_hSkin, width, height, 0); }

private:
    int OnSkinEvent(Oru::EVENTTYPE type, const std::shared_ptr<Oru::ICtrlUnit>& ctrl);
    std::shared_ptr<Oru::ICtrlUnit> Ctrl(int id);
    void SetCounter(int chosen);

    std::shared_ptr<Oru::IUIWindow> m_spSkin;
    HWND m_hSkin = nullptr;
    int m_nCount = 0;
    std::map<int, std::shared_ptr<SSearchHit>> m_mapHits;
    std::function<int(int, int)> m_fnNotify;
};
