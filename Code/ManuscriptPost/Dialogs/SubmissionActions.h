#pragma once
// The journal actions' neighbours (the actions themselves are members of CHtmlTableDataTool):
// the style editor object of the process, the default citation style, and the two places
// where the actions hand over to something else (the document bridge and the
// submission-centre login dialog), replaceable for the hosts that bring their own.
//
// Contract:
//  - GetStyleEditor: the process's "ShapeCraft.StyleEditObj", made on the first call and kept
//    until the process ends; a failed creation is tried again on the next call. Each call
//    hands out one added reference (null when the server cannot be made).
//  - GetDefaultStylePath: product folder + "DefaultStyle\" + the configured default style's
//    file name; empty when no default style is configured.
//  - Addresses are shell-opened only with the http or https scheme (an address without "://"
//    gets "http://" in front); anything else counts as no address and is logged.

#include <functional>
#include <memory>
#include <string>

#include "Header/DocBridge/IDocBridge.h"
#include "Header/NetCourier/INetCourier.h"
#include "Header/ShapeCraft/IStyleEditObj.h"
#include "Platform/Com/ComSupport.h"
#include "Platform/Controls/CommCtrl.h"

IStyleEditObj* GetStyleEditor();
_bstr_t GetDefaultStylePath();

namespace vemo::manuscript {

// Makes the document bridge of one action; IDocBridge::NewObj unless a test replaces it (an
// empty function restores it).
using DocBridgeFactory = std::function<std::shared_ptr<IDocBridge>()>;
void SetDocBridgeFactoryForTests(DocBridgeFactory factory);

// Runs the submission-centre login dialog modally for an accepted status query: (the query's
// answer, the journal's name, its abbreviation, the owner window) -> the dialog's end code
// (1 signed in). Without one, an accepted journal opens nothing (logged).
using SubmitLoginRunner = std::function<int(const std::wstring& status, const std::wstring& name,
                                            const std::wstring& abbreviation, HWND owner)>;
void SetSubmitLoginRunner(SubmitLoginRunner runner);

// The process's web-service client (initialised on the first call, kept until the process
// ends); null when it cannot be had.
INetCourier* WebCourier();

// The address to shell-open for a stored submission address ("http://" put in front of one
// without "://"); empty for none, for exactly "http://", for "#" (what a journal saved without
// an address holds, and what its list shows no link for) and for any scheme but http and https.
std::wstring SubmissionAddress(const std::string& stored);

// The question shown before a template opens (the task dialog's configuration; the texts live
// as long as the object).
struct TemplatePrompt {
    explicit TemplatePrompt(const std::wstring& journalName);
    TemplatePrompt(const TemplatePrompt&) = delete;
    TemplatePrompt& operator=(const TemplatePrompt&) = delete;
    std::wstring text;
    TASKDIALOGCONFIG config{};
};

}  // namespace vemo::manuscript
