#include "Code/FetchHub/GlobalRes.h"

#include <cwctype>

#include "Code/FetchHub/ServiceTrace.h"
#include "Common/Log/CxLog.h"
#include "Common/Settings/CommonSettings.h"
#include "Common/Settings/SettingsStore.h"
#include "Platform/System/CaughtException.h"
#include "Platform/System/SysInfo.h"
#include "Platform/System/Time.h"
#include "Platform/Text/Format.h"
#include "Platform/Xml/XmlDom.h"

namespace fetchhub {

std::wstring CommonProductFolder() {
    std::wstring folder = GetProductFolder();
    folder.pop_back();  // without its closing separator
    return folder;
}

CGlobalRes& CGlobalRes::Instance() {
    static CGlobalRes instance;
    return instance;
}

std::shared_ptr<Oru::IUIFactory> CGlobalRes::GetUIFactory() {
    if (!m_factory) {
        m_factory = Oru::IUIFactory::NewUIFactory(0);
        if (m_factory) m_factory->SetSkinFile(L"DownloadUIDes.xml");
    }
    return m_factory;
}

int CGlobalRes::ParseDownloadTask(const std::wstring& text, std::wstring& vunGuid, std::wstring& user,
                                  std::set<std::wstring>& guids) {
    if (text.empty()) return 0;
    try {
        IXMLDOMDocumentPtr doc = CreateDOMDocument();
        if (!doc || doc->loadXML(text) != VARIANT_TRUE) return 0;
        IXMLDOMNodePtr userNode = doc->selectSingleNode(L".//UserName");
        if (!userNode) return 0;
        IXMLDOMNodePtr vunNode = doc->selectSingleNode(L".//VunGuid");
        if (!vunNode) return 0;
        IXMLDOMNodeListPtr list = doc->selectNodes(L".//LiterGuid");
        if (!list) return 0;
        std::set<std::wstring> read;
        for (long i = 0; i < list->length(); ++i) {
            if (IXMLDOMNodePtr node = list->item(i)) read.insert(node->text());
        }
        user = userNode->getAttribute(L"sUserName");
        vunGuid = vunNode->getAttribute(L"sVunGuid");
        guids = std::move(read);
        return 1;
    } catch (...) {
        // A request without the nodes it needs is not a download task: it is dropped, and the
        // sender's next request is read afresh.
        CXLOG_WARN(L"a download request could not be read: %s", vemo::platform::CaughtExceptionText().c_str());
        return 0;
    }
}

namespace {

// A small reader over one date text: words, numbers and single characters, blanks skipped
// between tokens where the caller asks.
struct DateReader {
    const std::wstring& s;
    size_t i = 0;
    void Blanks() {
        while (i < s.size() && s[i] == L' ') ++i;
    }
    bool Char(wchar_t c) {
        if (i < s.size() && s[i] == c) {
            ++i;
            return true;
        }
        return false;
    }
    std::wstring Word() {
        size_t b = i;
        while (i < s.size() && ((s[i] >= L'A' && s[i] <= L'Z') || (s[i] >= L'a' && s[i] <= L'z'))) ++i;
        return s.substr(b, i - b);
    }
    // digits: the exact number of digits (1-2 when 0 is given for "one or two").
    bool Number(int digits, int& out) {
        size_t b = i;
        while (i < s.size() && s[i] >= L'0' && s[i] <= L'9' && i - b < 4) ++i;
        size_t n = i - b;
        if (n == 0 || (digits && n != static_cast<size_t>(digits)) || (!digits && n > 2)) return false;
        out = 0;
        for (size_t k = b; k < i; ++k) out = out * 10 + (s[k] - L'0');
        return true;
    }
    bool Time(int& h, int& m, int& sec) {
        return Number(2, h) && Char(L':') && Number(2, m) && Char(L':') && Number(2, sec);
    }
    bool End() {
        Blanks();
        return i == s.size();
    }
};

int MonthOf(const std::wstring& w) {
    static const wchar_t* const names[] = {L"Jan", L"Feb", L"Mar", L"Apr", L"May", L"Jun",
                                           L"Jul", L"Aug", L"Sep", L"Oct", L"Nov", L"Dec"};
    for (int k = 0; k < 12; ++k)
        if (w == names[k]) return k + 1;
    return 0;
}

bool IsDayName(const std::wstring& w, bool longForm) {
    static const wchar_t* const shortNames[] = {L"Mon", L"Tue", L"Wed", L"Thu", L"Fri", L"Sat", L"Sun"};
    static const wchar_t* const longNames[] = {L"Monday", L"Tuesday",  L"Wednesday", L"Thursday",
                                               L"Friday", L"Saturday", L"Sunday"};
    for (int k = 0; k < 7; ++k)
        if (w == (longForm ? longNames[k] : shortNames[k])) return true;
    return false;
}

std::optional<int64_t> Seconds(int year, int month, int day, int h, int m, int s) {
    static const int lengths[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12 || day < 1 || day > lengths[month - 1] || h > 23 || m > 59 || s > 60)
        return std::nullopt;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (month == 2 && day == 29 && !leap) return std::nullopt;
    SYSTEMTIME t{};
    t.wYear = static_cast<WORD>(year);
    t.wMonth = static_cast<WORD>(month);
    t.wDay = static_cast<WORD>(day);
    t.wHour = static_cast<WORD>(h);
    t.wMinute = static_cast<WORD>(m);
    t.wSecond = static_cast<WORD>(s == 60 ? 59 : s);
    FILETIME ft{};
    if (!SystemTimeToFileTime(&t, &ft)) return std::nullopt;
    const int64_t ticks = static_cast<int64_t>((static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
    constexpr int64_t kEpoch100ns = 116444736000000000LL;  // 1601-01-01 to 1970-01-01
    return (ticks - kEpoch100ns) / 10000000 + (s == 60 ? 1 : 0);
}

// " 14 Dec 2021 08:49:04 GMT" (the part after the day name's comma; GMT optional when the
// header parser cut it off).
std::optional<int64_t> FixDateBody(DateReader& r) {
    int day, year, h, m, s;
    r.Blanks();
    if (!r.Number(2, day)) return std::nullopt;
    if (!r.Char(L' ')) return std::nullopt;
    const int month = MonthOf(r.Word());
    if (!month || !r.Char(L' ') || !r.Number(4, year) || !r.Char(L' ') || !r.Time(h, m, s)) return std::nullopt;
    r.Blanks();
    if (r.i < r.s.size() && r.Word() != L"GMT") return std::nullopt;
    if (!r.End()) return std::nullopt;
    return Seconds(year, month, day, h, m, s);
}

}  // namespace

std::optional<int64_t> CGlobalRes::ParseHttpDate(const std::wstring& text) {
    {  // IMF-fixdate, or its body alone
        DateReader r{text};
        r.Blanks();
        size_t start = r.i;
        std::wstring day = r.Word();
        if (IsDayName(day, false) && r.Char(L',')) {
            if (auto v = FixDateBody(r)) return v;
        }
        r.i = start;
        if (auto v = FixDateBody(r)) return v;
    }
    {  // RFC 850: "Tuesday, 14-Dec-21 08:49:04 GMT"; two-digit years within 50 years of now
        DateReader r{text};
        r.Blanks();
        int day, yy, h, m, s;
        if (IsDayName(r.Word(), true) && r.Char(L',') && r.Char(L' ') && r.Number(2, day) && r.Char(L'-')) {
            const int month = MonthOf(r.Word());
            if (month && r.Char(L'-') && r.Number(2, yy) && r.Char(L' ') && r.Time(h, m, s) && r.Char(L' ') &&
                r.Word() == L"GMT" && r.End()) {
                SYSTEMTIME now;
                GetSystemTime(&now);
                const int century = now.wYear / 100 * 100;
                int year = century + yy;
                if (year > now.wYear + 50) year -= 100;
                return Seconds(year, month, day, h, m, s);
            }
        }
    }
    {  // asctime: "Tue Dec 14 08:49:04 2021", the day padded with a blank
        DateReader r{text};
        r.Blanks();
        int day, year, h, m, s;
        if (IsDayName(r.Word(), false) && r.Char(L' ')) {
            const int month = MonthOf(r.Word());
            if (month && r.Char(L' ')) {
                r.Char(L' ');
                if (r.Number(0, day) && r.Char(L' ') && r.Time(h, m, s) && r.Char(L' ') && r.Number(4, year) &&
                    r.End())
                    return Seconds(year, month, day, h, m, s);
            }
        }
    }
    return std::nullopt;
}

bool CGlobalRes::ConversionSrvTime(const std::wstring& date) {
    auto seconds = ParseHttpDate(date);
    if (!seconds) {
        CXLOG_MSG(L"转换时间%s失败", date.c_str());
        return false;
    }
    SetServerSeconds(*seconds);
    return true;
}

void CGlobalRes::SetServerSeconds(int64_t seconds) {
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_serverSeconds = seconds;
        m_serverTick = GetTickCount();
    }
    Trace({L"clock", std::to_wstring(seconds)});
}

int64_t CGlobalRes::ServerSeconds() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_serverSeconds;
}

uint32_t CGlobalRes::ServerTick() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_serverTick;
}

int64_t CGlobalRes::ServerNow() const {
    std::lock_guard<std::mutex> hold(m_lock);
    if (!m_serverSeconds) return 0;
    return m_serverSeconds + static_cast<uint32_t>(GetTickCount() - m_serverTick) / 1000;
}

ProxySettings CGlobalRes::Proxy() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_proxy;
}

void CGlobalRes::SetProxy(const ProxySettings& proxy) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_proxy = proxy;
}

void CGlobalRes::RefreshProxySet(const std::wstring& user) {
    ProxySettings p;
    p.use = GetProxyUse(user, 0);
    p.type = GetProxyType(user);
    p.host = GetProxyIP(user);
    p.port = GetProxyPort(user);
    p.user = GetProxyUserName(user);
    p.password = GetProxyPassword(user);
    SetProxy(p);
}

int CGlobalRes::IpAccess() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_ipAccess;
}

void CGlobalRes::SetIpAccess(int flag) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_ipAccess = flag;
}

}  // namespace fetchhub
