// The upgrade steps that convert a unit's data: saved web pages become literature (13), every
// record gets its GUID (14), marks move into the notes that refer to them (15), and the sync
// columns and note replies (16).
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <set>
#include <vector>

#include "Code/UnitRefresh/VunDB.h"
#include "Common/Log/CxLog.h"
#include "Platform/System/Digest.h"
#include "Platform/System/Error.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Xml/XmlDom.h"

namespace vemo::unitrefresh {

namespace {

using Result = CVunDB::UpgradeResult;

// The child element of `node` named `name`, or nothing.
IXMLDOMNodePtr ChildElement(const IXMLDOMNodePtr& node, const wchar_t* name) {
    if (!node) return {};
    for (auto child = node->firstChild(); child; child = child->nextSibling())
        if (child->nodeType() == NODE_ELEMENT && child->nodeName() == name) return child;
    return {};
}

// From `node`, down through each of the named elements that is there.
IXMLDOMNodePtr Enter(IXMLDOMNodePtr node, std::initializer_list<const wchar_t*> names) {
    for (const wchar_t* name : names)
        if (auto child = ChildElement(node, name)) node = child;
    return node;
}

std::vector<IXMLDOMNodePtr> ChildElements(const IXMLDOMNodePtr& node, const wchar_t* name) {
    std::vector<IXMLDOMNodePtr> found;
    if (!node) return found;
    for (auto child = node->firstChild(); child; child = child->nextSibling())
        if (child->nodeType() == NODE_ELEMENT && child->nodeName() == name) found.push_back(child);
    return found;
}

IXMLDOMDocumentPtr Parse(const std::wstring& text) {
    if (text.empty()) return {};
    auto doc = CreateDOMDocument();
    if (!doc || doc->loadXML(text) != VARIANT_TRUE || !doc->documentElement()) return {};
    return doc;
}

void CopyAttributes(const IXMLDOMNodePtr& from, const IXMLDOMNodePtr& to) {
    auto attributes = from->attributes();
    if (!attributes) return;
    for (long i = 0; i < attributes->length(); ++i)
        if (auto a = attributes->item(i)) to->setAttribute(a->nodeName(), a->nodeValue());
}

}  // namespace

int Md5HexOfText(const std::wstring& text, std::wstring& out) {
    if (text.empty()) return 0;
    const std::string utf8 = vemo::text::WideToUtf8(text);
    if (utf8.empty()) return 0;
    std::wstring hex = vemo::platform::Md5HexW(utf8);
    if (hex.empty()) return 0;
    out = std::move(hex);
    return 1;
}

Result CVunDB::UpdateVersionTo13() {
    const char* step = "UpdateVersionTo13";
    if (!IsColumnExist("LiteraRelate", "CreateTime")) {
        Report(m_nProgressPos, m_nProgressTotal, L"更新题录附件信息表时间字段");
        if (!Exec(step, "alter table LiteraRelate add column CreateTime text") ||
            !Exec(step, "update LiteraRelate set CreateTime = datetime('now','localtime')"))
            return Result::Failed;
    }
    if (!IsColumnExist("LiteraRelate", "FileType")) {
        Report(m_nProgressPos, m_nProgressTotal, L"更新题录附件信息表类型字段");
        if (!Exec(step, "alter table LiteraRelate add column FileType Integer") ||
            !Exec(step, "update LiteraRelate set FileType = 0"))
            return Result::Failed;
    }
    int64_t pkid = 0;
    {
        auto q = m_db.Prepare("select max(pkid) from LiteraInfo");
        if (!q.Valid() || (!q.Step() && !q.Done())) return Fail(step), Result::Failed;
        pkid = q.IsNull(0) ? 0 : q.Int(0);
    }
    Report(m_nProgressPos, m_nProgressTotal, L"更新网页资料信息表");
    if (!FillWebLiteratureInfo()) return Result::Failed;
    int folder = 0;
    if (!m_mapWebLiterature.empty()) {
        Report(m_nProgressPos, m_nProgressTotal, L"创建网页资料文献夹");
        folder = CreateFolder();
    }
    std::map<int64_t, std::wstring> binned;  // page pkid -> deletion time
    {
        auto q = m_db.Prepare("select ID,DelTime,pkid from WebPage_Trash ");
        if (!q.Valid()) return Fail(step), Result::Failed;
        for (int counter = 1; q.Step(); ++counter) {
            wchar_t text[64];
            std::swprintf(text, 64, L"获取网页回收站信息:%d", counter);
            Report(m_nProgressPos, m_nProgressTotal, text);
            if (Cancelled(m_nProgressTotal, m_nProgressTotal)) return Result::Cancelled;
            binned[q.IsNull(2) ? 0 : q.Int(2)] = q.Text(1);
        }
        if (!q.Done()) return Fail(step), Result::Failed;
    }
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    wchar_t stamp[32];
    std::swprintf(stamp, 32, L"%04d%02d%02d%02d%02d%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                  tm.tm_min, tm.tm_sec);
    int counter = 0;
    for (const auto& [pagePkid, page] : m_mapWebLiterature) {
        wchar_t text[64];
        std::swprintf(text, 64, L"更新网页回收站信息:%d", ++counter);
        Report(m_nProgressPos, m_nProgressTotal, text);
        if (Cancelled(m_nProgressTotal, m_nProgressTotal)) return Result::Cancelled;
        // The page's own pkid makes the DOI unique among the pages converted in one second.
        std::wstring doi;
        if (!Md5HexOfText(page->Title + L"#" + std::to_wstring(pagePkid) + L"#" + stamp, doi)) continue;
        const int64_t id = pkid + 1;
        if (!Exec(step, "savepoint webpage")) return Result::Failed;
        auto literature = m_db.Prepare(
            "insert into LiteraInfo(pkid, DOI, Title, Author, Link, FilePath, LastReadTime, DataType) values "
            "(?1, ?2, ?3, ?4, ?5, ?6, ?7, 6)");
        literature.Bind(1, id).Bind(2, doi).Bind(3, page->Title).Bind(4, page->Author).Bind(5, page->Link);
        literature.Bind(6, page->FilePath).Bind(7, page->LastReadTime);
        bool ok = literature.Run();
        literature = vemo::db::Statement();
        if (ok) {
            auto relate = m_db.Prepare("insert into LiteraRelate (pkid, LastReadTime) values (?1, ?2)");
            relate.Bind(1, id).Bind(2, page->LastReadTime);
            ok = relate.Run();
        }
        if (ok) {
            auto times = m_db.Prepare("update LiteraRelate set CreateTime = ?1, FileType = 1 where pkid = ?2");
            times.Bind(1, page->CreateTime).Bind(2, id);
            ok = times.Run();
        }
        if (ok) {
            auto bin = binned.find(pagePkid);
            auto link = bin != binned.end()
                            ? m_db.Prepare("insert into Trash(Path,pkid,IsDoc,ParentID,DelTime,DOI) values "
                                           "('网页资料\\', ?1, 1, 0, ?2, ?3)")
                            : m_db.Prepare("insert into CategoryLitera(CategoryId,pkid) values (?1, ?2)");
            if (bin != binned.end()) link.Bind(1, id).Bind(2, bin->second).Bind(3, doi);
            else link.Bind(1, static_cast<int64_t>(folder)).Bind(2, id);
            ok = link.Run();
        }
        if (!ok) {
            // One page that cannot be converted is left out; the pages after it still are.
            const std::string why = m_db.Error();
            Exec(step, "rollback to webpage");
            Exec(step, "release webpage");
            wchar_t line[128];
            std::swprintf(line, 128, L"the saved web page %lld is left out: ", static_cast<long long>(pagePkid));
            ::CxLog::WriteTextNoThrow(L"VunDB", L"CVunDB::UpdateVersionTo13", __LINE__, 3,
                                    (line + vemo::text::Utf8ToWide(why)).c_str());
            continue;
        }
        if (!Exec(step, "release webpage")) return Result::Failed;
        pkid = id;
    }
    if (!Exec(step, "delete from WebPage_Trash")) return Result::Failed;
    return WriteVersion(step, 13) ? Result::Done : Result::Failed;
}

Result CVunDB::FillGuids(const char* step, const std::string& table, const std::string& key,
                         const std::string& guid, const wchar_t* report) {
    std::vector<int64_t> empty;
    {
        auto q = m_db.Prepare("select " + key + ", " + guid + " from " + table);
        if (!q.Valid()) return Fail(step), Result::Failed;
        while (q.Step())
            if (q.IsNull(1) || q.Text(1).empty()) empty.push_back(q.Int(0));
        if (!q.Done()) return Fail(step), Result::Failed;
    }
    auto update = m_db.Prepare("update " + table + " set " + guid + " = ?1 where " + key + " = ?2");
    if (!update.Valid()) return Fail(step), Result::Failed;
    for (int64_t id : empty) {
        wchar_t text[96];
        std::swprintf(text, 96, report, static_cast<int>(id));
        Report(m_nProgressPos, m_nProgressTotal, text);
        if (Cancelled(m_nProgressTotal, m_nProgressTotal)) return Result::Cancelled;
        update.Reset();
        update.Bind(1, NewGuidText()).Bind(2, id);
        if (!update.Run()) return Fail(step), Result::Failed;
        Pace();
    }
    return Result::Done;
}

Result CVunDB::FillParentGuids(const char* step, const std::string& table, const std::string& parentId,
                               const std::string& parentGuid, const std::string& key, const std::string& guid,
                               const wchar_t* report) {
    std::set<int64_t> parents;
    {
        auto q = m_db.Prepare("select " + parentId + ", " + parentGuid + " from " + table);
        if (!q.Valid()) return Fail(step), Result::Failed;
        while (q.Step())
            if (!q.IsNull(0) && q.Int(0) != 0 && (q.IsNull(1) || q.Text(1).empty())) parents.insert(q.Int(0));
        if (!q.Done()) return Fail(step), Result::Failed;
    }
    auto read = m_db.Prepare("select " + guid + " from " + table + " where " + key + " = ?1");
    auto update = m_db.Prepare("update " + table + " set " + parentGuid + " = ?1 where " + parentId + " = ?2");
    if (!read.Valid() || !update.Valid()) return Fail(step), Result::Failed;
    for (int64_t parent : parents) {
        wchar_t text[96];
        std::swprintf(text, 96, report, static_cast<int>(parent));
        Report(m_nProgressPos, m_nProgressTotal, text);
        if (Cancelled(m_nProgressTotal, m_nProgressTotal)) return Result::Cancelled;
        read.Reset();
        read.Bind(1, parent);
        std::wstring value;
        if (read.Step()) value = read.Text(0);
        else if (!read.Done()) return Fail(step), Result::Failed;
        update.Reset();
        update.Bind(1, value).Bind(2, parent);
        if (!update.Run()) return Fail(step), Result::Failed;
        Pace();
    }
    return Result::Done;
}

Result CVunDB::UpdateVersionTo14() {
    const char* step = "UpdateVersionTo14";
    struct Column {
        const char* name;
        const char* declaration;
    };
    auto add = [&](const char* table, std::initializer_list<Column> columns) {
        for (const Column& c : columns)
            if (!AddColumnIfMissing(step, table, c.name,
                                    std::string("alter table ") + table + " add column " + c.name + " " +
                                        c.declaration))
                return false;
        return true;
    };
    auto section = [&](const wchar_t* text) {
        Report(m_nProgressPos, m_nProgressTotal, text);
        return !Cancelled(m_nProgressTotal, m_nProgressTotal);
    };
    Result r;
    if (!section(L"更新文献夹信息表")) return Result::Cancelled;
    if (!add("Category", {{"CategoryGuid", "Text"},
                          {"ParentGuid", "Text"},
                          {"VersionInfo", "Integer"},
                          {"IsModify", "bit Default 0 not null"},
                          {"CategoryLiteraVersion", "Integer"},
                          {"IsRelateModify", "bit Default 0 not null"}}))
        return Result::Failed;
    if ((r = FillGuids(step, "Category", "CategoryId", "CategoryGuid", L"更新文献夹信息表ID：%d")) != Result::Done) return r;
    if ((r = FillParentGuids(step, "Category", "ParentID", "ParentGuid", "CategoryId", "CategoryGuid",
                             L"更新文献夹信息表父ID：%d")) != Result::Done)
        return r;

    if (!section(L"更新文献信息表")) return Result::Cancelled;
    if (!add("LiteraInfo", {{"LiterGuid", "Text"},
                            {"InternationalDOI", "Text"},
                            {"VersionInfo", "Integer"},
                            {"IsModify", "bit Default 0 not null"}}))
        return Result::Failed;
    if ((r = FillGuids(step, "LiteraInfo", "Pkid", "LiterGuid", L"更新文献信息表ID：%d")) != Result::Done) return r;

    if (!section(L"更新文献夹与文献关联表")) return Result::Cancelled;
    if (!add("CategoryLitera", {{"CategoryGuid", "Text"}, {"LiterGuid", "Text"}}) ||
        !Exec(step, "update CategoryLitera set LiterGuid = (select LiterGuid from LiteraInfo where "
                    "CategoryLitera.pkid = LiteraInfo.pkid)") ||
        !Exec(step, "update CategoryLitera set CategoryGuid = (select CategoryGuid from Category where "
                    "CategoryLitera.CategoryId = Category.CategoryId)"))
        return Result::Failed;

    if (!section(L"更新题录附件信息表")) return Result::Cancelled;
    if (!add("LiteraRelate", {{"LiterGuid", "Text"}, {"VersionInfo", "Integer"}, {"IsModify", "bit Default 0 not null"}}) ||
        !Exec(step, "update LiteraRelate set LiterGuid = (select LiterGuid from LiteraInfo where LiteraRelate.pkid = "
                    "LiteraInfo.pkid)"))
        return Result::Failed;

    if (!section(L"更新下载信息表")) return Result::Cancelled;
    if (!add("DownInfo", {{"LiterGuid", "Text"}}) ||
        !Exec(step, "update DownInfo set LiterGuid = (select LiterGuid from LiteraInfo where DownInfo.pkid = "
                    "LiteraInfo.pkid)"))
        return Result::Failed;

    if (!section(L"更新笔记信息表")) return Result::Cancelled;
    if (!add("NoteContent", {{"NoteGuid", "Text"},
                             {"LiterGuid", "Text"},
                             {"VersionInfo", "Integer"},
                             {"IsModify", "bit Default 0 not null"},
                             {"NoteLabelVersion", "Integer"},
                             {"IsLabelModify", "bit Default 0 not null"}}))
        return Result::Failed;
    if ((r = FillGuids(step, "NoteContent", "ID", "NoteGuid", L"更新笔记信息表ID：%d")) != Result::Done) return r;
    {
        std::vector<std::pair<int64_t, std::wstring>> unlinked;  // note ID, DOI
        auto q = m_db.Prepare("select ID, NoteGuid, DOI,LiterGuid from NoteContent");
        if (!q.Valid()) return Fail(step), Result::Failed;
        while (q.Step())
            if (!q.IsNull(2) && !q.Text(2).empty() && (q.IsNull(3) || q.Text(3).empty()))
                unlinked.emplace_back(q.Int(0), q.Text(2));
        if (!q.Done()) return Fail(step), Result::Failed;
        q = vemo::db::Statement();
        for (const auto& [id, doi] : unlinked) {
            wchar_t text[96];
            std::swprintf(text, 96, L"更新笔记信息表文献ID：%d", static_cast<int>(id));
            Report(m_nProgressPos, m_nProgressTotal, text);
            if (Cancelled(m_nProgressTotal, m_nProgressTotal)) return Result::Cancelled;
            const std::wstring guid = GetLiterGuidByDOI(doi);
            if (!guid.empty()) {
                auto update = m_db.Prepare("update NoteContent set LiterGuid = ?1 where ID = ?2");
                update.Bind(1, guid).Bind(2, id);
                if (!update.Run()) return Fail(step), Result::Failed;
            }
            Pace();
        }
    }

    if (!section(L"更新笔记标签信息表")) return Result::Cancelled;
    if (!add("Label", {{"NoteGuid", "Text"}}) ||
        !Exec(step, "update Label set NoteGuid = (select NoteGuid from NoteContent where Label.NoteID = "
                    "NoteContent.PosID)"))
        return Result::Failed;

    if (!section(L"更新资料回收站信息表")) return Result::Cancelled;
    if (!add("Trash", {{"TrashGuid", "Text"},
                       {"LiterGuid", "Text"},
                       {"TrashParentGuid", "Text"},
                       {"VersionInfo", "Integer"},
                       {"IsModify", "bit Default 0 not null"}}))
        return Result::Failed;
    if ((r = FillGuids(step, "Trash", "ID", "TrashGuid", L"更新资料回收站信息表ID：%d")) != Result::Done) return r;
    if ((r = FillParentGuids(step, "Trash", "ParentID", "TrashParentGuid", "ID", "TrashGuid",
                             L"更新资料回收站信息表父ID：%d")) != Result::Done)
        return r;
    if (!Exec(step, "update Trash set LiterGuid = (select LiterGuid from LiteraInfo where LiteraInfo.Pkid = "
                    "Trash.Pkid)"))
        return Result::Failed;
    return WriteVersion(step, 14) ? Result::Done : Result::Failed;
}

Result CVunDB::UpdateVersionTo15() {
    const char* step = "UpdateVersionTo15";
    Report(m_nProgressPos, m_nProgressTotal, L"更新笔记信息表字段");
    if (Cancelled(m_nProgressTotal, m_nProgressTotal)) return Result::Cancelled;
    if (!NoteContentAddIsPublicField() || !NoteContentAddIsCompiledField() || !NoteContentAddUnitIdField())
        return Result::Failed;
    // The notes and the marks of every literature, read in one pass each (the columns have no
    // index, so a query per literature would read the tables once per literature).
    std::map<std::wstring, std::vector<std::pair<std::wstring, std::wstring>>> notesOf;  // posid, comments
    std::map<std::wstring, std::pair<std::wstring, int64_t>> marksOf;  // marks, pkid
    {
        auto q = m_db.Prepare("select LiterGuid, posid, Comments from notecontent");
        if (!q.Valid()) return Fail(step), Result::Failed;
        while (q.Step())
            if (!q.IsNull(0) && !q.Text(0).empty()) notesOf[q.Text(0)].emplace_back(q.Text(1), q.Text(2));
        if (!q.Done()) return Fail(step), Result::Failed;
        auto m = m_db.Prepare("select LiterGuid, MarkPos, pkid from LiteraRelate");
        if (!m.Valid()) return Fail(step), Result::Failed;
        while (m.Step())
            if (!m.IsNull(0)) marksOf.emplace(m.Text(0), std::make_pair(m.Text(1), m.Int(2)));
        if (!m.Done()) return Fail(step), Result::Failed;
    }
    for (const auto& [guid, notes] : notesOf) {
        Report(m_nProgressPos, m_nProgressTotal, L"更新文献笔记信息：1");
        if (Cancelled(m_nProgressTotal, m_nProgressTotal)) return Result::Cancelled;
        // The annotation ids each note of the literature refers to.
        std::map<std::wstring, std::set<std::wstring>> noteIds;
        for (const auto& [posId, comments] : notes) {
            auto doc = Parse(comments);
            if (!doc) continue;
            std::set<std::wstring> ids;
            auto level = Enter(doc->documentElement()->nodeName() == L"Comments" ? doc->documentElement()
                                                                                 : IXMLDOMNodePtr(doc),
                               {L"Comments", L"Note-Package", L"NoteItems"});
            for (const auto& comment : ChildElements(level, L"Comment")) ids.insert(comment->getAttribute(L"id"));
            if (ids.empty()) ids.insert(posId);
            noteIds[posId] = std::move(ids);
        }
        auto found = marksOf.find(guid);
        const bool haveMarks = found != marksOf.end();
        const std::wstring markPos = haveMarks ? found->second.first : std::wstring();
        auto marks = haveMarks ? Parse(markPos) : IXMLDOMDocumentPtr();
        if (!marks) continue;
        // The skeleton every note's comments start from: Comments, then the marks' Note-Package
        // and NoteItems with their attributes.
        std::wstring skeleton;
        std::map<std::wstring, std::wstring> items;  // id -> the item's markup
        {
            auto build = CreateDOMDocument();
            auto comments = build->createElement(L"Comments");
            build->appendChild(comments);
            IXMLDOMNodePtr found = Enter(marks->documentElement()->nodeName() == L"NoteSet"
                                             ? marks->documentElement()
                                             : IXMLDOMNodePtr(marks),
                                         {L"NoteSet"});
            IXMLDOMNodePtr into = comments;
            for (const wchar_t* name : {L"Note-Package", L"NoteItems"}) {
                if (auto existing = ChildElement(found, name)) {
                    auto made = build->createElement(name);
                    CopyAttributes(existing, made);
                    into->appendChild(made);
                    into = made;
                    found = existing;
                }
            }
            for (const auto& item : ChildElements(found, L"Item")) items[item->getAttribute(L"id")] = item->xml();
            skeleton = build->documentElement()->xml();
        }
        std::set<std::wstring> moved;
        for (const auto& [posId, ids] : noteIds) {
            auto note = Parse(skeleton);
            auto level = Enter(note->documentElement(), {L"Note-Package", L"NoteItems"});
            for (const std::wstring& id : ids) {
                auto item = items.find(id);
                if (item == items.end()) continue;
                auto piece = Parse(item->second);
                if (piece) level->appendChild(piece->documentElement()->cloneNode(true));
                moved.insert(id);
            }
            auto update = m_db.Prepare("update notecontent set Comments = ?1 where posid = ?2");
            update.Bind(1, note->documentElement()->xml()).Bind(2, posId);
            if (!update.Run()) return Fail(step), Result::Failed;
        }
        auto level = Enter(marks->documentElement()->nodeName() == L"NoteSet" ? marks->documentElement()
                                                                             : IXMLDOMNodePtr(marks),
                           {L"NoteSet", L"Note-Package", L"NoteItems"});
        for (const auto& item : ChildElements(level, L"Item"))
            if (moved.count(item->getAttribute(L"id"))) level->removeChild(item);
        auto update = m_db.Prepare("update LiteraRelate set MarkPos = ?1 where pkid = ?2");
        update.Bind(1, marks->documentElement()->xml()).Bind(2, found->second.second);
        if (!update.Run()) return Fail(step), Result::Failed;
    }
    return WriteVersion(step, 15) ? Result::Done : Result::Failed;
}

Result CVunDB::UpdateVersionTo16() {
    const char* step = "UpdateVersionTo16";
    struct Section {
        const wchar_t* report;
        const char* table;
        std::vector<std::pair<const char*, const char*>> columns;  // name, declaration
    };
    const Section sections[] = {
        {L"更新题录信息", "LiteraInfo", {{"Recycled", "bit Default 0 not null"}, {"KnowledgeID", "bit Default 0 not null"}}},
        {L"更新文献夹信息",
         "Category",
         {{"Recycled", "bit Default 0 not null"},
          {"Path", "Text null"},
          {"RecycleParentId", "bit Default 0 not null"},
          {"RecycleID", "bit Default 0 not null"}}},
        {L"更新笔记信息", "NoteContent", {{"KnowledgeID", "Text null"}}},
        {L"更新文献分类信息",
         "CategoryLitera",
         {{"Recycled", "bit Default 0 not null"},
          {"Path", "bit Default 0 not null"},
          {"RecycleID", "bit Default 0 not null"},
          {"DOI", "Text null"}}},
        {L"更新标签信息", "Label", {}},
    };
    for (const Section& s : sections) {
        Report(m_nProgressPos, m_nProgressTotal, s.report);
        if (Cancelled(m_nProgressTotal, m_nProgressTotal)) return Result::Cancelled;
        if (!TableAddColumn(s.table)) return Result::Failed;
        for (const auto& [name, declaration] : s.columns)
            if (!AddColumnIfMissing(step, s.table, name,
                                    std::string("alter table ") + s.table + " add column " + name + " " + declaration))
                return Result::Failed;
    }
    Report(m_nProgressPos, m_nProgressTotal, L"更新笔记回复信息");
    if (Cancelled(m_nProgressTotal, m_nProgressTotal)) return Result::Cancelled;
    CreateNoteReply();
    return WriteVersion(step, 16) ? Result::Done : Result::Failed;
}

}  // namespace vemo::unitrefresh
