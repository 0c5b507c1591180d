// The product's registry key and its settings.
#include "Code/CloudGate/Resources/AppRegistry.h"

#include <mutex>
#include <vector>

namespace {

std::mutex g_namesLock;
std::wstring g_company;
std::wstring g_product;

void AppNames(std::wstring& company, std::wstring& product) {
    std::lock_guard<std::mutex> lock(g_namesLock);
    if (g_company.empty()) g_company = L"Ostar";
    if (g_product.empty()) g_product = L"Vemo Lumio";
    company = g_company;
    product = g_product;
}

// The section key below the product key (created when missing); null on failure.
HKEY OpenSection(const std::wstring& section) {
    HKEY app = RegOpenAppKey();
    if (!app) return nullptr;
    HKEY key = nullptr;
    LSTATUS rc = RegCreateKeyExW(app, section.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                 KEY_READ | KEY_WRITE, nullptr, &key, nullptr);
    RegCloseKey(app);
    return rc == ERROR_SUCCESS ? key : nullptr;
}

}  // namespace

void SetRegistryAppNames(const std::wstring& company, const std::wstring& product) {
    std::lock_guard<std::mutex> lock(g_namesLock);
    g_company = company;
    g_product = product;
}

HKEY RegOpenAppKey() {
    std::wstring company, product;
    AppNames(company, product);
    HKEY software = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, L"software", 0, KEY_READ | KEY_WRITE, &software) != ERROR_SUCCESS)
        return nullptr;
    HKEY companyKey = nullptr;
    HKEY productKey = nullptr;
    if (RegCreateKeyExW(software, company.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE,
                        nullptr, &companyKey, nullptr) == ERROR_SUCCESS) {
        if (RegCreateKeyExW(companyKey, product.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                            KEY_READ | KEY_WRITE, nullptr, &productKey, nullptr) != ERROR_SUCCESS)
            productKey = nullptr;
        RegCloseKey(companyKey);
    }
    RegCloseKey(software);
    return productKey;
}

std::wstring RegReadAppString(const std::wstring& section, const std::wstring& valueName,
                              const std::wstring& defaultValue) {
    HKEY key = OpenSection(section);
    if (!key) return defaultValue;
    DWORD size = 0;
    if (RegQueryValueExW(key, valueName.c_str(), nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS) {
        RegCloseKey(key);
        return defaultValue;
    }
    std::vector<BYTE> data(size + sizeof(WCHAR), 0);
    DWORD got = size;
    LSTATUS rc = RegQueryValueExW(key, valueName.c_str(), nullptr, nullptr, data.data(), &got);
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS) return defaultValue;
    // The characters before the first zero character within the data.
    std::wstring text;
    size_t chars = got / sizeof(WCHAR);
    const auto* p = reinterpret_cast<const WCHAR*>(data.data());
    for (size_t i = 0; i < chars && p[i] != 0; ++i) text.push_back(p[i]);
    return text;
}

bool RegWriteAppString(const std::wstring& section, const std::wstring& valueName, const std::wstring& value) {
    HKEY key = OpenSection(section);
    if (!key) return false;
    LSTATUS rc = RegSetValueExW(key, valueName.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                static_cast<DWORD>((value.size() + 1) * sizeof(WCHAR)));
    RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

int DecimalValue(const std::wstring& text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == L' ' || text[i] == L'\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) negative = text[i++] == L'-';
    long long v = 0;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
        if (v < 0x80000000LL) v = v * 10 + (text[i] - L'0');
    }
    if (negative) v = -v;
    if (v > 0x7FFFFFFFLL) v = 0x7FFFFFFFLL;
    if (v < -0x80000000LL) v = -0x80000000LL;
    return static_cast<int>(v);
}

int ReadUpdateAllFieldsSetting(int defaultValue) {
    return DecimalValue(RegReadAppString(L"UpdateCitationSet", L"UpdateAllFields", std::to_wstring(defaultValue)));
}

int ReadShowCompareDlgSetting(int defaultValue) {
    return DecimalValue(RegReadAppString(L"UpdateCitationSet", L"ShowCompareDlg", std::to_wstring(defaultValue)));
}

bool WriteUpdateAllFieldsSetting(int value) {
    return RegWriteAppString(L"UpdateCitationSet", L"UpdateAllFields", std::to_wstring(value));
}

bool WriteShowCompareDlgSetting(int value) {
    return RegWriteAppString(L"UpdateCitationSet", L"ShowCompareDlg", std::to_wstring(value));
}
