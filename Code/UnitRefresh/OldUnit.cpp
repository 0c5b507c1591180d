#include "Code/UnitRefresh/OldUnit.h"

#include <filesystem>
#include <set>
#include <vector>

#include "Code/UnitRefresh/VunDB.h"
#include "Common/CipherDb/CipherDb.h"
#include "Common/UnitLayout/UnitLayout.h"

namespace vemo::unitrefresh {

namespace {

// The column declarations of a table's CREATE statement, split at its top-level commas.
std::vector<std::string> Declarations(const std::string& create) {
    std::vector<std::string> parts;
    const size_t open = create.find('('), close = create.rfind(')');
    int depth = 0;
    std::string part;
    for (size_t i = open + 1; i < close; ++i) {
        const char c = create[i];
        if (c == '(') ++depth;
        if (c == ')') --depth;
        if (c == ',' && depth == 0) {
            parts.push_back(part);
            part.clear();
            continue;
        }
        if (!(part.empty() && c == ' ')) part += c;
    }
    if (!part.empty()) parts.push_back(part);
    return parts;
}

std::string Table(const std::string& name, const std::vector<std::string>& columns) {
    std::string sql = "create table " + name + " (";
    for (size_t i = 0; i < columns.size(); ++i) sql += (i ? ", " : "") + columns[i];
    return sql + ")";
}

// LiteraInfo as version `v` had it: the 110 columns of version 3 (before it, without the 18
// columns version 3 brought and with Meeting), then what later versions added.
std::string LiteraInfoTable(int v) {
    static const std::set<std::string> kAddedBy3 = {
        "MediaEn",        "EPubLocate",      "EPublisher",     "Media",     "Country",
        "Version",        "Prints",          "CountryEn",      "VersionEn", "MediaAddressEn",
        "DegreeType",     "Department",      "ApplicationNum", "PublicationDate",
        "InternationalClassification",       "DutyPersonEn",   "ModifiedDate", "City"};
    std::vector<std::string> columns;
    for (const std::string& d : Declarations(FindVunTable("LiteraInfo_Temp")->statements.front())) {
        const std::string name = d.substr(0, d.find(' '));
        if (v < 3 && kAddedBy3.count(name)) continue;
        columns.push_back(d);
    }
    if (v < 3) columns.push_back("Meeting text null");
    if (v >= 4) columns.push_back("LastReadPage text");
    if (v >= 5) columns.push_back("LCID text");
    if (v >= 7) columns.push_back("Locked integer Default 0");
    if (v >= 14)
        for (const char* d : {"LiterGuid Text", "InternationalDOI Text", "VersionInfo Integer", "IsModify bit Default 0 not null"})
            columns.push_back(d);
    return Table("LiteraInfo", columns);
}

std::string Guid(const char* kind, int id) {
    char text[40];
    std::snprintf(text, sizeof text, "%s%026d", kind, id);
    return text;
}

}  // namespace

bool WriteOldUnit(const std::wstring& path, int v, std::string& error, int extra) {
    if (v < 1 || v > 15) {
        error = "a layout of version 1 to 15";
        return false;
    }
    std::error_code ec;
    std::filesystem::remove(vemo::db::Utf8Path(path), ec);
    vemo::db::CipherDb db;
    if (!db.Open(path, kUnitFileKey)) {
        error = db.Error();
        return false;
    }
    std::vector<std::string> sql;
    auto add = [&](const std::string& s) { sql.push_back(s); };
    const bool guids = v >= 14;

    add(std::string("create table VersionInfo (ID Integer primary key, VersionNum Integer UNIQUE, VunId Text, VunPath "
                    "Text") + (v >= 12 ? ", UserKey VARCHAR, FileType VARCHAR)" : ")"));
    add("insert into VersionInfo (ID, VersionNum, VunId" + std::string(v >= 12 ? ", FileType" : "") + ") values (1, " +
        std::to_string(v) + ", '" + Guid("0UNIT", 1) + "'" + (v >= 12 ? ", 'vun'" : "") + ")");

    std::vector<std::string> category = {"CategoryId Integer primary key", "Name Text not null",
                                         "ParentID Integer Default 0"};
    if (guids)
        for (const char* d : {"CategoryGuid Text", "ParentGuid Text", "VersionInfo Integer",
                              "IsModify bit Default 0 not null", "CategoryLiteraVersion Integer",
                              "IsRelateModify bit Default 0 not null"})
            category.push_back(d);
    add(Table("Category", category));
    struct Folder {
        int id, parent;
        const char* name;
    } folders[] = {{1, 0, "物理"}, {2, 1, "力学"}, {3, 2, "牛顿"}, {4, 0, "化学"}};
    for (const Folder& f : folders)
        add("insert into Category (CategoryId, Name, ParentID" + std::string(guids ? ", CategoryGuid, ParentGuid" : "") +
            ") values (" + std::to_string(f.id) + ", '" + f.name + "', " + std::to_string(f.parent) +
            (guids ? ", '" + Guid("0CAT", f.id) + "', '" + (f.parent ? Guid("0CAT", f.parent) : "") + "'" : "") + ")");

    add(Table("CategoryLitera", guids ? std::vector<std::string>{"CategoryId Integer not null", "pkid Integer",
                                                                 "CategoryGuid Text", "LiterGuid Text",
                                                                 "primary key (CategoryId, pkid)"}
                                      : std::vector<std::string>{"CategoryId Integer not null", "pkid Integer",
                                                                 "primary key (CategoryId, pkid)"}));
    add(LiteraInfoTable(v));
    add("create index DOIIndex on LiteraInfo(DOI)");
    const int count = 6 + extra;
    const char* marks =
        "<NoteSet><Note-Package ver=\"1\"><NoteItems page=\"1\"><Item id=\"a\" acp=\"1\">甲</Item>"
        "<Item id=\"c\" acp=\"1\">丙</Item></NoteItems></Note-Package></NoteSet>";
    const char* marksAfter15 =
        "<NoteSet><Note-Package ver=\"1\"><NoteItems page=\"1\"><Item id=\"c\" acp=\"1\">丙</Item></NoteItems>"
        "</Note-Package></NoteSet>";
    for (int pkid = 1; pkid <= count; ++pkid) {
        const std::string id = std::to_string(pkid);
        std::string columns = "pkid, DOI, Title, Author, DataType, FilePath";
        std::string values = id + ", 'D" + id + "', '文献" + id + "', '作者" + id + "', 5, '" +
                             (pkid == 1 ? "C:\\\\missing\\\\a.pdf" : "") + "'";
        if (v < 3) columns += ", Meeting", values += ", '会议" + id + "'";
        if (v < 12 && pkid == 1) {
            columns += ", NoteSets, Remark, LastReadTime, IsRead";
            values += std::string(", '") + marks + "', '备注一', '2019-05-03 08:05:09', 1";
            if (v >= 4) columns += ", LastReadPage", values += ", '7'";
        }
        if (guids) columns += ", LiterGuid", values += ", '" + Guid("0LIT", pkid) + "'";
        add("insert into LiteraInfo (" + columns + ") values (" + values + ")");
    }
    // Filing: 1 in two folders, 4 at the root, 6 only in the bin, the extra ones in 力学.
    std::vector<std::pair<int, int>> links = {{3, 1}, {4, 1}, {2, 2}, {1, 3}, {0, 4}, {4, 5}};
    for (int pkid = 7; pkid <= count; ++pkid) links.emplace_back(2, pkid);
    for (const auto& [folder, pkid] : links)
        add("insert into CategoryLitera (CategoryId, pkid" + std::string(guids ? ", CategoryGuid, LiterGuid" : "") +
            ") values (" + std::to_string(folder) + ", " + std::to_string(pkid) +
            (guids ? ", '" + (folder ? Guid("0CAT", folder) : std::string()) + "', '" + Guid("0LIT", pkid) + "'" : "") +
            ")");

    if (v >= 12) {
        std::vector<std::string> relate = {"pkid Integer primary key", "ReadingProgress Integer null",
                                           "Locked Integer null", "LastReadPos VARCHAR null", "MarkPos VARCHAR null",
                                           "Remark VARCHAR null", "Adjunct VARCHAR null", "LastReadTime VARCHAR null",
                                           "IsRead bit Default 0 not null"};
        if (v >= 13) relate.push_back("CreateTime text"), relate.push_back("FileType Integer");
        if (guids)
            for (const char* d : {"LiterGuid Text", "VersionInfo Integer", "IsModify bit Default 0 not null"})
                relate.push_back(d);
        add(Table("LiteraRelate", relate));
        add(std::string("insert into LiteraRelate (pkid, LastReadPos, MarkPos, Remark, LastReadTime, IsRead") +
            (v >= 13 ? ", CreateTime, FileType" : "") + (guids ? ", LiterGuid" : "") + ") values (1, '7', '" +
            (v >= 15 ? marksAfter15 : marks) + "', '备注一', '2019-05-03 08:05:09', 1" +
            (v >= 13 ? ", '2019-05-01 10:00:00', 0" : "") + (guids ? ", '" + Guid("0LIT", 1) + "'" : "") + ")");
    }

    std::vector<std::string> note = {"ID Integer primary key", "TypeID Integer",
                                     "CreateTime TIMESTAMP default (datetime('now', 'localtime'))",
                                     "ModifyTime datetime", "Title Text", "Content Text", "DOI Text",
                                     "PosID Text UNIQUE", "Comments Text", "Recycled int Default 0"};
    if (v >= 5) note.push_back("Adjunct BLOB"), note.push_back("Path text");
    if (v >= 6)
        for (const char* d : {"Source text", "Importance text", "Location text", "ContentText text"}) note.push_back(d);
    if (guids)
        for (const char* d : {"NoteGuid Text", "LiterGuid Text", "VersionInfo Integer", "IsModify bit Default 0 not null",
                              "NoteLabelVersion Integer", "IsLabelModify bit Default 0 not null"})
            note.push_back(d);
    if (v >= 15)
        for (const char* d : {"IsPublic bit Default 3 not null", "IsCompiled bit Default 0 not null", "UnitID Text"})
            note.push_back(d);
    add(Table("NoteContent", note));
    add("create table NoteType (ID Integer primary key, Type Text UNIQUE)");
    for (const char* type : {"知识点", "注释", "问题", "读后感"})
        add(std::string("insert into NoteType (Type) values ('") + type + "')");
    auto reference = [&](const char* id) {
        return v >= 15 ? std::string("<Comments><Note-Package ver=\"1\"><NoteItems page=\"1\">") +
                             (std::string(id) == "a" ? "<Item id=\"a\" acp=\"1\">甲</Item>" : "") +
                             "</NoteItems></Note-Package></Comments>"
                       : std::string("<Comments><Note-Package><NoteItems><Comment id=\"") + id +
                             "\"/></NoteItems></Note-Package></Comments>";
    };
    struct Note {
        int id, type, literature;
        std::string pos;
    };
    std::vector<Note> notes = {{1, 1, 1, "a"}, {2, 2, 1, "b"}, {3, 3, 2, "n3"}};
    for (int pkid = 7; pkid <= count; ++pkid) notes.push_back({pkid - 3, 1, pkid, "x" + std::to_string(pkid)});
    for (const Note& n : notes) {
        const std::string literature = std::to_string(n.literature);
        add("insert into NoteContent (ID, TypeID, Title, Content, DOI, PosID, Comments" +
            std::string(guids ? ", NoteGuid, LiterGuid" : "") + ") values (" + std::to_string(n.id) + ", " +
            std::to_string(n.type) + ", '笔记" + n.pos + "', '<p>内容" + n.pos + "</p>', 'D" + literature + "', '" +
            n.pos + "', '" + (n.literature == 2 ? "" : reference(n.pos.c_str())) + "'" +
            (guids ? ", '" + Guid("0NOTE", n.id) + "', '" + Guid("0LIT", n.literature) + "'" : "") + ")");
    }
    if (v == 5) {
        add("create table NoteLabel (LabelID Integer not null, NoteID Text not null, CreateTime TIMESTAMP, primary key "
            "(LabelID, NoteID))");
        add("insert into NoteLabel (LabelID, NoteID) select TypeID, PosID from NoteContent");
    }
    if (v >= 6) {
        add(std::string("create table Label (LabelText Text not null, NoteID Text not null, ") +
            (guids ? "NoteGuid Text, " : "") +
            "CreateTime TIMESTAMP default(datetime('now', 'localtime')), primary key (LabelText, NoteID))");
        for (const auto& [text, pos] : std::vector<std::pair<const char*, const char*>>{
                 {"重点", "a"}, {"重点", "n3"}, {"疑问", "b"}})
            add(std::string("insert into Label (LabelText, NoteID") + (guids ? ", NoteGuid" : "") + ") values ('" +
                text + "', '" + pos + "'" +
                (guids ? ", (select NoteGuid from NoteContent where PosID = '" + std::string(pos) + "')" : "") + ")");
    }
    if (v >= 7) {
        std::vector<std::string> trash = {"ID Integer primary key", "Path text null", "pkid Integer null",
                                          "DOI text null", "IsDoc Integer", "ParentID Integer", "DelTime text null"};
        if (v >= 12) trash.push_back("FolderId Integer");
        if (guids)
            for (const char* d : {"TrashGuid Text", "LiterGuid Text", "TrashParentGuid Text", "VersionInfo Integer",
                                  "IsModify bit Default 0 not null"})
                trash.push_back(d);
        add(Table("Trash", trash));
        add("insert into Trash (ID, Path, pkid, DOI, IsDoc, ParentID, DelTime" +
            std::string(guids ? ", TrashGuid, LiterGuid" : "") + ") values (1, '旧文献夹\\', NULL, NULL, 0, 0, "
            "'2019-05-02 09:00:00'" + (guids ? ", '" + Guid("0TRASH", 1) + "', ''" : "") + ")");
        add("insert into Trash (ID, Path, pkid, DOI, IsDoc, ParentID, DelTime" +
            std::string(guids ? ", TrashGuid, TrashParentGuid, LiterGuid" : "") + ") values (2, '旧文献夹\\', 6, 'D6', "
            "1, 1, '2019-05-02 09:00:00'" +
            (guids ? ", '" + Guid("0TRASH", 2) + "', '" + Guid("0TRASH", 1) + "', '" + Guid("0LIT", 6) + "'" : "") +
            ")");
        add(std::string("create table DownInfo (ID Integer primary key, pkid Integer, Title text null, Link text null, "
                        "Pub_Year text null, DownStyle Integer, ShowTxt text null, Path text null, DownTime text null, "
                        "ErrorUrl text null, Status Integer, Expand Integer") +
            (guids ? ", LiterGuid Text)" : ")"));
        add("insert into DownInfo (ID, pkid, Title" + std::string(guids ? ", LiterGuid" : "") + ") values (1, 2, '文献2'" +
            (guids ? ", '" + Guid("0LIT", 2) + "'" : "") + ")");
    }
    for (const char* s : FindVunTable("WebPage_Info")->statements) add(s);
    for (const char* s : FindVunTable("WebPage_Trash")->statements) add(s);
    if (v < 13) {
        add("insert into WebPage_Info (pkid, Title, Author, Link, FilePath, CreateTime, LastReadTime) values (1, "
            "'网页一', '站长', 'http://example.org/1', 'webpage\\\\1.htm', '2019-04-01 08:00:00', '2019-04-02 "
            "08:00:00')");
        add("insert into WebPage_Info (pkid, Title, Author, Link, FilePath, CreateTime, LastReadTime) values (2, "
            "'网页二', '站长', 'http://example.org/2', 'webpage\\\\2.htm', '2019-04-03 08:00:00', '2019-04-04 "
            "08:00:00')");
        add("insert into WebPage_Trash (ID, Path, pkid, IsWebPage, ParentID, DelTime) values (1, '', 2, 1, 0, "
            "'2019-04-05 08:00:00')");
    }
    if (!db.Begin()) {
        error = db.Error();
        return false;
    }
    for (const std::string& s : sql)
        if (!db.Exec(s)) {
            error = db.Error() + " in: " + s;
            db.Rollback();
            return false;
        }
    if (!db.Commit()) {
        error = db.Error();
        return false;
    }
    return true;
}

}  // namespace vemo::unitrefresh
