#pragma once
// The in-process notify bus: components derive from IZyMoudleNotify, attach themselves to the
// process-wide IZyMoudle, and any component sends a typed notification with a shared payload,
// which every attached observer receives at once on the sender's thread.

#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "Header/Switchboard/SwitchboardExport.h"

// The bus does not interpret the type; the senders and observers agree on it.
enum ENotifyType : int {
    ENotify_LiteratureUpdated = 0,  // SNotifyTreeLiteraData
    ENotify_LiteratureOpened = 1,   // SNotifyTreeLiteraData
    ENotify_Reserved2 = 2,
    ENotify_Reserved3 = 3,
    ENotify_SysOptionChanged = 4,   // SNotifyIntData: the option group
    ENotify_SearchText = 5,         // SNotifyWStringData: the text
    ENotify_UserSwitched = 6,       // no payload
    ENotify_Reserved7 = 7,
    ENotify_LayoutChanged = 8,      // SNotifyIntData: the view that changed
    ENotify_Reserved9 = 9,
    ENotify_VunRenamed = 10,        // SNotifyTreeLiteraData
    ENotify_TotalSize = 11,         // SNotifyTotalSizeData
};

// Base of every payload; an observer casts it to the kind its type carries.
struct SWITCHBOARD_API SNotifyData {
    virtual ~SNotifyData();
};

struct SWITCHBOARD_API SNotifyIntData : SNotifyData {
    int nData = 0;
};

struct SWITCHBOARD_API SNotifyWStringData : SNotifyData {
    std::wstring sData;
};

// Names a literature record of a unit.
struct SWITCHBOARD_API SNotifyTreeLiteraData : SNotifyData {
    std::wstring sVunGuid;            // first text: the unit GUID
    std::wstring sUserId;             // second text: the user name
    std::wstring sObjGuid;            // third text: a folder path or key (empty for type 1)
    std::wstring sLiterGuid;          // fourth text: the literature GUID
    int nValue = 0;
    std::set<std::wstring> setGuids;  // selected GUIDs
};

// Sizes of the user's storage, in kilobytes.
struct SWITCHBOARD_API SNotifyTotalSizeData : SNotifyData {
    int nUsedSize = 0;
    int nTotalSize = 0;
};

class SWITCHBOARD_API IZyMoudleNotify {
public:
    IZyMoudleNotify();
    // Not virtual, and it does not detach: an observer detaches itself before it goes.
    ~IZyMoudleNotify();
    virtual void ZyMoudleNotifyFunc(ENotifyType type, std::shared_ptr<SNotifyData>& data);
};

class SWITCHBOARD_API IZyMoudle {
public:
    // The process-wide bus, made on first use.
    static IZyMoudle& Instance();

    IZyMoudle(const IZyMoudle& other);
    IZyMoudle& operator=(const IZyMoudle& other);
    ~IZyMoudle();

    // Attaching twice keeps one entry; detaching one that is not attached does nothing.
    void AttachNotice(IZyMoudleNotify* observer);
    void DetachNotice(IZyMoudleNotify* observer);

    // Calls every attached observer (in address order) on this thread. An observer detached
    // before its turn, also by another observer of the same notification, is not called; the
    // bus lock is never held while an observer runs.
    void Notify(ENotifyType type, std::shared_ptr<SNotifyData> data);

private:
    IZyMoudle();

    mutable std::mutex m_lock;
    std::set<IZyMoudleNotify*> m_observers;
};
