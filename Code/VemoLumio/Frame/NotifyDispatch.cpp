#include "Code/VemoLumio/Frame/NotifyDispatch.h"

#include "Code/VemoLumio/Workspace/GlobalRes.h"
#include "Common/Log/CxLog.h"
#include "Header/Records/LiteratureInfo.h"
#include "Platform/SiteSettings/SiteSettings.h"
#include "Platform/System/CaughtException.h"
#include "Platform/Text/Format.h"
#include "Platform/Windows.h"
#include "Platform/Xml/Markup.h"
#include "Common/Log/DetailLog.h"

namespace {

void Log(int level, const std::wstring& text) {
    ::CxLog::WriteTextNoThrow(L"SimpleTabView", L"CSimpleTabView::OnIEContextMenu", 0, level, text.c_str());
}

bool HasBadCharacters(const std::wstring& text) {
    for (wchar_t c : text)
        if (c < 0x20 || c == 0x7F || c == 0xFFFD) return true;
    return false;
}

}  // namespace

SNotifyText ReadNotifyText(const std::wstring& text) {
    SNotifyText out;
    if (text.empty()) {
        out.reason = L"empty text";
        return out;
    }
    std::wstring vun, user, liter;
    if (CGlobalRes::ParseOpenLiterInfo(text, vun, user, liter)) {
        out.kind = SNotifyText::kOpenLiterInfo;
        out.vunGuid = vun;
        out.userName = user;
        out.literGuid = liter;
        return out;
    }
    const size_t first = text.find_first_not_of(L" \t\r\n");
    if (first != std::wstring::npos && text[first] == L'<') {
        CMarkup xml;
        if (!xml.SetDoc(text.c_str())) {
            out.reason = L"malformed XML";
            return out;
        }
        if (!xml.FindElem(L"Param")) {
            out.reason = L"XML that is neither <Param> nor <OpenLiterInfo>";
            return out;
        }
        out.kind = SNotifyText::kParam;
        xml.IntoElem();
        for (const wchar_t* name : {L"Type", L"Title", L"Url"}) {
            xml.ResetMainPos();
            if (!xml.FindElem(name)) continue;
            const std::wstring value = xml.GetData();
            VEMO_DETAIL_AT(L"SimpleTabView", L"CSimpleTabView::OnIEContextMenu", 0, L"OnIEContextMenu111 " + value);
            if (name[1] == L'y') {
                wchar_t* end = nullptr;
                const long t = std::wcstol(value.c_str(), &end, 10);
                out.type = (!value.empty() && end && *end == 0) ? static_cast<int>(t) : -1;
            } else if (name[1] == L'i') {
                out.title = value;
            } else {
                out.url = value;
            }
        }
        return out;
    }
    if (HasBadCharacters(text)) {
        out.reason = L"control characters or bytes that are not UTF-8";
        return out;
    }
    out.kind = SNotifyText::kPath;
    out.path = text;
    return out;
}

void CNotifyDispatcher::OnText(std::wstring text) {
    m_queue.push_back(std::move(text));
    if (m_busy) return;
    m_busy = true;
    while (!m_queue.empty()) {
        std::wstring next = std::move(m_queue.front());
        m_queue.pop_front();
        try {
            Handle(next);
        } catch (...) {
            // One text's failure is that text's alone: the texts queued after it are handled.
            Log(CXLOG_LEVEL_ERROR, L"handling a notify text failed: " + vemo::platform::CaughtExceptionText());
        }
    }
    m_busy = false;
}

void CNotifyDispatcher::Handle(const std::wstring& text) {
    const SNotifyText t = ReadNotifyText(text);
    switch (t.kind) {
        case SNotifyText::kDropped:
            Log(CXLOG_LEVEL_WARNING, L"notify text dropped (" + t.reason + L"), " + std::to_wstring(text.size()) +
                                         L" characters");
            return;
        case SNotifyText::kOpenLiterInfo: {
            VEMO_DETAIL_AT(L"SimpleTabView", L"CSimpleTabView::OnIEContextMenu", 0,
                           L"下载管理通知打开文献" + t.literGuid);
            const std::wstring user = m_target.CurrentUser();
            if (t.userName != user) {
                Log(CXLOG_LEVEL_WARNING, L"OpenLiterInfo of another user (" + t.userName + L") refused");
                return;
            }
            std::shared_ptr<SLiteratureInfo> record;
            if (m_target.ReadLiterature(t.vunGuid, user, t.literGuid, record) != 0 || !record) {
                Log(CXLOG_LEVEL_WARNING, L"OpenLiterInfo: the record " + t.literGuid + L" of unit " + t.vunGuid +
                                             L" cannot be read");
                return;
            }
            if (t.userName == m_target.RememberedLoginName())
                m_target.ShowLiterature(t.vunGuid, t.literGuid);
            else
                m_target.OpenFile(record->sPath);
            m_target.BringToFront();
            return;
        }
        case SNotifyText::kPath: {
            VEMO_DETAIL_AT(L"SimpleTabView", L"CSimpleTabView::OnIEContextMenu", 0, L"打开文献" + t.path);
            if (GetFileAttributesW(t.path.c_str()) == INVALID_FILE_ATTRIBUTES) {
                Log(CXLOG_LEVEL_WARNING, L"notify text names no existing file: " + t.path);
                return;
            }
            m_target.OpenFile(t.path);
            m_target.BringToFront();
            return;
        }
        case SNotifyText::kParam: {
            VEMO_DETAIL_AT(L"SimpleTabView", L"CSimpleTabView::OnIEContextMenu", 0, L"保存网页到Lumio " + text);
            VEMO_DETAIL_AT(L"SimpleTabView", L"CSimpleTabView::OnIEContextMenu", 0,
                           L"lType = " + std::to_wstring(t.type));
            if (t.type != 0 && t.type != 1) {
                Log(CXLOG_LEVEL_MESSAGE, L"OnIEContextMenu lType != 0");
                return;
            }
            std::wstring vun, folder;
            bool haveNode = false;
            m_target.SelectedFolder(vun, folder, haveNode);
            if (!haveNode) Log(CXLOG_LEVEL_MESSAGE, L"OnIEContextMenu NULL == pData");
            if (t.type == 0) {
                VEMO_DETAIL_AT(L"SimpleTabView", L"CSimpleTabView::OnIEContextMenu", 0,
                               L"OnIEContextMenu SaveHtmlToNote");
                m_target.SaveSelectionAsNote(vun, t.title, t.url);
            } else {
                VEMO_DETAIL_AT(L"SimpleTabView", L"CSimpleTabView::OnIEContextMenu", 0,
                               L"OnIEContextMenu SaveHtmlToVun");
                m_target.SavePageAsLiterature(vun, folder, t.title, t.url);
            }
            return;
        }
    }
}
