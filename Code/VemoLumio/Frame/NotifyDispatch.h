#pragma once
// What the main window does with a text that arrived on its notify port (see NotifySrv.h):
// the text is read as one of three kinds and handed to the workspace through INotifyTarget.
//
//   <OpenLiterInfo> (VunGuid, UserName, LiterGuid)  a record to open. Refused (logged) when
//       UserName is not the current user. The record is read through the data server for the
//       current user; one that cannot be read opens nothing. When UserName is the remembered
//       login name it is shown in a literature tab, else its full-text file is opened; the
//       main window then comes to the front.
//   <Param> (Type, Title, Url)  Type 1 saves the page as a literature record into the
//       selected folder (the selected node's folder, or a record's parent folder), 0 saves the
//       selection as a note of the selected unit; any other type is logged and dropped. The
//       window stays where it is.
//   anything else  a file path: opened, then the window comes to the front.
// Dropped with a log line: the empty text, a text with control characters or bytes that were
// not UTF-8 (U+FFFD), a text starting with "<" that is no well-formed <Param> or
// <OpenLiterInfo>, and a path that does not exist.
//
// Texts are handled one after another in arrival order on the user-interface thread, without
// waiting: a text that arrives while one is being handled (a dialog of the save runs its own
// loop) is queued and handled after it.

#include <deque>
#include <memory>
#include <string>

struct SLiteratureInfo;

class INotifyTarget {
public:
    virtual std::wstring CurrentUser() = 0;
    virtual std::wstring RememberedLoginName() = 0;
    // 0 when the record was read.
    virtual int ReadLiterature(const std::wstring& vunGuid, const std::wstring& user, const std::wstring& literGuid,
                               std::shared_ptr<SLiteratureInfo>& record) = 0;
    virtual void ShowLiterature(const std::wstring& vunGuid, const std::wstring& literGuid) = 0;
    virtual void OpenFile(const std::wstring& path) = 0;
    virtual void BringToFront() = 0;
    // The unit and folder of the selected navigation node (empty when there is none).
    virtual void SelectedFolder(std::wstring& vunGuid, std::wstring& folderGuid, bool& haveNode) = 0;
    virtual void SavePageAsLiterature(const std::wstring& vunGuid, const std::wstring& folderGuid,
                                      const std::wstring& title, const std::wstring& url) = 0;
    virtual void SaveSelectionAsNote(const std::wstring& vunGuid, const std::wstring& title,
                                     const std::wstring& url) = 0;

protected:
    ~INotifyTarget() = default;
};

// The kind of a notify text and what it carries.
struct SNotifyText {
    enum EKind { kDropped, kOpenLiterInfo, kParam, kPath } kind = kDropped;
    std::wstring vunGuid, userName, literGuid;  // kOpenLiterInfo
    int type = -1;                              // kParam
    std::wstring title, url;                    // kParam
    std::wstring path;                          // kPath
    std::wstring reason;                        // kDropped
};
SNotifyText ReadNotifyText(const std::wstring& text);

class CNotifyDispatcher {
public:
    explicit CNotifyDispatcher(INotifyTarget& target) : m_target(target) {}
    // Queues the text and handles the queue unless a text is being handled already.
    void OnText(std::wstring text);
    size_t Queued() const { return m_queue.size(); }

private:
    void Handle(const std::wstring& text);
    INotifyTarget& m_target;
    std::deque<std::wstring> m_queue;
    bool m_busy = false;
};
