// Self-defined journals: the two rows of one journal stored together, and the digest that names
// a journal's folder.
#include <memory>

#include "Code/ManuscriptPost/Data/DBTableData.h"
#include "Code/ManuscriptPost/Data/DataManager.h"
#include "Code/ManuscriptPost/Dialogs/DlgHtmlOper.h"
#include "Code/ManuscriptPost/Dialogs/HtmlTableDataTool.h"
#include "Common/Log/CxLog.h"
#include "Platform/System/Digest.h"
#include "Platform/Text/CodePage.h"

namespace {

std::string FileNameOf(const std::map<std::string, DBCell>& values, const char* pathColumn) {
    auto it = values.find(pathColumn);
    if (it == values.end() || !it->second) return std::string();
    const std::string& path = *it->second;
    const size_t slash = path.find_last_of("\\/");  // a file chosen on this system has "/" in its path
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

DBRowPtr RowFrom(const std::shared_ptr<CDBTableData>& table, const std::map<std::string, DBCell>& values) {
    DBRowPtr row = table->NewRow();
    for (const auto& [name, value] : values) {
        const int at = table->GetColumnIndex(name);
        if (at >= 0 && at < static_cast<int>(row->size())) (*row)[at] = value ? value : CDBTableData::EmptyValue();
    }
    return row;
}

}  // namespace

// Both tables hold a level open around the journal's two rows: a failed insert or update of
// either undoes what the other got, so nothing of the journal is stored.
bool SavePersonalJournal(std::map<std::string, DBCell>& values, const std::shared_ptr<CDataManager>& manager,
                         const std::string& key) {
    if (!manager) return false;
    std::shared_ptr<CDBTableData> catalogue = manager->GetNamedObject("DB:detail:SDJ");
    std::shared_ptr<CDBTableData> personal = manager->GetNamedObject("DB:local:SDJ");
    if (!catalogue || !personal) return false;
    auto cell = [](std::string t) { return std::make_shared<std::string>(std::move(t)); };
    auto value = [&](const char* name) -> std::string {
        auto it = values.find(name);
        return it != values.end() && it->second ? *it->second : std::string();
    };
    if (value("p_id").empty()) values["p_id"] = cell(std::to_string(static_cast<long long>(catalogue->m_nMaxKey) + 1));
    if (value("p_submitURL").empty()) values["p_submitURL"] = cell("#");
    values["p_ename"] = cell(vemo::platform::Md5Hex(value("p_cname")));
    values["p_com_template_c"] = cell(FileNameOf(values, "p_localTemplatePath"));
    values["p_template_remark"] = cell(FileNameOf(values, "p_localRemarkPath"));
    values["p_stytle"] = cell(FileNameOf(values, "p_localStylePath"));
    const std::string id = value("p_id");

    catalogue->BeginTransaction();
    personal->BeginTransaction();
    bool ok;
    if (!key.empty()) {
        std::map<std::string, DBCell> oldCatalogue, oldPersonal;
        for (int c = 0; c < catalogue->GetColumnCount() && catalogue->GetRowIndex(key) >= 0; ++c)
            oldCatalogue[*catalogue->GetColumnName(c)] = catalogue->DataByKeyAndIndex(key, c);
        for (int c = 0; c < personal->GetColumnCount() && personal->GetRowIndex(key) >= 0; ++c)
            oldPersonal[*personal->GetColumnName(c)] = personal->DataByKeyAndIndex(key, c);
        const bool first = catalogue->Update(values, key) != 0;
        ok = first && personal->Update(values, key) != 0;
        if (!ok && first) catalogue->Update(oldCatalogue, id);  // the catalogue row as it was
    } else {
        const bool first = catalogue->Insert(RowFrom(catalogue, values)) >= 0;
        ok = first && personal->Insert(RowFrom(personal, values)) >= 0;
        if (!ok && first) catalogue->DeleteByKey(id);
    }
    const bool committed = personal->EndTransaction() & catalogue->EndTransaction();
    if (!ok || !committed) {
        VEMO_LOG_AS(L"DlgHtmlOper.cpp", L"SavePersonalJournal", CXLOG_LEVEL_ERROR,
                                      L"保存自定义期刊失败: %s", vemo::text::AnsiToWide(id).c_str());
        return false;
    }
    QueueLocalTemplateCopies(catalogue, personal, id,
                             [manager](const std::string& source, const std::string& target, const std::string& k,
                                       DWORD user) { manager->AddCopyTask(source, target, k, user); });
    return true;
}
