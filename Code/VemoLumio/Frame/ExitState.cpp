#include "Code/VemoLumio/Frame/ExitState.h"

#include "Code/VemoLumio/Settings/AppSettings.h"
#include "Common/Stream/Base64.h"
#include "Header/Switchboard/ZySysUser.h"
#include "Platform/Text/Unicode.h"
#include "Platform/Xml/Markup.h"

namespace {

std::string WithoutLineBreaks(std::string text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != '\r' && c != '\n') out += c;
    return out;
}

}  // namespace

std::wstring EncodeExitState(const SExitState& state) {
    CMarkup xml;
    xml.AddElem(L"ExitState");
    xml.IntoElem();
    xml.AddElem(L"VunUid", state.vunGuid.c_str());
    xml.AddElem(L"Type", state.type);
    xml.AddElem(L"ID", state.objGuid.c_str());
    xml.AddElem(L"Text", state.text.c_str());
    xml.OutOfElem();
    const std::string utf8 = vemo::text::WideToUtf8(xml.GetDoc());
    const std::string base64 =
        WithoutLineBreaks(Base64Encode(reinterpret_cast<const BYTE*>(utf8.data()), utf8.size()));
    return vemo::switchboard::ShiftScramble(vemo::text::Utf8ToWide(base64));
}

bool DecodeExitState(const std::wstring& stored, SExitState& state) {
    if (stored.empty()) return false;
    const std::string base64 = vemo::text::WideToUtf8(vemo::switchboard::ShiftUnscramble(stored));
    for (char c : base64)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '/' || c == '=')) return false;
    size_t count = 0;
    const std::string utf8 = Base64Decode(base64.data(), base64.size(), count);
    CMarkup xml;
    if (!xml.SetDoc(vemo::text::Utf8ToWide(utf8.substr(0, count)).c_str()) || !xml.FindElem(L"ExitState"))
        return false;
    xml.IntoElem();
    SExitState read;
    if (xml.FindElem(L"VunUid")) read.vunGuid = xml.GetData();
    xml.ResetMainPos();
    if (!xml.FindElem(L"Type")) return false;
    const std::wstring type = xml.GetData();
    wchar_t* end = nullptr;
    read.type = static_cast<int>(std::wcstol(type.c_str(), &end, 10));
    if (type.empty() || *end) return false;
    xml.ResetMainPos();
    if (xml.FindElem(L"ID")) read.objGuid = xml.GetData();
    xml.ResetMainPos();
    if (xml.FindElem(L"Text")) read.text = xml.GetData();
    state = read;
    return true;
}

std::wstring ExitStateSection(const std::wstring& user) {
    return user.empty() ? std::wstring(L"LocalExitSet") : L"SyncroSet\\" + user;
}

void SaveExitStateText(const std::wstring& user, const std::wstring& stored) {
    RegWriteAppString(ExitStateSection(user).c_str(), L"ExitState", stored.c_str());
}

std::wstring ReadExitStateText(const std::wstring& user) {
    return RegReadAppString(ExitStateSection(user).c_str(), L"ExitState", L"");
}
