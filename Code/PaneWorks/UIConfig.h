#pragma once
// The process-wide skin configuration all factories share: the skin cache (one loaded skin
// per file name or skin key, as the host wrote it) and the draw-set cache (one draw set per
// skin file and draw list). It exists from the first factory to the last; only its making,
// counting and freeing are locked, the rest runs on the host's user-interface thread.

#include <map>
#include <memory>
#include <string>

#include "Code/PaneWorks/ResMgr.h"
#include "Header/PaneWorks/PaneWorksExport.h"
#include "Header/PaneWorks/UIFactory.h"

namespace Oru {

// The engine's registered messages (registered once per process when the library loads).
struct SUIMessages {
    UINT closeDlgWnd;
    UINT eventNotify;
    UINT playGifNotify;
    UINT endPopWnd;
    UINT relayoutWnd;
};
PANEWORKS_API const SUIMessages& UIMessages();

class PANEWORKS_API CUIConfig final {
public:
    // Attach and detach a factory; the configuration exists while one is attached.
    static void Acquire();
    static void Release();
    // The configuration of the process, or null while no factory exists.
    static CUIConfig* Current();

    virtual HBITMAP GetImageBitmap(const std::wstring& file, int resId, int reserved);
    virtual const wchar_t* GetStringText(const std::wstring& file, int resId, int reserved);
    virtual HFONT GetFont(const std::wstring& file, int resId, int reserved);
    virtual HICON GetImageIcon(const std::wstring& file, int resId, int reserved);
    virtual COLORREF GetColorRef(const std::wstring& file, int resId, int reserved);
    virtual DWORD GetColorArgb(const std::wstring& file, int resId, int reserved);
    virtual HGLOBAL GetImageData(const std::wstring& file, int resId, int reserved);
    virtual int DrawSkinItem(const std::wstring& file, const wchar_t* drawList, HDC hdc, RECT rect, int state,
                             const wchar_t* text, int param);
    virtual BOOL MeasureSkinItem(const std::wstring& file, const wchar_t* drawList, HDC hdc, RECT* rect, int state,
                                 const wchar_t* text, int param);

    // The skin of a file name, loaded on the first request (a failed load stays cached,
    // empty, until Unload).
    std::shared_ptr<CUIResMgr> GetResMgr(const std::wstring& file);
    std::shared_ptr<IUIWindow> CreateWindowFromFile(const std::wstring& file, int id, IUINotifyEventCallback* callback,
                                                    BOOL newInstance);
    std::shared_ptr<IUIWindow> CreateWindowFromText(const std::wstring& key, const std::wstring& text, int id,
                                                    IUINotifyEventCallback* callback, BOOL newInstance);
    std::shared_ptr<ICtrlUnit> GetWidget(const std::wstring& file, int id);
    std::shared_ptr<CUIDrawSet> GetDrawSet(const std::wstring& file, const wchar_t* drawList);
    // Empties the skin cache; the draw-set cache stays.
    void Unload();
    // The cached skin of a file name or key, without loading (tools).
    std::shared_ptr<CUIResMgr> CachedResMgr(const std::wstring& key) const;

    // Where a skin file name is read from: unchanged with ":" or a leading "/", else below the
    // program folder.
    static std::wstring ResolveSkinFile(const std::wstring& file);

private:
    CUIConfig() = default;
    ~CUIConfig() = default;
    std::shared_ptr<CUIResMgr> LoadFile(const std::wstring& file, IUINotifyEventCallback* callback);

    std::map<std::wstring, std::shared_ptr<CUIResMgr>> m_skins;
    std::map<std::wstring, std::shared_ptr<CUIDrawSet>> m_drawSets;
};

}  // namespace Oru
