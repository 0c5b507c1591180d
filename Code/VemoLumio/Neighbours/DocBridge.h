#pragma once
// The Word-side report worker's bridge as the workspace uses it.
//
// The bridge library is not in this program yet: IDocBridge::NewObj answers no object unless
// a maker was set (tests set one that records), so the commands that run the bridge do
// nothing beyond their log lines and usage records.
//
// Commands of Execute: 0 the thesis-proposal report of the unit named by `data`, 1 insert
// references into Word (data: the references, text: their XML), 2 insert notes (the same), 3
// open the report template, 9 show Word.

#include <functional>
#include <memory>
#include <string>

class IDocBridge {
public:
    enum : int { kReport = 0, kInsertReferences = 1, kInsertNotes = 2, kReportTemplate = 3, kShowWord = 9 };

    virtual ~IDocBridge() = default;
    // A new bridge (it keeps no state of its own); null while the library is missing.
    static std::shared_ptr<IDocBridge> NewObj();
    // Replaces what NewObj makes (an empty maker: no object); answers the previous maker.
    using Maker = std::function<std::shared_ptr<IDocBridge>()>;
    static Maker SetMaker(Maker maker);
    // Runs the command in the bridge's own modal progress dialog, which also reports its
    // failures; the dialog's result when the work has ended.
    virtual int Execute(const std::wstring& data, int command, const std::wstring& text,
                        const std::wstring& progressCaption) = 0;
};
