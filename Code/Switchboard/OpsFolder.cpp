// Folder requests, the default name of a new folder, and the copy and move of folder trees.
#include "Code/Switchboard/CDataRecvMiddle.h"
#include "Code/Switchboard/NameRules.h"
#include "Code/Switchboard/RequestOps.h"
#include "Common/Log/CxLog.h"

using namespace switchboard;

namespace {

constexpr wchar_t kNewFolderName[] = L"新建文献夹";
// Folder chains are short; a longer walk means the parents form a cycle.
constexpr int kMaxFolderDepth = 4096;

}  // namespace

int CDataRecvMiddle::GetLiteratureFolder(RecordList<SLiteratureFolder>& folders, const std::wstring& vunGuid,
                                         const std::wstring& user, const std::wstring& parentGuid, int fieldMask) {
    return DoRequest(
        VaultRequest::GetLiteratureFolder,
        [&](CMsgBuffer& b) { b.WriteString(vunGuid).WriteString(user).WriteString(parentGuid).WriteInt32(fieldMask); },
        IntoList(folders));
}

int CDataRecvMiddle::GetCategoryInfo(std::shared_ptr<SLiteratureFolder>& folder, const std::wstring& vunGuid,
                                     const std::wstring& user, const std::wstring& folderGuid, int fieldMask) {
    return DoRequest(
        VaultRequest::GetCategoryInfo,
        [&](CMsgBuffer& b) { b.WriteString(vunGuid).WriteString(user).WriteString(folderGuid).WriteInt32(fieldMask); },
        IntoRecord(folder));
}

int CDataRecvMiddle::GetLiteraNumFromCategory(int& count, const std::wstring& user, const std::wstring& folderGuid) {
    return DoRequest(
        VaultRequest::GetLiteraNumFromCategory, [&](CMsgBuffer& b) { b.WriteString(user).WriteString(folderGuid); },
        IntoInt(count));
}

int CDataRecvMiddle::GetVunCategoryTree(RecordList<SLiteratureFolder>& folders, std::vector<int>& counts,
                                        const std::wstring& vunGuid, const std::wstring& user) {
    return DoRequest(
        VaultRequest::GetVunCategoryTree, [&](CMsgBuffer& b) { b.WriteString(vunGuid).WriteString(user); },
        [&](CMsgBuffer& b) {
            RecordList<SLiteratureFolder> f;
            std::vector<int> n;
            ReadRecordVector(b, f);
            ReadList(b, n, ListCount::Signed, 4, [&](int& count) { count = b.ReadInt32(); });
            // A reply whose counts do not match its folders is no answer.
            if (n.size() != f.size()) throw CMsgBufferError(MSGBUF_ERR_READ);
            folders = std::move(f);
            counts = std::move(n);
        });
}

int CDataRecvMiddle::GetFolderNumFromCategory(int& count, const std::wstring& user, const std::wstring& parentGuid) {
    return DoRequest(
        VaultRequest::GetFolderNumFromCategory, [&](CMsgBuffer& b) { b.WriteString(user).WriteString(parentGuid); },
        IntoInt(count));
}

int CDataRecvMiddle::GetAllSubCategorys(std::set<std::wstring>& guids, const std::wstring& parentGuid,
                                        const std::wstring& vunGuid, const std::wstring& user, int includeRecycled,
                                        int recursive) {
    return DoRequest(
        VaultRequest::GetAllSubCategorys,
        [&](CMsgBuffer& b) {
            WriteStringMap(b, guids);
            b.WriteString(parentGuid).WriteString(vunGuid).WriteString(user).WriteInt32(includeRecycled).WriteInt32(
                recursive);
        },
        [&](CMsgBuffer& b) {
            std::set<std::wstring> all;
            ReadStringMap(b, all);
            guids = std::move(all);
        });
}

int CDataRecvMiddle::AddCategory(std::shared_ptr<SLiteratureFolder>& folder, const std::wstring& vunGuid,
                                 const std::wstring& user, int notify) {
    if (!folder) return Refuse(SWB_ERR_PARAMETER);
    folder->nMask = -1;
    return DoRequest(
        VaultRequest::AddCategory,
        [&](CMsgBuffer& b) {
            WriteLiteratureFolder(b, *folder);
            b.WriteString(vunGuid).WriteString(user).WriteInt32(notify);
        },
        IntoRecord(folder));
}

int CDataRecvMiddle::UpdateCategory(std::shared_ptr<SLiteratureFolder> folder, const std::wstring& vunGuid,
                                    const std::wstring& user) {
    if (!folder) return Refuse(SWB_ERR_PARAMETER);
    return DoRequest(VaultRequest::UpdateCategory, [&](CMsgBuffer& b) {
        WriteLiteratureFolder(b, *folder);
        b.WriteString(vunGuid).WriteString(user);
    });
}

int CDataRecvMiddle::DeleteCategoryByGuid(const std::wstring& folderGuid, const std::wstring& vunGuid,
                                          const std::wstring& user, int toRecycle) {
    std::shared_ptr<SLiteratureFolder> folder;
    int rc = GetCategoryInfo(folder, vunGuid, user, folderGuid, -1);
    if (rc != 0) return rc;
    return DeleteCategory(folderGuid, folder->sParentGuid, vunGuid, user, toRecycle);
}

int CDataRecvMiddle::DeleteCategory(const std::wstring& folderGuid, const std::wstring& parentGuid,
                                    const std::wstring& vunGuid, const std::wstring& user, int toRecycle) {
    return DoRequest(VaultRequest::DeleteCategory, [&](CMsgBuffer& b) {
        b.WriteString(folderGuid).WriteString(parentGuid).WriteString(vunGuid).WriteString(user).WriteInt32(toRecycle);
    });
}

int CDataRecvMiddle::GetAllContainedCategory(std::vector<std::wstring>& folders, const std::wstring& user,
                                             const std::wstring& literGuid, int includeRecycled) {
    return DoRequest(
        VaultRequest::GetAllContainedCategory,
        [&](CMsgBuffer& b) { b.WriteString(user).WriteString(literGuid).WriteInt32(includeRecycled); },
        IntoStrings(folders));
}

int CDataRecvMiddle::GetVunAllContainedCategory(std::vector<std::wstring>& folders, const std::wstring& vunGuid,
                                                const std::wstring& user, const std::wstring& literGuid,
                                                int includeRecycled) {
    return DoRequest(
        VaultRequest::GetVunAllContainedCategory,
        [&](CMsgBuffer& b) {
            b.WriteString(vunGuid).WriteString(user).WriteString(literGuid).WriteInt32(includeRecycled);
        },
        IntoStrings(folders));
}

int CDataRecvMiddle::GetNewCategoryName(std::wstring& name, const std::wstring& vunGuid, const std::wstring& user,
                                        const std::wstring& parentGuid) {
    std::wstring base = name.empty() ? std::wstring(kNewFolderName) : name;
    RecordList<SLiteratureFolder> folders;
    int rc = GetLiteratureFolder(folders, vunGuid, user, parentGuid, 1);
    if (rc != 0) return rc;
    std::vector<std::wstring> names;
    for (const auto& f : folders)
        if (f) names.push_back(f->sCategoryName);
    name = NextFreeName(base, names);
    return 0;
}

int CDataRecvMiddle::GetCategoryFullPath(std::wstring& path, const std::wstring& vunGuid, const std::wstring& user,
                                         const std::wstring& folderGuid, int includeRecycled, int withVunName,
                                         int withOwnName) {
    return DoRequest(
        VaultRequest::GetCategoryFullPath,
        [&](CMsgBuffer& b) {
            b.WriteString(vunGuid).WriteString(user).WriteString(folderGuid).WriteInt32(includeRecycled).WriteInt32(
                withVunName).WriteInt32(withOwnName);
        },
        IntoString(path));
}

// ---- Copy and move of folder trees ------------------------------------------------------

bool CDataRecvMiddle::IsInsideFolder(const std::wstring& user, const std::wstring& srcVun,
                                     const std::wstring& srcFolder, const std::wstring& dstParent) {
    std::wstring current = dstParent;
    for (int step = 0; step < kMaxFolderDepth; ++step) {
        std::shared_ptr<SLiteratureFolder> folder;
        if (GetCategoryInfo(folder, srcVun, user, current, -1) != 0) return false;
        current = folder->sParentGuid;
        if (current.empty()) return false;
        if (current == srcFolder) return true;
    }
    return true;  // a cycle of parents: refuse rather than walk on
}

int CDataRecvMiddle::CopyCategoryTree(const std::wstring& user, int passOn, int copyNotes,
                                      const std::wstring& srcFolder, const std::wstring& srcParent,
                                      const std::wstring& dstParent, const std::wstring& srcVun,
                                      const std::wstring& dstVun, int merge, int& firstFailure) {
    if (srcVun.empty() || srcParent.empty() || dstParent.empty() || dstVun.empty())
        return Refuse(SWB_ERR_CLIENT_UNKNOWN);
    if (srcParent == dstParent && merge != 0) return 0;
    if (srcFolder == dstParent || IsInsideFolder(user, srcVun, srcFolder, dstParent))
        return Refuse(SWB_ERR_TARGET_INSIDE_SOURCE);

    std::shared_ptr<SLiteratureFolder> source;
    int rc = GetCategoryInfo(source, srcVun, user, srcFolder, -1);
    if (rc != 0) return rc;
    RecordList<SLiteratureFolder> siblings;
    rc = GetLiteratureFolder(siblings, dstVun, user, dstParent, -1);
    if (rc != 0) return rc;

    std::shared_ptr<SLiteratureFolder> same;
    for (const auto& f : siblings)
        if (f && f->sCategoryName == source->sCategoryName) {
            same = f;
            break;
        }
    std::wstring target;
    int subMerge = merge;
    if (same && merge != 0) {
        target = same->sCategoryGuid;
    } else {
        std::wstring name = source->sCategoryName;
        if (same) {
            GetNewCategoryName(name, dstVun, user, dstParent);
            subMerge = 0;
        }
        auto folder = std::make_shared<SLiteratureFolder>();
        folder->sCategoryName = name;
        folder->sParentGuid = dstParent;
        folder->sVunGuid = dstVun;
        folder->nMask = -1;
        rc = AddCategory(folder, dstVun, user, 1);
        if (rc != 0) return rc;
        target = folder->sCategoryGuid;
    }

    // From here on failures do not undo what was copied; the first one is kept for a move.
    auto note = [&firstFailure](int code) {
        if (code != 0 && firstFailure == 0) firstFailure = code;
    };
    RecordList<SLiteratureInfo> records;
    rc = GetLiteratureOfCategory(records, srcVun, user, srcFolder, -1, -1);
    note(rc);
    if (rc == 0)
        for (const auto& r : records) {
            if (!r) continue;
            int c = CopyLiterature(user, r->sLiterGuid, srcFolder, target, srcVun, dstVun, passOn, copyNotes);
            if (c != SWB_ERR_LITERATURE_EXISTS) note(c);  // already in a merged folder: kept there
        }
    RecordList<SLiteratureFolder> children;
    rc = GetLiteratureFolder(children, srcVun, user, srcFolder, -1);
    note(rc);
    if (rc == 0)
        for (const auto& child : children) {
            if (!child) continue;
            int c = CopyCategoryTree(user, passOn, copyNotes, child->sCategoryGuid, child->sParentGuid, target, srcVun,
                                     dstVun, subMerge, firstFailure);
            note(c);
        }
    return 0;
}

int CDataRecvMiddle::CopyCategory(const std::wstring& user, int passOn, int copyNotes, const std::wstring& srcFolder,
                                  const std::wstring& srcParent, const std::wstring& dstParent,
                                  const std::wstring& srcVun, const std::wstring& dstVun, int merge) {
    int failure = 0;
    return CopyCategoryTree(user, passOn, copyNotes, srcFolder, srcParent, dstParent, srcVun, dstVun, merge, failure);
}

int CDataRecvMiddle::MoveCategory(const std::wstring& user, int passOn, int copyNotes, const std::wstring& srcFolder,
                                  const std::wstring& srcParent, const std::wstring& dstParent,
                                  const std::wstring& srcVun, const std::wstring& dstVun, int merge) {
    if (srcParent == dstParent && merge != 0) return 0;
    if (srcFolder == dstParent || IsInsideFolder(user, srcVun, srcFolder, dstParent))
        return Refuse(SWB_ERR_TARGET_INSIDE_SOURCE);
    int failure = 0;
    int rc = CopyCategoryTree(user, passOn, copyNotes, srcFolder, srcParent, dstParent, srcVun, dstVun, merge, failure);
    if (rc != 0) return rc;
    if (failure != 0) {
        // Part of the tree was not copied: the source stays, so nothing is lost.
        VEMO_LOG(CXLOG_LEVEL_WARNING, L"folder move stopped before removing its source (0x%X)",
                static_cast<unsigned>(failure));
        return Refuse(failure);
    }
    return DeleteCategory(srcFolder, srcParent, srcVun, user, 0);
}
