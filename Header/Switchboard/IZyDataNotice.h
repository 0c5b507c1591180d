/*
 * Declares one callback for each kind of data notice, grouped by units, folders, literature,
 * notes, labels, recycle bin, downloads, relays and web sync. Each callback has an empty default
 * body, so an observer overrides just the ones it needs and the rest do nothing. The class holds
 * no data: what an observer learns reaches it through the arguments, and it keeps its own state.
 * Nothing is returned, so an observer cannot refuse a notice or report an error through these
 * calls.
 */
#pragma once
// Observer of the data notices that the data server sends to every client process. An
// observer derives from IZyDataNotice, overrides what it needs and attaches itself with
// ISwitchboard::AttachDataNotice; it must detach before it is destroyed. Operations run only on
// the thread of the notice window (the thread of the first ISwitchboard::Initialize), one
// notice at a time. Records, vectors and texts handed over are valid only during the call.
//
// The slot order is fixed: slots 0 to 65 in declaration order. No virtual destructor.

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Header/Records/LiteratureInfo.h"
#include "Header/Records/SharedRecords.h"
#include "Header/Switchboard/SwitchboardExport.h"

// With no virtual destructor, deleting a derived observer through an IZyDataNotice pointer is
// undefined behaviour; destroy it through its own type. Callers reach a method by its place in the
// table, so inserting, removing or reordering a virtual shifts the later slots and breaks binaries
// built against the old order.
class SWITCHBOARD_API IZyDataNotice {
public:
    using Text = const std::wstring&;
    using Texts = const std::vector<std::wstring>&;
    using TextSet = const std::set<std::wstring>&;
    // A reference type, like the aliases above, so a member declared with it would refer to the
    // caller's vector and not hold a copy. The const covers the vector and its pointers, not the
    // records: writing through an element changes the record for whoever else shares it.
    template <class T>
    using Records = const std::vector<std::shared_ptr<T>>&;

    // Units.
    virtual void OnAddVunNotice(std::shared_ptr<SVunInfo> vun, int value) { (void)vun, (void)value; }
    // Slot 1, with the same parameters as slot 0, so swapping the two declarations would still
    // compile while sending each notice to the other's handler.
    virtual void OnNotice10148(std::shared_ptr<SVunInfo> vun, int value) { (void)vun, (void)value; }
    virtual void OnUpdateVunNotice(std::shared_ptr<SVunInfo> vun, Text user) { (void)vun, (void)user; }
    // The vertical value comes before the horizontal one. Both are int, so an override that names
    // them x, y compiles and silently swaps the position.
    virtual void OnUpdateVunPosNotice(Text vunGuid, Text afterGuid, int y, int x) {
        (void)vunGuid, (void)afterGuid, (void)y, (void)x;
    }
    virtual void OnRecycleVunNotice(Text a, Text b) { (void)a, (void)b; }
    virtual void OnDeleteVunNotice(Text a, Text b) { (void)a, (void)b; }
    virtual void OnNotice10154(Text a, Text b) { (void)a, (void)b; }
    virtual void OnNotice10155(Text a, Text b) { (void)a, (void)b; }
    virtual void OnVunChangedNotice(Text a, Text b) { (void)a, (void)b; }
    // Folders.
    virtual void OnAddCategoryNotice(std::shared_ptr<SLiteratureFolder> folder) { (void)folder; }
    virtual void OnUpdateCategoryNotice(std::shared_ptr<SLiteratureFolder> folder) { (void)folder; }
    virtual void OnDeleteCategoryNotice(Text a, Text b, Text c, Text d) { (void)a, (void)b, (void)c, (void)d; }
    // Literature.
    virtual void OnUpdateLiteratureAppendixNotice(std::shared_ptr<SLiteratureRelate> relate) { (void)relate; }
    // The pointer is passed by value, which copies the shared_ptr and not the record; edits made
    // here are seen by its other holders.
    virtual void OnUpdateLiteratureInfoNotice(std::shared_ptr<SLiteratureInfo> liter) { (void)liter; }
    virtual void OnDownloadLiteratureNotice(std::shared_ptr<SLiteratureInfo> liter, Text s) { (void)liter, (void)s; }
    virtual void OnUpdateLiteraturePathNotice(Text a, Text b, Text c) { (void)a, (void)b, (void)c; }
    virtual void OnAddLiteratureNotice(std::shared_ptr<SLiteratureInfo> liter, Text a, Text b) {
        (void)liter, (void)a, (void)b;
    }
    virtual void OnAddCategoryLiteraNotice(std::shared_ptr<SLiteratureInfo> liter, Text a, Text b) {
        (void)liter, (void)a, (void)b;
    }
    virtual void OnDeleteLiteratureNotice(Text a, Text b, Text c, Text d) { (void)a, (void)b, (void)c, (void)d; }
    virtual void OnNotice10170(Text a, Text b, Text c, Text d) { (void)a, (void)b, (void)c, (void)d; }
    virtual void OnLiteratureFileNotice(std::shared_ptr<SLiteratureInfo> liter, Text s) { (void)liter, (void)s; }
    // Notes.
    virtual void OnAddNoteNotice(std::shared_ptr<SNoteInfo> note, Texts labels, Text a, Text b) {
        (void)note, (void)labels, (void)a, (void)b;
    }
    virtual void OnUpdateNoteNotice(std::shared_ptr<SNoteInfo> note) { (void)note; }
    virtual void OnDownloadNoteNotice(Text a, Text b) { (void)a, (void)b; }
    virtual void OnAddNoteConflictNotice(std::shared_ptr<SNoteInfo> note) { (void)note; }
    virtual void OnNotice10178(Text s) { (void)s; }
    virtual void OnDeleteNoteNotice(Text a, Text b, Text c, int n) { (void)a, (void)b, (void)c, (void)n; }
    virtual void OnRecycleNoteNotice(std::shared_ptr<SNoteInfo> note, Text a, Text b) { (void)note, (void)a, (void)b; }
    // Labels.
    virtual void OnAddLabelNotice(Text a, Text b, Text c, Text d) { (void)a, (void)b, (void)c, (void)d; }
    virtual void OnLabelChangedNotice(Text a, Text b, Text c, Text d) { (void)a, (void)b, (void)c, (void)d; }
    virtual void OnDeleteLabelNotice(Text a, Text b, Text c, Text d) { (void)a, (void)b, (void)c, (void)d; }
    virtual void OnDownloadDeleteLabelNotice(Text a, Text b, Text c, Text d) { (void)a, (void)b, (void)c, (void)d; }
    virtual void OnDeleteAllLabelNotice(Text a, Text b) { (void)a, (void)b; }
    // Recycle bin.
    virtual void OnRestoreRecycleNoteNotice(Text noteGuid, Text vunGuid) { (void)noteGuid, (void)vunGuid; }
    virtual void OnDeleteRecycleNoteNotice(Text a, Text b, Text c) { (void)a, (void)b, (void)c; }
    virtual void OnNotice10193(Text itemId, Text vunGuid, Text user) { (void)itemId, (void)vunGuid, (void)user; }
    virtual void OnRecycleItemNotice(Text itemId, Text vunGuid, Text user, int n) {
        (void)itemId, (void)vunGuid, (void)user, (void)n;
    }
    virtual void OnRestoreRecycleItemNotice(Text itemId, Text vunGuid, Text user) {
        (void)itemId, (void)vunGuid, (void)user;
    }
    // A std::set arrives sorted and without duplicates, so the order or repeat count of the texts
    // cannot be read from it.
    virtual void OnNotice10208(TextSet texts, Text a, Text b) { (void)texts, (void)a, (void)b; }
    // Downloads.
    virtual void OnUpdateDownloadInfoNotice(const std::shared_ptr<SDownloadInfo>& info, Text a, Text b) {
        (void)info, (void)a, (void)b;
    }
    virtual void OnAddDownloadInfoNotice(Records<SDownloadInfo> infos, Text a, Text b) { (void)infos, (void)a, (void)b; }
    virtual void OnDeleteDownloadInfoNotice(Text a, Text b, Text c) { (void)a, (void)b, (void)c; }
    // Slot 42, counting from 0; it has to stay even if nobody overrides it, or OnNotice10209 would
    // move from 43 to 42. The set is taken by value here, unlike the TextSet parameters, and an
    // override must repeat that.
    virtual void OnReserved42(std::set<std::wstring> texts, Text a, Text b) { (void)texts, (void)a, (void)b; }
    // Numbers in the names do not follow slot order: 10209 is slot 43, 10206 is 44, 10207 is 45
    // and 10208 is back at 38. Sorting the methods by name would break the table.
    virtual void OnNotice10209() {}
    virtual void OnNotice10206(Text a, Text c) { (void)a, (void)c; }
    virtual void OnNotice10207(Text a, Text c, int n) { (void)a, (void)c, (void)n; }
    virtual void OnClientRegistNotice(int kind, Text text) { (void)kind, (void)text; }
    // Slot 47, a placeholder that keeps the relays starting at 48.
    virtual void OnReserved47(Text a, Text b, int n) { (void)a, (void)b, (void)n; }
    // Relays.
    virtual void OnRelayNotice10214(std::wstring s, Records<SLibraryLabelInfo> items) { (void)s, (void)items; }
    // The first text is by value and the second by reference. An override written with Text for
    // both does not match and merely hides this method, leaving the empty default to run; the
    // override keyword turns that into a compile error.
    virtual void OnRelayNotice10215(std::wstring a, Text b, Records<SLibraryColumnInfo> items) {
        (void)a, (void)b, (void)items;
    }
    virtual void OnRelayNotice10216(std::wstring a, Text b, Records<SLibraryChildColumnInfo> items) {
        (void)a, (void)b, (void)items;
    }
    virtual void OnRelayNotice10217(std::wstring a, Text b, Records<SLiteratureInfo> items) {
        (void)a, (void)b, (void)items;
    }
    virtual void OnRelayNotice10218(std::wstring s, Records<SSubjectLibColumnInfo> items) { (void)s, (void)items; }
    virtual void OnRelayNotice10219(std::wstring a, Text b, int n, Records<SLiteratureInfo> items) {
        (void)a, (void)b, (void)n, (void)items;
    }
    virtual void OnRelayNotice10221(std::wstring s, Records<SKnowledgeCategoryInfo> items) { (void)s, (void)items; }
    virtual void OnRelayNotice10222(std::wstring s, int n, Records<SViewKnowledgeInfo> items) {
        (void)s, (void)n, (void)items;
    }
    // The set is ordered by text and the vector by whoever filled it, so the two cannot be paired
    // by position.
    virtual void OnCommentResultNotice(int n, TextSet texts, Records<SCommentInfo> items) {
        (void)n, (void)texts, (void)items;
    }
    // Web sync.
    virtual void OnOffLineNotice(bool offLine) { (void)offLine; }
    // Both values are unsigned, so a difference wraps instead of going negative: 3 - 5 gives
    // 4294967294. Compare them before subtracting.
    virtual void OnStorageFullNotice(uint32_t a, uint32_t b) { (void)a, (void)b; }
    virtual void OnUploadFailedNotice(int n, Text s) { (void)n, (void)s; }
    virtual void OnSyncTaskRunNotice() {}
    virtual void OnSyncTaskStopNotice() {}
    virtual void OnReLoadTree(int n, Text s) { (void)n, (void)s; }
    virtual void OnNotice10197(std::shared_ptr<SNoteInfo> note) { (void)note; }
    virtual void OnSyncFailedNotice(int n, Text s) { (void)n, (void)s; }
    // Slot 65, the last one. A further notice belongs after it, as slot 66, which leaves the
    // existing indexes unchanged.
    virtual void OnSolveConflictNotice(Text a, Text b) { (void)a, (void)b; }
};
