// Registration of the standard control classes, once, when the library loads.
#include <mutex>

#include "Platform/Controls/ControlBase.h"

namespace vemo::platform::controls {

// Registers the control classes and installs the message box and dialog template parts under a
// once flag, so repeated calls add nothing, while a global object makes a call during static
// initialisation.
void RegisterStandardControls() {
    static std::once_flag once;
    // A concurrent caller waits here until the first one has finished, so it cannot return to
    // half-registered classes.
    std::call_once(once, [] {
        detail::RegisterButtonClass();
        detail::RegisterStaticClass();
        detail::RegisterProgressClass();
        detail::RegisterTrackbarClass();
        detail::RegisterListBoxClasses();
        detail::RegisterComboBoxClass();
        detail::RegisterHeaderClass();
        detail::RegisterListViewClass();
        detail::RegisterTreeViewClass();
        detail::RegisterSysLinkClass();
        detail::RegisterToolTipClass();
        detail::RegisterToolbarClass();
        detail::RegisterTabControlClass();
        detail::RegisterUpDownClass();
        detail::RegisterDateTimePickClass();
        detail::RegisterMonthCalendarClass();
        detail::InstallMessageBoxPresenter();
        detail::InstallDialogTemplateMaker();
    });
}

namespace {
struct Registrar {
    // Runs before main or while the library loads.
    Registrar() { RegisterStandardControls(); }
} g_registrar;
}  // namespace

}  // namespace vemo::platform::controls
