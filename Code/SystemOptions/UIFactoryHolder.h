#pragma once
// The options library's skin ("DownloadUIDes.xml", loaded on first use) and the knowledge
// columns its strings name, read the first time they are asked for and kept.

#include <map>
#include <memory>
#include <string>

#include "Header/PaneWorks/UIFactoryHolder.h"
#include "Header/SystemOptions/ISysOption.h"
#include "Header/PaneWorks/UIFactory.h"

struct InspectorSkinFile {
    static constexpr const wchar_t* kFile = L"DownloadUIDes.xml";
};

class INSPECTOR_API CUIFactoryHolder {
public:
    static CUIFactoryHolder& Instance();

    bool GetUIFactory(std::shared_ptr<Oru::IUIFactory>& factory) {
        return CUIFactoryHolderT<Oru::IUIFactory, InspectorSkinFile>::Instance().GetUIFactory(factory);
    }
    // The skin's string (empty when missing).
    std::wstring StringText(int id);
    const std::map<std::wstring, std::wstring>& GetKnowledgeTable();

private:
    CUIFactoryHolder() = default;
    std::map<std::wstring, std::wstring> m_table;
};
