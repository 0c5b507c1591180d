#pragma once
// ISysOption: the system options of the Inspector library, a modal dialog with a tree of
// option pages, OK, Cancel and Apply, and a few getters of stored settings.
//
// - NewObj makes a new host; the caller's shared pointer owns it.
// - SetNotifyCallback: the callback the pages of the dialogs shown afterwards call, on the
//   dialog's thread while it is still open, each with its ESysOptionNotify value after it has
//   stored its settings (OK or Apply). Its result is not used.
// - ShowOptionDialog(page) runs the dialog modally over the calling thread's active window,
//   starting at the page of that display name (empty: the start page 40201; a name of no page:
//   no page until the user picks one). 1 after OK, 2 after Cancel or the close box, -1 when
//   the dialog cannot be made. ShowDownloadSetting and ShowProxySetting run it with only the
//   download and proxy pages, starting at the one named; a host stays in that mode.
// - The getters read the stored download settings of the remembered login name (read once
//   when the host is made) and the knowledge display list (the three known columns, all shown,
//   when nothing is stored).
//
// The two statics are the daily download counter of a user, which the download service calls
// before and after every download; they need no instance.
// - GetDownInfo reads the user's counter into date and count; when the user has none (or it
//   does not parse) both stay exactly as passed in.
// - SetDownInfo stores date and count as the user's counter.
// - Neither reports or throws a failure of the registry or of the XML.
// - LockDownInfo(user) serialises a read-modify-write of one user's counter: while its guard
//   lives, no other guard of that user is granted, in this process or in any other of the
//   root. The statics stay callable without it (each call alone is whole).

#include <functional>
#include <memory>
#include <string>
#include <vector>

#define INSPECTOR_API __attribute__((visibility("default")))

struct SKnowledgeInfo;

// The page that stored its settings: its page id minus 40200.
enum ESysOptionNotify {
    SYSOPT_STARTUP = 1,
    SYSOPT_ACCOUNT = 2,
    SYSOPT_DOWNLOAD = 3,
    SYSOPT_COLOR = 4,
    SYSOPT_FILE_ASSOCIATION = 5,
    SYSOPT_CONTENTS = 6,
    SYSOPT_KNOWLEDGE = 7,
    SYSOPT_DELETE_FILE = 8,
    SYSOPT_SYNC_PATH = 9,
    SYSOPT_NOTE = 10,
    SYSOPT_UI = 11,
    SYSOPT_UPDATE_CITATION = 12,
    SYSOPT_PROXY = 13,
};

using SysOptionNotifyCallback = std::function<int(ESysOptionNotify)>;

class INSPECTOR_API ISysOption {
public:
    virtual ~ISysOption() = default;

    virtual void SetNotifyCallback(SysOptionNotifyCallback callback) = 0;
    virtual int ShowOptionDialog(const std::wstring& pageName) = 0;
    virtual int ShowDownloadSetting() = 0;
    virtual void GetDownloadAccount(std::wstring& userName, std::wstring& password) = 0;
    virtual int ShowProxySetting() = 0;
    virtual int GetUseIPAccount() = 0;
    virtual int GetDownState() = 0;
    virtual int GetAutoDownload() = 0;
    virtual void GetKnowledgeSettings(std::vector<std::shared_ptr<SKnowledgeInfo>>& list) = 0;

    static std::shared_ptr<ISysOption> NewObj();
    static void GetDownInfo(std::wstring& date, int& count, const std::wstring& user);
    static void SetDownInfo(const std::wstring& date, int count, const std::wstring& user);
};

// Held while it lives; released when destroyed.
class INSPECTOR_API DownInfoLock {
public:
    virtual ~DownInfoLock() = default;
};

INSPECTOR_API std::unique_ptr<DownInfoLock> LockDownInfo(const std::wstring& user);
