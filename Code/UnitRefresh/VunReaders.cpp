// The readers of a unit file: folders, literature, reading states, notes, labels, web pages.
#include <filesystem>

#include "Code/UnitRefresh/VunDB.h"
#include "Platform/System/Error.h"

namespace vemo::unitrefresh {

namespace {

int IntOf(const vemo::db::Statement& q, int column) { return q.IsNull(column) ? 0 : static_cast<int>(q.Int(column)); }

}  // namespace

int CVunDB::FillLiteratureFolder() {
    if (!m_mapFolder.empty()) return 1;
    if (!TableAddColumn("CategoryLitera")) return 0;
    for (const char* column : {"Recycled", "Path", "RecycleID"})
        if (!AddColumnIfMissing("FillLiteratureFolder", "CategoryLitera", column,
                                std::string("alter table CategoryLitera add column ") + column + " bit Default 0 not null"))
            return 0;
    if (Cancelled(m_nProgressPos, m_nProgressTotal)) return 0;
    auto q = m_db.Prepare(
        "select CategoryId,Name,ParentID,CategoryGuid,ParentGuid,VersionInfo,IsModify,CategoryLiteraVersion, "
        "IsRelateModify, IsRemoved from Category where Recycled=0");
    auto children = m_db.Prepare("select count(*) from Category where ParentID = ?1 and Recycled = 0;");
    auto links = m_db.Prepare("select count(*) from CategoryLitera where CategoryId = ?1 and Recycled = 0;");
    if (!q.Valid() || !children.Valid() || !links.Valid()) return Fail("FillLiteratureFolder");
    auto count = [&](vemo::db::Statement& s, int id, int& out) {
        s.Reset();
        s.Bind(1, static_cast<int64_t>(id));
        if (!s.Step()) return false;
        out = IntOf(s, 0);
        return true;
    };
    while (q.Step()) {
        if (Cancelled(m_nProgressPos, m_nProgressTotal)) return 0;
        auto f = std::make_shared<SPersonalLiteratureFolder>();
        f->CategoryId = IntOf(q, 0);
        f->Name = q.Text(1);
        f->ParentID = IntOf(q, 2);
        f->CategoryGuid = q.Text(3);
        f->ParentGuid = q.Text(4);
        f->VersionInfo = IntOf(q, 5);
        f->IsModify = IntOf(q, 6);
        f->CategoryLiteraVersion = IntOf(q, 7);
        f->IsRelateModify = IntOf(q, 8);
        f->IsRemoved = IntOf(q, 9);
        f->VunId = m_sVunId;
        if (!count(children, f->CategoryId, f->ChildCount) || !count(links, f->CategoryId, f->LiteratureCount))
            return Fail("FillLiteratureFolder");
        m_mapFolder[f->CategoryId] = f;
    }
    if (!q.Done()) return Fail("FillLiteratureFolder");
    auto root = std::make_shared<SPersonalLiteratureFolder>();
    root->CategoryId = 0;
    root->ParentID = 0;
    root->VunId = m_sVunId;
    if (!count(children, 0, root->ChildCount)) root->ChildCount = 0;
    m_mapFolder[0] = root;
    return 1;
}

int CVunDB::FillLiteratureInfo() {
    if (!LiteraInfoAddTableNameField() || !LiteraInfoAddKnowledgeInfoField() || !LiteraInfoAddLockedField() ||
        !LiteraInfoAddOdataCodeField())
        return 0;
    if (!m_mapLiterature.empty()) return 1;
    std::string sql = "select pkid";
    for (const std::string& c : LiteratureColumns()) sql += "," + c;
    sql += ",VersionInfo,IsModify from LiteraInfo";
    auto q = m_db.Prepare(sql);
    if (!q.Valid()) return Fail("FillLiteratureInfo");
    const std::wstring contents = GetUnitContentsFolder(m_sVunPath);
    const auto& columns = LiteratureColumns();
    // The reading-state rows made below are written together: one commit instead of one per
    // literature (each row stands alone; one that fails is logged and the others still go in).
    const bool batch = m_db.Begin();
    struct Commit {
        vemo::db::CipherDb& db;
        bool on;
        ~Commit() {
            if (on) db.Commit();
        }
    } commit{m_db, batch};
    while (q.Step()) {
        auto l = std::make_shared<SPersonalLiteratureInfo>();
        l->pkid = IntOf(q, 0);
        for (size_t i = 0; i < columns.size(); ++i) l->text[columns[i]] = q.Text(static_cast<int>(i) + 1);
        l->VersionInfo = IntOf(q, static_cast<int>(columns.size()) + 1);
        l->IsModify = IntOf(q, static_cast<int>(columns.size()) + 2);
        l->VunId = m_sVunId;
        if (l->text["DataType"].empty()) l->text["DataType"] = L"5";
        std::wstring& path = l->text["FilePath"];
        std::error_code ec;
        if (!path.empty() && !std::filesystem::exists(vemo::db::Utf8Path(path), ec)) {
            // Windows paths keep their name after the last backslash.
            const size_t cut = path.find_last_of(L"\\/");
            const std::wstring name = cut == std::wstring::npos ? path : path.substr(cut + 1);
            const std::wstring moved = contents + L"/" + name;
            if (!name.empty() && moved != path && std::filesystem::exists(vemo::db::Utf8Path(moved), ec)) path = moved;
        }
        m_mapLiterature[l->pkid] = l;
        UpdateToLiteratureRelate(l->pkid, *l);
    }
    if (!q.Done()) return Fail("FillLiteratureInfo");
    return 1;
}

int CVunDB::FillNoteInfo() {
    if (!NoteContentAddIsPublicField() || !NoteContentAddIsCompiledField() || !NoteContentAddUnitIdField() ||
        !NoteContentAddKnowledgeIdField())
        return 0;
    if (!m_mapNote.empty()) return 1;
    auto q = m_db.Prepare(
        "select ID,TypeID,CreateTime,ModifyTime,Title,Content,LiterGuid,PosID,Comments,Adjunct,Path,Source,"
        "Importance,Location,ContentText, recycled,NoteGuid,VersionInfo,IsModify,NoteLabelVersion, IsLabelModify,"
        "IsPublic,IsCompiled,UnitID,KnowledgeID, IsRemoved from NoteContent");
    if (!q.Valid()) return Fail("FillNoteInfo");
    while (q.Step()) {
        auto n = std::make_shared<SPersonalNoteInfo>();
        n->ID = IntOf(q, 0);
        n->TypeID = IntOf(q, 1);
        n->CreateTime = q.Text(2);
        n->ModifyTime = q.Text(3);
        n->Title = q.Text(4);
        n->Content = q.Text(5);
        n->LiterGuid = q.Text(6);
        n->PosID = q.Text(7);
        n->Comments = q.Text(8);
        n->Adjunct = q.Text(9);
        n->Path = q.Text(10);
        n->Source = q.Text(11);
        n->Importance = IntOf(q, 12);
        n->Location = q.Text(13);
        n->ContentText = q.Text(14);
        n->recycled = IntOf(q, 15);
        n->NoteGuid = q.Text(16);
        n->VersionInfo = IntOf(q, 17);
        n->IsModify = IntOf(q, 18);
        n->NoteLabelVersion = IntOf(q, 19);
        n->IsLabelModify = IntOf(q, 20);
        n->IsPublic = IntOf(q, 21);
        if (n->IsPublic == 0) n->IsPublic = 3;
        else if (n->IsPublic == 1) n->IsPublic = 2;
        n->IsCompiled = IntOf(q, 22);
        n->UnitID = q.Text(23);
        n->KnowledgeID = q.Text(24);
        n->IsRemoved = IntOf(q, 25);
        n->VunId = m_sVunId;
        m_mapNote[n->ID] = n;
    }
    if (!q.Done()) return Fail("FillNoteInfo");
    return 1;
}

int CVunDB::FillWebLiteratureInfo() {
    if (!m_mapWebLiterature.empty()) return 1;
    if (!TableExists("WebPage_Info") && !CreateWebPageInfoTable()) return 0;
    auto q = m_db.Prepare("select pkid,Title,Author,Link,FilePath,CreateTime,LastReadTime from WebPage_Info");
    if (!q.Valid()) return Fail("FillWebLiteratureInfo");
    while (q.Step()) {
        auto w = std::make_shared<SPersonalWebLiteratureInfo>();
        w->pkid = IntOf(q, 0);
        w->Title = q.Text(1);
        w->Author = q.Text(2);
        w->Link = q.Text(3);
        w->FilePath = q.Text(4);
        w->CreateTime = q.Text(5);
        w->LastReadTime = q.Text(6);
        w->VunId = m_sVunId;
        m_mapWebLiterature[w->pkid] = w;
    }
    if (!q.Done()) return Fail("FillWebLiteratureInfo");
    return 1;
}

int CVunDB::GetFolderById(int id, std::shared_ptr<SPersonalLiteratureFolder>& out) {
    if (!FillLiteratureFolder()) return 0;
    if (!out) out = std::make_shared<SPersonalLiteratureFolder>();
    auto it = m_mapFolder.find(id);
    if (it == m_mapFolder.end()) return 0;
    *out = *it->second;
    return 1;
}

int CVunDB::GetLiteratureById(int pkid, std::shared_ptr<SPersonalLiteratureInfo>& out) {
    if (!FillLiteratureInfo()) return 0;
    auto it = m_mapLiterature.find(pkid);
    if (it == m_mapLiterature.end()) return 0;
    out = it->second;
    return 1;
}

int CVunDB::GetLiteratureRelate(std::shared_ptr<SPersonalLiteratureLiteraRelate>& out, int pkid) {
    auto q = m_db.Prepare(
        "select ReadingProgress, Locked, LastReadPos, MarkPos, Remark,Adjunct, LastReadTime, IsRead, CreateTime, "
        "FileType,LiterGuid, VersionInfo, IsModify from LiteraRelate where pkid = ?1");
    if (!q.Valid()) return Fail("GetLiteratureRelate");
    q.Bind(1, static_cast<int64_t>(pkid));
    if (!q.Step()) {
        if (!q.Done()) return Fail("GetLiteratureRelate");
        SetLastError(kVunErrorNoLiterature);
        return 0;
    }
    if (!out) out = std::make_shared<SPersonalLiteratureLiteraRelate>();
    out->pkid = pkid;
    out->ReadingProgress = IntOf(q, 0);
    out->Locked = IntOf(q, 1);
    out->LastReadPos = IntOf(q, 2);
    out->MarkPos = q.Text(3);
    out->Remark = q.Text(4);
    out->Adjunct = q.Text(5);
    out->LastReadTime = q.Text(6);
    out->IsRead = IntOf(q, 7);
    out->CreateTime = q.Text(8);
    out->FileType = IntOf(q, 9);
    out->LiterGuid = q.Text(10);
    out->VersionInfo = IntOf(q, 11);
    out->IsModify = IntOf(q, 12);
    out->VunId = m_sVunId;
    return 1;
}

int CVunDB::GetLabelInfoByNote(std::vector<std::wstring>& labels, const std::wstring& posId) {
    labels.clear();
    auto q = m_db.Prepare("select LabelText from Label where IsRemoved = 0 and NoteID = ?1 group by LabelText;");
    if (!q.Valid()) return Fail("GetLabelInfoByNote");
    q.Bind(1, posId);
    while (q.Step()) labels.push_back(q.Text(0));
    if (!q.Done()) return Fail("GetLabelInfoByNote");
    return 1;
}

int CVunDB::GetAllSubCategoryIds(std::set<int>& ids, int categoryId) {
    auto q = m_db.Prepare("select CategoryId from Category where ParentID = ?1 and Recycled = 0;");
    if (!q.Valid()) return Fail("GetAllSubCategoryIds");
    q.Bind(1, static_cast<int64_t>(categoryId));
    std::vector<int> children;
    while (q.Step()) children.push_back(IntOf(q, 0));
    if (!q.Done()) return Fail("GetAllSubCategoryIds");
    for (int child : children) {
        // A folder seen before closes a cycle of parents: it is not walked again.
        if (ids.count(child)) continue;
        ids.insert(child);
        if (!GetAllSubCategoryIds(ids, child)) return 0;
    }
    return 1;
}

int CVunDB::GetLiteratureInfoIdList(std::set<int>& ids, int categoryId) {
    std::string sql;
    std::vector<int> folders;
    if (categoryId != -1) {
        sql = "select pkid from CategoryLitera where CategoryId = ?1 and Recycled = 0";
    } else if (m_sVunId == L"TempRead") {
        sql = "select pkid from LiteraInfo";
    } else {
        std::set<int> all;
        auto top = m_db.Prepare("select CategoryId from Category where Recycled = 0 and ParentID = 0");
        if (!top.Valid()) return Fail("GetLiteratureInfoIdList");
        std::vector<int> tops;
        while (top.Step()) tops.push_back(IntOf(top, 0));
        if (!top.Done()) return Fail("GetLiteratureInfoIdList");
        for (int id : tops) {
            all.insert(id);
            if (!GetAllSubCategoryIds(all, id)) return 0;
        }
        if (all.empty()) return 1;
        sql = "Select distinct(pkid) From CategoryLitera where Recycled = 0 and CategoryId in (";
        bool first = true;
        for (int id : all) {
            sql += (first ? "" : ",") + std::to_string(id);
            first = false;
        }
        sql += ")";
    }
    auto q = m_db.Prepare(sql);
    if (!q.Valid()) return Fail("GetLiteratureInfoIdList");
    if (categoryId != -1) q.Bind(1, static_cast<int64_t>(categoryId));
    while (q.Step()) ids.insert(IntOf(q, 0));
    if (!q.Done()) return Fail("GetLiteratureInfoIdList");
    return 1;
}

}  // namespace vemo::unitrefresh
