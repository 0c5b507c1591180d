#include "Code/ManuscriptPost/Dialogs/HtmlTableDataTool.h"

#include <algorithm>
#include <cstdlib>

#include "Code/ManuscriptPost/Data/DBTableData.h"
#include "Code/ManuscriptPost/Data/RowOrder.h"
#include "Code/ManuscriptPost/Data/Utilities.h"
#include "Platform/System/Files.h"
#include "Platform/Text/CodePage.h"

CHtmlTableDataTool::CHtmlTableDataTool(const std::string& name) : m_name(name) {}

CHtmlTableDataTool::~CHtmlTableDataTool() { m_connections.clear(); }

void CHtmlTableDataTool::Init(std::shared_ptr<CDBTableData> display, std::shared_ptr<CDBTableData> list) {
    m_connections.clear();
    m_display = std::move(display);
    m_list = std::move(list);
    if (!m_list) return;
    m_connections.emplace_back(m_list->SigInserted.connect([this](const std::string& k) { AddRowIfListed(k); }));
    m_connections.emplace_back(m_list->SigDeleted.connect([this](const std::string& k) { OnDeleted(k); }));
    m_connections.emplace_back(m_list->SigUpdated.connect(
        [this](const std::string& n, const std::string& o) { OnUpdated(n, o); }));
    m_connections.emplace_back(m_list->SigCommitted.connect([this](int v) { OnCommitted(v); }));
}

void CHtmlTableDataTool::AddRow(const std::string& key) {
    m_rows.push_back(key);
    m_nRefresh = 1;
}

void CHtmlTableDataTool::AddRowIfListed(const std::string& key) {
    if (!m_display || m_display->GetRowIndex(key) < 0) return;
    AddRow(key);
}

void CHtmlTableDataTool::FillListed() {
    if (!m_list) return;
    for (int i = 0; i < m_list->GetRowCount(); ++i) AddRowIfListed(*m_list->DataByColumnName(i, "p_id"));
}

// The files a journal row names are requested by the dialogs' own code; the fill is the same.
void CHtmlTableDataTool::FillListedWithCopies(CopyRequest) { FillListed(); }

void CHtmlTableDataTool::FillListedWithDownloads(DownloadRequest) { FillListed(); }

void CHtmlTableDataTool::AddRowWithDownload(const std::string&, DownloadRequest) {}

bool CHtmlTableDataTool::SortRows(const std::string& column, bool ascending) {
    if (!m_display) return false;
    int c = m_display->GetColumnIndex(column);
    if (c < 0) return false;
    const int kind = SortKindOfType(m_display->GetColumnType(c));
    const int up = ascending ? 1 : 0;
    std::vector<SortKey> keys;
    keys.reserve(m_rows.size());
    for (const auto& k : m_rows) {
        SortKey s;
        s.SetRowKey(k);
        s.ascending = &up;
        s.kind = kind;
        const std::string& cell = *m_display->DataByKeyAndIndex(k, c);
        if (kind == 0) s.intValue = std::atoi(cell.c_str());
        else if (kind == 2) s.realValue = std::atof(cell.c_str());
        else s.textValue = cell;
        keys.push_back(std::move(s));
    }
    std::vector<const SortKey*> order(keys.size());
    for (size_t i = 0; i < keys.size(); ++i) order[i] = &keys[i];
    std::sort(order.begin(), order.end(), [](const SortKey* a, const SortKey* b) { return SortKeyBefore(*a, *b); });
    std::vector<std::string> sorted;
    sorted.reserve(order.size());
    for (const SortKey* k : order) sorted.push_back(k->rowKey);
    m_rows.swap(sorted);
    m_nRefresh = 1;
    return true;
}

void CHtmlTableDataTool::OnDeleted(const std::string& key) {
    auto it = std::remove(m_rows.begin(), m_rows.end(), key);
    if (it == m_rows.end()) return;
    m_rows.erase(it, m_rows.end());
    m_nRefresh = 1;
}

void CHtmlTableDataTool::OnUpdated(const std::string& newKey, const std::string& oldKey) {
    for (auto& k : m_rows) {
        if (k == oldKey) {
            k = newKey;
            m_nRefresh = 1;
        }
    }
}

void CHtmlTableDataTool::OnCommitted(int) { m_nRefresh = 1; }

// The journal's files by kind: writing template, submission guide, sample paper, cover letter,
// copyright form and citation styles.
const CHtmlTableDataTool::FileSlot CHtmlTableDataTool::kFileSlots[6] = {
    {"p_template", "template\\"}, {"p_guide", "guide\\"},         {"p_sample", "sample\\"},
    {"p_cover", "cover\\"},       {"p_copyright", "copyright\\"}, {"p_style", "style\\"},
};

bool CHtmlTableDataTool::GetRowFiles(const std::string& key, std::vector<std::string>& files, int slot,
                                     bool* allExist) const {
    files.clear();
    if (allExist) *allExist = true;
    if (slot < 0 || slot > 5 || !m_display || m_display->GetRowIndex(key) < 0) return false;
    if (m_display->GetColumnIndex(kFileSlots[slot].column) < 0) return true;
    const DBCell& cell = m_display->Data(key, kFileSlots[slot].column);
    std::vector<std::string> names;
    if (cell) SplitString(names, *cell, ";");
    const std::string folder = GetProductDocumentsPathA() + kFileSlots[slot].folder;
    for (const std::string& name : names) {
        // A name is a file of the slot's folder, never a path out of it.
        if (name.find("..") != std::string::npos || name.find_first_of("/\\:") != std::string::npos) continue;
        files.push_back(folder + name);
        if (allExist && GetFileAttributesW(vemo::text::AnsiToWide(files.back()).c_str()) == INVALID_FILE_ATTRIBUTES)
            *allExist = false;
    }
    return true;
}
