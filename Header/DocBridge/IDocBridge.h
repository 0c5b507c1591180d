#pragma once
// IDocBridge: the library through which the main program and the paper-submission service have
// one word-processor job done by the report worker, without holding the word processor
// themselves.
//
// Execute shows a small modal progress window (owned by the calling thread's active window,
// which is disabled meanwhile), starts ProposalSmith (ProposalSmithX64 for a 64-bit word
// processor, for the operations that test the bitness) from the folder of the calling program
// with the operation as its encoded command, shows the progress the worker writes into the
// call's own pipe, and returns 1 when the worker ended with exit code 0, else 0 (also when the
// worker cannot be started or the data cannot be handed over). It blocks the calling thread in
// the window's modal loop, so it is made on a thread that owns windows. The window cannot be
// closed by the user; the worker's end closes it.
//
// unit: the learning unit's GUID (read by operation 0, the thesis-proposal report, whose data
// are the user's notes of the unit under the three report labels, taken from the data middle
// layer that the calling process has initialised); text: the data of operations 1, 2 and 4 to
// 10; caption: the window's title.

#include <memory>
#include <string>

#define DOCBRIDGE_API __attribute__((visibility("default")))

enum EWordOperaType {
    eProposalSmith = 0,
    eInsertReferences = 1,
    eInsertNotes = 2,
    eOpenReportDot = 3,
    eOpenDocument = 4,
    eNewBlankDocument = 5,
    eNewDocumentByTemplate = 6,
    eSetReferenceStyle = 7,
    eSaveAsWord = 8,
    eShowWord = 9,
    eSaveAsPdf = 10,
};

class DOCBRIDGE_API IDocBridge {
public:
    IDocBridge();
    IDocBridge(const IDocBridge&);
    virtual ~IDocBridge();
    IDocBridge& operator=(const IDocBridge&);

    // A new bridge object each call.
    static std::shared_ptr<IDocBridge> NewObj();

    virtual int Execute(const std::wstring& unit, EWordOperaType operation, const std::wstring& text,
                        const std::wstring& caption) = 0;
};
