#include "Code/HostBook/BuiltInTable.h"

namespace vemo::hostbook {

namespace {

struct SHostDefault {
    EHost kind;
    const wchar_t* host;
};

// Default hosts of the endpoint kinds. The maker's own services live under a reserved
// example domain: the real addresses come from the configuration document.
const SHostDefault kHosts[] = {
    {EHost::Forum, L"bbs.vemolumio.example"},  // forum site
    {EHost::Product, L"www.vemolumio.example"},  // product site
    {EHost::ScholarSearch, L"scholar.vemolumio.example"},  // scholar search site
    {EHost::Portal, L"portal.vemolumio.example"},  // portal
    {EHost::ImageSearch, L"image.vemolumio.example"},  // image search site
    {EHost::RefBook, L"refbook.vemolumio.example"},  // reference-book site
    {EHost::Dictionary, L"dict.vemolumio.example"},  // dictionary site
    {EHost::NumberSearch, L"number.vemolumio.example"},  // number search site
    {EHost::ScholarDirectory, L"expert.vemolumio.example"},  // scholar directory site
    {EHost::DefinitionSearch, L"define.vemolumio.example"},  // definition search site
    {EHost::TableSearch, L"table.vemolumio.example"},  // table search site
    {EHost::LiteratureSearch, L"search.vemolumio.example"},  // literature search platform
    {EHost::GoogleScholar, L"scholar.google.com"},  // Google Scholar
    {EHost::ProjectsSearch, L"projects.vemolumio.example"},  // projects search site
    {EHost::BaiduXueshu, L"xueshu.baidu.com"},  // Baidu Xueshu
    {EHost::PubMed, L"www.ncbi.nlm.nih.gov"},  // PubMed
    {EHost::LibraryLan, L"lib.lan.vemolumio.example"},  // library server (LAN)
    {EHost::Account, L"my.vemolumio.example"},  // account site
    {EHost::PublishingSearch, L"epub.vemolumio.example"},  // publishing search site
    {EHost::MobileAppLan, L"mobile.lan.vemolumio.example:8088"},  // mobile-app service (LAN)
    {EHost::ELibrary, L"elib.vemolumio.example"},  // e-library site
    {EHost::WebService, L"ws.vemolumio.example"},  // web-service host
    {EHost::Journal, L"journal.vemolumio.example"},  // journal platform
    {EHost::PubMedEutils, L"eutils.ncbi.nlm.nih.gov"},  // PubMed E-utilities
    {EHost::ScholarApi, L"api.scholar.vemolumio.example"},  // scholar API
    {EHost::ODataLan, L"odata.lan.vemolumio.example:8081"},  // OData service (LAN)
    {EHost::OData, L"odata.vemolumio.example"},  // OData service
    {EHost::ODataAlt1, L"odata1.vemolumio.example"},  // OData service, first alternative address
    {EHost::ODataAlt2, L"odata2.vemolumio.example"},  // OData service, second alternative address
    {EHost::CommentLan, L"comment.lan.vemolumio.example:8082"},  // comment service (LAN)
    {EHost::DbPublishing, L"dbpub.vemolumio.example"},  // database publishing site
    {EHost::ScholarDetail, L"detail.scholar.vemolumio.example"},  // scholar detail site
    {EHost::KnowledgeLan, L"knowledge.lan.vemolumio.example:8083"},  // knowledge service (LAN)
    {EHost::AvatarLan, L"avatar.lan.vemolumio.example"},  // avatar service (LAN)
    {EHost::WebApiLan, L"webapi.lan.vemolumio.example:8080"},  // web API (LAN)
    {EHost::WebApi, L"webapi.vemolumio.example"},  // web API
    {EHost::SignOn, L"sso.vemolumio.example"},  // knowledge-management sign-on
};

// The publishing search addresses carry fixed parts: the cross-database code "VLZK", the
// catalogue "中外文献总库" (percent-encoded with every "%" doubled in the search handler's
// template), its index file "VLZK_ALL.xml", the nine databases searched and the platform
// folder "/vlp".
#define VEMO_EPUB_BRIEF L"/trel/brief/brief.aspx?pagename=ASP.brief_default_result_aspx&dbPrefix=VLZK&dbCatalog="
const wchar_t kVemoSearch[] = L"/trel/brief/Default_Result.aspx?action=indexpage&code=VLZK&korder=1&kw=";
const wchar_t kEpubVemoSearch[] =
    VEMO_EPUB_BRIEF L"中外文献总库&ConfigFile=VLZK_ALL.xml&research=off&t=%s&keyValue=%s&S=1";
const wchar_t kGetDataFromVemoUrl[] =
    VEMO_EPUB_BRIEF L"%s&ConfigFile=VLZK_ALL.xml&research=off&t=%s&keyValue=%s&S=1";
#undef VEMO_EPUB_BRIEF
const wchar_t kDbPubUrl[] = L"/vlp/dbpub/detail.aspx?dbname=%s&filename=%s";
const wchar_t kProjectsUrl[] = L"/vlp/detailproject/detailview.aspx?projectid=%s";
const wchar_t kSearchHandlerUrl[] =
    L"/trel/request/SearchHandler.ashx?action=&NaviCode=*&ua=1.11&PageName=ASP.brief_default_result_aspx"
    L"&DbPrefix=VLZK&DbCatalog=%%E4%%B8%%AD%%E5%%A4%%96%%E6%%96%%87%%E7%%8C%%AE%%E6%%80%%BB%%E5%%BA%%93"
    L"&ConfigFile=VLZK_ALL.xml&db_opt=VJFD,VDFD,VMFD,VPFD,VCND,VYFD,VBKD,VSSD,VRDD"
    L"&txt_1_sel=TI$%%=|&txt_1_value1=%s&txt_1_special1==&his=0&parentdb=VLZK&";

}  // namespace

const SBuiltInRow kBuiltInRows[] = {
    // Web-API templates
    {L"GetAllVunUrl", 99, EHost::None, L"%s/api/Vun/GetAllVun?userName=%s&appId=lumio&timestamp=%s&token=%s&userId=%s&apptype=%d&logintime=%s"},
    {L"AddVunUrl", 100, EHost::None, L"%s/api/Vun/AddVun?appId=lumio&timestamp=%s&token=%s&userId=%s&apptype=%d&logintime=%s"},
    {L"AddMultiVunUrl", 101, EHost::None, L"%s/api/Vun/AddMultiVun?appId=lumio&timestamp=%s&token=%s&userId=%s&apptype=%d&logintime=%s"},
    {L"UpdateVunUrl", 102, EHost::None, L"%s/api/Vun/UpdateVun?appId=lumio&timestamp=%s&token=%s&userId=%s&apptype=%d&logintime=%s"},
    {L"GetFoldersofUserUrl", 103, EHost::None, L"%s/api/Category/GetCategoryOfUser?userName=%s&appId=lumio&timestamp=%s&token=%s&userId=%s&apptype=%d&logintime=%s"},
    {L"GetFoldersofVunUrl", 104, EHost::None, L"%s/api/Category/GetCategoryOfVun?userName=%s&vunId=%s&appId=lumio&timestamp=%s&token=%s&userId=%s&apptype=%d&logintime=%s"},
    {L"AddFolderUrl", 105, EHost::None, L"%s/api/Category/AddCategory?appId=lumio&timestamp=%s&token=%s&userId=%s&apptype=%d&logintime=%s"},
    {L"AddMultiFolderUrl", 106, EHost::None, L"%s/api/Category/AddMultiCategory?appId=lumio&timestamp=%s&token=%s&userId=%s&apptype=%d&logintime=%s"},
    {L"UpdateFolderInfoUrl", 107, EHost::None, L"%s/api/Category/UpdateCategory?appId=lumio&timestamp=%s&token=%s&userId=%s&apptype=%d&logintime=%s"},
    {L"GetLiterofUserUrl", 108, EHost::None, L"%s/api/Literature/GetLiteratureOfUser?userName=%s&page=%d&count=%d&appId=lumio&timestamp=%s&token=%s&userId=%s&apptype=%d&logintime=%s"},
    {L"GetLiterofVunUrl", 109, EHost::None, L"%s/api/Literature/GetLiteratureOfVun?userName=%s&vunId=%s&page=%d&count=%d&appId=lumio&timestamp=%s&token=%s&userId=%s&apptype=%d&logintime=%s"},
    {L"GetLiterofFolderUrl", 110, EHost::None, L"%s/api/Literature/GetLiteratureOfCategory?userName=%s&categoryId=%s&page=%d&count=%d&appId=lumio&timestamp=%s&token=%s&userId=%s&apptype=%d&logintime=%s"},
    {L"AddLiterUrl", 111, EHost::None, L"%s/api/Literature/AddLiterature?appId=lumio&timestamp=%s&token=%s&userId=%s&apptype=%d&logintime=%s"},
    {L"AddMultiLiterUrl", 112, EHost::None, L"%s/api/Literature/AddMultiLiterature?appId=lumio&timestamp=%s&token=%s&userId=%s&apptype=%d&logintime=%s"},
    {L"UpdateLiterInfoUrl", 113, EHost::None, L"%s/api/Literature/UpdateLiterature?appId=lumio&timestamp=%s&token=%s&userId=%s&apptype=%d&logintime=%s"},
    {L"AddLiteratureContextUrl", 114, EHost::None, L"%s/api/Literature/AddLiteratureContext?appId=lumio&timestamp=%s&token=%s&userId=%s&apptype=%d&logintime=%s"},
    {L"GetLiterReadofUserUrl", 115, EHost::None, L"%s/api/LiteraReader/GetLiteratureAppendixOfUser?userName=%s&page=%d&count=%d&appId=lumio&timestamp=%s&token=%s&userId=%s&apptype=%d&logintime=%s"},
    {L"GetLiterReadofVunUrl", 116, EHost::None, L"%s/api/LiteraReader/GetLiteratureAppendixOfVun?userName=%s&vunId=%s&page=%d&count=%d&appId=lumio&timestamp=%s&token=%s&userId=%s&apptype=%d&logintime=%s"},
    {L"GetLiterReadofFolderUrl", 117, EHost::None, L"%s/api/LiteraReader/GetLiteratureAppendixOfCategory?userName=%s&categoryId=%s&page=%d&count=%d&appId=lumio&timestamp=%s&token=%s&userId=%s&apptype=%d&logintime=%s"},
    {L"AddLiterReadUrl", 118, EHost::None, L"%s/api/LiteraReader/AddLiteratureAppendix?appId=lumio&timestamp=%s&token=%s&userId=%s&apptype=%d&logintime=%s"},
    {L"AddMultiLiterReadUrl", 119, EHost::None, L"%s/api/LiteraReader/AddMultiLiteratureAppendix?appId=lumio&timestamp=%s&token=%s&userId=%s&apptype=%d&logintime=%s"},
    {L"UpdateLiterReadInfoUrl", 120, EHost::None, L"%s/api/LiteraReader/UpdateLiteratureAppendix?appId=lumio&timestamp=%s&token=%s&userId=%s&apptype=%d&logintime=%s"},
    {L"GetNotesofUserUrl", 121, EHost::None, L"%s/api/Note/GetAllNotes?userName=%s&page=%d&count=%d&appId=lumio&timestamp=%s&token=%s&userId=%s&apptype=%d&logintime=%s"},
    {L"GetNotesofVunUrl", 122, EHost::None, L"%s/api/Note/GetNoteOfVun?userName=%s&vunId=%s&page=%d&count=%d&appId=lumio&timestamp=%s&token=%s&userId=%s&apptype=%d&logintime=%s"},
    {L"GetNotesofLiterUrl", 123, EHost::None, L"%s/api/Note/GetNoteOfLiterature?userName=%s&literatureId=%s&page=%d&count=%d&appId=lumio&timestamp=%s&token=%s&userId=%s&apptype=%d&logintime=%s"},
    {L"AddNoteUrl", 124, EHost::None, L"%s/api/Note/AddNote?appId=lumio&timestamp=%s&token=%s&userId=%s&apptype=%d&logintime=%s"},
    {L"AddMultiNoteUrl", 125, EHost::None, L"%s/api/Note/AddMultiNote?appId=lumio&timestamp=%s&token=%s&userId=%s&apptype=%d&logintime=%s"},
    {L"UpdateNoteInfoUrl", 126, EHost::None, L"%s/api/Note/UpdateNote?appId=lumio&timestamp=%s&token=%s&userId=%s&apptype=%d&logintime=%s"},
    {L"GetNotesByVunAndLiterUrl", 127, EHost::None, L"%s/api/Note/GetNotesByVunAndLiterature?userName=%s&page=%d&count=%d&vunId=%s&literatureId=%s&appId=lumio&timestamp=%s&token=%s&userId=%s&apptype=%d&logintime=%s"},
    {L"AddLableNoteUrl", 128, EHost::None, L"%s/api/Note/AddLabel?appId=lumio&timestamp=%s&token=%s&userId=%s&apptype=%d&logintime=%s"},
    {L"AddMultiLableNoteUrl", 129, EHost::None, L"%s/api/Note/AddMultiLabel?appId=lumio&timestamp=%s&token=%s&userId=%s&apptype=%d&logintime=%s"},
    {L"DelLableNoteUrl", 130, EHost::None, L"%s/api/Note/RemoveLabel?appId=lumio&timestamp=%s&token=%s&userId=%s&apptype=%d&logintime=%s"},
    {L"UpdateMultiLabel", 131, EHost::None, L"%s/api/Note/UpdateMultiLabel?appId=lumio&timestamp=%s&token=%s&userId=%s&apptype=%d&logintime=%s"},
    {L"UpdateLabel", 132, EHost::None, L"%s/api/Note/UpdateLabel?appId=lumio&timestamp=%s&token=%s&userId=%s&apptype=%d&logintime=%s"},
    {L"GetLabelByNoteId", 133, EHost::None, L"%s/api/Note/GetLabelByNoteId?noteId=%s&appId=lumio&timestamp=%s&token=%s&userId=%s&apptype=%d&logintime=%s"},
    {L"GetLabelByVunId", 134, EHost::None, L"%s/api/Note/GetLabelOfVun?userName=%s&vunId=%s&page=%d&count=%d&appId=lumio&timestamp=%s&token=%s&userId=%s&apptype=%d&logintime=%s"},
    {L"AddNoteReply", 135, EHost::None, L"%s/api/NoteReply/AddNoteReply?appId=lumio&timestamp=%s&token=%s&userId=%s&apptype=%d&logintime=%s"},
    {L"DelNoteReply", 136, EHost::None, L"%s/api/NoteReply/DeleteNoteReply?replyId=%s&appId=lumio&timestamp=%s&token=%s&userId=%s&apptype=%d&logintime=%s"},
    {L"DelMultiNoteReply", 137, EHost::None, L"%s/api/NoteReply/DeleteMultipleNoteReply?replyIDs=%s&appId=lumio&timestamp=%s&token=%s&userId=%s&apptype=%d&logintime=%s"},
    {L"GetNoteReplyInfo", 138, EHost::None, L"%s/api/NoteReply/GetReplyInfo?replyId=%s&appId=lumio&timestamp=%s&token=%s&userId=%s&apptype=%d&logintime=%s"},
    {L"GetNoteReplyList", 139, EHost::None, L"%s/api/NoteReply/GetReplyList?noteid=%s&page=%d&count=%d&appId=lumio&timestamp=%s&token=%s&userId=%s&apptype=%d&logintime=%s"},
    {L"GetMultiNoteReplyList", 140, EHost::None, L"%s/api/NoteReply/GetNotesReplyList?nodeIds=%s&page=%d&count=%d&appId=lumio&timestamp=%s&token=%s&userId=%s&apptype=%d&logintime=%s"},
    {L"GetNoteReplyCount", 141, EHost::None, L"%s/api/NoteReply/GetNoteReplyCount?noteId=%s&appId=lumio&timestamp=%s&token=%s&userId=%s&apptype=%d&logintime=%s"},
    {L"GetNotesbyStateUrl", 142, EHost::None, L"%s/api/Note/GetNotes?kid=%s&noteState=%d&userName=%s&page=%d&count=%d&appId=lumio&timestamp=%s&token=%s&userId=%s&apptype=%d&logintime=%s"},
    {L"GetNoteCountbyStateUrl", 143, EHost::None, L"%s/api/Note/GetNoteCount?kid=%s&noteState=%d&userName=%s&appId=lumio&timestamp=%s&token=%s&userId=%s&apptype=%d&logintime=%s"},
    {L"GetNotesbyKidsUrl", 144, EHost::None, L"%s/api/Note/GetNotesByKid?appId=lumio&timestamp=%s&token=%s&userId=%s&apptype=%d&logintime=%s"},
    {L"GetNotebyPosIdUrl", 145, EHost::None, L"%s/api/Note/GetNoteOfPosId?posIds=%s&page=%d&count=%d&appId=lumio&timestamp=%s&token=%s&userId=%s&apptype=%d&logintime=%s"},
    {L"GetNotesbyTimeUrl", 146, EHost::None, L"%s/api/Note/GetNotesByTime?userName=%s&kid=%s&strTime=%s&page=%d&count=%d&appId=lumio&timestamp=%s&token=%s&userId=%s&apptype=%d&logintime=%s"},
    {L"GetNotebyNoteIdUrl", 147, EHost::None, L"%s/api/Note/GetNoteById?noteId=%s&appId=lumio&timestamp=%s&token=%s&userId=%s&apptype=%d&logintime=%s"},
    {L"AddCategoryLiteraUrl", 148, EHost::None, L"%s/api/CategoryLitera/AddCategoryLitera?&appId=lumio&timestamp=%s&token=%s&userId=%s&apptype=%d&logintime=%s"},
    {L"AddMultiCategoryLiteraUrl", 149, EHost::None, L"%s/api/CategoryLitera/AddMultiCategoryLitera?&appId=lumio&timestamp=%s&token=%s&userId=%s&apptype=%d&logintime=%s"},
    {L"UpdateCategoryLiteraUrl", 150, EHost::None, L"%s/api/CategoryLitera/UpdateCategoryLitera?&appId=lumio&timestamp=%s&token=%s&userId=%s&apptype=%d&logintime=%s"},
    {L"GetByCategoryIdUrl", 151, EHost::None, L"%s/api/CategoryLitera/GetCategoryLitera?categoryId=%s&page=%d&count=%d&appId=lumio&timestamp=%s&token=%s&userId=%s&apptype=%d&logintime=%s"},
    {L"GetCategoryLiteraByUserIdUrl", 152, EHost::None, L"%s/api/CategoryLitera/GetCategoryLiteraByUserId?userName=%s&page=%d&count=%d&appId=lumio&timestamp=%s&token=%s&userId=%s&apptype=%d&logintime=%s"},
    {L"GetAdjunctInfoUrl", 153, EHost::None, L"%s/api/Adjunct/GetAdjunctInfo?userName=%s&page=%d&count=%d&appId=lumio&timestamp=%s&token=%s&userId=%s&apptype=%d&logintime=%s"},
    {L"AddAdjunctInfoUrl", 154, EHost::None, L"%s/api/Adjunct/AddAdjunctInfo?appId=lumio&timestamp=%s&token=%s&userId=%s&apptype=%d&logintime=%s"},
    {L"UpdateMultiCategoryLiteraUrl", 155, EHost::None, L"%s/api/CategoryLitera/UpdateCategoryLitera?&appId=lumio&timestamp=%s&token=%s&userId=%s&apptype=%d&logintime=%s"},
    {L"UserLoginUrl", 156, EHost::None, L"%s/api/UserInfo/UserLogin?userId=%s&apptype=%d&appId=lumio&timestamp=%s&token=%s"},
    {L"UploadFileUrl", 157, EHost::None, L"%s/api/Adjunct/FileUpload?appId=lumio&timestamp=%s&token=%s&userId=%s&apptype=%d&logintime=%s"},
    {L"DownloadFileUrl", 158, EHost::None, L"%s/api/Adjunct/FileDownload?fileCode=%s&appId=lumio&timestamp=%s&token=%s&userId=%s&apptype=%d&logintime=%s"},
    // Sign-on templates
    {L"GetLoginTokenUrl", 161, EHost::None, L"%s/oauth/oauthlogin?name=%s&pass=%s&appid=%s&orgCode=%s&code=%s&expire=%s"},
    {L"RedirecttoUrl", 162, EHost::None, L"%s/oauth/RedirectTo?timestamp=%s&appid=%s&sign=%s&token=%s&url=%s"},
    {L"GetTokenStatusUrl", 163, EHost::None, L"%s/oauth/ValidateToken"},
    {L"RefreshTokenUrl", 164, EHost::None, L"%s/oauth/ReflashToken"},
    // Numbers
    {L"FileSize", 165, EHost::None, L"92160"},
    {L"TotalSize", 166, EHost::None, L"5242880"},
    // Addresses
    {L"BBS", 0, EHost::Forum, L"/forums/10877/showForum.aspx"},
    {L"Product", 1, EHost::Product, L"/"},
    {L"VideoHelp", 2, EHost::Product, L"/help2.htm"},
    {L"FAQ", 3, EHost::Product, L"/help2.htm#helpBox"},
    {L"VemoScholar", 4, EHost::ScholarSearch, L"/"},
    {L"VemoGlobalSearch", 5, EHost::Portal, L"/"},
    {L"GraphSearch", 6, EHost::ImageSearch, L"/"},
    {L"ToolBook", 7, EHost::RefBook, L"/refbook/default.aspx"},
    {L"Translator", 8, EHost::Dictionary, L"/"},
    {L"SearchNumber", 9, EHost::NumberSearch, L"/"},
    {L"ScholarSearch", 10, EHost::ScholarDirectory, L"/Search/Search.aspx"},
    {L"ConceptSearch", 11, EHost::DefinitionSearch, L"/WebForms/WebDefault.aspx"},
    {L"TableSearch", 12, EHost::TableSearch, L"/"},
    {L"VemoLiter", 13, EHost::ScholarSearch, L"/result.aspx?type=quick&q="},
    {L"VemoDict", 14, EHost::Dictionary, L"/dict_result.aspx?searchword="},
    {L"VemoDefine", 15, EHost::DefinitionSearch, L"/WebForms/WebDefines.aspx?searchword="},
    {L"VemoRefbook", 16, EHost::RefBook, L"/refbook/Detail4Dov.aspx?type=2&dsword="},
    {L"VemoImage", 17, EHost::ImageSearch, L"/SearchResult.aspx?n="},
    {L"VemoScholarSearch", 18, EHost::ScholarDirectory, L"/Search/Search.aspx?nmt=mn&nmv="},
    {L"VemoNumber", 19, EHost::NumberSearch, L"/show_result.aspx?searchword="},
    {L"VemoTable", 20, EHost::TableSearch, L"/table_result.aspx?searchword="},
    {L"VemoSearch", 21, EHost::LiteratureSearch, kVemoSearch},
    {L"GoogleScholar", 22, EHost::GoogleScholar, L"/scholar?q="},
    {L"Google", 23, EHost::GoogleScholar, L"/"},
    {L"VemoResearchSearch", 24, EHost::ProjectsSearch, L"/"},
    {L"QRVProduct", 25, EHost::Product, L"/"},
    {L"ResearchSearch", 26, EHost::ProjectsSearch, L"/search.aspx?q="},
    {L"BaiduXueshu", 27, EHost::BaiduXueshu, L"/s?wd=%s&pn=0&tn=SE_baiduxueshu_c1gjeupa&rn=50&ie=utf-8"},
    {L"PubmedXueshu", 28, EHost::PubMed, L"/pubmed/?term=%s"},
    {L"Elib", 29, EHost::LibraryLan, L"/LoginDigital.aspx?action=single&uid=%s&p=/%s/"},
    {L"AccountRegistration", 30, EHost::Account, L"/register/commonRegister.aspx"},
    {L"ForgetThePassword", 31, EHost::Account, L"/myvemo/myvemoFandPassword.htm"},
    {L"EpubVemoSearch", 32, EHost::PublishingSearch, kEpubVemoSearch},
    {L"TicketInfo", 33, EHost::MobileAppLan, L"/MobleApp/GetTicketInfo?uid=%s&u=%s&p=%s&sn="},
    {L"SourceTypeInfo", 34, EHost::MobileAppLan, L"/MobleApp/GetSourceTypeInfo?uid=%s&u=%s&p=%s&tid=%s&st=%s&stc=&sn="},
    {L"ChildSourceTypeInfo", 35, EHost::MobileAppLan, L"/MobleApp/GetChildSourceTypeInfo?uid=%s&u=%s&p=%s&ptc=%s&st=%s&stc=&sn="},
    {L"Data", 36, EHost::MobileAppLan, L"/MobleApp/GetData?uid=%s&u=%s&p=%s&ps=20&st=%s&stc=%s"},
    {L"ELibrary", 37, EHost::ELibrary, L"/brief/detailj.aspx?filename=%s&dbname=%s"},
    {L"LoginServer", 38, EHost::WebService, L"/vemologin/vemologin.asmx"},
    {L"FeedBack", 39, EHost::Product, L"/feedback/feedback.php"},
    {L"PelagoAction", 40, EHost::Product, L"/pelago/actions.php"},
    {L"IssueOpenStatus", 41, EHost::Journal, L"/IssueOpenStatus/Service1.asmx"},
    {L"TrelWebService", 42, EHost::WebService, L"/DataMining/Trel_WebService.asmx"},
    {L"PubmedSearch", 43, EHost::PubMedEutils, L"/entrez/eutils/esearch.fcgi?db=pubmed&term=%s&retmax=0&usehistory=n"},
    {L"PelagoQueryService", 44, EHost::ScholarApi, L"/superlink/QueryService.svc"},
    {L"UidInfo", 45, EHost::MobileAppLan, L"/MobleApp/UserLogin?uid=&u=%s&p=%s"},
    {L"OdataLoginUrl", 46, EHost::ODataLan, L"/api/login"},
    {L"OdataLoginUrlWeb", 47, EHost::OData, L"/v20/api/login"},
    {L"OdataLoginUrlWeb1", 48, EHost::ODataAlt1, L"/v20/api/login"},
    {L"OdataLoginUrlWeb2", 49, EHost::ODataAlt2, L"/v20/api/login"},
    {L"OdataDownloadUrl", 50, EHost::ODataLan, L"/api/download/%s/%s"},
    {L"OdataDownloadUrlWeb", 51, EHost::OData, L"/v20/api/download/%s/%s"},
    {L"OdataDownloadPrice", 52, EHost::ODataLan, L"/api/price/%s/%s"},
    {L"OdataDownloadPriceWeb", 53, EHost::OData, L"/v20/api/price/%s/%s"},
    {L"AddCommentUrl", 54, EHost::CommentLan, L"/api/comment/add"},
    {L"DelCommentUrl", 55, EHost::CommentLan, L"/api/comment/delete"},
    {L"CommentListUrl", 56, EHost::CommentLan, L"/api/comment/getlist"},
    {L"CommentInfoUrl", 57, EHost::CommentLan, L"/api/comment/getinfo?commentid=%s"},
    {L"CommentUpPraiseUrl", 58, EHost::CommentLan, L"/api/comment/updatepraisecount"},
    {L"CheckPraiseUrl", 59, EHost::CommentLan, L"/api/comment/checkpraise?commentid=%s&username=%s"},
    {L"CommentPraiseRateUrl", 60, EHost::CommentLan, L"/api/comment/getpraiserate?relationid=%s"},
    {L"AddReplyUrl", 61, EHost::CommentLan, L"/api/reply/add"},
    {L"DelReplyUrl", 62, EHost::CommentLan, L"/api/reply/delete?replyId=%s"},
    {L"ReplyListUrl", 63, EHost::CommentLan, L"/api/reply/getlist?commentid=%s&page=%d&count=%d"},
    {L"VextaUrl", 64, EHost::LiteratureSearch, L"/vexta/detail/detail.aspx?dbname=%s&filename=%s&dbcode=%s"},
    {L"DbPubUrl", 65, EHost::DbPublishing, kDbPubUrl},
    {L"ProjectsUrl", 66, EHost::PublishingSearch, kProjectsUrl},
    {L"ScholarDetailUrl", 67, EHost::ScholarDetail, L"/detail/%s/%s"},
    {L"SubjectLibUrl", 68, EHost::LibraryLan, L"/lib/Async/doMobile.ashx?Ac=Source&st=M020&uid=%s"},
    {L"SubjectLibTopicUrl", 69, EHost::LibraryLan, L"/lib/Async/doMobile.ashx?Ac=Topic&st=%s&nc=%s&cp=%d"},
    {L"KnowledgeInfoUrl", 70, EHost::KnowledgeLan, L"/api/knowledge/getorderKnowledgeInfo"},
    {L"OrgUserInfoUrl", 71, EHost::KnowledgeLan, L"/api/userinfo/getuserinfo?username=%s&userflag=%d"},
    {L"UserImageInfoUrl", 72, EHost::AvatarLan, L"/api/useravatar/info/%s"},
    {L"UserCommentsUrl", 73, EHost::CommentLan, L"/api/comment/getusercomment?username=%s&systemflag=%s&type=%d&page=%d&count=%d"},
    {L"KnowledgeCategoryIdUrl", 74, EHost::MobileAppLan, L"/Lib/GetKnowledgeCategoryData?userName=%s&unitID=%s&categoryTypeID=0&UID=%s"},
    {L"OrderCatagoryInfosUrl", 75, EHost::KnowledgeLan, L"/api/category/getordercatagoryInfos"},
    {L"KnowledgeUseLastTimeUrl", 76, EHost::MobileAppLan, L"/Lib/GetKnowledgeUseLastTime?userName=%s&UID=%s"},
    {L"ViewKnowledgeInfoUrl", 77, EHost::KnowledgeLan, L"/api/Knowledge/GetViewKnowledgeInfo?uid=%s&fields=%s&query=%s&group=%s&order=%s&page=%d&pagecount=%d"},
    {L"OdataUrl", -1, EHost::ODataLan, L"/api"},
    {L"OdataUrlWeb", -1, EHost::OData, L"/v20"},
    {L"ReferUrl", 78, EHost::ODataLan, L"/api/relation/%s/refer?start=%d&length=%d"},
    {L"ReferUrlWeb", 79, EHost::OData, L"/v20/api/relation/%s/refer?start=%d&length=%d"},
    {L"CitationUrl", 80, EHost::ODataLan, L"/api/relation/%s/citation?start=%d&length=%d"},
    {L"CitationUrlWeb", 81, EHost::OData, L"/v20/api/relation/%s/citation?start=%d&length=%d"},
    {L"SimilarUrl", 82, EHost::ODataLan, L"/api/similar/%s/%s?fields=%s&start=%d&length=%d"},
    {L"SimilarUrlWeb", 83, EHost::OData, L"/v20/api/similar/%s/%s?fields=%s&start=%d&length=%d"},
    {L"RecommendUrl", 84, EHost::ODataLan, L"/api/recommend/%s?range=%s&start=%d&length=%d"},
    {L"RecommendUrlWeb", 85, EHost::OData, L"/v20/api/recommend/%s?range=%s&start=%d&length=%d"},
    {L"GetLiteratureByFileNameUrl", 86, EHost::ODataLan, L"/api/db/%s/%s?fields=%s"},
    {L"GetLiteratureByFileNameUrlWeb", 87, EHost::OData, L"/v20/api/db/%s/%s?fields=%s"},
    {L"AddNoteStatisticUrl", 88, EHost::KnowledgeLan, L"/api/knowledgestatistics/addnote?kid=%s"},
    {L"ReduceNoteStatisticUrl", 89, EHost::KnowledgeLan, L"/api/knowledgestatistics/reducenote"},
    {L"KnowledgeTagsUrl", 90, EHost::CommentLan, L"/api/comment/getknowledgetag?kid=%s&count=%d"},
    {L"TagListUrl", 91, EHost::CommentLan, L"/api/comment/gettaglist?count=%d"},
    {L"DepartmentinfoUrl", 92, EHost::KnowledgeLan, L"/api/department/GetDepartmentInfoByUserName?username=%s&direction=%d&isself=%d"},
    {L"UpdateCommentUrl", 93, EHost::CommentLan, L"/api/comment/updatecomment"},
    {L"AssemblyInfoUrl", 94, EHost::KnowledgeLan, L"/api/knowledgeassembly/getAssemblyInfo?id=%s"},
    {L"AllContributorInfoUrl", 95, EHost::KnowledgeLan, L"/api/knowledgeassembly/getassemblycontributorList?aid=%s"},
    {L"ContributorInfoUrl", 96, EHost::KnowledgeLan, L"/api/knowledgeassembly/getassemblycontributorList?aid=%s&page=%d&count=%d"},
    {L"WebApiIpLan", 97, EHost::WebApiLan, L"/pelago"},
    {L"WebApiIp", 98, EHost::WebApi, L"/lumio"},
    {L"GetDataFromVemoUrl", 159, EHost::PublishingSearch, kGetDataFromVemoUrl},
    {L"GetTarnLoginHost", 160, EHost::SignOn, L"/sso"},
    {L"EpubBriefUrl", 167, EHost::PublishingSearch, L"/trel/brief/default_result.aspx"},
    {L"SearchHandlerUrl", 168, EHost::PublishingSearch, kSearchHandlerUrl},
    {L"EpubVemoBriefUrl", 169, EHost::PublishingSearch, L"/trel/brief/brief.aspx?pagename=%s&t=%s&keyValue=%s&S=1"},
    {L"GetWanIpUrl", 170, EHost::WebApi, L"/lumio/home/ip"},
    // The reading view's searches of the maker's scholar search and of its whole collection.
    {L"VemoAcademicSearch", -1, EHost::ScholarSearch, L"/result.aspx?type=quick&q="},
    {L"VemoTotalSearch", -1, EHost::LiteratureSearch, kVemoSearch},
    // The download service: its configuration document, the publication host whose clock it
    // reads (with the app_id it sends), the publisher's login-and-download page (server and
    // platform folder), the Referer tag with the prefix of its digest, and the database codes
    // of the master's and doctoral theses.
    {L"DownloadIniUrl", -1, EHost::Product, L"/DownloadIni.xml"},
    {L"EpubServerUrl", -1, EHost::PublishingSearch, L"/"},
    {L"EpubAppId", -1, EHost::None, L"pelago"},
    {L"DownloadServer", -1, EHost::PublishingSearch, L"/"},
    {L"DownloadPlatform", -1, EHost::None, L"vlp"},
    {L"DownloadRefererTag", -1, EHost::None, L"Vemo_Pelago"},
    {L"DownloadRefererPrefix", -1, EHost::None, L"VemoLumio-FetchHub:"},
    {L"MasterThesisDb", -1, EHost::None, L"cmfd"},
    {L"DoctorThesisDb", -1, EHost::None, L"cdfd"},
};
const size_t kBuiltInRowCount = sizeof(kBuiltInRows) / sizeof(kBuiltInRows[0]);

const wchar_t* DefaultHost(EHost kind) {
    for (const auto& h : kHosts) {
        if (h.kind == kind) return h.host;
    }
    return L"";
}

// Allowed attachment types; "vlr", "vlx" and "vlc" are the maker's other reader formats.
const wchar_t* const kFileTypes[] = {
    L"txt", L"log", L"ini", L"doc", L"pdf", L"xls", L"htm", L"html", L"asp", L"aspx", L"css",
    L"vbs", L"js", L"bmp", L"jpg", L"png", L"gif", L"ico", L"psd", L"tif", L"mdb", L"c",
    L"cpp", L"java", L"cs", L"zip", L"rar", L"cab", L"wav", L"mp3", L"wma", L"rm", L"mpg",
    L"flv", L"ppt", L"avi", L"vlr", L"vlx", L"vlc", L"dov", L"docx", L"xlsx", L"pptx", L"rtf",
    L"swf", L"mkv", L"rmvb", L"mpeg", L"ogg", L"ogv", L"mov", L"wmv", L"mp4", L"webm", L"mid",
    L"dot", L"docm", L"wps", L"wri", L"wpd", L"wpt", L"jpeg", L"f4v", L"svg", L"xml", L"7z",
    L"tar", L"gz", L"gzip", L"tgz", L"vun", L"zyn",
};
const size_t kFileTypeCount = sizeof(kFileTypes) / sizeof(kFileTypes[0]);

}  // namespace vemo::hostbook
