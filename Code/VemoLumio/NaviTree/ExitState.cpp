/*
 * Turns a tree node's record into one registry string and back. Writing runs from the record
 * through XML, UTF-8 and base64 to the shared shift; reading undoes these steps in reverse and
 * stops at the first that fails. The user's name selects the registry section, so writer and
 * reader must pass the same one.
 */
#include "Code/VemoLumio/NaviTree/ExitState.h"

#include <cstdlib>
#include <string_view>

#include "Code/VemoLumio/Settings/AppSettings.h"
#include "Common/Log/CxLog.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/System/Base64.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Xml/Markup.h"

namespace {

constexpr wchar_t kValue[] = L"ExitState";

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
        // Each search starts again at the first child, so the order of the elements does not
        // matter.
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
        // A type such as "2x", where end stops at the x, or one outside 0 to eItemMindMap keeps
        // the caller's nType; the other fields are still taken.
        if (end && !*end && v >= 0 && v <= eItemMindMap) read.nType = static_cast<int>(v);
    }
    item = read;
    return true;
}

std::wstring EncodeExitState(const SItemData& item) {
    const std::string text = vemo::platform::Base64Encode(vemo::text::WideToUtf8(BuildExitStateXml(item)));
    // Base64 text is plain ASCII, so widening it one character at a time is exact.
    return vemo::switchboard::ShiftScramble(std::wstring(text.begin(), text.end()));
}

std::wstring DecodeExitStateXml(const std::wstring& stored) {
    if (stored.empty() || stored.size() > kMaxExitStateChars) return {};
    const std::wstring plain = vemo::switchboard::ShiftUnscramble(stored);
    std::string ascii;
    ascii.reserve(plain.size());
    for (wchar_t c : plain) {
        // Checked before the narrowing cast, which would otherwise turn 0x0141 into 0x41, a valid
        // base64 letter.
        if (c <= 0 || c >= 0x80) return {};
        ascii += static_cast<char>(c);
    }
    std::string bytes;
    if (!vemo::platform::Base64DecodeStrict(ascii, bytes)) return {};
    const std::wstring xml = vemo::text::Utf8ToWide(bytes);
    // Converting back exposes malformed input, because the bytes then differ from those that were
    // decoded.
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
