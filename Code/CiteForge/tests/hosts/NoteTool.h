#pragma once
// host-citeforge-dialog's note capture and label popups (NoteTool.cpp; usage in DialogTool.cpp).

#include <string>
#include <vector>

struct SNoteToolArgs {
    std::wstring unit, note, title, url, clipFile, clipHex, png;
    std::vector<std::wstring> pending, hidden;
    bool dump = false;
    int end = -1;  // -1: not asked
};

// The data middle layer connected to the data server; false (said on stderr) when it is not.
bool ConnectToDataServer();

// `savehtml note`: the clipboard filled as asked, ISaveHtml::SaveHtmlToNote run, the result
// and the notes it stored printed.
int RunSaveNote(const SNoteToolArgs& a);
// `labels add` and `labels list`.
int RunLabels(const std::wstring& what, const SNoteToolArgs& a);
