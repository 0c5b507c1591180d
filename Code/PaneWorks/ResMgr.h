#pragma once
// One loaded skin. The XML document's root "Root" holds up to four sections, read once each
// and in this order: "ResourcePack" (packs of colours, strings, fonts, images and GIFs),
// "DrawObjects", "Widgets" (control templates) and "Windows"; a section written before one
// already found is not read, and only the first section of each name counts. Everything is
// built at load and filed by id (a later id replaces an earlier one); lookups of resources
// search only the pack with the lowest id.
//
// A skin that does not parse or has no "Root" leaves the manager empty (the load is logged);
// an empty manager answers every lookup with an empty result. So does a load that runs out of
// memory: it is logged and fails, it never ends the process.
//
// One load (the sections, or one window built later from the skin file) builds at most
// kMaxLoadControls controls, counting every element, every "@id" clone with all its children
// and every "repeat" copy; an element that would pass the allowance is left out and logged,
// as is a "repeat" above kMaxRepeat. A few bytes of skin thus never ask for millions of
// controls.

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

#include "Code/PaneWorks/ResHolder.h"
#include "Code/PaneWorks/ResImage.h"
#include "Code/PaneWorks/SkinElements.h"
#include "Header/PaneWorks/PaneWorksExport.h"
#include "Header/PaneWorks/UIFactory.h"
#include "Platform/Xml/Markup.h"

namespace Oru {

class PANEWORKS_API CUIResMgr : public IResManager {
public:
    CUIResMgr() = default;
    virtual ~CUIResMgr();
    CUIResMgr(const CUIResMgr&) = delete;
    CUIResMgr& operator=(const CUIResMgr&) = delete;

    BOOL InitFromXMlFile(const std::wstring& path, IUINotifyEventCallback* callback);
    BOOL InitFromDOC(const std::wstring& text, IUINotifyEventCallback* callback);
    // The document positioned on "Root"; always TRUE.
    BOOL LoadSections(CMarkup& doc, IUINotifyEventCallback* callback);

    // The document positioned on a pack element.
    void AddResourcePack(CMarkup& doc);
    std::shared_ptr<CResHolder> NewResHolder(int id, const std::wstring& path, int type);
    // The document positioned on a control element; "@id" gives a clone of template id.
    std::shared_ptr<ICtrlUnit> NewWidget(CMarkup& doc);
    // The document positioned on a child of "Windows"; empty unless it is a "Window".
    std::shared_ptr<IUIWindow> BuildWindow(CMarkup& doc);
    // The window with that id (built from the skin file on a miss), or a new one made from it;
    // the callback is stored in the result.
    std::shared_ptr<IUIWindow> GetWindow(int id, IUINotifyEventCallback* callback, BOOL newInstance);

    std::shared_ptr<ICtrlUnit> GetWidgetTemplate(int id) const;
    std::shared_ptr<IUIDraw> GetDrawObject(int id) const;
    // Draw sets of controls without "draw" (kinds 6 and below), made once per kind.
    std::shared_ptr<CUIDrawSet> GetDefaultDrawSet(int kind);
    std::shared_ptr<CResFont> GetDefaultFont();

    std::shared_ptr<CResColor> GetColorRes(int id, int reserved = 0) const;
    std::shared_ptr<CResString> GetStringRes(int id, int reserved = 0) const;
    std::shared_ptr<CResFont> GetFontRes(int id, int reserved = 0) const;
    std::shared_ptr<CResImage> GetImageRes(int id, int reserved = 0) const;
    std::shared_ptr<CResGifImage> GetGifRes(int id, int reserved = 0) const;
    // "@" and a decimal id.
    std::shared_ptr<CResColor> GetColorRes(const std::wstring& ref) const;
    std::shared_ptr<CResString> GetStringRes(const std::wstring& ref) const;
    std::shared_ptr<CResFont> GetFontRes(const std::wstring& ref) const;
    std::shared_ptr<CResImage> GetImageRes(const std::wstring& ref) const;
    std::shared_ptr<CResGifImage> GetGifRes(const std::wstring& ref) const;

    BOOL AddResource(int resId, const wchar_t* value, int kind, int packId) override;

    const std::map<int, std::shared_ptr<CResHolder>>& Packs() const { return m_packs; }
    const std::map<int, std::shared_ptr<IUIDraw>>& DrawObjects() const { return m_draws; }
    const std::map<int, std::shared_ptr<ICtrlUnit>>& Widgets() const { return m_widgets; }
    const std::map<int, std::shared_ptr<IUIWindow>>& Windows() const { return m_windows; }
    const std::wstring& SkinPath() const { return m_skinPath; }
    // Whether the last load of the skin read its sections.
    bool Loaded() const { return m_loaded; }
    // The last position text read in this load (controls without "pos" take it).
    std::wstring& LastPosText() { return m_lastPos; }

    static constexpr size_t kMaxLoadControls = 100000;
    static constexpr int kMaxRepeat = 10000;
    // Takes `count` controls from this load's allowance: false when less is left (logged
    // once a load, with the function of the element left out).
    bool TakeControls(size_t count, const wchar_t* function);
    // Controls in a tree: the control and all its descendants.
    static size_t TreeSize(const ICtrlUnit* ctrl);

private:
    CResHolder* LowestPack() const;
    // Runs one load step with a fresh allowance; an allocation failure is logged under
    // `function` with `what`, gives FALSE and, with clearOnFailure, empties the manager.
    template <class Step>
    BOOL GuardedLoad(const wchar_t* function, const std::wstring& what, bool clearOnFailure, Step step);
    void Clear();
    size_t TemplateSize(const std::shared_ptr<ICtrlUnit>& tmpl);

    std::map<int, std::shared_ptr<CResHolder>> m_packs;
    std::map<int, std::shared_ptr<IUIDraw>> m_draws;
    std::map<int, std::shared_ptr<CUIDrawSet>> m_defaultSets;
    std::map<int, std::shared_ptr<IUIWindow>> m_windows;
    std::map<int, std::shared_ptr<ICtrlUnit>> m_widgets;
    std::shared_ptr<CResFont> m_defaultFont;
    std::wstring m_skinPath;
    std::wstring m_lastPos;
    bool m_loaded = false;
    size_t m_controlsLeft = kMaxLoadControls;
    bool m_refusedLogged = false;
    // Sizes of the templates cloned in this load (each kept alive while it is remembered).
    std::unordered_map<const ICtrlUnit*, std::pair<std::shared_ptr<ICtrlUnit>, size_t>> m_templateSizes;
};

}  // namespace Oru
