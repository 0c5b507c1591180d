// The dialog's sink of the style editor's events: connected while the dialog's window lives,
// it answers whether a new citation style may take the name the user gave it.
#include "Code/ManuscriptPost/Data/DBTableData.h"
#include "Code/ManuscriptPost/Data/DataManager.h"
#include "Code/ManuscriptPost/Dialogs/DlgHtmlOper.h"
#include "Code/ManuscriptPost/Dialogs/NewItemDlg.h"
#include "Code/ManuscriptPost/Dialogs/SubmissionActions.h"
#include "Common/Log/CxLog.h"
#include "Platform/Text/CodePage.h"
#include "Platform/Window/PopupWindows.h"
#include "Platform/Window/WindowFunctions.h"

// The process's style editor, made on the first dialog that asks for it. Without one (the
// editor is not registered) the dialog works unconnected.
void CDlgHtmlOper::ConnectStyleEditor() {
    if (m_styleEditor) return;
    IStyleEditObj* editor = GetStyleEditor();
    if (!editor) return;
    const HRESULT hr = DispEventAdvise(editor);
    if (FAILED(hr)) {
        ::CxLog::WriteNoThrow(L"DlgHtmlOper.cpp", L"CDlgHtmlOper::ConnectStyleEditor", __LINE__,
                                      CXLOG_LEVEL_ERROR, L"样式编辑器事件连接失败: 0x%08X", static_cast<unsigned>(hr));
        editor->Release();
        return;
    }
    m_styleEditor = editor;
}

void CDlgHtmlOper::DisconnectStyleEditor() {
    if (!m_styleEditor) return;
    DispEventUnadvise(m_styleEditor);
    m_styleEditor->Release();
    m_styleEditor = nullptr;
}

void CDlgHtmlOper::IsNewFileNameValid(BSTR newName, VARIANT_BOOL* valid) {
    if (!valid || *valid == VARIANT_FALSE) return;  // refused (and said so) by another dialog
    const std::string name = vemo::text::WideToAnsi(newName ? std::wstring(newName, SysStringLen(newName)) : std::wstring());
    const std::shared_ptr<CDBTableData> personal = m_manager ? m_manager->GetNamedObject("DB:local:SDJ") : nullptr;
    const int column = personal ? personal->GetColumnIndex("p_cname") : -1;
    if (column < 0) return;  // no list of self-defined journals: any name will do
    for (int row = 0, rows = personal->GetRowCount(); row < rows; ++row) {
        const DBCell& cell = personal->Data(row, column);
        // The name as stored, or as the journal shows it (the publication dialog stores its
        // texts escaped).
        if (cell && (*cell == name || (cell->find('&') != std::string::npos &&
                                       vemo::text::WideToAnsi(UnescapeHtmlText(vemo::text::AnsiToWide(*cell))) == name))) {
            // Over the editor that asks (modal above this dialog).
            HWND active = GetActiveWindow();
            MessageBoxW(active ? active : m_hWnd, L"样式名称重复，请重新输入样式名称！", L"提示", MB_OK);
            *valid = VARIANT_FALSE;
            return;
        }
    }
}
