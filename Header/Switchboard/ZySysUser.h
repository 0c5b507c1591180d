#pragma once
// The current user of the process. The main program sets it after a login and stores the
// name, shifted by ShiftScramble, as the registry value "SyncroName" of the product's
// SyncroSet key; every other process reads that value afresh on each GetUser.

#include <cstdint>
#include <mutex>
#include <string>

#include "Header/Switchboard/SwitchboardExport.h"

namespace vemo::switchboard {

// The character shift of stored names and scrambled settings: character i is moved by
// start + i, within kShiftModulus (every code point), so every text comes back unchanged.
// Names (the login name, the proxy host, port and user, the download account) start at
// kShiftStart; the scrambled settings that are no names (the knowledge display list, the
// download counter) at kSecretShiftStart.
constexpr int32_t kShiftStart = 3;
constexpr int32_t kSecretShiftStart = 7;
constexpr int32_t kShiftModulus = 0x110000;

inline std::wstring ShiftScramble(const std::wstring& name, int32_t start = kShiftStart) {
    std::wstring out(name);
    int32_t shift = start % kShiftModulus;
    for (auto& c : out) {
        int32_t v = static_cast<int32_t>(static_cast<uint32_t>(c) % kShiftModulus);
        c = static_cast<wchar_t>((v + shift) % kShiftModulus);
        shift = (shift + 1) % kShiftModulus;
    }
    return out;
}

inline std::wstring ShiftUnscramble(const std::wstring& stored, int32_t start = kShiftStart) {
    std::wstring out(stored);
    int32_t shift = start % kShiftModulus;
    for (auto& c : out) {
        int32_t v = static_cast<int32_t>(static_cast<uint32_t>(c) % kShiftModulus) - shift;
        if (v < 0) v += kShiftModulus;
        c = static_cast<wchar_t>(v);
        shift = (shift + 1) % kShiftModulus;
    }
    return out;
}

// The earlier shift of stored texts: unit k moves by start + k within 1..255 (units above
// U+00FF do not come back). Still read wherever such a value may be left over, and kept for
// the values whose readers expect it; the text is cut at its first zero after the change.
enum class LegacyShift { Store, Read };
inline void LegacyShiftScramble(std::wstring& text, int32_t start, LegacyShift direction) {
    for (size_t k = 0; k < text.size(); ++k) {
        int32_t s = start + static_cast<int32_t>(k);
        int32_t v = static_cast<int32_t>(static_cast<uint16_t>(text[k]));
        if (direction == LegacyShift::Store) {
            v += s;
            if (v > 255) v -= 255;
        } else {
            v -= s;
            if (v < 0) v += 255;
        }
        text[k] = static_cast<wchar_t>(static_cast<uint16_t>(v));
    }
    size_t zero = text.find(L'\0');
    if (zero != std::wstring::npos) text.resize(zero);
}

}  // namespace vemo::switchboard

class SWITCHBOARD_API ZySysUser {
public:
    static ZySysUser& Instance();

    ZySysUser(const ZySysUser& other);
    ZySysUser& operator=(const ZySysUser& other);
    ~ZySysUser();

    // The main program: the stored name. Any other process: "SyncroName" read afresh.
    std::wstring GetUser();
    // Replaces the stored name (what GetUser returns only in the main program); a new name
    // drops the user id kept for the old one.
    void SetUser(const std::wstring& user);
    // The web service's user id of the signed-in account, as the process's sign-in learnt it
    // (empty when none did); kept in this process only, never stored.
    std::wstring GetUserId();
    void SetUserId(const std::wstring& userId);

private:
    ZySysUser();

    mutable std::mutex m_lock;
    std::wstring m_user;
    int32_t m_mainProgram = 0;
    std::wstring m_userId;
};
