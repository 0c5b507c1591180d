#pragma once
// CTransmuteDlg: the conversion dialog (102 "格式转换"): the read-only box 1001 with the chosen
// path and the progress and result texts, "选择文档" (1003), "转换至..." (1002), "取消" (1004) and
// the failure reasons (1005, hidden until a failure).
//
// Contract:
//  - The converter component is created once when the dialog opens; a failed creation is told
//    and the dialog stays usable for choosing files, and a conversion asked for then tells it
//    again and queues nothing.
//  - A queued request disables the three buttons until its result (WM_CONVERT_RESULT, posted
//    to the dialog by the component's worker) comes; a request the component refuses
//    re-enables them at once and shows the failure.
//  - While a request is out, a VEMO_UI_SCRIPT replay waits for its result.

#include <string>

#include "Header/Folio/IConverterHelper.h"
#include "Platform/Windows.h"

namespace vemo::transmute {

// The extension (with its ".", lower-cased) is one the dialog offers.
bool IsSupportedDocument(const std::wstring& path);
// The target for a document name (with its extension) in a folder: "N.pdf", else the first of
// "N.pdf-转换.pdf", "N.pdf-转换-转换.pdf", ... that does not exist.
std::wstring TargetFor(const std::wstring& folder, const std::wstring& name);
// The failure reasons of the environment flags, numbered from 1; the unknown-error text when
// there are none.
std::wstring ReasonsOf(const ULONG* flags);

class CTransmuteDlg {
public:
    enum { IDD = 102 };
    ~CTransmuteDlg();
    INT_PTR DoModal();

private:
    static INT_PTR CALLBACK DialogProc(HWND h, UINT m, WPARAM w, LPARAM l);
    void OnInitDialog();
    void OnSelectDocument();
    void OnConvertTo();
    void StartConvert(const std::wstring& name);
    void OnConvertResult(ConvertResultInfo* info);
    void EnableButtons(bool enable);
    void ShowFailure(const std::wstring& reasons);
    void Holding(bool hold);

    HWND m_hWnd = nullptr;
    std::wstring m_source;
    std::wstring m_folder;
    IConverterHelper* m_converter = nullptr;
    bool m_held = false;
};

}  // namespace vemo::transmute
