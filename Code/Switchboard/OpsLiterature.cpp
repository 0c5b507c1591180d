// Literature requests and the copy and move of one literature between folders and units.
#include "Code/Switchboard/CDataRecvMiddle.h"
#include "Code/Switchboard/RequestOps.h"

using namespace switchboard;

namespace {

void WriteGuidMasks(CMsgBuffer& b, const std::wstring& vunGuid, const std::wstring& user, const std::wstring& key,
                    int mask1, int mask2) {
    b.WriteString(vunGuid).WriteString(user).WriteString(key).WriteInt32(mask1).WriteInt32(mask2);
}

}  // namespace

int CDataRecvMiddle::GetLiteratureOfCategory(RecordList<SLiteratureInfo>& records, const std::wstring& vunGuid,
                                             const std::wstring& user, const std::wstring& folderGuid, int mask1,
                                             int mask2) {
    return DoRequest(
        VaultRequest::GetLiteratureOfCategory,
        [&](CMsgBuffer& b) { WriteGuidMasks(b, vunGuid, user, folderGuid, mask1, mask2); }, IntoList(records));
}

int CDataRecvMiddle::GetLiteratureInfo(std::shared_ptr<SLiteratureInfo>& record, const std::wstring& vunGuid,
                                       const std::wstring& user, const std::wstring& literGuid, int mask1, int mask2) {
    return DoRequest(
        VaultRequest::GetLiteratureInfo,
        [&](CMsgBuffer& b) { WriteGuidMasks(b, vunGuid, user, literGuid, mask1, mask2); },
        [&](CMsgBuffer& b) {
            IntoRecord(record)(b);
            record->sVunGuid = vunGuid;
        });
}

int CDataRecvMiddle::GetMultiLiteratureInfo(RecordList<SLiteratureInfo>& records, const std::wstring& vunGuid,
                                            const std::wstring& user, const std::vector<std::wstring>& literGuids,
                                            int mask1, int mask2) {
    return DoRequest(
        VaultRequest::GetMultiLiteratureInfo,
        [&](CMsgBuffer& b) {
            b.WriteString(vunGuid).WriteString(user);
            WriteStrings(b, literGuids);
            b.WriteInt32(mask1).WriteInt32(mask2);
        },
        [&](CMsgBuffer& b) {
            RecordList<SLiteratureInfo> read;
            ReadRecordVector(b, read);
            for (const auto& r : read)
                if (r) r->sVunGuid = vunGuid;
            records = std::move(read);
        });
}

int CDataRecvMiddle::GetLiteratureInfoByDOI(std::shared_ptr<SLiteratureInfo>& record, const std::wstring& vunGuid,
                                            const std::wstring& user, const std::wstring& doi, int mask1, int mask2) {
    return DoRequest(
        VaultRequest::GetLiteratureInfoByDOI,
        [&](CMsgBuffer& b) { WriteGuidMasks(b, vunGuid, user, doi, mask1, mask2); }, IntoRecord(record));
}

int CDataRecvMiddle::GetLiteratureAppendix(std::shared_ptr<SLiteratureRelate>& relate, const std::wstring& vunGuid,
                                           const std::wstring& user, const std::wstring& literGuid, int fieldMask) {
    return DoRequest(
        VaultRequest::GetLiteratureAppendix,
        [&](CMsgBuffer& b) { b.WriteString(vunGuid).WriteString(user).WriteString(literGuid).WriteInt32(fieldMask); },
        IntoRecord(relate));
}

int CDataRecvMiddle::GetMultiLiteratureAppendix(RecordList<SLiteratureRelate>& relates, const std::wstring& vunGuid,
                                                const std::wstring& user, const std::wstring& folderGuid,
                                                int fieldMask) {
    return DoRequest(
        VaultRequest::GetMultiLiteratureAppendix,
        [&](CMsgBuffer& b) { b.WriteString(vunGuid).WriteString(user).WriteString(folderGuid).WriteInt32(fieldMask); },
        IntoList(relates));
}

int CDataRecvMiddle::GetMultiLiteratureAppendixMap(LiteratureRelateMap& relates, const std::wstring& vunGuid,
                                                   const std::wstring& user, const std::wstring& folderGuid,
                                                   int fieldMask) {
    return DoRequest(
        VaultRequest::GetMultiLiteratureAppendixMap,
        [&](CMsgBuffer& b) { b.WriteString(vunGuid).WriteString(user).WriteString(folderGuid).WriteInt32(fieldMask); },
        [&](CMsgBuffer& b) {
            // Decoded over copies of the entries that come again, then handed over together.
            std::vector<std::pair<std::wstring, SLiteratureRelate>> read;
            int32_t n = b.ReadInt32();
            for (int32_t i = 0; i < n; ++i) {
                std::wstring key;
                b.ReadString(key);
                auto it = relates.find(key);
                SLiteratureRelate rec = it != relates.end() && it->second ? *it->second : SLiteratureRelate{};
                for (auto& r : read)
                    if (r.first == key) rec = r.second;
                ReadLiteratureRelate(b, rec);
                read.emplace_back(std::move(key), std::move(rec));
            }
            for (auto& [key, rec] : read) {
                auto& slot = relates[key];
                if (!slot) slot = std::make_shared<SLiteratureRelate>();
                *slot = std::move(rec);
            }
        });
}

int CDataRecvMiddle::UpdateLiteratureAppendix(std::shared_ptr<SLiteratureRelate> relate, const std::wstring& vunGuid,
                                              const std::wstring& user, const std::wstring& text, int notify) {
    if (!relate) return Refuse(SWB_ERR_PARAMETER);
    return DoRequest(VaultRequest::UpdateLiteratureAppendix, [&](CMsgBuffer& b) {
        WriteLiteratureRelate(b, *relate);
        b.WriteString(vunGuid).WriteString(user).WriteString(text).WriteInt32(notify);
    });
}

int CDataRecvMiddle::UpdateLiteratureInfo(std::shared_ptr<SLiteratureInfo> record, const std::wstring& vunGuid,
                                          const std::wstring& user, const std::wstring& param) {
    if (!record) return Refuse(SWB_ERR_PARAMETER);
    record->sVunGuid = vunGuid;
    return DoRequest(VaultRequest::UpdateLiteratureInfo, [&](CMsgBuffer& b) {
        WriteLiteratureInfo(b, *record);
        b.WriteString(vunGuid).WriteString(user).WriteString(param);
    });
}

int CDataRecvMiddle::UpdataLiteraturePath(const std::wstring& newPath, const std::wstring& vunGuid,
                                          const std::wstring& param, const std::wstring& user,
                                          const std::wstring& literGuid) {
    return DoRequest(VaultRequest::UpdataLiteraturePath, [&](CMsgBuffer& b) {
        b.WriteString(newPath).WriteString(vunGuid).WriteString(user).WriteString(literGuid).WriteString(param);
    });
}

int CDataRecvMiddle::UpdateMultiLiteratureInfo(const RecordList<SLiteratureInfo>& records, const std::wstring& vunGuid,
                                               const std::wstring& user, const std::wstring& param) {
    return DoRequest(VaultRequest::UpdateMultiLiteratureInfo, [&](CMsgBuffer& b) {
        WriteRecordVector(b, records);
        b.WriteString(vunGuid).WriteString(user).WriteString(param);
    });
}

int CDataRecvMiddle::DeleteLiterature(const std::wstring& literGuid, const std::wstring& vunGuid,
                                      const std::wstring& user, const std::wstring& folderGuid, int toRecycle) {
    return DoRequest(VaultRequest::DeleteLiterature, [&](CMsgBuffer& b) {
        b.WriteString(literGuid).WriteString(vunGuid).WriteString(user).WriteString(folderGuid).WriteInt32(toRecycle);
    });
}

int CDataRecvMiddle::DeleteMultiLiterature(std::vector<std::wstring> literGuids, const std::wstring& vunGuid,
                                           const std::wstring& user, const std::wstring& folderGuid, int toRecycle) {
    return DoRequest(VaultRequest::DeleteMultiLiterature, [&](CMsgBuffer& b) {
        WriteStrings(b, literGuids);
        b.WriteString(vunGuid).WriteString(user).WriteString(folderGuid).WriteInt32(toRecycle);
    });
}

int CDataRecvMiddle::AddLiterature(std::shared_ptr<SLiteratureInfo>& record, const std::wstring& vunGuid,
                                   const std::wstring& user, const std::wstring& folderGuid, int fileType, int notify) {
    if (!record) return Refuse(SWB_ERR_PARAMETER);
    record->nMask = -1;
    record->nMask2 = -1;
    return DoRequestEx(
        VaultRequest::AddLiterature,
        [&](CMsgBuffer& b) {
            WriteLiteratureInfo(b, *record);
            b.WriteString(vunGuid).WriteString(user).WriteString(folderGuid).WriteInt32(fileType).WriteInt32(notify);
        },
        [&](int32_t result, CMsgBuffer& b) {
            if (result == 0) {
                SLiteratureInfo stored;
                ReadLiteratureInfo(b, stored);
                record->sLiterGuid = stored.sLiterGuid;
            } else {
                std::wstring existing;
                b.ReadString(existing);
                record->sLiterGuid = existing;
            }
        },
        SWB_ERR_LITERATURE_EXISTS);
}

int CDataRecvMiddle::AddMultiLiterature(RecordList<SLiteratureInfo>& records, const std::wstring& vunGuid,
                                        const std::wstring& user, const std::wstring& folderGuid, int fileType) {
    if (records.empty()) return Refuse(SWB_ERR_PARAMETER);
    for (auto& r : records)
        if (r) r->nMask = r->nMask2 = -1;
    return DoRequest(
        VaultRequest::AddMultiLiterature,
        [&](CMsgBuffer& b) {
            WriteRecordVector(b, records);
            b.WriteString(vunGuid).WriteString(user).WriteString(folderGuid).WriteInt32(fileType);
        },
        IntoList(records));
}

int CDataRecvMiddle::AddMultiLiteratureEach(RecordList<SLiteratureInfo>& records, const std::wstring& vunGuid,
                                            const std::wstring& user, const std::wstring& folderGuid, int fileType,
                                            std::vector<int>& results) {
    results.assign(records.size(), SWB_ERR_PARAMETER);
    if (records.empty()) return Refuse(SWB_ERR_PARAMETER);
    for (auto& r : records) {
        if (!r) return Refuse(SWB_ERR_PARAMETER);
        r->nMask = r->nMask2 = -1;
    }
    bool told = false;
    const int rc = DoRequestEx(
        VaultRequest::AddMultiLiterature,
        [&](CMsgBuffer& b) {
            WriteRecordVector(b, records);
            // The last value asks for the outcome of each record.
            b.WriteString(vunGuid).WriteString(user).WriteString(folderGuid).WriteInt32(fileType).WriteInt32(1);
        },
        [&](int32_t, CMsgBuffer& b) {
            // The records stored, then the outcome of each record sent.
            RecordList<SLiteratureInfo> stored;
            ReadRecordVector(b, stored);
            if (b.ReadInt32() != static_cast<int32_t>(records.size())) return;
            for (size_t i = 0; i < records.size(); ++i) {
                results[i] = b.ReadInt32();
                b.ReadString(records[i]->sLiterGuid);
            }
            told = true;
        },
        kReadOnAnyResult);
    if (told) return 0;
    const int why = rc != 0 ? rc : SWB_ERR_CLIENT_UNKNOWN;
    results.assign(records.size(), why);
    return why;
}

int CDataRecvMiddle::IsLiteratureExist(std::shared_ptr<SLiteratureInfo>& record, const std::wstring& vunGuid,
                                       const std::wstring& user, const std::wstring& filePath, int mask1, int mask2) {
    return DoRequest(
        VaultRequest::IsLiteratureExist,
        [&](CMsgBuffer& b) { WriteGuidMasks(b, vunGuid, user, filePath, mask1, mask2); }, IntoRecord(record));
}

int CDataRecvMiddle::CheckLiteratureInServer(std::wstring& adjunctKey, const std::wstring& adjunctName,
                                             const std::wstring& user) {
    // The data server reads the key, the name and the user, and answers the key.
    return DoRequest(
        VaultRequest::CheckLiteratureInServer,
        [&](CMsgBuffer& b) { b.WriteString(adjunctKey).WriteString(adjunctName).WriteString(user); },
        IntoString(adjunctKey));
}

int CDataRecvMiddle::GetLiteratureListInfo(RecordList<SLiteratureListInfo>& rows, const std::wstring& vunGuid,
                                           const std::wstring& user, const std::wstring& folderGuid) {
    return DoRequest(
        VaultRequest::GetLiteratureListInfo,
        [&](CMsgBuffer& b) { b.WriteString(vunGuid).WriteString(user).WriteString(folderGuid); }, IntoList(rows));
}

// ---- Copy and move of one literature ----------------------------------------------------

void CDataRecvMiddle::CopyNotesOfLiterature(const std::wstring& user, const std::wstring& literGuid,
                                            const std::wstring& newGuid, const std::wstring& srcVun,
                                            const std::wstring& dstVun) {
    RecordList<SNoteInfo> notes;
    GetNoteInfoByLiterGuid(notes, srcVun, user, literGuid, -1);
    for (const auto& note : notes) {
        if (!note) continue;
        std::shared_ptr<SNoteInfo> there;
        if (GetNoteInfo(there, dstVun, user, note->sPosID, 1, -1) == 0) continue;  // already in the unit
        RecordList<SLabelInfo> labels;
        GetAllLabelInfoByNote(labels, srcVun, user, note->sNoteGuid, -1);
        std::vector<std::wstring> texts;
        for (const auto& l : labels)
            if (l) texts.push_back(l->sLabelText);
        note->sLiterGuid = newGuid;
        note->sNoteGuid.clear();
        note->sVunGuid = dstVun;
        note->nMask = -1;
        AddNote(note, texts, dstVun, user, 1);
    }
}

int CDataRecvMiddle::CopyLiterature(const std::wstring& user, const std::wstring& literGuid,
                                    const std::wstring& srcFolder, const std::wstring& dstFolder,
                                    const std::wstring& srcVun, const std::wstring& dstVun, int /*passOn*/,
                                    int copyNotes) {
    if (srcVun.empty() || dstVun.empty() || dstFolder.empty() || srcFolder.empty())
        return Refuse(SWB_ERR_CLIENT_UNKNOWN);
    if (srcFolder == dstFolder) return Refuse(SWB_ERR_LITERATURE_EXISTS);
    std::shared_ptr<SLiteratureInfo> read;
    int rc = GetLiteratureInfo(read, srcVun, user, literGuid, -1, -1);
    if (rc != 0) return rc;
    // Fields absent from the read record are at their defaults in it, so a copy carries
    // exactly the present fields, the masks and the GUID.
    auto copy = std::make_shared<SLiteratureInfo>(*read);
    if (dstVun != srcVun) CopyFileToSycPath(copy->sPath, read->sPath, user, dstVun);
    rc = AddLiterature(copy, dstVun, user, dstFolder, 0, 1);
    if (rc == 0 && dstVun != srcVun && copyNotes != 0)
        CopyNotesOfLiterature(user, literGuid, copy->sLiterGuid, srcVun, dstVun);
    if (rc != 0) SetLastError(static_cast<DWORD>(rc));
    return rc;
}

int CDataRecvMiddle::MoveLiterature(const std::wstring& user, const std::wstring& literGuid,
                                    const std::wstring& srcFolder, const std::wstring& dstFolder,
                                    const std::wstring& srcVun, const std::wstring& dstVun, int passOn, int copyNotes) {
    int rc = CopyLiterature(user, literGuid, srcFolder, dstFolder, srcVun, dstVun, passOn, copyNotes);
    if (rc != 0 && rc != SWB_ERR_LITERATURE_EXISTS) return Refuse(rc);
    if (rc == SWB_ERR_LITERATURE_EXISTS && srcFolder == dstFolder) return rc;
    int del = DeleteLiterature(literGuid, srcVun, user, srcFolder, 0);
    if (rc == SWB_ERR_LITERATURE_EXISTS && del == 0) return Refuse(SWB_ERR_LITERATURE_EXISTS);
    SetLastError(static_cast<DWORD>(del));
    return del;
}
