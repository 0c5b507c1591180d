#pragma once
// The Word-side report worker's bridge as the workspace uses it.
//
// The bridge library is not in this program yet: IDocBridge::NewObj answers no object,
// so the commands that run a report do nothing beyond their log lines and usage records.

#include <memory>
#include <string>

class IDocBridge {
public:
    virtual ~IDocBridge() = default;
    // A new bridge (it keeps no state of its own); null while the library is missing.
    static std::shared_ptr<IDocBridge> NewObj();
    // Runs the command (0 the thesis-proposal report of the unit named by `data`) in the
    // bridge's own modal progress dialog; the dialog's result when the work has ended.
    virtual int Execute(const std::wstring& data, int command, const std::wstring& text,
                        const std::wstring& progressCaption) = 0;
};
