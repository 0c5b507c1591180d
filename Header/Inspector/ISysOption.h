#pragma once
// ISysOption: the system options of the Inspector library. Its two statics are the daily
// download counter of a user, which the download service calls before and after every
// download; they need no instance.
//
// - GetDownInfo reads the user's counter into date and count; when the user has none (or it
//   does not parse) both stay exactly as passed in.
// - SetDownInfo stores date and count as the user's counter.
// - Neither reports or throws a failure of the registry or of the XML.
// - LockDownInfo(user) serialises a read-modify-write of one user's counter: while its guard
//   lives, no other guard of that user is granted, in this process or in any other of the
//   root. The statics stay callable without it (each call alone is whole).

#include <memory>
#include <string>

#define INSPECTOR_API __attribute__((visibility("default")))

class INSPECTOR_API ISysOption {
public:
    virtual ~ISysOption() = default;

    static void GetDownInfo(std::wstring& date, int& count, const std::wstring& user);
    static void SetDownInfo(const std::wstring& date, int count, const std::wstring& user);
};

// Held while it lives; released when destroyed.
class INSPECTOR_API DownInfoLock {
public:
    virtual ~DownInfoLock() = default;
};

INSPECTOR_API std::unique_ptr<DownInfoLock> LockDownInfo(const std::wstring& user);
