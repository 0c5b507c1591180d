#include "Code/ManuscriptPost/Dialogs/DlgHtmlOper.h"

#include "Code/ManuscriptPost/Data/DataManager.h"
#include "Common/Log/CxLog.h"
#include "Platform/System/SysInfo.h"
#include "Platform/Text/CodePage.h"
#include "Platform/Window/WindowFunctions.h"

CDlgHtmlOper::CDlgHtmlOper(const std::wstring& pagePath, const std::string& firstFocus, const std::string&, int, int)
    : m_pagePath(pagePath), m_firstFocus(firstFocus) {}

CDlgHtmlOper::~CDlgHtmlOper() {
    if (m_manager) m_manager->SetCopyFinishNotify(nullptr);
    if (m_hWnd) DestroyWindow();
}

void CDlgHtmlOper::SetDataManager(std::shared_ptr<CDataManager> manager) {
    m_manager = std::move(manager);
    if (m_manager)
        m_manager->SetCopyFinishNotify(
            [this](const std::string& from, const std::string& to) { CopyFinishNotify(from, to); });
}

void CDlgHtmlOper::CopyFinishNotify(const std::string& source, const std::string& target) {
    CxLog::Instance().WriteFormat(L"DlgHtmlOper", L"CDlgHtmlOper::CopyFinishNotify", __LINE__, CXLOG_LEVEL_MESSAGE,
                                  L"Copy Finish From: %s\r\nTo: %s\r\n", vemo::text::AnsiToWide(source).c_str(),
                                  vemo::text::AnsiToWide(target).c_str());
    OutputDebugStringA(("CDlgHtmlOper::CopyFinishNotify " + source + " " + target).c_str());
    if (m_hWnd) PostMessageW(m_hWnd, WM_COPY_FINISHED, 0, 0);
}
