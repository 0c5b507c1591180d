// The style commands: another style for the document (ChangeStyle, with the change-style
// dialog), the document's own style edited in the style editor of Restyler (EditStyle), and a
// style file applied for another program (UpdateStyle). After a change made by the user every
// mark and the reference list are formatted anew and the cursor returns to where it was.
//
// A style file is only read, as a style: a path from another program is a file name and
// nothing else. The editor's temporary file is made new (never over an existing one) under a
// fresh GUID in the product folder, and it is deleted on every way out of the command.

#include <cwchar>
#include <filesystem>

#include "Code/WordLinkX64/Commands.h"
#include "Code/WordLinkX64/Connect.h"
#include "Code/WordLinkX64/Dialogs/AddinDialogs.h"
#include "Code/WordLinkX64/ToolBridge.h"
#include "Code/WordLinkX64/WordCalls.h"
#include "Common/Log/CxLog.h"
#include "Common/Settings/CommonSettings.h"
#include "Header/CiteForge/StyleFile.h"
#include "Platform/System/Files.h"
#include "Platform/System/Path.h"
#include "Platform/Text/Unicode.h"
#include "Platform/System/SysInfo.h"
#include "Platform/Window/WindowFunctions.h"

namespace wordlink {

namespace {

constexpr UINT kTextStyleFileError = 165;  // "加载的样式文件错误。"
constexpr UINT kCaptionEditStyle = 147;    // "编辑样式"
constexpr int kStyleUsage = 106;

// "转换样式" is the caption of the box every failed application shows; a file that is not
// there is named, so that the user knows which one to put back.
void SayStyleFileError(const std::wstring& path) {
    std::wstring text = LoadText(kTextStyleFileError);
    std::error_code ec;
    const std::string file = vemo::platform::NativePath(path);
    if (!path.empty() && !std::filesystem::exists(file, ec)) text += L"\n找不到样式文件：" + vemo::text::Utf8ToWide(file);
    MessageBoxW(nullptr, text.c_str(), LoadText(162).c_str(), MB_TASKMODAL);
}

// The product folder in the common documents folder, with a closing separator.
std::wstring ProductDataFolder() { return GetProductFolder(); }

// A fresh GUID as the editor's file name takes it (the third group in lower case); empty
// when none can be made.
std::wstring TemporaryStyleName() {
    GUID g{};
    if (FAILED(CoCreateGuid(&g))) return L"";
    wchar_t text[64] = {};
    std::swprintf(text, 64, L"%08X-%04X-%04x-%02X%02X-%02X%02X%02X%02X%02X%02X", static_cast<unsigned>(g.Data1),
                  static_cast<unsigned>(g.Data2), static_cast<unsigned>(g.Data3), g.Data4[0], g.Data4[1], g.Data4[2],
                  g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    return text;
}

// Deletes the temporary style file when the command ends, whichever way it ends.
class TemporaryStyleFile {
public:
    explicit TemporaryStyleFile(std::wstring path) : m_path(std::move(path)) {}
    ~TemporaryStyleFile() {
        if (m_made) DeleteFileW(m_path.c_str());
    }
    TemporaryStyleFile(const TemporaryStyleFile&) = delete;
    TemporaryStyleFile& operator=(const TemporaryStyleFile&) = delete;
    // Creates the file new and empty; false when it exists or cannot be made.
    bool Create() {
        HANDLE file = CreateFileW(m_path.c_str(), GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) return false;
        CloseHandle(file);
        m_made = true;
        return true;
    }
    const std::wstring& path() const { return m_path; }

private:
    std::wstring m_path;
    bool m_made = false;
};

}  // namespace

// Which step of applying a style file failed.
enum class StyleApply { Done, Read, Store, ReadBack };

static StyleApply ApplyStyleFileSteps(CConnect& self, const std::wstring& path) {
    literalstyle::Style style;
    if (!self.ParseFormFile(path, style)) return StyleApply::Read;
    if (!self.SaveStyleToWord(style)) return StyleApply::Store;
    if (!self.ParseStyleFromField()) return StyleApply::ReadBack;
    return StyleApply::Done;
}

bool CConnect::ApplyStyleFile(const std::wstring& path, const wchar_t* function, bool logReadBack) {
    switch (ApplyStyleFileSteps(*this, path)) {
        case StyleApply::Done: return true;
        case StyleApply::Read:
            VEMO_LOG_AS(L"Connect", function, CXLOG_LEVEL_MESSAGE, L"解析文件出错 ParseFormFile");
            break;
        case StyleApply::Store:
            VEMO_LOG_AS(L"Connect", function, CXLOG_LEVEL_MESSAGE, L"保存样式文件到WORD出错 SaveStyleToWord");
            break;
        case StyleApply::ReadBack:
            if (logReadBack) VEMO_LOG_AS(L"Connect", function, CXLOG_LEVEL_MESSAGE, L"ParseStyleFromField出错");
            break;
    }
    return false;
}

void CConnect::RefreshAfterStyleChange(IDispatch* savedSelection) {
    Value screen;
    const bool screenWasOn = SUCCEEDED(Get(m_spApplication, L"ScreenUpdating", screen)) && screen.number() != 0;
    // HRESULT dropped: a refused setting leaves the property as it was.
    (void)Put(m_spApplication, L"ScreenUpdating", Flag(false));
    RefreshCitations(false);
    // HRESULT dropped: a refused setting leaves the property as it was.
    (void)Put(m_spApplication, L"ScreenUpdating", Flag(screenWasOn));
    if (savedSelection) {
        Value selected;
        // HRESULT dropped: refused, the document stays as it was and the command goes on.
        (void)Get(savedSelection, L"Select", selected);
    }
    PublishStyleName();
}

void CConnect::ChangeStyle() {
    Object saved = SelectionRangeCopy(m_spApplication);
    CChangeStyleDlg dialog;
    dialog.m_strCurrentStyle = m_styleName;
    if (dialog.DoModal(::GetActiveWindow()) != IDOK) return;
    if (ApplyStyleFile(dialog.m_strResult, L"CConnect::ChangeStyle", true)) RefreshAfterStyleChange(saved.get());
    else SayStyleFileError(dialog.m_strResult);
    ReportOperation(kStyleUsage);
}

void CConnect::EditStyle() {
    const std::wstring caption = LoadText(kCaptionEditStyle);
    if (!ParseStyleFromField()) {
        // HRESULT dropped: a refused setting leaves the property as it was.
        (void)Put(m_spApplication, L"Visible", Flag(true));
        MessageBoxW(nullptr, L"当前暂无使用样式，请先设置样式。", caption.c_str(), MB_TOPMOST | MB_TASKMODAL);
        return;
    }
    Object saved = SelectionRangeCopy(m_spApplication);
    const std::wstring name = TemporaryStyleName();
    if (name.empty()) return;
    const std::wstring folder = ProductDataFolder();
    std::error_code ec;
    std::filesystem::create_directories(vemo::platform::NativePath(folder), ec);
    TemporaryStyleFile temporary(folder + name + L".els");
    if (!temporary.Create()) return;
    if (!ParseStyleFromField()) return;
    if (!citeforge::WriteStyleFile(temporary.path(), m_style)) return;
    {
        // Restyler writes the edited style into the file, or leaves it, and then closes the
        // bridge; however the bridge ends, the file is applied as it then is.
        CHideDialog bridge;
        bridge.SetCommand(caption, temporary.path(), 0);
        bridge.DoModal(::GetActiveWindow());
    }
    if (ApplyStyleFile(temporary.path(), L"CConnect::EditStyle", false)) RefreshAfterStyleChange(saved.get());
    else SayStyleFileError(temporary.path());
    ReportOperation(kStyleUsage);
}

HRESULT CConnect::UpdateStyle(BSTR bsPath, VARIANT_BOOL* bRet) {
    if (bRet) *bRet = VARIANT_FALSE;
    const std::wstring path = bsPath ? std::wstring(bsPath, SysStringLen(bsPath)) : std::wstring();
    // The label follows; the citations are the caller's to refresh.
    if (ApplyStyleFileSteps(*this, path) != StyleApply::Done) return S_OK;
    PublishStyleName();
    if (bRet) *bRet = VARIANT_TRUE;
    return S_OK;
}

}  // namespace wordlink
