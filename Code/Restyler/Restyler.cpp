// Restyler: one job of the word-processor add-in run outside the word processor, started with
// "op@hwnd#first|second" as its whole command line (CommandLine.h): "编辑样式" edits the
// style file `first` in the style editor owned by the window, "插入引文" lets the user choose
// up to `second` records in the literature chooser and writes them to the new file `first`,
// "SubmitOperation" reports the usage code `second` to the web-access process. Every job ends
// by posting WM_CLOSE to the window, which ends the add-in's wait; the exit code is always 0.
//
// The result file of "插入引文" (record stream, little endian): the number of records, then per
// record, in the chooser's order, the unit's GUID and the literature id as wide strings (byte
// count = 2 x characters + 2, UTF-16LE, two zero bytes). It is made only at an absolute path,
// as a new file of the user's own (mode 0600, no link followed); an existing file or link there
// fails the job as "cannot create", and no file means no result to the add-in.

#include <cstring>
#include <string>

#include "Code/Restyler/CommandLine.h"
#include "Common/Log/CxLog.h"
#include "Common/Stream/CMsgBuffer.h"
#include "Header/LinkAide/ILinkAide.h"
#include "Header/NetCourier/INetCourier.h"
#include "Header/ShapeCraft/IStyleEditObj.h"
#include "Platform/Com/Bstr.h"
#include "Platform/Com/ClassTable.h"
#include "Platform/System/Path.h"
#include "Platform/System/Process.h"
#include "Platform/System/ReplaceFile.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Window/WindowFunctions.h"

namespace {

void Log(const std::wstring& text) {
    ::CxLog::WriteTextNoThrow(L"Restyler", L"wWinMain", __LINE__, CXLOG_LEVEL_MESSAGE, text.c_str());
}

void CloseCaller(uintptr_t window) {
    if (window) ::PostMessageW(reinterpret_cast<HWND>(window), WM_CLOSE, 0, 0);
}

void EditStyle(const std::wstring& path, uintptr_t window) {
    IStyleEditObj* editor = nullptr;
    const HRESULT hr =
        ::CoCreateInstance(CLSID_StyleEditObj, nullptr, CLSCTX_ALL, IID_IStyleEditObj, reinterpret_cast<void**>(&editor));
    if (SUCCEEDED(hr) && editor) {
        BSTR result = nullptr;
        BSTR file = ::SysAllocString(path.c_str());
        const HRESULT shown = editor->ShowEditDlgEx(&result, file, static_cast<LONG>(window), 1);
        if (FAILED(shown)) Log(L"the style editor failed on " + path);
        ::SysFreeString(file);
        ::SysFreeString(result);
    } else {
        Log(L"the style editor cannot be made");
    }
    CloseCaller(window);
    if (editor) editor->Release();
}

bool WriteResultFile(const std::wstring& path, const CMsgBuffer& buffer) {
    const std::string native = vemo::platform::NativePath(path);
    if (native.empty() || native[0] != '/') {
        Log(L"the result file's path is not absolute: " + path);
        return false;
    }
    const char* step = nullptr;
    const std::error_code ec = vemo::platform::CreatePrivateFile(
        native, std::string_view(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetLength()), &step);
    if (!ec) return true;
    Log(std::wstring(std::strcmp(step, "create") == 0 ? L"the result file cannot be created: "
                                                       : L"the result file cannot be written: ") +
        path);
    return false;
}

void InsertCitation(const std::wstring& path, uintptr_t window, int maxCount) {
    std::shared_ptr<ILinkAide> aide = ILinkAide::NewObj();
    LiteratureStructList chosen;
    const int result = aide->SelectLiterature(chosen, reinterpret_cast<HWND>(window), L"选择引文", maxCount);
    if (result == 1 && !chosen.empty()) {
        CMsgBuffer buffer;
        buffer.WriteInt32(static_cast<int32_t>(chosen.size()));
        for (const auto& e : chosen) {
            buffer.WriteString(e->sVunGuid);
            buffer.WriteString(e->spLiterature ? e->spLiterature->sLiterGuid : std::wstring());
        }
        WriteResultFile(path, buffer);
    }
    CloseCaller(window);
}

void SubmitOperation(uintptr_t window, int code) {
    INetCourier::Instance().OperationCollect(code, L"");
    CloseCaller(window);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR commandLine, int) {
    INetCourier::Initialize();
    const restyler::CommandLine c = restyler::SplitCommandLine(commandLine ? commandLine : L"");
    const uintptr_t window = restyler::WindowNumber(c.window);
    switch (restyler::JobOf(c.operation)) {
        case restyler::Job::EditStyle: EditStyle(c.first, window); break;
        case restyler::Job::InsertCitation: InsertCitation(c.first, window, restyler::SecondNumber(c.second)); break;
        case restyler::Job::SubmitOperation: SubmitOperation(window, restyler::SecondNumber(c.second)); break;
        case restyler::Job::None: break;
    }
    INetCourier::Uninitialize();
    return 0;
}

int main(int argc, char** argv) {
    // The add-in hands over the whole command line; from a shell it is the one argument.
    std::wstring line;
    if (vemo::platform::CommandLineIsRaw()) line = GetCommandLineW();
    else if (argc >= 2) line = vemo::text::Utf8ToWide(argv[1]);
    wWinMain(GetModuleHandleW(nullptr), nullptr, line.data(), SW_SHOWDEFAULT);
    return 0;
}
