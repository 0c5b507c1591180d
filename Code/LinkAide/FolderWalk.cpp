/*
 * Walks a unit's folder tree by recursion, asking the server for one folder's children at a time
 * and handing each folder to the caller's visitor. One Walk object carries the visited GUIDs and
 * the logged flag through all levels, so both hold for the whole unit. An empty child list ends
 * its branch.
 */
#include "Code/LinkAide/FolderWalk.h"

#include <set>
#include <vector>

#include "Common/Log/CxLog.h"

namespace linkaide {
namespace {

// Holds references to the caller's arguments, so it must not outlive the WalkUnitFolders call.
struct Walk {
    ISwitchboard& sb;
    const std::wstring& user;
    const SVunInfo& unit;
    const FolderVisitor& visit;
    const std::function<bool()>& keepGoing;
    std::set<std::wstring> visited;
    bool logged = false;

    void Cut(const wchar_t* why, const std::wstring& folder) {
        if (logged) return;
        logged = true;
        const std::wstring text = std::wstring(why) + L" (unit " + unit.sVunGuid + L", folder " + folder + L")";
        ::CxLog::WriteTextNoThrow(L"FolderWalk", L"WalkUnitFolders", __LINE__, CXLOG_LEVEL_WARNING, text.c_str());
    }

    void Children(const RecordList<SLiteratureFolder>& children, const std::wstring& prefix, void* parentToken,
                  int depth) {
        for (const auto& f : children) {
            if (!f) continue;
            // Returning ends only this level; the levels above ask again before their next folder,
            // so keepGoing has to go on answering false to stop the whole walk.
            if (keepGoing && !keepGoing()) return;
            if (!visited.insert(f->sCategoryGuid).second) {
                Cut(L"folder met twice: the folders' parents form a cycle", f->sCategoryGuid);
                continue;
            }
            const std::wstring path = prefix + L"/" + f->sCategoryName;
            void* token = visit(*f, path, parentToken);
            // The folder at level 64 has been visited by now; only its children are left out.
            if (depth >= kMaxFolderDepth) {
                Cut(L"folders nested deeper than 64 levels are not walked", f->sCategoryGuid);
                continue;
            }
            RecordList<SLiteratureFolder> sub;
            sb.GetLiteratureFolder(sub, unit.sVunGuid, user, f->sCategoryGuid, -1);
            if (!sub.empty()) Children(sub, path, token, depth + 1);
        }
    }
};

}  // namespace

void WalkUnitFolders(ISwitchboard& sb, const std::wstring& user, const SVunInfo& unit, void* rootToken,
                     const FolderVisitor& visit, const std::function<bool()>& keepGoing) {
    Walk w{sb, user, unit, visit, keepGoing, {}, false};
    // The unit itself counts as visited: a folder whose parent chain leads back to the unit's
    // GUID is a top-level folder, never a child of one.
    w.visited.insert(unit.sVunGuid);
    RecordList<SLiteratureFolder> top;
    sb.GetLiteratureFolder(top, unit.sVunGuid, user, unit.sVunGuid, -1);
    w.Children(top, unit.sVunName, rootToken, 1);
}

}  // namespace linkaide
