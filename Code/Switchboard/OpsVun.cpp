// Unit requests and the default name of a new unit.
#include <climits>
#include <cwctype>

#include "Code/Switchboard/CDataRecvMiddle.h"
#include "Code/Switchboard/NameRules.h"
#include "Code/Switchboard/RequestOps.h"

using namespace switchboard;

namespace switchboard {

// The cast keeps the bits of a negative code: -1 is stored as 0xFFFFFFFF for GetLastError, while
// the caller still gets the signed -1.
int Refuse(int code) {
    SetLastError(static_cast<DWORD>(code));
    return code;
}

}  // namespace switchboard

// The order of the writes is the order on the wire, so user goes before the mask. IntoList
// replaces what vuns held instead of appending to it.
int CDataRecvMiddle::GetAllVun(RecordList<SVunInfo>& vuns, const std::wstring& user, int fieldMask) {
    return DoRequest(
        VaultRequest::GetAllVun, [&](CMsgBuffer& b) { b.WriteString(user).WriteInt32(fieldMask); }, IntoList(vuns));
}

// Same arguments and reader as GetAllVun; only the request code tells the two apart.
int CDataRecvMiddle::GetAllOpenedVun(RecordList<SVunInfo>& vuns, const std::wstring& user, int fieldMask) {
    return DoRequest(
        VaultRequest::GetAllOpenedVun, [&](CMsgBuffer& b) { b.WriteString(user).WriteInt32(fieldMask); },
        IntoList(vuns));
}

int CDataRecvMiddle::GetAllRecycleVun(RecordList<SVunInfo>& vuns, const std::wstring& user, int fieldMask) {
    return DoRequest(
        VaultRequest::GetAllRecycleVun, [&](CMsgBuffer& b) { b.WriteString(user).WriteInt32(fieldMask); },
        IntoList(vuns));
}

// Here the unit's guid goes first and the user second. With no reader passed, the caller learns
// only the result code.
int CDataRecvMiddle::RestoreRecycleVun(const std::wstring& vunGuid, const std::wstring& user) {
    return DoRequest(VaultRequest::RestoreRecycleVun, [&](CMsgBuffer& b) { b.WriteString(vunGuid).WriteString(user); });
}

int CDataRecvMiddle::DeleteRecycleVun(const std::wstring& vunGuid, const std::wstring& user) {
    return DoRequest(VaultRequest::DeleteRecycleVun, [&](CMsgBuffer& b) { b.WriteString(vunGuid).WriteString(user); });
}

int CDataRecvMiddle::DeleteOpenedVun(const std::wstring& vunGuid, const std::wstring& user) {
    return DoRequest(VaultRequest::DeleteOpenedVun, [&](CMsgBuffer& b) { b.WriteString(vunGuid).WriteString(user); });
}

// Sends the same two strings as DeleteOpenedVun, so the difference lies wholly in the request
// code.
int CDataRecvMiddle::DeleteOpenedVunQuiet(const std::wstring& vunGuid, const std::wstring& user) {
    return DoRequest(VaultRequest::DeleteOpenedVunQuiet,
                     [&](CMsgBuffer& b) { b.WriteString(vunGuid).WriteString(user); });
}

int CDataRecvMiddle::GetVunUserId(std::wstring& user, const std::wstring& vunGuid) {
    return DoRequest(
        VaultRequest::GetVunUserId, [&](CMsgBuffer& b) { b.WriteString(vunGuid); }, IntoString(user));
}

// vun is both input and output: the reply is decoded over a copy and then assigned into the same
// object, so other holders of that record see the new values too.
int CDataRecvMiddle::AddVun(std::shared_ptr<SVunInfo>& vun, const std::wstring& user, int noticeValue, int notify) {
    if (!vun) return Refuse(SWB_ERR_PARAMETER);
    // Sets every bit of the mask on the caller's own record, before it is written out. The change
    // therefore stays even when the request fails.
    vun->nMask = -1;
    return DoRequest(
        VaultRequest::AddVun,
        [&](CMsgBuffer& b) {
            WriteVunInfo(b, *vun);
            b.WriteString(user).WriteInt32(noticeValue).WriteInt32(notify);
        },
        IntoRecord(vun));
}

// Unlike AddVun, this sends nMask as the caller set it and reads no record back.
int CDataRecvMiddle::UpdateVun(std::shared_ptr<SVunInfo> vun, const std::wstring& user) {
    if (!vun) return Refuse(SWB_ERR_PARAMETER);
    return DoRequest(VaultRequest::UpdateVun, [&](CMsgBuffer& b) {
        WriteVunInfo(b, *vun);
        b.WriteString(user);
    });
}

int CDataRecvMiddle::UpdateVunPos(const std::wstring& vunGuid, const std::wstring& afterGuid, const std::wstring& user,
                                  int first, int second) {
    return DoRequest(VaultRequest::UpdateVunPos, [&](CMsgBuffer& b) {
        // The two numbers go out in reverse of the parameter order: first = 1 and second = 2 are
        // written as 2, then 1.
        b.WriteString(vunGuid).WriteString(afterGuid).WriteString(user).WriteInt32(second).WriteInt32(first);
    });
}

// A null vun gets a new record once the reply is decoded; otherwise any field ReadRecord leaves
// alone keeps its earlier value.
int CDataRecvMiddle::GetVun(std::shared_ptr<SVunInfo>& vun, const std::wstring& vunGuid, const std::wstring& user,
                            int fieldMask, int includeRecycled) {
    return DoRequest(
        VaultRequest::GetVun,
        [&](CMsgBuffer& b) {
            b.WriteString(vunGuid).WriteString(user).WriteInt32(fieldMask).WriteInt32(includeRecycled);
        },
        IntoRecord(vun));
}

int CDataRecvMiddle::Reserved10013(const std::wstring& a, const std::wstring& b) {
    // The data server answers Reserved10013 with its result and no outputs: nothing is read back.
    return DoRequest(VaultRequest::Reserved10013, [&](CMsgBuffer& m) { m.WriteString(a).WriteString(b); });
}

// Computes a name from the units the user has now and reserves nothing, so a second call before a
// unit is added can give the same name. On failure, name is left untouched.
int CDataRecvMiddle::GetNewVunName(std::wstring& name, const std::wstring& user) {
    static const std::wstring kBase = L"新建学习单元";
    RecordList<SVunInfo> vuns;
    int rc = GetAllVun(vuns, user, -1);
    if (rc != 0) return rc;
    std::vector<std::wstring> names;
    // Null entries are skipped, since they have no name to compare.
    for (const auto& v : vuns)
        if (v) names.push_back(v->sVunName);
    name = NextFreeName(kBase, names);
    return 0;
}

// The user comes before the guid here, the reverse of the delete requests. Both are strings, so
// the compiler would not notice a swap.
int CDataRecvMiddle::GetAllVunByLiterature(RecordList<SVunInfo>& vuns, const std::wstring& user,
                                           const std::wstring& literGuid) {
    return DoRequest(
        VaultRequest::GetAllVunByLiterature, [&](CMsgBuffer& b) { b.WriteString(user).WriteString(literGuid); },
        IntoList(vuns));
}

int CDataRecvMiddle::NotifyVunChanged(const std::wstring& vunGuid, const std::wstring& user) {
    return DoRequest(VaultRequest::NotifyVunChanged, [&](CMsgBuffer& b) { b.WriteString(vunGuid).WriteString(user); });
}
