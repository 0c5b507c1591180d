/*
 * Fetches an XML document over HTTP and keeps a copy on disk, turning to that copy when the
 * request, the parsing or the saving fails.
 */
#include "Code/FetchHub/DownloadConfig.h"

#include <string>

#include "Code/FetchHub/GlobalRes.h"
#include "Code/FetchHub/ServiceTrace.h"
#include "Common/Log/CxLog.h"
#include "Header/HostBook/IHostBook.h"
#include "Platform/Http/XmlHttp.h"
#include "Platform/System/Ini.h"
#include "Platform/System/Shell.h"
#include "Platform/System/SysInfo.h"
#include "Platform/Text/Format.h"
#include "Platform/Xml/XmlDom.h"

namespace fetchhub {

int GetXmlIniFromWeb() {
    CXLOG_MSG(L"获取下载配置文件");
    const std::wstring folder = CommonProductFolder();
    SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
    const std::wstring ini = folder + L"\\ConfigUrl.ini";
    const std::wstring saved = vemo::text::FormatW(L"%s\\%s.ini", folder.c_str(), L"Vemo Download");
    const std::wstring fallback = IHostBook::NewObj()->GetValue(L"DownloadIniUrl");
    wchar_t url[2049] = {};
    // The buffer holds 2048 characters and the terminator; a longer address is cut.
    GetPrivateProfileStringW(L"DownloadIni", L"DownloadIniUrl", fallback.c_str(), url, 2049, ini.c_str());

    IXMLHTTPRequestPtr request = CreateXMLHTTPRequest();
    // The request is synchronous, so the calling thread waits here until the answer is complete or
    // has failed.
    if (request && SUCCEEDED(request->open(L"GET", url, false)) && SUCCEEDED(request->send()) &&
        request->status() == 200) {
        IXMLDOMDocumentPtr doc = CreateDOMDocument();
        // Saving comes only after successful parsing, so an answer that is not XML never replaces
        // the last good copy.
        if (doc && doc->loadXML(request->responseText()) == VARIANT_TRUE && SUCCEEDED(doc->save(saved))) {
            Trace({L"config", L"web"});
            return 1;
        }
        CXLOG_MSG(L"下载配置文件不是XML");
    }
    IXMLDOMDocumentPtr doc = CreateDOMDocument();
    if (doc && doc->load(saved) == VARIANT_TRUE) {
        Trace({L"config", L"saved"});
        return 1;
    }
    CXLOG_MSG(L"加载下载配置文件失败");
    Trace({L"config", L"none"});
    return 0;
}

}  // namespace fetchhub
