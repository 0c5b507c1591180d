// CGlobalRes: opening a file handed in from outside, and importing one file on the calling
// thread (the batch and folder imports are in LiteratureImport).
#include "Code/VemoLumio/Workspace/GlobalRes.h"
#include "Code/VemoLumio/Workspace/LiteratureImport.h"
#include "Common/Log/CxLog.h"
#include "Header/Switchboard/ISwitchboard.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/Com/Bstr.h"
#include "Platform/System/Path.h"

namespace li = literature_import;

namespace {
constexpr wchar_t kTempRead[] = L"TempRead";
}

int CGlobalRes::NewOneLiteratureFromFile(std::shared_ptr<SLiteratureInfo>& record, const std::wstring& path,
                                         const std::wstring& vunGuid, const std::wstring& folderGuid, int copy,
                                         int open) {
    ISwitchboard& sb = ISwitchboard::Instance();
    li::CLiteratureImport import(sb, ZySysUser::Instance().GetUser());
    const li::SFileOutcome out = import.ImportFile(path, vunGuid, folderGuid, copy != 0, true);
    if (!record) record = std::make_shared<SLiteratureInfo>();
    record->sLiterGuid = out.literGuid;
    record->sPath = out.copyPath;
    // A new literature is opened by the navigation tree on the data server's notice.
    if (out.code == 0) return 0;
    if (out.existed && !out.literGuid.empty()) {
        std::shared_ptr<SLiteratureInfo> existing;
        if (sb.GetLiteratureInfo(existing, vunGuid, ZySysUser::Instance().GetUser(), out.literGuid, -1, -1) == 0 &&
            existing)
            record = existing;
        if (open) {
            if (m_showLiterature) m_showLiterature(vunGuid, out.literGuid);
            return 0;
        }
    }
    const std::wstring text = out.text.empty() ? sb.GetLastErrorText() : out.text;
    MessageBox(GetMainWnd(), text.c_str(), L"打开文献", MB_TASKMODAL);
    return out.code;
}

int CGlobalRes::OpenFile(const std::wstring& path) {
    const std::wstring full = vemo::platform::FullPath(path);
    switch (li::OpenFileKind(full)) {
    case li::eOpenUnitFile:
    case li::eOpenReferenceFile:
        if (m_mainWnd && IsWindow(m_mainWnd)) {
            const UINT msg = li::OpenFileKind(full) == li::eOpenUnitFile ? WM_USER_OPEN_VUN : WM_USER_OPEN_ZYN;
            BSTR copy = SysAllocString(full.c_str());
            if (!PostMessageW(m_mainWnd, msg, reinterpret_cast<WPARAM>(copy), 0)) SysFreeString(copy);
        }
        break;
    case li::eOpenDocument: {
        std::shared_ptr<SLiteratureInfo> record;
        NewOneLiteratureFromFile(record, full, kTempRead, kTempRead, 1, 1);
        break;
    }
    case li::eOpenNothing:
        CXLOG_MSG(L"open file %s: no handling for this kind of file", full.c_str());
        break;
    }
    return 1;
}
