#pragma once
// The built-in service table: the default value of every key, the numeric ids, and the
// allowed attachment types.

#include <cstddef>

namespace vemo::hostbook {

// The endpoint kinds of the addresses; all keys of one kind share one host.
enum class EHost {
    None,  // not an address: a template, a number
    Forum,
    Product,
    ScholarSearch,
    Portal,
    ImageSearch,
    RefBook,
    Dictionary,
    NumberSearch,
    ScholarDirectory,
    DefinitionSearch,
    TableSearch,
    LiteratureSearch,
    GoogleScholar,
    ProjectsSearch,
    BaiduXueshu,
    PubMed,
    LibraryLan,
    Account,
    PublishingSearch,
    MobileAppLan,
    ELibrary,
    WebService,
    Journal,
    PubMedEutils,
    ScholarApi,
    ODataLan,
    OData,
    ODataAlt1,
    ODataAlt2,
    CommentLan,
    DbPublishing,
    ScholarDetail,
    KnowledgeLan,
    AvatarLan,
    WebApiLan,
    WebApi,
    SignOn,
};

struct SBuiltInRow {
    const wchar_t* key;
    int id;              // -1: reachable by key only
    EHost host;          // None: `value` is the whole value
    const wchar_t* value;  // else the path and query after "http://" and the host
};

extern const SBuiltInRow kBuiltInRows[];
extern const size_t kBuiltInRowCount;

// The default host (with its port, if any) of an endpoint kind.
const wchar_t* DefaultHost(EHost kind);

extern const wchar_t* const kFileTypes[];
extern const size_t kFileTypeCount;

// The product site's address of the configuration document.
constexpr const wchar_t* kConfigDocumentPath = L"/PelagoIni.xml";

}  // namespace vemo::hostbook
