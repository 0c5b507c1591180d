#pragma once
// The maker's configuration library: three yes-or-no switches the programs ask.
//
// They are read from VEMO_ROOT/SiteSettings.ini, section "SiteSettings", keys of the same names
// as the questions ("NeedWriteDetailLog=1"); a missing file, section or key, or the value 0,
// means no. The file is read again whenever it has changed, so a running program follows an
// edit at its next question.

class ISiteSettings {
public:
    virtual ~ISiteSettings() = default;

    // The process's one instance (made on first use, never freed).
    static ISiteSettings* Instance();

    // Detailed operation log lines are written.
    virtual bool NeedWriteDetailLog() = 0;
    // The network is tested before a login or a sync.
    virtual bool NeedCheckInternet() = 0;
    // The update addresses are taken from the local files.
    virtual bool UseLocalUpdateUrl() = 0;
};
