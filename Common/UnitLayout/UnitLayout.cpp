#include "Common/UnitLayout/UnitLayout.h"

#include "Common/CipherDb/CipherDb.h"

namespace {

std::string Narrow(const std::wstring& w) {
    std::string s;
    for (wchar_t c : w) s.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return s;
}

}  // namespace

const std::vector<VunTableLayout>& VunLayout() {
    static const std::vector<VunTableLayout> layout = {
    {"VersionInfo", "CreateVersionInfo", true,
     {R"(create table VersionInfo (ID Integer primary key, VersionNum Integer UNIQUE, VunId Text, VunPath Text, Userkey Text, FileType Text))"}},
    {"Category", "CreateCategoryTable", false,
     {R"(create table Category (CategoryId Integer primary key, Name Text not null, ParentID Integer Default 0, CategoryGuid Text, ParentGuid Text, VersionInfo Integer, IsModify bit Default 0 not null, CategoryLiteraVersion Integer, IsRelateModify bit Default 0 not null, Path Text, RecycleID Integer, RecycleParentId Integer, LocalModifyTime Text, ServerModifyTime Text, Recycled bit Default 0 not null, IsRemoved bit Default 0 not null))"}},
    {"CategoryLitera", "CreateCategoryLitera", false,
     {R"(create table CategoryLitera (CategoryId Integer not null, pkid Integer, CategoryGuid Text, LiterGuid Text, LocalModifyTime Text, ServerModifyTime Text, IsRemoved bit default 0 not null, Recycled bit default 0 not null, RecycleID Integer, Path Text, DOI Text, primary key (CategoryId, pkid)))",
      R"(create index IDIndex on CategoryLitera(CategoryId))"}},
    {"DownInfo", "CreateDownInfoTable", false,
     {R"(create table DownInfo (ID Integer primary key, pkid Integer, Title text null, Link text null, Pub_Year text null, DownStyle Integer, ShowTxt text null, Path text null, DownTime text null, ErrorUrl text null, Status Integer, Expand Integer, LiterGuid Text))"}},
    {"Label", "CreateLabelTable", false,
     {R"(create table Label (LabelText Text not null, NoteID Text not null, NoteGuid Text, CreateTime TIMESTAMP default(datetime('now', 'localtime')), LocalModifyTime Text, ServerModifyTime Text, IsRemoved bit Default 0 not null, primary key (LabelText, NoteID)))"}},
    {"LiteraInfo", "CreateLiteraInfo", false,
     {R"(create table LiteraInfo (pkid integer primary key, DOI text not null UNIQUE, Title text null, Author text null, Organ text null, Keyword text null, Summary text null, ETitle text null, EAuthor text null, ESummary text null, EKeyword text null, Quotation text null, Fund text null, CDNum text null, LiteratureNum text null, Source text null, SSource text null, ESource text null, Pub_Year text null, Period text null, CN text null, ISSN text null, FileName text null, ClassNum text null, SubjectNum text null, SubColumnNum text null, SubjectName text null, SpecialNum text null, UpdateTime text null, SubSpecialNum text null, FirstDuty text null, SCI varchar(2) null, EI varchar(2) null, Core varchar(2) null, CETitle text null, ComplexKeyword text null, CESummary text null, Topic text null, PubTime text null, NavNum text null, MarkKeyword text null, SrcDatabase text null, PageCount integer null, FileSize text null, CEAuthor text null, CEPeriodical text null, AuthorResume text null, Property text null, SYS_VSM text null, ffd text null, Lang text null, Publisher text null, FilePath text null, DataType integer Default 5 not null, IsSubscibe bit Default 0 not null, RecentReadTime varchar(50) null, ClassUser text null, Recycle bit Default 0 not null, IsDownload bit Default 0 not null, FeedLink varchar(255) null, Link text null, Category text null, BookshelfUserClass text null, LiteratureUserClass text null, WebUserClass text null, ReadStatus bit Default 0 not null, PubLocate text null, Roll text null, Edition text null, InsertTime varchar(50) null, Page text null, LinkMD5 varchar(32) null, UserID varchar(255) null, PDLOnlineClass text null, Classified bit Default 0 not null, IsRead bit Default 0 not null, LastReadTime text null, ReferenceNum integer null, IsGetAuthors bit Default 0 not null, AuthorsList text null, IsHaveAdjunct bit Default 0 not null, Degree text null, Teacher text null, IsHaveContent bit Default 0 not null, ImportantDegree integer Default 0 not null, Vun text null, NoteSets text, Content text null, Adjunct text null, md5 text null, Remark text null, DocExt varchar(255) null, MediaEn text null, EPubLocate text null, EPublisher text null, Media text null, Country text null, Version text null, Prints text null, CountryEn text null, VersionEn text null, MediaAddressEn text null, DegreeType text null, Department text null, ApplicationNum text null, PublicationDate text null, InternationalClassification text null, DutyPersonEn text null, ModifiedDate text null, City text null, LastReadPage text null, LCID text Default '2052' not null, Locked integer, LiterGuid text null, InternationalDOI text null, VersionInfo integer, IsModify bit Default 0 not null, TableName text null, KnowledgeID text null, OdataCode text null))",
      R"(create index DOIIndex on LiteraInfo(DOI))"}},
    {"LiteraInfo_Temp", "CreateLiteraInfoTempTable", false,
     {R"(create table LiteraInfo_Temp (pkid integer primary key, DOI text not null UNIQUE, Title text null, Author text null, Organ text null, Keyword text null, Summary text null, ETitle text null, EAuthor text null, ESummary text null, EKeyword text null, Quotation text null, Fund text null, CDNum text null, LiteratureNum text null, Source text null, SSource text null, ESource text null, Pub_Year text null, Period text null, CN text null, ISSN text null, FileName text null, ClassNum text null, SubjectNum text null, SubColumnNum text null, SubjectName text null, SpecialNum text null, UpdateTime text null, SubSpecialNum text null, FirstDuty text null, SCI varchar(2) null, EI varchar(2) null, Core varchar(2) null, CETitle text null, ComplexKeyword text null, CESummary text null, Topic text null, PubTime text null, NavNum text null, MarkKeyword text null, SrcDatabase text null, PageCount integer null, FileSize text null, CEAuthor text null, CEPeriodical text null, AuthorResume text null, Property text null, SYS_VSM text null, ffd text null, Lang text null, Publisher text null, FilePath text null, DataType integer Default 5 not null, IsSubscibe bit Default 0 not null, RecentReadTime varchar(50) null, ClassUser text null, Recycle bit Default 0 not null, IsDownload bit Default 0 not null, FeedLink varchar(255) null, Link text null, Category text null, BookshelfUserClass text null, LiteratureUserClass text null, WebUserClass text null, ReadStatus bit Default 0 not null, PubLocate text null, Roll text null, Edition text null, InsertTime varchar(50) null, Page text null, LinkMD5 varchar(32) null, UserID varchar(255) null, PDLOnlineClass text null, Classified bit Default 0 not null, IsRead bit Default 0 not null, LastReadTime text null, ReferenceNum integer null, IsGetAuthors bit Default 0 not null, AuthorsList text null, IsHaveAdjunct bit Default 0 not null, Degree text null, Teacher text null, IsHaveContent bit Default 0 not null, ImportantDegree integer Default 0 not null, Vun text null, NoteSets text, Content text null, Adjunct text null, md5 text null, Remark text null, DocExt varchar(255) null, MediaEn text null, EPubLocate text null, EPublisher text null, Media text null, Country text null, Version text null, Prints text null, CountryEn text null, VersionEn text null, MediaAddressEn text null, DegreeType text null, Department text null, ApplicationNum text null, PublicationDate text null, InternationalClassification text null, DutyPersonEn text null, ModifiedDate text null, City text null))"}},
    {"LiteraRelate", "CreateLiteraRelate", false,
     {R"(create table LiteraRelate (Pkid Integer primary key, ReadingProgress Integer null, Locked Integer null, LastReadPos VARCHAR null, MarkPos VARCHAR null, Remark VARCHAR null, Adjunct VARCHAR null, LastReadTime VARCHAR null, CreateTime bit Default 0 not null, FileType Integer, LiterGuid Text null, VersionInfo Integer, IsModify bit Default 0 not null, IsRead bit Default 0 not null))"}},
    {"LiteraStyles", "CreateLiteraStyles", false,
     {R"(create table LiteraStyles (DataType integer primary key, StyleName Text, Format Text))",
      R"(insert into LiteraStyles (DataType, StyleName, Format) values (1, '专著', '(Author).(Title)[M].(PubLocate):(Publisher),(Year).'))",
      R"(insert into LiteraStyles (DataType, StyleName, Format) values (2, '论文集', '(Author).(Title)[C].(PubLocate):(Publisher),(Year).'))",
      R"(insert into LiteraStyles (DataType, StyleName, Format) values (3, '学位论文', '(Author).(Title)[D].(PubLocate):(Publisher),(Year).'))",
      R"(insert into LiteraStyles (DataType, StyleName, Format) values (4, '报告', '(Author).(Title)[R].(PubLocate):(Publisher),(Year).'))",
      R"(insert into LiteraStyles (DataType, StyleName, Format) values (5, '期刊文章', '(Author).(Title)[J].(Source),(Year),(Roll)((Period)).'))",
      R"(insert into LiteraStyles (DataType, StyleName, Format) values (6, '报纸文章', '(Author).(Title)[N].(Source),(PubTime)((Edition)).'))",
      R"(insert into LiteraStyles (DataType, StyleName, Format) values (7, '各种未定义类型的文献', '(Author).(Title)[Z].(PubLocate):(Publisher),(Year).'))"}},
    {"NoteContent", "CreateNoteContent", false,
     {R"(create table NoteContent (ID Integer primary key, TypeID Integer, CreateTime TIMESTAMP default (datetime('now', 'localtime')), ModifyTime datetime, Title Text, Content Text, DOI Text, PosID Text UNIQUE, Comments Text, Recycled int Default 0, Adjunct BLOB, Path Text, Source Text, Importance Text, Location Text, ContentText Text, NoteGuid Text, LiterGuid Text, VersionInfo Integer, IsModify bit, NoteLabelVersion Integer, IsLabelModify bit, IsPublic bit Default 0 not null, IsCompiled bit, UnitID Text, LocalModifyTime Text, ServerModifyTime Text, IsRemoved bit Default 0 not null, KnowledgeID Text null))",
      R"(create index PosIDIndex on NoteContent(PosID))"}},
    {"NoteReply", "CreateNoteReply", false,
     {R"(create table NoteReply (ReplyID Text primary key, VunID Text not Null, UserID Text not Null, Title Text, Content Text not Null, NoteID Text not Null, CreateTime Text, ModifyTime Text, VersionInfo int Default 0))"}},
    {"NoteRelation", "CreateNoteRelationTable", true,
     {R"(create table NoteRelation (NoteID Text not null, SubNoteID Text not null, CreateTime TIMESTAMP default(datetime('now', 'localtime')), primary key (NoteID, SubNoteID)))"}},
    {"NoteSort", "CreateNoteSort", true,
     {R"(create table NoteSort (ID Integer primary key, Type Integer not null, SortID Integer, desc int Default 1, NodeText Text))",
      R"(insert into NoteSort (Type, SortID, NodeText) values (1, 4, '今天'))",
      R"(insert into NoteSort (Type, SortID, NodeText) values (2, 4, '本周'))",
      R"(insert into NoteSort (Type, SortID, NodeText) values (3, 4, '本月'))",
      R"(insert into NoteSort (Type, SortID, NodeText) values (4, 2, NULL))",
      R"(insert into NoteSort (Type, SortID, NodeText) values (5, 4, '所有标签'))",
      R"(insert into NoteSort (Type, SortID, NodeText) values (7, 4, '加星标签'))",
      R"(insert into NoteSort (Type, SortID, NodeText) values (8, 4, '所有笔记'))",
      R"(insert into NoteSort (Type, SortID, NodeText) values (9, 4, '回收站'))",
      R"(Insert into NoteSort(Type, SortID, NodeText) select 6, 4 , LabelText from Label group by LabelText)"}},
    {"SortType", "CreateSortType", true,
     {R"(create table SortType (ID Integer primary key, Type Text UNIQUE))",
      R"(insert into SortType (ID, Type) values (0, '笔记标题'))",
      R"(insert into SortType (ID, Type) values (1, '笔记上次学习时间'))",
      R"(insert into SortType (ID, Type) values (2, '笔记创建时间'))",
      R"(insert into SortType (ID, Type) values (3, '按空间位置'))",
      R"(insert into SortType (ID, Type) values (4, '按文献标题'))"}},
    {"NoteType", "CreateNoteType", false,
     {R"(create table NoteType (ID Integer primary key, Type Text UNIQUE, TypeRemarks Text))",
      R"(insert into NoteType (Type, TypeRemarks) values ('知识点', 'KnowledgePoint'))",
      R"(insert into NoteType (Type, TypeRemarks) values ('注释', 'Note'))",
      R"(insert into NoteType (Type, TypeRemarks) values ('问题', 'Question'))",
      R"(insert into NoteType (Type, TypeRemarks) values ('读后感', 'Impression'))"}},
    {"PushItem", "CreatePushItemTable", false,
     {R"(create table PushItem (pkid integer primary key, LiteratureID integer null, PushType integer null, UpDateTime text null))"}},
    {"PushLiteraInfo", "CreatePushLiteraInfoTable", false,
     {R"(create table PushLiteraInfo (pkid integer primary key, Title text null, Author text null, Media text null, Pub_Year text null, Period text null, DOI text null, DataType text null, FileName text null, SrcDataBase text null, DownTimes integer not null default 0, CitedTimes integer not null default 0))"}},
    {"PushRelation", "CreatePushRelationTable", false,
     {R"(create table PushRelation (PushItemID integer null, PushLiteratureID integer null, Position integer not null, primary key (PushItemID, PushLiteratureID)))"}},
    {"Trash", "CreateTrashTable", true,
     {R"(create table Trash (ID Integer primary key, Path text null, pkid Integer null, DOI text null, IsDoc Integer, ParentID Integer, DelTime text null, FolderId Integer, TrashGuid Text null, LiterGuid Text null, CategoryGuid Text null, TrashParentGuid Text null, VersionInfo Integer, IsModify bit Default 0 not null))"}},
    {"WebPage_Category", "CreateWebPageCategoryTable", true,
     {R"(create table WebPage_Category (CategoryId Integer primary key, Name Text not null, ParentID Integer Default 0))"}},
    {"WebPage_CategoryInfo", "CreateWebPageCategoryInfoTable", true,
     {R"(create table WebPage_CategoryInfo (CategoryId Integer not null, pkid Integer, primary key (CategoryId, pkid)))"}},
    {"WebPage_Info", "CreateWebPageInfoTable", false,
     {R"(create table WebPage_Info (pkid integer primary key, Title text null, Author text null, Link text null, FilePath text null, IsDownload bit Default 0 not null, CreateTime text null, LastReadTime text null, Recycle bit Default 0 not null))"}},
    {"WebPage_Trash", "CreateWebPageTrashTable", false,
     {R"(create table WebPage_Trash (ID Integer primary key, Path text null, pkid Integer null, IsWebPage Integer, ParentID Integer, DelTime text null))"}},
    };
    return layout;
}

const std::vector<std::string>& VunTableNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const VunTableLayout& t : VunLayout()) n.push_back(t.name);
        return n;
    }();
    return names;
}

const std::vector<std::string>& VunTableColumns(const std::string& table) {
    // The declarations run once in a database in memory, which then tells each table's columns.
    static const std::vector<std::pair<std::string, std::vector<std::string>>> columns = [] {
        std::vector<std::pair<std::string, std::vector<std::string>>> all;
        vemo::db::CipherDb db;
        if (!db.Open(L":memory:", "")) return all;
        for (const VunTableLayout& t : VunLayout()) {
            db.Exec(t.statements.front());
            std::vector<std::string> names;
            auto info = db.Prepare("PRAGMA table_info(\"" + std::string(t.name) + "\");");
            while (info.Step()) names.push_back(Narrow(info.Text(1)));
            all.emplace_back(t.name, std::move(names));
        }
        return all;
    }();
    static const std::vector<std::string> none;
    for (const auto& [name, names] : columns)
        if (name == table) return names;
    return none;
}

const VunTableLayout* FindVunTable(std::string_view name) {
    for (const VunTableLayout& t : VunLayout())
        if (name == t.name) return &t;
    return nullptr;
}

std::wstring SqlTextLiteral(const std::wstring& text) {
    std::wstring out = L"'";
    for (wchar_t c : text) {
        if (c == L'\'') out += L'\'';
        out += c;
    }
    return out + L"'";
}
