#pragma once
// Configured values by key for every process: service addresses, web-API URL templates and
// limits, and the allowed attachment types.
//
// A value comes from the configuration document (downloaded once per process in the
// background from the address in "ConfigUrl.ini", or the copy saved by an earlier download),
// else from the built-in table; an unknown key answers an empty text. The templates are
// handed out as they are: callers fill their placeholders.

#include <string>

#define HOSTBOOK_API __attribute__((visibility("default")))

class HOSTBOOK_API IHostBook {
public:
    IHostBook();
    IHostBook(const IHostBook&);
    virtual ~IHostBook();
    IHostBook& operator=(const IHostBook&);

    // The value of the key that has this id (0 to 170); empty for an unknown id.
    virtual std::wstring GetValueById(int id) = 0;
    // The extension (without the dot, compared exactly) when it is an allowed attachment
    // type, else empty.
    virtual std::wstring GetFileType(const std::wstring& extension) = 0;
    // The value of the key (case-sensitive); empty when unknown.
    virtual std::wstring GetValue(const std::wstring& key) = 0;

    // The process-wide object, built on the first call; owned by the library (never free it).
    static IHostBook* NewObj();
};
