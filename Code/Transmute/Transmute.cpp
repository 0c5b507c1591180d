// Transmute: the document conversion front end the main program's "格式转换" command starts
// (no arguments). It shows one dialog, which hands each document to the converter component,
// and ends when the dialog closes.

#include "Code/Transmute/TransmuteDlg.h"
#include "Common/Log/CxLog.h"
#include "Platform/Controls/CommCtrl.h"

namespace {

class CTransmuteApp {
public:
    // Runs the dialog; false: no message loop follows, the program ends.
    bool InitInstance() {
        INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_WIN95_CLASSES};
        InitCommonControlsEx(&controls);
        vemo::transmute::CTransmuteDlg dialog;
        dialog.DoModal();
        return false;
    }
};

}  // namespace

int main() {
    CTransmuteApp app;
    app.InitInstance();
    CxLog::Instance().Flush();
    return 0;
}
