#include "Code/VemoLumio/NaviTree/ExitState.h"

#include <boost/archive/iterators/base64_from_binary.hpp>
#include <boost/archive/iterators/binary_from_base64.hpp>
#include <boost/archive/iterators/transform_width.hpp>

#include <cstdlib>
#include <exception>
#include <string_view>

#include "Code/VemoLumio/Settings/AppSettings.h"
#include "Common/Log/CxLog.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Xml/Markup.h"

namespace {

namespace bi = boost::archive::iterators;
using ToBase64 = bi::base64_from_binary<bi::transform_width<std::string::const_iterator, 6, 8>>;
using FromBase64 = bi::transform_width<bi::binary_from_base64<std::string::const_iterator>, 8, 6>;

constexpr wchar_t kValue[] = L"ExitState";

std::string Base64(const std::string& bytes) {
    std::string out(ToBase64(bytes.begin()), ToBase64(bytes.end()));
    out.append((3 - bytes.size() % 3) % 3, '=');
    return out;
}

bool IsBase64Char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// Strict: a multiple of 4 characters of the alphabet, at most two '=' at the end.
bool FromBase64Text(const std::string& text, std::string& bytes) {
    if (text.empty() || text.size() % 4) return false;
    size_t pad = 0;
    while (pad < 2 && text[text.size() - 1 - pad] == '=') ++pad;
    for (size_t i = 0; i + pad < text.size(); ++i)
        if (!IsBase64Char(text[i])) return false;
    std::string body = text.substr(0, text.size() - pad);
    body.append(pad, 'A');
    try {
        bytes.assign(FromBase64(body.cbegin()), FromBase64(body.cend()));
    } catch (const std::exception& e) {
        // The decoder's dataflow_exception (or no memory for the bytes): the stored state is
        // unreadable, and the program starts without reopening it, as when none is stored.
        CXLOG_WARN(L"the stored exit state is no base64 text (%hs); it is not reopened", e.what());
        return false;
    }
    bytes.resize(bytes.size() - pad);
    return true;
}

}  // namespace

std::wstring ExitStateSection(const std::wstring& user) {
    return user.empty() ? std::wstring(L"LocalExitSet") : L"SyncroSet\\" + user;
}

std::wstring BuildExitStateXml(const SItemData& item) {
    CMarkup xml;
    xml.AddElem(L"ExitState");
    xml.IntoElem();
    xml.AddElem(L"VunUid", item.sVunGuid.c_str());
    xml.AddElem(L"Type", std::to_wstring(item.nType).c_str());
    xml.AddElem(L"ID", item.sObjGuid.c_str());
    xml.AddElem(L"Text", item.sText.c_str());
    xml.OutOfElem();
    return xml.GetDoc();
}

bool ParseExitStateXml(const std::wstring& xml, SItemData& item) {
    CMarkup doc;
    if (!doc.SetDoc(xml.c_str()) || !doc.FindElem(L"ExitState")) return false;
    doc.IntoElem();
    SItemData read = item;
    auto field = [&](const wchar_t* name, std::wstring& out) {
        doc.ResetMainPos();
        if (doc.FindElem(name)) out = doc.GetData();
    };
    field(L"VunUid", read.sVunGuid);
    field(L"ID", read.sObjGuid);
    field(L"Text", read.sText);
    std::wstring type;
    field(L"Type", type);
    if (!type.empty()) {
        wchar_t* end = nullptr;
        const long v = std::wcstol(type.c_str(), &end, 10);
        if (end && !*end && v >= 0 && v <= eItemMindMap) read.nType = static_cast<int>(v);
    }
    item = read;
    return true;
}

std::wstring EncodeExitState(const SItemData& item) {
    const std::string text = Base64(vemo::text::WideToUtf8(BuildExitStateXml(item)));
    return vemo::switchboard::ShiftScramble(std::wstring(text.begin(), text.end()));
}

std::wstring DecodeExitStateXml(const std::wstring& stored) {
    if (stored.empty() || stored.size() > kMaxExitStateChars) return {};
    const std::wstring plain = vemo::switchboard::ShiftUnscramble(stored);
    std::string ascii;
    ascii.reserve(plain.size());
    for (wchar_t c : plain) {
        if (c <= 0 || c >= 0x80) return {};
        ascii += static_cast<char>(c);
    }
    std::string bytes;
    if (!FromBase64Text(ascii, bytes)) return {};
    const std::wstring xml = vemo::text::Utf8ToWide(bytes);
    if (vemo::text::WideToUtf8(xml) != bytes) return {};  // not UTF-8
    return xml;
}

bool DecodeExitState(const std::wstring& stored, SItemData& item) {
    const std::wstring xml = DecodeExitStateXml(stored);
    return !xml.empty() && ParseExitStateXml(xml, item);
}

bool WriteExitState(const std::wstring& user, const SItemData& item) {
    return RegWriteAppString(ExitStateSection(user).c_str(), kValue, EncodeExitState(item).c_str());
}

std::wstring ReadStoredExitState(const std::wstring& user) {
    return RegReadAppString(ExitStateSection(user).c_str(), kValue, L"");
}
