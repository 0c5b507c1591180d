/*
 * Builds a skin from an XML document and answers lookups for its parts. Both Init methods parse
 * the document, step to "Root" and hand it to LoadSections inside GuardedLoad, which renews the
 * control allowance and turns a failed allocation into FALSE. LoadSections fills the maps in an
 * order that lets later sections refer to earlier ones: packs, draw objects, widgets, windows.
 * NewWidget charges a control or clone to the shared allowance before making it. GetWindow goes
 * back to the skin file for a window missing from the map, so it relies on the path kept by
 * InitFromXMlFile.
 */
#include "Code/PaneWorks/ResMgr.h"

#include <new>
#include <string>

#include "Code/PaneWorks/CtrlContainer.h"
#include "Code/PaneWorks/DrawObjects.h"
#include "Code/PaneWorks/EngineLog.h"
#include "Code/PaneWorks/ValueText.h"

namespace Oru {

CUIResMgr::~CUIResMgr() = default;

// Starts the step with a full allowance and an unset log flag, so one load's controls do not count
// against the next. Only std::bad_alloc is caught; other exceptions pass through. A step that
// returns FALSE by itself does not lead to Clear, so whatever was filed before stays.
template <class Step>
BOOL CUIResMgr::GuardedLoad(const wchar_t* function, const std::wstring& what, bool clearOnFailure, Step step) {
    m_controlsLeft = kMaxLoadControls;
    m_refusedLogged = false;
    m_templateSizes.clear();
    BOOL ok = FALSE;
    try {
        ok = step();
    } catch (const std::bad_alloc&) {
        ok = FALSE;
        m_templateSizes.clear();
        // Unwinding has already destroyed the step's locals, the parsed document among them, when
        // the half-filled maps are dropped here.
        if (clearOnFailure) Clear();
        EngineLog(L"DUIResMgr", function, __LINE__, 3, L"out of memory loading %s", what.c_str());
    }
    m_templateSizes.clear();
    return ok;
}

// Leaves m_skinPath and m_defaultFont alone: GetWindow can still read the file again, and the
// default font does not come from the skin.
void CUIResMgr::Clear() {
    m_templateSizes.clear();
    m_windows.clear();
    m_widgets.clear();
    m_draws.clear();
    m_defaultSets.clear();
    m_packs.clear();
    m_lastPos.clear();
    m_loaded = false;
}

BOOL CUIResMgr::InitFromXMlFile(const std::wstring& path, IUINotifyEventCallback* callback) {
    return GuardedLoad(L"Oru::CUIResMgr::InitFromXMlFile", path, true, [&]() -> BOOL {
        CMarkup doc;
        if (!doc.Load(path)) {
            EngineLog(L"DUIResMgr", L"Oru::CUIResMgr::InitFromXMlFile", __LINE__, 3, L"load  failed %s", path.c_str());
            return FALSE;
        }
        // Kept once the file parses, before "Root" is looked for; GetWindow loads this same path
        // on a miss.
        m_skinPath = path;
        if (!doc.FindElem(L"Root")) {
            EngineLog(L"DUIResMgr", L"Oru::CUIResMgr::InitFromXMlFile", __LINE__, 3, L"xml no root item %s",
                      path.c_str());
            return FALSE;
        }
        return LoadSections(doc, callback);
    });
}

// A text has no path, so the guard logs an empty name and m_skinPath stays as it was.
BOOL CUIResMgr::InitFromDOC(const std::wstring& text, IUINotifyEventCallback* callback) {
    return GuardedLoad(L"Oru::CUIResMgr::InitFromDOC", std::wstring(), true, [&]() -> BOOL {
        CMarkup doc;
        if (!doc.SetDoc(text)) {
            EngineLog(L"DUIResMgr", L"Oru::CUIResMgr::InitFromDOC", __LINE__, 3, L"SetDoc  failed ");
            return FALSE;
        }
        if (!doc.FindElem(L"Root")) {
            EngineLog(L"DUIResMgr", L"Oru::CUIResMgr::InitFromDOC", __LINE__, 3, L"xml no root item ");
            return FALSE;
        }
        return LoadSections(doc, callback);
    });
}

// All or nothing: with 5 left, a request for 8 takes nothing, and a later request for 3 still
// succeeds and leaves 2. Comparing before subtracting keeps the unsigned counter from wrapping
// below zero.
bool CUIResMgr::TakeControls(size_t count, const wchar_t* function) {
    if (count <= m_controlsLeft) {
        m_controlsLeft -= count;
        return true;
    }
    if (!m_refusedLogged) {
        m_refusedLogged = true;
        const std::wstring limit = std::to_wstring(kMaxLoadControls);
        EngineLog(L"DUIResMgr", function, __LINE__, 3, L"skin builds more than %s controls, the rest is left out",
                  limit.c_str());
    }
    return false;
}

// Recurses through CCtrlContainer children only; any other control counts as 1 and null as 0. A
// container holding two plain controls gives 3.
size_t CUIResMgr::TreeSize(const ICtrlUnit* ctrl) {
    if (!ctrl) return 0;
    size_t n = 1;
    if (auto* box = dynamic_cast<const CCtrlContainer*>(ctrl))
        for (const auto& child : box->Children()) n += TreeSize(child.get());
    return n;
}

// Measures a template once per load, so many clones of a big template do not walk its tree each
// time. The entry holds a shared_ptr because the key is a bare address: if a later id replaced the
// template and freed it, a new control could get the same address and inherit the wrong size.
size_t CUIResMgr::TemplateSize(const std::shared_ptr<ICtrlUnit>& tmpl) {
    auto it = m_templateSizes.find(tmpl.get());
    if (it == m_templateSizes.end()) it = m_templateSizes.emplace(tmpl.get(), std::make_pair(tmpl, TreeSize(tmpl.get()))).first;
    return it->second.second;
}

// Adds to the maps without clearing them first, so a second load merges with the earlier one by
// id. Called directly instead of through an Init method, it runs on what is left of the allowance
// and lets bad_alloc out.
BOOL CUIResMgr::LoadSections(CMarkup& doc, IUINotifyEventCallback* callback) {
    // A position remembered from an earlier load must not reach this one's first control without
    // "pos".
    m_lastPos.clear();
    doc.IntoElem();
    if (doc.FindElem(L"ResourcePack")) {
        doc.IntoElem();
        while (doc.FindElem()) AddResourcePack(doc);
        doc.OutOfElem();
    }
    // Called between packs and draw objects, so resources the callback adds through AddResource
    // are in place before anything that refers to them is read.
    if (callback) callback->OnLoadResource(this);
    if (doc.FindElem(L"DrawObjects")) {
        doc.IntoElem();
        while (doc.FindElem()) {
            const std::wstring kind = doc.GetTagName();
            const std::wstring id = doc.GetAttrib(L"id");
            const std::wstring val = doc.GetAttrib(L"val");
            std::shared_ptr<IUIDraw> draw = IUIDraw::NewUIDraw(kind);
            if (!draw) continue;
            // With a "val" the object is filed under the element's own id and InitFromXml is not
            // run; without one, InitFromXml runs first because the key comes from GetID
            // afterwards.
            if (!val.empty()) {
                m_draws[ReadDecimal(id)] = draw;
            } else {
                draw->InitFromXml(doc, this);
                m_draws[draw->GetID()] = draw;
            }
        }
        doc.OutOfElem();
    }
    if (doc.FindElem(L"Widgets")) {
        doc.IntoElem();
        while (doc.FindElem()) NewWidget(doc);
        doc.OutOfElem();
    }
    if (doc.FindElem(L"Windows")) {
        doc.IntoElem();
        while (doc.FindElem()) BuildWindow(doc);
        doc.OutOfElem();
    }
    m_loaded = true;
    return TRUE;
}

void CUIResMgr::AddResourcePack(CMarkup& doc) {
    std::shared_ptr<CResHolder> pack =
        NewResHolder(ReadDecimal(doc.GetAttrib(L"id")), doc.GetAttrib(L"respath"), ReadDecimal(doc.GetAttrib(L"restype")));
    doc.IntoElem();
    while (doc.FindElem()) {
        const std::wstring val = doc.GetAttrib(L"val");
        // A missing or empty "val" arrives as an empty string, not as null.
        pack->AddResource(doc.GetTagName(), doc.GetAttrib(L"id"), val.c_str());
    }
    doc.OutOfElem();
}

// The pack is in the map before it has resources; a pack with the same id is replaced as a whole,
// not merged.
std::shared_ptr<CResHolder> CUIResMgr::NewResHolder(int id, const std::wstring& path, int type) {
    auto pack = std::make_shared<CResHolder>();
    pack->SetPackPath(path);
    pack->SetPackType(type);
    m_packs[id] = pack;
    return pack;
}

std::shared_ptr<ICtrlUnit> CUIResMgr::NewWidget(CMarkup& doc) {
    const std::wstring id = doc.GetAttrib(L"id");
    if (!id.empty() && id[0] == L'@') {
        std::shared_ptr<ICtrlUnit> tmpl = GetWidgetTemplate(ReadDecimal(id.c_str() + 1));
        auto* skin = dynamic_cast<ISkinCtrl*>(tmpl.get());
        // The whole tree is paid for before CloneCtrl, so a refused clone allocates nothing. This
        // stops nested templates from exploding: if each level clones the previous one ten times,
        // five levels already pass 100000 controls.
        if (!skin || !TakeControls(TemplateSize(tmpl), L"Oru::CUIResMgr::NewWidget")) return nullptr;
        return skin->CloneCtrl();
    }
    // Charged before the type is looked up, so an element of unknown type uses up one control too.
    if (!TakeControls(1, L"Oru::CUIResMgr::NewWidget")) return nullptr;
    const std::wstring type = TrimText(doc.GetTagName());
    std::shared_ptr<ICtrlUnit> ctrl = NewCtrlOfType(type);
    auto* skin = dynamic_cast<ISkinCtrl*>(ctrl.get());
    if (!skin) {
        EngineLog(L"DUIResMgr", L"Oru::CUIResMgr::NewWidget", __LINE__, 0, L"Unknown Type %s", type.c_str());
        return nullptr;
    }
    skin->ReadSkinElement(doc, this);
    // Filed only after its element has been read, so an "@id" met during that read cannot find the
    // control being built and clone it into itself. Clones return earlier and are not filed here.
    if (ctrl->GetID() != -1) m_widgets[ctrl->GetID()] = ctrl;
    return ctrl;
}

std::shared_ptr<IUIWindow> CUIResMgr::BuildWindow(CMarkup& doc) {
    if (!EqualsNoCase(doc.GetTagName(), L"Window")) return nullptr;
    std::shared_ptr<IUIWindow> window = NewSkinWindow();
    auto* skin = dynamic_cast<ISkinWindow*>(window.get());
    if (!skin) return nullptr;
    skin->InitFromXml(doc, this);
    // The id is known only after InitFromXml; a window with the same id is replaced.
    m_windows[window->GetID()] = window;
    return window;
}

// With newInstance the filed window serves as a model: the clone is not filed, and only the clone
// gets the callback. Otherwise callers asking for the same id share one window, and the latest
// callback replaces the one before.
std::shared_ptr<IUIWindow> CUIResMgr::GetWindow(int id, IUINotifyEventCallback* callback, BOOL newInstance) {
    auto it = m_windows.find(id);
    if (it == m_windows.end()) {
        // clearOnFailure is false: running out of memory on one window must not throw away the
        // skin already loaded.
        const BOOL built = GuardedLoad(L"Oru::CUIResMgr::GetWindow", m_skinPath, false, [&]() -> BOOL {
            CMarkup doc;
            if (!doc.Load(m_skinPath) || !doc.FindElem(L"Root")) {
                EngineLog(L"DUIResMgr", L"Oru::CUIResMgr::GetWindow", __LINE__, 3, L"load  failed %s", m_skinPath.c_str());
                return FALSE;
            }
            doc.IntoElem();
            if (doc.FindElem(L"Windows")) {
                doc.IntoElem();
                while (doc.FindElem()) {
                    const std::wstring wid = TrimText(doc.GetAttrib(L"id"));
                    // A window without an id is passed over, whatever number its empty text would
                    // read as. The scan stops at the first match.
                    if (!wid.empty() && ReadDecimal(wid) == id) {
                        BuildWindow(doc);
                        break;
                    }
                }
            }
            return TRUE;
        });
        if (!built) return nullptr;
        // The step returns TRUE even when no element matched, so only this second search tells
        // whether the window exists.
        it = m_windows.find(id);
        if (it == m_windows.end()) return nullptr;
    }
    std::shared_ptr<IUIWindow> window = it->second;
    if (newInstance) {
        auto* skin = dynamic_cast<ISkinWindow*>(window.get());
        window = skin ? skin->CloneWindow() : nullptr;
        if (!window) return nullptr;
    }
    if (auto* skin = dynamic_cast<ISkinWindow*>(window.get())) skin->SetNotifyCallback(callback);
    return window;
}

std::shared_ptr<ICtrlUnit> CUIResMgr::GetWidgetTemplate(int id) const {
    auto it = m_widgets.find(id);
    return it == m_widgets.end() ? nullptr : it->second;
}

std::shared_ptr<IUIDraw> CUIResMgr::GetDrawObject(int id) const {
    auto it = m_draws.find(id);
    return it == m_draws.end() ? nullptr : it->second;
}

// Sets are cached by kind and shared by the controls that use them. A kind above 6 gets an empty
// pointer, which is cached as well.
std::shared_ptr<CUIDrawSet> CUIResMgr::GetDefaultDrawSet(int kind) {
    auto it = m_defaultSets.find(kind);
    if (it != m_defaultSets.end()) return it->second;
    std::shared_ptr<CUIDrawSet> set;
    if (kind <= 6) set = NewDrawSet();
    auto text = [this](UINT format, RECT margin, UINT mask, std::shared_ptr<CResColor> color) {
        auto t = std::make_shared<CUIDrawText>();
        t->Setup(format, GetDefaultFont(), color);
        t->SetMargin(margin);
        t->SetStateMask(mask);
        return t;
    };
    const UINT all = 0xFFFFFFFF, hotPushed = 0x18;
    if (kind <= 2) {
        auto face = std::make_shared<CUIDrawButton>();
        face->Setup(kind == 0 ? 0 : kind, nullptr);
        set->Add(face);
        set->Add(kind == 0 ? text(0x8025, RECT{0, 0, 0, 0}, all, nullptr) : text(0x8024, RECT{16, 0, 0, 0}, all, nullptr));
    } else if (kind == 3) {
        set->Add(std::make_shared<CUIDrawCombox>());
        set->Add(text(0x8024, RECT{5, 0, 16, 0}, all, nullptr));
    } else if (kind == 4) {
        auto hot = std::make_shared<CUIDrawRect>();
        hot->SetColors(MakeArgb(255, 51, 153, 255), 0, MakeArgb(255, 51, 153, 255));
        hot->SetStateMask(hotPushed);
        set->Add(hot);
        // The two texts split the state bits between them: this mask is 0xFFFFFFE7, the white
        // text's is 0x18, and they have no bit in common.
        set->Add(text(0x8024, RECT{5, 0, 16, 0}, all & ~hotPushed, nullptr));
        auto white = CUIObjPool<CResColor>::Create();
        white->SetArgb(MakeArgb(255, 255, 255, 255));
        set->Add(text(0x8024, RECT{5, 0, 16, 0}, hotPushed, white));
    } else if (kind == 5) {
        auto list = std::make_shared<CUIDrawRect>();
        list->SetColors(MakeArgb(255, 255, 255, 255), 1, MakeArgb(255, 160, 160, 160));
        set->Add(list);
    } else if (kind == 6) {
        set->Add(std::make_shared<CUIDrawBackground>());
    }
    m_defaultSets[kind] = set;
    return set;
}

// Made on first use and then shared by the texts of the default sets. In GDI a negative height
// asks for the character height, without the internal leading.
std::shared_ptr<CResFont> CUIResMgr::GetDefaultFont() {
    if (!m_defaultFont) {
        LOGFONTW lf = DefaultGuiLogFont();
        SetFaceName(lf, L"微软雅黑");
        lf.lfHeight = -12;
        m_defaultFont = CUIObjPool<CResFont>::Create();
        m_defaultFont->SetLogFont(lf, -1);
    }
    return m_defaultFont;
}

// The map is ordered by id, so its first entry is the lowest; a negative id sorts before 0.
CResHolder* CUIResMgr::LowestPack() const { return m_packs.empty() ? nullptr : m_packs.begin()->second.get(); }

namespace {
// Skips the first character and reads the rest: "@12" gives 12. A text of one character or none
// gives id 0.
int RefId(const std::wstring& ref) { return ref.size() > 1 ? ReadDecimal(ref.c_str() + 1) : 0; }
}  // namespace

// This getter and the four below return an empty pointer when there is no pack or the lookup
// leaves `out` unset. The second argument is ignored.
std::shared_ptr<CResColor> CUIResMgr::GetColorRes(int id, int) const {
    std::shared_ptr<CResColor> out;
    if (CResHolder* p = LowestPack()) p->GetColor(id, out);
    return out;
}
std::shared_ptr<CResString> CUIResMgr::GetStringRes(int id, int) const {
    std::shared_ptr<CResString> out;
    if (CResHolder* p = LowestPack()) p->GetString(id, out);
    return out;
}
std::shared_ptr<CResFont> CUIResMgr::GetFontRes(int id, int) const {
    std::shared_ptr<CResFont> out;
    if (CResHolder* p = LowestPack()) p->GetFont(id, out);
    return out;
}
std::shared_ptr<CResImage> CUIResMgr::GetImageRes(int id, int) const {
    std::shared_ptr<CResImage> out;
    if (CResHolder* p = LowestPack()) p->GetImage(id, out);
    return out;
}
std::shared_ptr<CResGifImage> CUIResMgr::GetGifRes(int id, int) const {
    std::shared_ptr<CResGifImage> out;
    if (CResHolder* p = LowestPack()) p->GetGifImage(id, out);
    return out;
}
std::shared_ptr<CResColor> CUIResMgr::GetColorRes(const std::wstring& ref) const { return GetColorRes(RefId(ref)); }
std::shared_ptr<CResString> CUIResMgr::GetStringRes(const std::wstring& ref) const { return GetStringRes(RefId(ref)); }
std::shared_ptr<CResFont> CUIResMgr::GetFontRes(const std::wstring& ref) const { return GetFontRes(RefId(ref)); }
std::shared_ptr<CResImage> CUIResMgr::GetImageRes(const std::wstring& ref) const { return GetImageRes(RefId(ref)); }
std::shared_ptr<CResGifImage> CUIResMgr::GetGifRes(const std::wstring& ref) const { return GetGifRes(RefId(ref)); }

// Accepts kinds 0 to 4 and an existing pack; -1 is refused even if a pack was filed under it. A
// value added to a pack other than the lowest is not seen by the getters above.
BOOL CUIResMgr::AddResource(int resId, const wchar_t* value, int kind, int packId) {
    if (packId == -1 || kind < 0 || kind > 4) return FALSE;
    auto it = m_packs.find(packId);
    if (it == m_packs.end()) return FALSE;
    return it->second->AddResource(static_cast<EResKind>(kind), resId, value ? value : L"") ? TRUE : FALSE;
}

}  // namespace Oru
