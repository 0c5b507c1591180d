// Reads and writes the user's knowledge-column selection (an XML value in the settings store)
// and looks up each column's display name in the skin.
#include "Header/SystemOptions/KnowledgeList.h"

#include "Code/SystemOptions/UIFactoryHolder.h"
#include "Common/Settings/SettingsStore.h"
#include "Platform/Xml/Markup.h"

namespace {

constexpr int kKnownColumns[][2] = {{40300, 40301}, {40302, 40303}, {40304, 40305}};

}  // namespace

CUIFactoryHolder& CUIFactoryHolder::Instance() {
    static CUIFactoryHolder holder;
    return holder;
}

std::wstring CUIFactoryHolder::StringText(int id) {
    std::shared_ptr<Oru::IUIFactory> factory;
    if (!GetUIFactory(factory)) return {};
    const wchar_t* text = factory->GetStringText(id, 0);
    return text ? text : L"";
}

const std::map<std::wstring, std::wstring>& CUIFactoryHolder::GetKnowledgeTable() {
    if (m_table.empty()) {
        for (const auto& pair : kKnownColumns) m_table[StringText(pair[0])] = StringText(pair[1]);
    }
    return m_table;
}

const std::map<std::wstring, std::wstring>& GetKnowledgeTable() {
    return CUIFactoryHolder::Instance().GetKnowledgeTable();
}

std::vector<std::wstring> KnownKnowledgeKeys() {
    std::vector<std::wstring> keys;
    for (const auto& pair : kKnownColumns) keys.push_back(CUIFactoryHolder::Instance().StringText(pair[0]));
    return keys;
}

std::wstring BuildKnowledgeXml(const KnowledgeList& list) {
    CMarkup xml;
    xml.AddElem(L"Knowledges");
    for (const auto& k : list) {
        if (!k) continue;
        xml.AddChildElem(L"Knowledge", k->key.c_str());
        xml.SetChildAttrib(L"IsShow", k->IsShow);
    }
    std::wstring doc = xml.GetDoc();
    while (!doc.empty() && (doc.back() == L'\n' || doc.back() == L'\r')) doc.pop_back();
    return doc;
}

void ParseKnowledgeXml(const std::wstring& text, KnowledgeList& list) {
    list.clear();
    if (text.empty()) return;
    CMarkup xml;
    if (!xml.SetDoc(text.c_str())) return;
    xml.ResetPos();
    if (!xml.FindElem(L"Knowledges")) return;
    xml.IntoElem();
    const auto& table = GetKnowledgeTable();
    while (xml.FindElem(L"Knowledge")) {
        const std::wstring key = xml.GetData();
        const auto known = table.find(key);
        if (known == table.end()) continue;
        auto info = std::make_shared<SKnowledgeInfo>();
        info->key = key;
        info->displayText = known->second;
        info->IsShow = SettingDecimal(xml.GetAttrib(L"IsShow"));
        list.push_back(std::move(info));
    }
}

KnowledgeList ReadKnowledgeList() {
    KnowledgeList defaults;
    for (const std::wstring& key : KnownKnowledgeKeys()) {
        auto info = std::make_shared<SKnowledgeInfo>();
        info->key = key;
        info->IsShow = 1;
        defaults.push_back(std::move(info));
    }
    KnowledgeList list;
    ParseKnowledgeXml(GetKnowledgeSet(BuildKnowledgeXml(defaults)), list);
    return list;
}

void SaveKnowledgeList(const KnowledgeList& list) { SetKnowledgeSet(BuildKnowledgeXml(list)); }

void CompleteKnowledgeList(KnowledgeList& list) {
    const auto& table = GetKnowledgeTable();
    for (const std::wstring& key : KnownKnowledgeKeys()) {
        bool present = false;
        for (const auto& k : list) present = present || (k && k->key == key);
        if (present) continue;
        auto info = std::make_shared<SKnowledgeInfo>();
        info->key = key;
        const auto known = table.find(key);
        if (known != table.end()) info->displayText = known->second;
        list.push_back(std::move(info));
    }
}
