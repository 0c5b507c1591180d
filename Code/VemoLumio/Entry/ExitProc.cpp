#include "Code/VemoLumio/Entry/ExitProc.h"

#include <cwchar>

#include "Code/VemoLumio/Settings/AppSettings.h"
#include "Code/VemoLumio/Workspace/GlobalRes.h"
#include "Code/VemoLumio/Workspace/UrlEncode.h"
#include "Platform/Xml/Markup.h"

std::wstring RestartCommand() {
    CMarkup xml;
    xml.AddElem(L"DocBridge");
    xml.SetAttrib(L"type", L"RestartLumio");
    return vemo::text::Utf8ToWide(UrlEncodeA(vemo::text::WideToUtf8(xml.GetDoc())));
}

CompanionControl ProcessCompanionControl() {
    CompanionControl c;
    c.endDownloadService = [] { CGlobalRes::Instance().ExitDowndProcess(); };
    c.endProgram = [](const std::wstring& name) { CGlobalRes::Instance().TerminateProcessByName(name); };
    c.startRestarter = [](const std::wstring& commandLine) {
        CGlobalRes::StartFromProgramFolder(L"ProposalSmith.exe", commandLine);
    };
    return c;
}

void ExitProc(const CompanionControl& control) {
    if (CGlobalRes::Instance().IsExitAllProcess()) {
        control.endDownloadService();
        for (const wchar_t* name : {L"Bulletin.exe", L"CloudGate.exe", L"RecordVault.exe"}) control.endProgram(name);
        control.startRestarter(RestartCommand());
        return;
    }
    std::wstring mode = RegReadAppString(L"MainSetting", L"ExitProgramSet", L"0");
    int value = static_cast<int>(std::wcstol(mode.c_str(), nullptr, 10));
    if (value == 1 || value == 2) control.endDownloadService();
    if (value == 2) {
        for (const wchar_t* name : {L"Bulletin.exe", L"CloudGate.exe", L"RecordVault.exe"}) control.endProgram(name);
    }
}
