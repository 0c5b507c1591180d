// Note, note-sort, label, comment, recycled-note and note-conflict requests.
#include "Code/Switchboard/CDataRecvMiddle.h"
#include "Code/Switchboard/RequestOps.h"

using namespace switchboard;

namespace {

// Unit GUID, user, one string key, then the ints.
template <class... Ints>
std::function<void(CMsgBuffer&)> Args3(const std::wstring& a, const std::wstring& b, const std::wstring& c,
                                       Ints... ints) {
    // The lambda refers to the caller's own strings, because capturing a reference parameter by
    // reference binds to the object behind it, not to the parameter. No string is copied, so the
    // returned function may be called only while all three strings are alive. The requests below
    // build it inside the DoRequest call that takes it, from arguments that last until the method
    // returns. The ints are captured by copy because they are by-value parameters and are gone
    // once Args3 returns.
    return [&a, &b, &c, ints...](CMsgBuffer& m) {
        // The strings go out in argument order, then the comma fold writes the ints from left to
        // right. Args3(vunGuid, user, literGuid, 2, 1, -1) writes three strings followed by 2, 1
        // and -1. With no ints the fold is empty and the message ends after the strings. The slots
        // are purely positional: swapping two strings still compiles but changes the message.
        m.WriteString(a).WriteString(b).WriteString(c);
        (m.WriteInt32(ints), ...);
    };
}

// Counterpart of Args3 for requests with two leading strings. A third string passed here by
// mistake would be deduced as one of the Ints and fail to compile at WriteInt32, so the string
// count picks the helper.
template <class... Ints>
std::function<void(CMsgBuffer&)> Args2(const std::wstring& a, const std::wstring& b, Ints... ints) {
    // The same lifetime rule holds as in Args3: the two strings are borrowed from the caller and
    // the ints are copied.
    return [&a, &b, ints...](CMsgBuffer& m) {
        m.WriteString(a).WriteString(b);
        (m.WriteInt32(ints), ...);
    };
}

}  // namespace

// ---- Note-sort nodes ----------------------------------------------------------------------

int CDataRecvMiddle::GetNoteSortInfo(std::shared_ptr<SNoteSortInfo>& node, const std::wstring& vunGuid,
                                     const std::wstring& text, int nodeType, const std::wstring& nodeText) {
    // The int stands between two strings here. Both helpers put their ints after the last string,
    // so this message has to be written by hand.
    return DoRequest(
        VaultRequest::GetNoteSortInfo,
        [&](CMsgBuffer& b) { b.WriteString(vunGuid).WriteString(text).WriteInt32(nodeType).WriteString(nodeText); },
        IntoRecord(node));
}

// The node carries data both ways: its fields are written into the request, and the same pointer
// is handed to IntoRecord for the reply. A caller that still needs the record as it was sent
// should keep its own copy.
int CDataRecvMiddle::NewNoteSortInfo(std::shared_ptr<SNoteSortInfo>& node, const std::wstring& vunGuid,
                                     const std::wstring& text) {
    // The writer below dereferences node, so a null pointer has to be turned away before DoRequest
    // is called. GetNoteSortInfo needs no such test, because it only uses its node as the place
    // for the reply.
    if (!node) return Refuse(SWB_ERR_PARAMETER);
    return DoRequest(
        VaultRequest::NewNoteSortInfo,
        [&](CMsgBuffer& b) {
            // The record comes first and the two strings after it. The buffer is filled in
            // sequence, so this order is part of the message layout and cannot be changed on this
            // side alone.
            WriteNoteSortInfo(b, *node);
            b.WriteString(vunGuid).WriteString(text);
        },
        IntoRecord(node));
}

// Works like NewNoteSortInfo, with node as both input and output, but the message goes on with
// nodeType and nodeText. These two are sent as separate arguments after the record and are not
// taken from the node.
int CDataRecvMiddle::UpdateNoteSortInfo(std::shared_ptr<SNoteSortInfo>& node, const std::wstring& vunGuid,
                                        const std::wstring& text, int nodeType, const std::wstring& nodeText) {
    if (!node) return Refuse(SWB_ERR_PARAMETER);
    return DoRequest(
        VaultRequest::UpdateNoteSortInfo,
        [&](CMsgBuffer& b) {
            WriteNoteSortInfo(b, *node);
            b.WriteString(vunGuid).WriteString(text).WriteInt32(nodeType).WriteString(nodeText);
        },
        IntoRecord(node));
}

// ---- Notes ----------------------------------------------------------------------------------

int CDataRecvMiddle::AddNote(std::shared_ptr<SNoteInfo> note, const std::vector<std::wstring>& labels,
                             const std::wstring& vunGuid, const std::wstring& user, int value) {
    // This test must come before the next line, which already writes through the pointer.
    if (!note) return Refuse(SWB_ERR_PARAMETER);
    // This changes the caller's own record, since the shared pointer is copied but the note behind
    // it is not. The value -1 has every bit set, and it replaces whatever mask the caller had put
    // there. It is set before the request is built so that WriteNoteInfo sees it. UpdateNote does
    // not touch the mask and sends the one it is given.
    note->nMask = -1;
    return DoRequest(VaultRequest::AddNote, [&](CMsgBuffer& b) {
        WriteNoteInfo(b, *note);
        // The labels travel in the same request as the note, between the record and the trailing
        // strings. An empty list is still written, so the arguments after it keep their place.
        WriteStrings(b, labels);
        b.WriteString(vunGuid).WriteString(user).WriteInt32(value);
    });
}

// The key leads the message here, ahead of vunGuid and user, while the queries below put it third.
// Args3 accepts either order, so the order of the arguments in this call is what decides the
// layout. keyKind goes along as a plain int and is not checked against the key.
int CDataRecvMiddle::DelNote(const std::wstring& key, const std::wstring& vunGuid, const std::wstring& user,
                             int keyKind) {
    return DoRequest(VaultRequest::DelNote, Args3(key, vunGuid, user, keyKind));
}

int CDataRecvMiddle::DelMultiNote(const std::vector<std::wstring>& noteGuids, const std::wstring& vunGuid,
                                  const std::wstring& user) {
    return DoRequest(VaultRequest::DelMultiNote, [&](CMsgBuffer& b) {
        // The list is written first, then the two strings that apply to all of its entries. An
        // empty list is not refused here and still leads to a request.
        WriteStrings(b, noteGuids);
        b.WriteString(vunGuid).WriteString(user);
    });
}

// The mask inside the note is sent as the caller left it, in contrast to AddNote. A note that was
// passed to AddNote earlier therefore still carries -1 unless it has been changed since.
int CDataRecvMiddle::UpdateNote(std::shared_ptr<SNoteInfo> note, const std::wstring& vunGuid,
                                const std::wstring& user, int value) {
    if (!note) return Refuse(SWB_ERR_PARAMETER);
    return DoRequest(VaultRequest::UpdateNote, [&](CMsgBuffer& b) {
        WriteNoteInfo(b, *note);
        b.WriteString(vunGuid).WriteString(user).WriteInt32(value);
    });
}

// The reply is spread over three containers by IntoGrouped: the notes, the labels and the
// literature titles. The plain form below sends the same four arguments under another request code
// and fills only the list, so the choice between them depends on whether the caller needs the two
// maps.
int CDataRecvMiddle::GetNoteInfoByLiterGuidEx(RecordList<SNoteInfo>& notes, NoteLabelMap& labels,
                                              LiteratureTitleMap& titles, const std::wstring& vunGuid,
                                              const std::wstring& user, const std::wstring& literGuid,
                                              int fieldMask) {
    return DoRequest(VaultRequest::GetNoteInfoByLiterGuidEx, Args3(vunGuid, user, literGuid, fieldMask),
                     IntoGrouped(notes, labels, titles));
}

int CDataRecvMiddle::GetNoteInfoByLiterGuid(RecordList<SNoteInfo>& notes, const std::wstring& vunGuid,
                                            const std::wstring& user, const std::wstring& literGuid, int fieldMask) {
    return DoRequest(VaultRequest::GetNoteInfoByLiterGuid, Args3(vunGuid, user, literGuid, fieldMask), IntoList(notes));
}

// The records received here are SLiteratureNotes groups rather than single notes, although
// IntoGrouped is used in the same way as above. sortKind and descending go out ahead of fieldMask,
// so the sorting wish is part of the request and no sorting is done in this method.
int CDataRecvMiddle::GetSortNoteInfoByLiterGuid(RecordList<SLiteratureNotes>& groups, NoteLabelMap& labels,
                                                LiteratureTitleMap& titles, const std::wstring& vunGuid,
                                                const std::wstring& user, const std::wstring& literGuid,
                                                int sortKind, int descending, int fieldMask) {
    return DoRequest(VaultRequest::GetSortNoteInfoByLiterGuid,
                     Args3(vunGuid, user, literGuid, sortKind, descending, fieldMask),
                     IntoGrouped(groups, labels, titles));
}

// Counts come back through the reference, while the return value is the outcome of the request. A
// caller should look at the return value before using count. The same split holds for the other
// GetNoteNum methods.
int CDataRecvMiddle::GetNoteNumByLiterGuid(int& count, const std::wstring& vunGuid, const std::wstring& user,
                                           const std::wstring& literGuid) {
    return DoRequest(VaultRequest::GetNoteNumByLiterGuid, Args3(vunGuid, user, literGuid), IntoInt(count));
}

int CDataRecvMiddle::GetNoteInfoByLabel(RecordList<SNoteInfo>& notes, const std::wstring& vunGuid,
                                        const std::wstring& user, const std::wstring& label, int value) {
    return DoRequest(VaultRequest::GetNoteInfoByLabel, Args3(vunGuid, user, label, value), IntoList(notes));
}

// The queries by label, system label, time and importance follow one pattern: a plain form that
// fills a list, an Ex form that adds sortKind and descending and fills groups with two maps, and a
// count form that sends just the filter. A change to how a filter is written has to be made in all
// three forms of its family.
int CDataRecvMiddle::GetNoteInfoByLabelEx(RecordList<SLiteratureNotes>& groups, NoteLabelMap& labels,
                                          LiteratureTitleMap& titles, const std::wstring& vunGuid,
                                          const std::wstring& user, const std::wstring& label, int sortKind,
                                          int descending, int fieldMask) {
    return DoRequest(VaultRequest::GetNoteInfoByLabelEx, Args3(vunGuid, user, label, sortKind, descending, fieldMask),
                     IntoGrouped(groups, labels, titles));
}

int CDataRecvMiddle::GetNoteNumByLabel(int& count, const std::wstring& vunGuid, const std::wstring& user,
                                       const std::wstring& label) {
    return DoRequest(VaultRequest::GetNoteNumByLabel, Args3(vunGuid, user, label), IntoInt(count));
}

// The filter is an int here, not a string, so it becomes the first of the trailing ints and Args2
// is the helper to use. The message is vunGuid, user, sysKind, value.
int CDataRecvMiddle::GetNoteInfoBySysLabel(RecordList<SNoteInfo>& notes, const std::wstring& vunGuid,
                                           const std::wstring& user, int sysKind, int value) {
    return DoRequest(VaultRequest::GetNoteInfoBySysLabel, Args2(vunGuid, user, sysKind, value), IntoList(notes));
}

int CDataRecvMiddle::GetNoteInfoBySysLabelEx(RecordList<SLiteratureNotes>& groups, NoteLabelMap& labels,
                                             LiteratureTitleMap& titles, const std::wstring& vunGuid,
                                             const std::wstring& user, int sysKind, int sortKind, int descending,
                                             int fieldMask) {
    return DoRequest(VaultRequest::GetNoteInfoBySysLabelEx,
                     Args2(vunGuid, user, sysKind, sortKind, descending, fieldMask),
                     IntoGrouped(groups, labels, titles));
}

int CDataRecvMiddle::GetNoteNumBySysLabel(int& count, const std::wstring& vunGuid, const std::wstring& user,
                                          int sysKind) {
    return DoRequest(VaultRequest::GetNoteNumBySysLabel, Args2(vunGuid, user, sysKind), IntoInt(count));
}

// Four strings precede the int, one more than Args3 can take, so the message is written out here.
// The bounds from and to are passed on as text: they are neither parsed nor compared, and a
// reversed pair is sent as it is.
int CDataRecvMiddle::GetNoteInfoByTime(RecordList<SNoteInfo>& notes, const std::wstring& vunGuid,
                                       const std::wstring& user, const std::wstring& from, const std::wstring& to,
                                       int fieldMask) {
    return DoRequest(
        VaultRequest::GetNoteInfoByTime,
        [&](CMsgBuffer& b) {
            b.WriteString(vunGuid).WriteString(user).WriteString(from).WriteString(to).WriteInt32(fieldMask);
        },
        IntoList(notes));
}

int CDataRecvMiddle::GetNoteInfoByTimeEx(RecordList<SLiteratureNotes>& groups, NoteLabelMap& labels,
                                         LiteratureTitleMap& titles, const std::wstring& vunGuid,
                                         const std::wstring& user, int sortKind, int descending,
                                         const std::wstring& from, const std::wstring& to, int fieldMask) {
    return DoRequest(
        VaultRequest::GetNoteInfoByTimeEx,
        [&](CMsgBuffer& b) {
            // The message order differs from the parameter order. The signature has sortKind and
            // descending before from and to, but both time strings are written first and the three
            // ints follow together. Rearranging the writes to match the signature would change the
            // layout.
            b.WriteString(vunGuid).WriteString(user).WriteString(from).WriteString(to);
            b.WriteInt32(sortKind).WriteInt32(descending).WriteInt32(fieldMask);
        },
        IntoGrouped(groups, labels, titles));
}

int CDataRecvMiddle::GetNoteNumByTime(int& count, const std::wstring& vunGuid, const std::wstring& user,
                                      const std::wstring& from, const std::wstring& to) {
    return DoRequest(
        VaultRequest::GetNoteNumByTime,
        [&](CMsgBuffer& b) { b.WriteString(vunGuid).WriteString(user).WriteString(from).WriteString(to); },
        IntoInt(count));
}

// The importance is the first int after the two strings in all three methods of this family. It is
// sent without a range check.
int CDataRecvMiddle::GetNoteInfoByImportance(RecordList<SNoteInfo>& notes, const std::wstring& vunGuid,
                                             const std::wstring& user, int importance, int fieldMask) {
    return DoRequest(VaultRequest::GetNoteInfoByImportance, Args2(vunGuid, user, importance, fieldMask),
                     IntoList(notes));
}

int CDataRecvMiddle::GetNoteInfoByImportanceEx(RecordList<SLiteratureNotes>& groups, NoteLabelMap& labels,
                                               LiteratureTitleMap& titles, const std::wstring& vunGuid,
                                               const std::wstring& user, int importance, int sortKind,
                                               int descending, int fieldMask) {
    return DoRequest(VaultRequest::GetNoteInfoByImportanceEx,
                     Args2(vunGuid, user, importance, sortKind, descending, fieldMask),
                     IntoGrouped(groups, labels, titles));
}

int CDataRecvMiddle::GetNoteNumByImportance(int& count, const std::wstring& vunGuid, const std::wstring& user,
                                            int importance) {
    return DoRequest(VaultRequest::GetNoteNumByImportance, Args2(vunGuid, user, importance), IntoInt(count));
}

// ---- Labels and comments -------------------------------------------------------------------

int CDataRecvMiddle::GetLabelInfo(std::shared_ptr<SLabelInfo>& label, const std::wstring& noteKey,
                                  const std::wstring& text, const std::wstring& labelText, int value) {
    return DoRequest(VaultRequest::GetLabelInfo, Args3(noteKey, text, labelText, value), IntoRecord(label));
}

int CDataRecvMiddle::GetAllLabelInfo(RecordList<SLabelInfo>& labels, const std::wstring& vunGuid,
                                     const std::wstring& user, int fieldMask) {
    return DoRequest(VaultRequest::GetAllLabelInfo, Args2(vunGuid, user, fieldMask), IntoList(labels));
}

// An empty noteGuid is answered here with its own error code and no request is made.
// GetAllLabelInfoByNote has the same parameters but sends an empty noteGuid like any other value.
int CDataRecvMiddle::GetLabelInfoByNote(RecordList<SLabelInfo>& labels, const std::wstring& vunGuid,
                                        const std::wstring& user, const std::wstring& noteGuid, int value) {
    if (noteGuid.empty()) return Refuse(SWB_ERR_NOTE_ID_EMPTY);
    return DoRequest(VaultRequest::GetLabelInfoByNote, Args3(vunGuid, user, noteGuid, value), IntoList(labels));
}

int CDataRecvMiddle::GetAllLabelInfoByNote(RecordList<SLabelInfo>& labels, const std::wstring& vunGuid,
                                           const std::wstring& user, const std::wstring& noteGuid, int value) {
    return DoRequest(VaultRequest::GetAllLabelInfoByNote, Args3(vunGuid, user, noteGuid, value), IntoList(labels));
}

int CDataRecvMiddle::AddLabel(const std::wstring& labelText, const std::wstring& noteGuid,
                              const std::wstring& vunGuid, const std::wstring& user) {
    // The label is tested before the note id, so when both are empty the caller gets the result
    // for SWB_ERR_LABEL_EMPTY. Only the empty string is caught; a label made of blanks passes.
    if (labelText.empty()) return Refuse(SWB_ERR_LABEL_EMPTY);
    if (noteGuid.empty()) return Refuse(SWB_ERR_NOTE_ID_EMPTY);
    return DoRequest(VaultRequest::AddLabel, [&](CMsgBuffer& b) {
        b.WriteString(labelText).WriteString(noteGuid).WriteString(vunGuid).WriteString(user);
    });
}

// Same layout as AddLabel with posId in the place of noteGuid, but without the tests for empty
// strings, so the two empty-string codes of AddLabel are not raised on this side.
int CDataRecvMiddle::AddLabelByPosID(const std::wstring& labelText, const std::wstring& posId,
                                     const std::wstring& vunGuid, const std::wstring& user) {
    return DoRequest(VaultRequest::AddLabelByPosID, [&](CMsgBuffer& b) {
        b.WriteString(labelText).WriteString(posId).WriteString(vunGuid).WriteString(user);
    });
}

int CDataRecvMiddle::DeleteLabel(const std::wstring& labelText, const std::wstring& noteGuid,
                                 const std::wstring& vunGuid, const std::wstring& user) {
    return DoRequest(VaultRequest::DeleteLabel, [&](CMsgBuffer& b) {
        b.WriteString(labelText).WriteString(noteGuid).WriteString(vunGuid).WriteString(user);
    });
}

// No label or note is named in the message, just vunGuid and user. Args2 is used with no ints, so
// nothing follows the two strings.
int CDataRecvMiddle::DeleteAllLabel(const std::wstring& vunGuid, const std::wstring& user) {
    return DoRequest(VaultRequest::DeleteAllLabel, Args2(vunGuid, user));
}

// The answer arrives in found, and the return value tells whether the request itself worked.
// IsAdjunctExist, by contrast, folds both into its return value, so the two cannot be tested in
// the same way.
int CDataRecvMiddle::IsHaveSameLabel(int& found, const std::wstring& vunGuid, const std::wstring& user,
                                     const std::wstring& labelText) {
    return DoRequest(VaultRequest::IsHaveSameLabel, Args3(vunGuid, user, labelText), IntoInt(found));
}

int CDataRecvMiddle::GetNoteItemsOfLiterature(RecordList<SNoteInfo>& notes, const std::wstring& a,
                                              const std::wstring& b, const std::wstring& c, int value) {
    return DoRequest(VaultRequest::GetNoteItemsOfLiterature, Args3(a, b, c, value), IntoList(notes));
}

// Returns a single SNoteInfo, the record type also used for notes. The string key is followed by
// keyKind and then fieldMask; both are ints, so swapping them would go unnoticed by the compiler.
int CDataRecvMiddle::GetLiteraCommentInfo(std::shared_ptr<SNoteInfo>& comment, const std::wstring& vunGuid,
                                          const std::wstring& user, const std::wstring& key, int keyKind,
                                          int fieldMask) {
    return DoRequest(VaultRequest::GetLiteraCommentInfo, Args3(vunGuid, user, key, keyKind, fieldMask),
                     IntoRecord(comment));
}

int CDataRecvMiddle::GetCommentsByLiterGuid(RecordList<SNoteInfo>& comments, const std::wstring& vunGuid,
                                            const std::wstring& user, const std::wstring& literGuid, int fieldMask) {
    return DoRequest(VaultRequest::GetCommentsByLiterGuid, Args3(vunGuid, user, literGuid, fieldMask),
                     IntoList(comments));
}

int CDataRecvMiddle::DeleteCommentCompletely(const std::wstring& vunGuid, const std::wstring& user,
                                             const std::wstring& posId) {
    return DoRequest(VaultRequest::DeleteCommentCompletely, Args3(vunGuid, user, posId));
}

// ---- Notes in the recycle bin --------------------------------------------------------------

int CDataRecvMiddle::GetMultiRecycleNoteInfo(RecordList<SNoteInfo>& notes, const std::wstring& vunGuid,
                                             const std::wstring& user, int fieldMask) {
    return DoRequest(VaultRequest::GetMultiRecycleNoteInfo, Args2(vunGuid, user, fieldMask), IntoList(notes));
}

// This request has no vunGuid, unlike the plain form above it. With a single string ahead of the
// ints neither helper fits.
int CDataRecvMiddle::GetMultiRecycleNoteInfoEx(RecordList<SLiteratureNotes>& groups, NoteLabelMap& labels,
                                               LiteratureTitleMap& titles, const std::wstring& user, int sortKind,
                                               int descending, int fieldMask) {
    return DoRequest(
        VaultRequest::GetMultiRecycleNoteInfoEx,
        [&](CMsgBuffer& b) { b.WriteString(user).WriteInt32(sortKind).WriteInt32(descending).WriteInt32(fieldMask); },
        IntoGrouped(groups, labels, titles));
}

int CDataRecvMiddle::GetRecycleNoteInfo(std::shared_ptr<SNoteInfo>& note, const std::wstring& vunGuid,
                                        const std::wstring& user, const std::wstring& noteGuid, int fieldMask) {
    return DoRequest(VaultRequest::GetRecycleNoteInfo, Args3(vunGuid, user, noteGuid, fieldMask), IntoRecord(note));
}

// Restoring and deleting put noteGuid first, while GetRecycleNoteInfo puts it third. All of them
// go through Args3, so copying the argument list from one to the other would send the strings in
// the wrong slots.
int CDataRecvMiddle::RestoreRecycleNoteInfo(const std::wstring& noteGuid, const std::wstring& vunGuid,
                                            const std::wstring& user) {
    return DoRequest(VaultRequest::RestoreRecycleNoteInfo, Args3(noteGuid, vunGuid, user));
}

int CDataRecvMiddle::DeleteRecycleNoteInfo(const std::wstring& noteGuid, const std::wstring& vunGuid,
                                           const std::wstring& user) {
    return DoRequest(VaultRequest::DeleteRecycleNoteInfo, Args3(noteGuid, vunGuid, user));
}

int CDataRecvMiddle::GetRecycleNoteNum(int& count, const std::wstring& vunGuid, const std::wstring& user) {
    return DoRequest(VaultRequest::GetRecycleNoteNum, Args2(vunGuid, user), IntoInt(count));
}

// ---- Note conflicts -------------------------------------------------------------------------

int CDataRecvMiddle::GetNoteConflict(std::shared_ptr<SNoteInfo>& note, const std::wstring& key, int keyKind) {
    return DoRequest(
        VaultRequest::GetNoteConflict, [&](CMsgBuffer& b) { b.WriteString(key).WriteInt32(keyKind); },
        IntoRecord(note));
}

int CDataRecvMiddle::GetNoteConflictList(RecordList<SNoteInfo>& notes, const std::wstring& vunGuid) {
    return DoRequest(
        VaultRequest::GetNoteConflictList, [&](CMsgBuffer& b) { b.WriteString(vunGuid); }, IntoList(notes));
}

// The Ex form also needs the user and ends with descending; no field mask is sent, in contrast to
// the other grouped queries.
int CDataRecvMiddle::GetNoteConflictListEx(RecordList<SLiteratureNotes>& groups, NoteLabelMap& labels,
                                           LiteratureTitleMap& titles, const std::wstring& vunGuid,
                                           const std::wstring& user, int sortKind, int descending) {
    return DoRequest(VaultRequest::GetNoteConflictListEx, Args2(vunGuid, user, sortKind, descending),
                     IntoGrouped(groups, labels, titles));
}

int CDataRecvMiddle::SolveConflict(const std::wstring& noteGuid, const std::wstring& text) {
    return DoRequest(VaultRequest::SolveConflict, Args2(noteGuid, text));
}

int CDataRecvMiddle::GetNoteConflictCount(int& count, const std::wstring& vunGuid) {
    return DoRequest(
        VaultRequest::GetNoteConflictCount, [&](CMsgBuffer& b) { b.WriteString(vunGuid); }, IntoInt(count));
}

// The pointer is taken by reference, yet no reader is given to DoRequest, so this method does not
// refill the note from a reply as NewNoteSortInfo does with its node. The note is only read, and
// its mask goes out unchanged.
int CDataRecvMiddle::AddNoteConflict(std::shared_ptr<SNoteInfo>& note) {
    if (!note) return Refuse(SWB_ERR_PARAMETER);
    return DoRequest(VaultRequest::AddNoteConflict, [&](CMsgBuffer& b) { WriteNoteInfo(b, *note); });
}
