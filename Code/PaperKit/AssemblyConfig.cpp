#include "Code/PaperKit/AssemblyConfig.h"

#include <chrono>
#include <cwctype>

#include "Common/Log/CxLog.h"
#include "Header/HostBook/IHostBook.h"
#include "Platform/Http/XmlHttp.h"
#include "Platform/System/Ini.h"
#include "Platform/System/Shell.h"
#include "Platform/System/SysInfo.h"
#include "Platform/Text/Format.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Xml/XmlDom.h"

namespace paperkit {
namespace {

const wchar_t kProduct[] = L"Vemo Lumio";
const wchar_t kDetailPath[] = L"/Assembly/Detail.aspx?kid=%s&uid=%s";

void Log(const wchar_t* function, const std::wstring& text) {
    ::CxLog::WriteTextNoThrow(L"AssemblyConfig", function, 0, CXLOG_LEVEL_WARNING, text.c_str());
}

std::wstring Lower(std::wstring s) {
    for (wchar_t& c : s) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return s;
}

// The scheme's length ("http://" 7, "https://" 8), 0 for other addresses.
size_t SchemeLength(const std::wstring& address) {
    const std::wstring lower = Lower(address.substr(0, 8));
    if (lower.rfind(L"http://", 0) == 0) return 7;
    if (lower.rfind(L"https://", 0) == 0) return 8;
    return 0;
}

std::wstring Folder(int csidl) {
    wchar_t base[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, base);
    return vemo::text::FormatW(L"%s\\Ostar\\%s\\", base, kProduct);
}

}  // namespace

std::wstring AddressHost(const std::wstring& address) {
    const size_t start = SchemeLength(address);
    if (!start) return L"";
    const size_t end = address.find_first_of(L"/?#", start);
    std::wstring host = address.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
    const size_t at = host.rfind(L'@');
    if (at != std::wstring::npos) host = host.substr(at + 1);
    return Lower(host);
}

std::wstring AddressSite(const std::wstring& address) {
    const size_t start = SchemeLength(address);
    if (!start) return L"";
    return Lower(address.substr(0, start)) + AddressHost(address);
}

bool IsUsableAddress(const std::wstring& address) {
    return address.size() <= 2047 && SchemeLength(address) && !AddressHost(address).empty();
}

std::wstring PercentEncode(const std::wstring& text) {
    std::wstring out;
    for (unsigned char c : vemo::text::WideToUtf8(text)) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' ||
            c == '~') {
            out += static_cast<wchar_t>(c);
        } else {
            out += vemo::text::FormatW(L"%%%02X", static_cast<unsigned>(c));
        }
    }
    return out;
}

SAssemblyConfig ParseAssemblyConfig(const std::wstring& text, const std::wstring& builtInFormat,
                                    const std::set<std::wstring>& allowedHosts) {
    SAssemblyConfig config;
    config.iniText = text;
    config.detailUrlFormat = builtInFormat;
    IXMLDOMDocumentPtr document = CreateDOMDocument();
    if (!document || document->loadXML(text) != VARIANT_TRUE) return config;
    if (IXMLDOMNodePtr url = document->selectSingleNode(L".//AssemblyUrl")) {
        const std::wstring format = url->text();
        if (!IsUsableAddress(format)) Log(L"ParseAssemblyConfig", L"AssemblyUrl is no usable address; the built-in one stays");
        else if (!allowedHosts.count(AddressHost(format)))
            Log(L"ParseAssemblyConfig", L"AssemblyUrl names a host outside the site; the built-in one stays");
        else config.detailUrlFormat = format;
    }
    if (IXMLDOMNodeListPtr nodes = document->selectNodes(L".//HideElementByClassName"))
        for (long i = 0; i < nodes->length(); ++i) config.hideClasses.insert(nodes->item(i)->text());
    if (IXMLDOMNodeListPtr nodes = document->selectNodes(L".//HideElementById"))
        for (long i = 0; i < nodes->length(); ++i) config.hideIds.insert(nodes->item(i)->text());
    return config;
}

std::wstring DetailAddress(const std::wstring& format, const std::wstring& knowledgeId, const std::wstring& userId) {
    std::wstring out;
    int filled = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (filled < 2 && format[i] == L'%' && i + 1 < format.size() && format[i + 1] == L's') {
            out += PercentEncode(filled == 0 ? knowledgeId : userId);
            ++filled;
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}

std::wstring AssemblySite() {
    IHostBook* book = IHostBook::NewObj();
    return book ? AddressSite(book->GetValue(L"AssemblyInfoUrl")) : L"";
}

std::wstring BuiltInDetailFormat() {
    const std::wstring site = AssemblySite();
    return site.empty() ? L"" : site + kDetailPath;
}

std::wstring ConfigUrlIniPath() { return Folder(CSIDL_COMMON_DOCUMENTS) + L"ConfigUrl.ini"; }

std::wstring AssemblyCachePath() { return Folder(CSIDL_APPDATA) + L"Assembly.ini"; }

void CAssemblyStore::Set(SAssemblyConfig config) {
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_config = std::move(config);
        ++m_loads;
    }
    m_changed.notify_all();
}

SAssemblyConfig CAssemblyStore::Get() {
    std::lock_guard<std::mutex> g(m_lock);
    return m_config;
}

int CAssemblyStore::Loads() {
    std::lock_guard<std::mutex> g(m_lock);
    return m_loads;
}

bool CAssemblyStore::WaitLoads(int loads, int milliseconds) {
    std::unique_lock<std::mutex> g(m_lock);
    return m_changed.wait_for(g, std::chrono::milliseconds(milliseconds), [&] { return m_loads > loads; });
}

void CAssemblyStore::Attempted() {
    {
        std::lock_guard<std::mutex> g(m_lock);
        ++m_attempts;
    }
    m_changed.notify_all();
}

int CAssemblyStore::Attempts() {
    std::lock_guard<std::mutex> g(m_lock);
    return m_attempts;
}

bool CAssemblyStore::WaitAttempts(int attempts, int milliseconds) {
    std::unique_lock<std::mutex> g(m_lock);
    return m_changed.wait_for(g, std::chrono::milliseconds(milliseconds), [&] { return m_attempts > attempts; });
}

namespace {
void LoadOnce(const std::shared_ptr<CAssemblyStore>& store);
}

void LoadAssemblyConfig(const std::shared_ptr<CAssemblyStore>& store) {
    LoadOnce(store);
    store->Attempted();
}

namespace {
void LoadOnce(const std::shared_ptr<CAssemblyStore>& store) {
    const std::wstring site = AssemblySite();
    std::wstring address;
    wchar_t buffer[4096] = {};
    GetPrivateProfileStringW(L"AssemblyIni", L"AssemblyIniUrl", L"", buffer, 4096, ConfigUrlIniPath().c_str());
    address = buffer;
    if (!address.empty() && !IsUsableAddress(address)) {
        Log(L"LoadAssemblyConfig", L"AssemblyIniUrl is no usable address (http or https, at most 2047 characters)");
        address.clear();
    }
    if (address.empty() && !site.empty()) address = site + L"/AssemblyIni.xml";
    // The detail page stays on the site, or on the host the configuration came from.
    std::set<std::wstring> hosts;
    if (!site.empty()) hosts.insert(AddressHost(site));
    if (!address.empty()) hosts.insert(AddressHost(address));
    const std::wstring builtIn = BuiltInDetailFormat();
    const std::wstring cache = AssemblyCachePath();
    const size_t cut = cache.find_last_of(L"\\/");
    SHCreateDirectoryExW(nullptr, cache.substr(0, cut).c_str(), nullptr);

    if (!address.empty()) {
        IXMLHTTPRequestPtr request = CreateXMLHTTPRequest();
        if (request && SUCCEEDED(request->open(L"GET", address, false))) {
            request->setTimeouts(10000, 10000, 10000, 10000);
            request->setMaxResponseSize(1024 * 1024);
            if (SUCCEEDED(request->send()) && request->status() == 200) {
                const std::wstring text = request->responseText();
                store->Set(ParseAssemblyConfig(text, builtIn, hosts));
                IXMLDOMDocumentPtr document = CreateDOMDocument();
                if (document && document->loadXML(text) == VARIANT_TRUE) document->save(cache);
                return;
            }
        }
    }
    IXMLDOMDocumentPtr document = CreateDOMDocument();
    if (document && document->load(cache) == VARIANT_TRUE) store->Set(ParseAssemblyConfig(document->xml(), builtIn, hosts));
}
}  // namespace

}  // namespace paperkit
