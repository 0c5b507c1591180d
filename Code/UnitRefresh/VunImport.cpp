// The import of a prepared unit into the user's data: a new learning unit with its folder tree,
// literature, attachments, reading states, notes and marks, through the data middle layer.
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "Code/UnitRefresh/VunDB.h"
#include "Common/Log/CxLog.h"
#include "Common/Paths/SafeComponent.h"
#include "Common/Settings/CommonSettings.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Platform/System/Error.h"
#include "Platform/System/Path.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Xml/XmlDom.h"

namespace vemo::unitrefresh {

namespace fs = std::filesystem;

namespace {

// A unit column and the literature record's field of the same meaning.
struct LiteratureField {
    const char* column;
    std::wstring SLiteratureInfo::*field;
};

// One row is one copied field: CopyLiteratureFields walks the whole table, so a new field needs
// just a row here. Names on the two sides can differ, as with Roll and sVolume or Organ and
// sSchool, so match rows by meaning, not by spelling.
const LiteratureField kLiteratureFields[] = {
    {"Title", &SLiteratureInfo::sTitle},
    {"Author", &SLiteratureInfo::sAuthors},
    {"Source", &SLiteratureInfo::sSource},
    {"DataType", &SLiteratureInfo::sStyle},
    {"SrcDatabase", &SLiteratureInfo::sType},
    {"PubTime", &SLiteratureInfo::sPubTime},
    {"Keyword", &SLiteratureInfo::sKeyWord},
    {"Summary", &SLiteratureInfo::sSummary},
    {"FilePath", &SLiteratureInfo::sPath},
    {"Link", &SLiteratureInfo::sLink},
    {"Pub_Year", &SLiteratureInfo::sYear},
    {"Period", &SLiteratureInfo::sPeriod},
    {"PageCount", &SLiteratureInfo::sPageCount},
    {"Page", &SLiteratureInfo::sPage},
    {"ReferenceNum", &SLiteratureInfo::sReferenceNum},
    {"Roll", &SLiteratureInfo::sVolume},
    {"City", &SLiteratureInfo::sCity},
    {"Organ", &SLiteratureInfo::sSchool},
    {"Degree", &SLiteratureInfo::sDegree},
    {"Teacher", &SLiteratureInfo::sTeacher},
    {"ImportantDegree", &SLiteratureInfo::sImportant},
    {"MediaEn", &SLiteratureInfo::sMediaEn},
    {"EPubLocate", &SLiteratureInfo::sEPubLocate},
    {"EPublisher", &SLiteratureInfo::sEPublisher},
    {"ETitle", &SLiteratureInfo::sETitle},
    {"Media", &SLiteratureInfo::sMedia},
    {"ISSN", &SLiteratureInfo::sISSN},
    {"Country", &SLiteratureInfo::sCountry},
    {"Version", &SLiteratureInfo::sVersions},
    {"Prints", &SLiteratureInfo::sPrints},
    {"PubLocate", &SLiteratureInfo::sPubLocate},
    {"EAuthor", &SLiteratureInfo::sEAuthor},
    {"CountryEn", &SLiteratureInfo::sCountryEn},
    {"VersionEn", &SLiteratureInfo::sVersionEn},
    {"MediaAddressEn", &SLiteratureInfo::sMediaAddressEn},
    {"DegreeType", &SLiteratureInfo::sDegreeType},
    {"Department", &SLiteratureInfo::sDepartment},
    {"ApplicationNum", &SLiteratureInfo::sApplicationNum},
    {"PublicationDate", &SLiteratureInfo::sPublicationDate},
    {"InternationalClassification", &SLiteratureInfo::sInternationalClassification},
    {"DutyPersonEn", &SLiteratureInfo::sDutyPersonEn},
    {"ModifiedDate", &SLiteratureInfo::sModifiedDate},
    {"Publisher", &SLiteratureInfo::sPublisher},
    {"DOI", &SLiteratureInfo::sDOI},
    {"LCID", &SLiteratureInfo::sLCID},
    {"InternationalDOI", &SLiteratureInfo::sInternationalDOI},
    {"FileName", &SLiteratureInfo::sFileName},
    {"TableName", &SLiteratureInfo::sTableName},
    {"KnowledgeID", &SLiteratureInfo::sKnowledgeID},
    {"OdataCode", &SLiteratureInfo::sOdataCode},
};

// Overwrites all the listed fields of the target, sPath included. ImportFolders therefore calls it
// before ResolveAttachmentPath sets the final path, and fills in the user and unit GUID itself.
void CopyLiteratureFields(const SPersonalLiteratureInfo& from, SLiteratureInfo& to) {
    for (const LiteratureField& f : kLiteratureFields) to.*f.field = from.Get(f.column);
}

// "YYYY-MM-DD" with an optional time: what the reading state's creation time must be to travel.
bool IsDateText(const std::wstring& text) {
    int y = 0, m = 0, d = 0;
    // The widths are maxima and the text after the day is not looked at, so both "2021-03-05
    // 10:20:00" and "2021-3-5" give three numbers. "2021/03/05" stops after the year and is
    // refused.
    if (std::swscanf(text.c_str(), L"%4d-%2d-%2d", &y, &m, &d) != 3) return false;
    return y >= 1900 && m >= 1 && m <= 12 && d >= 1 && d <= 31;
}

void CopyRelateFields(const SPersonalLiteratureLiteraRelate& from, SLiteratureRelate& to) {
    // A creation time that is not a date leaves the target's own value in place; the other fields
    // are copied as they come.
    if (IsDateText(from.CreateTime)) to.sCreateTime = from.CreateTime;
    to.sLastReadTime = from.LastReadTime;
    to.sAdjunct = from.Adjunct;
    to.sRemark = from.Remark;
    to.sMarkPos = from.MarkPos;
    to.nLocked = from.Locked;
    to.nLastReadPos = from.LastReadPos;
    to.nReadingProgress = from.ReadingProgress;
    to.nFileType = from.FileType;
}

// The literature GUID is left out because the one in the source belongs to the unit file;
// ImportNotes sets the user's GUID instead. PosID is carried over unchanged, and ImportNotes later
// uses it to read the note back.
void CopyNoteFields(const SPersonalNoteInfo& from, SNoteInfo& to) {
    to.sTitle = from.Title;
    to.sHtmlContent = from.Content;
    to.sTxtContent = from.ContentText;
    to.sComments = from.Comments;
    to.sLocation = from.Location;
    to.sCreateTime = from.CreateTime;
    to.sModifyTime = from.ModifyTime;
    to.sNoteSource = from.Source;
    to.nImportance = from.Importance;
    to.nTypeId = from.TypeID;
    to.nIsPublic = from.IsPublic;
    to.sPosID = from.PosID;
    to.sNotePath = from.Path;
    to.sAdjunct = from.Adjunct;
    to.sKnowledgeId = from.KnowledgeID;
    to.nIsCompiled = from.IsCompiled;
    to.nIsRecycled = from.recycled;
    to.nIsRemoved = from.IsRemoved;
    to.nIsModify = from.IsModify;
    to.sUnitId = from.UnitID;
}

// The request could not reach the data server: nothing later will either.
bool ServerLost(int rc) {
    return rc == SWB_ERR_DATASRV_NOT_STARTED || rc == SWB_ERR_NO_CONNECTION || rc == SWB_ERR_WAIT_FAILED;
}

void Log(int level, const wchar_t* function, const std::wstring& text) {
    ::CxLog::WriteTextNoThrow(L"VunDB", function, __LINE__, level, text.c_str());
}

// `inner` lies inside `folder` (both canonical).
bool Inside(const fs::path& inner, const fs::path& folder) {
    // Compares whole components, not characters, so /a/bc does not count as inside /a/b.
    auto f = folder.begin(), i = inner.begin();
    for (; f != folder.end(); ++f, ++i)
        if (i == inner.end() || *i != *f) return false;
    // Something of the inner path must be left over: the folder itself is not inside itself.
    return i != inner.end();
}

// The last component of a stored path, whichever separator it uses.
std::wstring LastComponent(const std::wstring& path) {
    // A unit may store paths with either separator, whatever the platform. "D:\papers\a.pdf" gives
    // "a.pdf"; a path that ends in a separator gives an empty name, which ResolveAttachmentPath
    // turns away.
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

}  // namespace

// Both folders must exist already. A missing one returns false with an empty error text and only a
// log entry; a failed copy returns false with the code and message in it.
bool CopyFolder(const std::wstring& source, const std::wstring& destination, std::wstring& error) {
    error.clear();
    // A trailing separator would make filename() empty further down, and the copy would lose its
    // own folder name. One character is kept, so a bare "/" survives.
    auto strip = [](std::wstring p) {
        while (p.size() > 1 && (p.back() == L'\\' || p.back() == L'/')) p.pop_back();
        return p;
    };
    const std::wstring from = strip(source), to = strip(destination);
    std::error_code ec;
    for (const std::wstring& p : {from, to})
        if (!fs::is_directory(vemo::platform::NativePath(p), ec)) {
            Log(0, L"CopyFolder", p + L"不存在");
            return false;
        }
    // The folder goes into the destination as a folder of its own name. Links are not
    // followed: a shared unit cannot make the copy read what lies outside its folder.
    const fs::path src = vemo::platform::NativePath(from);
    const fs::path dst = fs::path(vemo::platform::NativePath(to)) / src.filename();
    fs::create_directories(dst, ec);
    for (auto it = fs::recursive_directory_iterator(src, fs::directory_options::none, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const fs::path target = dst / fs::relative(it->path(), src, ec);
        // This test has to come before the next two: is_directory and is_regular_file answer for
        // the target of a link, so a linked file would otherwise be copied as an ordinary one.
        if (it->is_symlink(ec)) {
            it.disable_recursion_pending();
            continue;
        }
        // The iterator gives a directory before its contents, so the parent of each file exists by
        // the time the file is copied. Files of the same name from an earlier copy are replaced;
        // entries that are neither directory nor regular file are passed over.
        if (it->is_directory(ec)) fs::create_directories(target, ec);
        else if (it->is_regular_file(ec)) fs::copy_file(it->path(), target, fs::copy_options::overwrite_existing, ec);
        // Leaves before increment(ec) can overwrite the error. What was copied up to here stays in
        // the destination.
        if (ec) break;
    }
    if (ec) {
        wchar_t text[64];
        // The code is written as eight hex digits, so 5 reads 0x00000005.
        std::swprintf(text, 64, L"错误码 = 0x%08lX", static_cast<unsigned long>(ec.value()));
        error = text;
        const std::wstring message = vemo::text::Utf8ToWide(ec.message());
        if (!message.empty()) error += L"\n\n" + message;
        return false;
    }
    return true;
}

// Gives a path ending in a backslash: the sync path, then one component made from the user name,
// or from "Default" when there is none. SafeComponent is applied because the name becomes a folder
// name.
std::wstring CVunDB::UserFolder() const {
    std::wstring sync = GetSyncPath();
    if (!sync.empty() && sync.back() != L'\\' && sync.back() != L'/') sync += L'\\';
    return sync + SafeComponent(m_sUserName.empty() ? std::wstring(L"Default") : m_sUserName) + L"\\";
}

// Decides which path the literature record gets: empty for an empty stored path, the sync copy's
// path after a successful copy, and the stored text in the other cases. A result of 0 therefore
// does not mean that a file was copied.
int CVunDB::ResolveAttachmentPath(std::wstring& recordPath, const std::wstring& unitPath, const std::wstring& stored,
                                  const std::wstring& user, const std::wstring& vunGuid) {
    ISwitchboard& sb = ISwitchboard::Instance();
    if (stored.empty()) {
        recordPath.clear();
        std::wstring none;
        return sb.CopyFileToSycPath(none, L"", user, vunGuid);
    }
    // Set before the checks, so that each early return below leaves the stored text in the record.
    recordPath = stored;
    if (stored.find(L"webpage") != std::wstring::npos) return 0;  // copied with the web-page folder
    // Only files of the unit's own contents folder are copied: a unit from someone else must not
    // bring a file of this machine into the sync tree, which uploads it.
    std::error_code ec;
    // canonical resolves links and needs an existing folder, so a unit without a contents folder
    // ends at the next line with its stored path kept.
    const fs::path contents = fs::canonical(vemo::platform::NativePath(GetUnitContentsFolder(unitPath)), ec);
    if (ec) return 0;
    auto copyable = [&](const fs::path& p) {
        std::error_code e;
        // symlink_status looks at the entry itself, which is how a link is recognised and refused.
        // Links among the parent folders are resolved by canonical below, so Inside compares where
        // the file really lies.
        if (fs::is_symlink(fs::symlink_status(p, e)) || !fs::is_regular_file(fs::symlink_status(p, e))) return false;
        const fs::path real = fs::canonical(p, e);
        return !e && Inside(real, contents);
    };
    fs::path file = vemo::platform::NativePath(stored);
    // The stored path may name a folder of another machine. Then just its last component is tried
    // directly under the contents folder: "D:\papers\a.pdf" becomes a.pdf there, and has to pass
    // the same test.
    if (!copyable(file)) {
        const std::wstring name = LastComponent(stored);
        if (name.empty() || name == L"." || name == L"..") return 0;
        file = contents / vemo::platform::NativePath(name);
        if (!copyable(file)) return 0;
    }
    std::wstring copy;
    const int rc = sb.CopyFileToSycPath(copy, vemo::platform::WidePath(file.string()), user, vunGuid);
    // The record is switched to the copy only when the request succeeded and named one.
    if (rc == 0 && !copy.empty()) recordPath = copy;
    return rc;
}

// Cuts the one mark with this position id out of the literature's mark document and wraps it as a
// comments document. The marks are keyed by the unit's own literature GUID and collected by
// ImportFolders, which has to run first. Without marks, with XML that does not parse or with no
// matching item, the result is empty.
void CVunDB::BuildNoteComments(std::wstring& out, const std::wstring& unitLiterGuid, const std::wstring& posId) {
    out.clear();
    auto marks = m_mapMarkPos.find(unitLiterGuid);
    if (marks == m_mapMarkPos.end() || marks->second.empty()) return;
    auto doc = CreateDOMDocument();
    if (!doc || doc->loadXML(marks->second) != VARIANT_TRUE) return;
    const std::wstring& text = marks->second;
    auto replaceAll = [](std::wstring s) {
        // The search resumes after the eight letters just written in place of seven.
        for (size_t at = 0; (at = s.find(L"NoteSet", at)) != std::wstring::npos; at += 8) s.replace(at, 7, L"Comments");
        return s;
    };
    // The text before the first item and from the closing tag on becomes the frame. From
    // <NoteSet><NoteItems><Item acp="1" id="p1"/><Item acp="5" id="p2"/></NoteItems></NoteSet>,
    // asking for p2 gives <Comments><NoteItems><Item acp="5" id="p2"/></NoteItems></Comments>.
    const size_t first = text.find(L"<Item acp=");
    const size_t last = text.find(L"</NoteItems>");
    const std::wstring head = replaceAll(text.substr(0, first == std::wstring::npos ? text.size() : first));
    const std::wstring tail = replaceAll(last == std::wstring::npos ? std::wstring() : text.substr(last));
    auto items = doc->selectNodes(L"//Item");
    if (!items) return;
    for (long i = 0; i < items->length(); ++i) {
        auto item = items->item(i);
        if (item && item->getAttribute(L"id") == posId) {
            out = head + item->xml() + tail;
            return;
        }
    }
}

// True after a cancel and also after a lost server, since Answered sets the same flag. A caller
// that must tell the two apart looks at m_nServerLost first. The flag also keeps the cancel from
// being reported more than once.
bool CVunDB::CancelPoint() {
    if (m_bStopWalk) return true;
    if (!g_bCancelImport.load()) return false;
    Report(m_nProgressPos, m_nProgressTotal, L"导入学习单元取消");
    m_bStopWalk = true;
    return true;
}

// Takes the result of a request and tells whether it succeeded. The first code that means a lost
// server is kept, logged and stops the walk; other failures are left for the caller to count or
// ignore.
bool CVunDB::Answered(int rc) {
    if (rc != 0 && ServerLost(rc) && m_nServerLost == 0) {
        m_nServerLost = rc;
        Log(3, L"CVunDB::ImportUnit", L"the data server is not reached any more: " +
                                          ISwitchboard::Instance().GetErrorText(static_cast<uint32_t>(rc)));
        m_bStopWalk = true;
    }
    return rc == 0;
}

// Returns 0 for a finished import and for a cancelled one; Init tells them apart by m_bStopWalk
// and g_bCancelImport. Other values are a switchboard error, or -1 when the folders cannot be
// read. Skipped items do not make the import fail.
int CVunDB::ImportUnit(const std::wstring& path) {
    if (!m_bSwitchboard) {
        ISwitchboard::Initialize(-1);
        m_bSwitchboard = true;
    }
    ISwitchboard& sb = ISwitchboard::Instance();
    m_mapLiterGuid.clear();
    m_bStopWalk = false;
    m_nServerLost = 0;
    m_nSkippedFolders = m_nSkippedLiterature = m_nSkippedNotes = 0;
    auto unit = std::make_shared<SVunInfo>();
    unit->sVunName = vemo::text::Utf8ToWide(fs::path(vemo::platform::NativePath(path)).stem().string());
    Report(m_nProgressPos, m_nProgressTotal, L"导入学习单元《" + unit->sVunName + L"》");
    if (CancelPoint()) return 0;
    // The unit, its folders, literature and notes are announced, so that the main program's
    // tree shows the unit as it arrives.
    int rc = sb.AddVun(unit, m_sUserName, 0, 1);
    if (rc != 0) {
        Report(m_nProgressTotal, m_nProgressTotal,
               L"导入学习单元失败，学习单元创建失败：" + sb.GetErrorText(static_cast<uint32_t>(rc)));
        return rc;
    }
    const std::wstring vunGuid = unit->sVunGuid;
    // Takes back the whole unit after a cancel, so no partly filled unit remains, and returns 0
    // because a cancel is no error. It needs the GUID that AddVun put into the unit record.
    auto removeUnit = [&] {
        sb.DeleteOpenedVunQuiet(vunGuid, m_sUserName);
        return 0;
    };
    ++m_nProgressPos;
    if (CancelPoint()) return removeUnit();
    if (!FillLiteratureFolder()) return -1;
    m_nFolderCount = static_cast<int>(m_mapFolder.size());
    ++m_nProgressPos;
    std::error_code ec;
    const std::wstring userFolder = UserFolder();
    // CopyFolder refuses a missing destination, so the user's folder is made first. The result of
    // the copy is not used: a unit without web pages simply goes on.
    fs::create_directories(vemo::platform::NativePath(userFolder), ec);
    std::wstring copyError;
    CopyFolder(GetUnitContentsFolder(path) + L"\\webpage", userFolder, copyError);
    Report(m_nProgressPos, m_nProgressTotal, L"拷贝网页资料附件");
    if (CancelPoint()) return removeUnit();

    int counter = 0;
    // Top-level folders have parent id 0 in the unit file; in the user's data their parent is the
    // unit itself, hence its GUID twice.
    ImportFolders(counter, 0, vunGuid, vunGuid);
    // Must stand before the m_bStopWalk test, because a lost server sets that flag too and would
    // otherwise be handled as a cancel.
    if (m_nServerLost) return m_nServerLost;
    if (m_bStopWalk) return removeUnit();  // cancelled in the walk, and reported there
    ++m_nProgressPos;
    Report(m_nProgressPos, m_nProgressTotal, L"导入笔记和标注");
    if (CancelPoint()) return removeUnit();
    // Runs after the folders, as it needs the literature GUIDs and marks they collected. Its own
    // result is not needed: a lost server and a cancel are both read from the flags below.
    ImportNotes(vunGuid);
    if (m_nServerLost) return m_nServerLost;
    if (CancelPoint()) return removeUnit();
    sb.NotifyVunChanged(vunGuid, m_sUserName);
    if (m_nSkippedFolders || m_nSkippedLiterature || m_nSkippedNotes) {
        wchar_t text[96];
        std::swprintf(text, 96, L"跳过：文献夹 %d，文献 %d，笔记 %d", m_nSkippedFolders, m_nSkippedLiterature,
                      m_nSkippedNotes);
        Report(m_nProgressPos, m_nProgressTotal, text);
    }
    return 0;
}

// Walks depth first: a folder is created, then its literature is sent, then its subfolders, which
// need the new folder's GUID as their parent. A stop also returns 0, so callers read m_bStopWalk
// and m_nServerLost instead of the result.
int CVunDB::ImportFolders(int& counter, int parentId, const std::wstring& parentGuid, const std::wstring& vunGuid) {
    ISwitchboard& sb = ISwitchboard::Instance();
    IdList ids;
    if (!GetIdList(ids, parentId, m_idsByParent,
                   "Select categoryId From Category where ParentID=" + std::to_string(parentId) +
                       " and Recycled=0 order by categoryId"))
        return -1;
    for (int id : *ids) {
        if (m_bStopWalk) return 0;
        std::shared_ptr<SPersonalLiteratureFolder> source;
        if (!GetFolderById(id, source) || !source) continue;
        // Without this, a row with both categoryId and ParentID 0 would list itself as its own
        // child and the recursion would not end.
        if (!m_walked.insert(id).second) continue;  // a cycle of parents
        // Moves the progress about once per tenth of the folders: with 40 folders on every 4th,
        // with 25 on every 3rd. The counter is passed by reference, so it runs on across the
        // levels of the recursion.
        if (m_nFolderCount > 0 && ++counter * 10 / m_nFolderCount == 1) {
            counter = 0;
            ++m_nProgressPos;
        }
        auto folder = std::make_shared<SLiteratureFolder>();
        folder->sCategoryName = source->Name;
        // The prefix has 4 characters and 55 of the name are kept, so a name of 61 or more comes
        // out with 59.
        if (folder->sCategoryName.size() > 60)
            folder->sCategoryName = L"重命名：" + source->Name.substr(0, 55);
        folder->sParentGuid = parentGuid;
        folder->sVunGuid = vunGuid;
        Report(m_nProgressPos, m_nProgressTotal, L"导入文献夹《" + source->Name + L"》");
        if (CancelPoint()) return 0;
        int rc = sb.AddCategory(folder, vunGuid, m_sUserName, 1);
        // Stays empty when the folder is refused. Its literature and subfolders are still sent,
        // with this empty GUID as their folder or parent.
        std::wstring folderGuid;
        if (Answered(rc)) {
            folderGuid = folder->sCategoryGuid;
        } else {
            ++m_nSkippedFolders;
            Report(m_nProgressPos, m_nProgressTotal, L"更新文献夹《" + source->Name + L"》失败");
            if (m_nServerLost) return 0;
        }
        if (CancelPoint()) return 0;
        std::set<int> pkids;
        GetLiteratureInfoIdList(pkids, id);
        for (int pkid : pkids) {
            std::shared_ptr<SPersonalLiteratureInfo> literature;
            if (!GetLiteratureById(pkid, literature) || !literature) continue;
            Report(m_nProgressPos, m_nProgressTotal, L"导入文献《" + literature->Get("Title") + L"》");
            if (CancelPoint()) return 0;
            auto record = std::make_shared<SLiteratureInfo>();
            CopyLiteratureFields(*literature, *record);
            record->sUserId = m_sUserName;
            record->sVunGuid = vunGuid;
            // The result is not checked, so a literature whose attachment cannot be copied is
            // still imported.
            ResolveAttachmentPath(record->sPath, m_sVunPath, literature->Get("FilePath"), m_sUserName, vunGuid);
            if (CancelPoint()) return 0;
            const std::wstring unitGuid = literature->Get("LiterGuid");
            // Looked up by the GUID inside the unit file, before the request, to tell a first
            // filing from a further one.
            const bool first = !m_mapLiterGuid.count(unitGuid);
            // A literature filed in a second folder is linked there by the same request: the
            // data server finds the record the user has and adds the link.
            rc = sb.AddLiterature(record, vunGuid, m_sUserName, folderGuid, 0, 1);
            // "Exists already" counts as success, since the link to this folder is what was
            // wanted; other errors skip the literature and count it.
            if (rc != 0 && rc != SWB_ERR_LITERATURE_EXISTS) {
                Answered(rc);
                ++m_nSkippedLiterature;
                if (m_nServerLost) return 0;
                Pace();
                continue;
            }
            // A literature filed in folders A and B gets its reading state and marks with A; for B
            // the link is enough.
            if (!first) {
                Pace();
                continue;
            }
            // Maps the unit's GUID to the user's one. ImportNotes uses it to attach each note to
            // the right literature.
            m_mapLiterGuid[unitGuid] = record->sLiterGuid;
            if (CancelPoint()) return 0;
            std::shared_ptr<SPersonalLiteratureLiteraRelate> state;
            if (GetLiteratureRelate(state, pkid) && state) {
                if (!state->MarkPos.empty()) m_mapMarkPos[unitGuid] = state->MarkPos;
                auto relate = std::make_shared<SLiteratureRelate>();
                CopyRelateFields(*state, *relate);
                relate->sLiterGuid = record->sLiterGuid;
                relate->sUserId = m_sUserName;
                relate->nMask = -1;
                if (CancelPoint()) return 0;
                // A refusal here is not counted as skipped: the literature is in, just without its
                // reading state.
                Answered(sb.UpdateLiteratureAppendix(relate, vunGuid, m_sUserName, folderGuid, 1));
                if (m_nServerLost) return 0;
            }
            Pace();
        }
        Pace();
        ImportFolders(counter, id, folderGuid, vunGuid);
    }
    return 0;
}

// Sends the notes and then, for those attached to a literature, writes their mark back as
// comments. Returns -1 when the notes cannot be read, on a cancel and on a lost server; a refused
// note is counted and the loop goes on.
int CVunDB::ImportNotes(const std::wstring& vunGuid) {
    ISwitchboard& sb = ISwitchboard::Instance();
    if (!FillNoteInfo()) return -1;
    std::error_code ec;
    const std::wstring userFolder = UserFolder();
    fs::create_directories(vemo::platform::NativePath(userFolder), ec);
    std::wstring copyError;
    CopyFolder(GetUnitContentsFolder(m_sVunPath) + L"\\Notes", userFolder, copyError);
    int counter = 0;
    const int count = static_cast<int>(m_mapNote.size());
    for (const auto& [id, source] : m_mapNote) {
        if (count > 0 && ++counter * 10 / count == 1) {
            counter = 0;
            ++m_nProgressPos;
        }
        Report(m_nProgressPos, m_nProgressTotal,
               (source->TypeID == 10 ? L"导入标注PosID：" : L"导入笔记PosID：") + source->PosID);
        // Also ends the loop when the server was lost in the previous note's final update, which
        // does not check for it itself.
        if (CancelPoint()) return -1;
        auto note = std::make_shared<SNoteInfo>();
        CopyNoteFields(*source, *note);
        auto literature = m_mapLiterGuid.find(source->LiterGuid);
        // A note whose literature was skipped, or that has none, is still sent, without a
        // literature GUID.
        if (literature != m_mapLiterGuid.end()) note->sLiterGuid = literature->second;
        note->sVunGuid = vunGuid;
        note->sUserId = m_sUserName;
        std::vector<std::wstring> labels;
        GetLabelInfoByNote(labels, source->PosID);
        if (!Answered(sb.AddNote(note, labels, vunGuid, m_sUserName, 1))) {
            ++m_nSkippedNotes;
            if (m_nServerLost) return -1;
            continue;
        }
        std::shared_ptr<SNoteInfo> stored;
        // The later update works on the note as the data server returns it. Failing to read it
        // back is not counted as skipped, because the note itself has been added.
        if (!Answered(sb.GetNoteInfo(stored, vunGuid, m_sUserName, source->PosID, 1, -1)) || !stored) {
            if (m_nServerLost) return -1;
            continue;
        }
        if (stored->sLiterGuid.empty()) continue;
        std::wstring comments;
        // Takes the unit's GUID, not the new one, because the marks were stored under it.
        BuildNoteComments(comments, source->LiterGuid, stored->sPosID);
        // Only a note that already carries a comment entry is rewritten, and the text must be
        // found past the first character, as in <Comment id=, where it stands at 1.
        const size_t mark = source->Comments.find(L"Comment id");
        if (mark != std::wstring::npos && mark > 0) {
            stored->sComments = comments;
            // An empty result is not sent, so a note without a matching mark keeps the comments it
            // was added with.
            if (!comments.empty()) Answered(sb.UpdateNote(stored, vunGuid, m_sUserName, 1));
        }
    }
    return 0;
}

}  // namespace vemo::unitrefresh
