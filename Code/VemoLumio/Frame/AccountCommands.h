#pragma once
// The main frame's commands around the account, the sync, the settings and the help menu, as
// plain parts the frame's handlers (AccountCommands.cpp) are made of.
//
// - The account drop-down: "重新连接" (only off line), the account item ("切换账号" with a
//   remembered name, else "登录") and "退出账号", opened below the strip's user name.
// - The login of a reconnection is the progress window's (operation 15); LoginRecordOf turns
//   its login result record into the one the verdict reads (the flag, the code, the state and
//   the three texts, the second the error message).
// - ReConnectVerdict turns the bits into what ReConnect shows and leaves: the first of 0x04,
//   0x02, 0x80, 0x08, 0x10, 0x40 decides; 0x04 (or none of them) goes on to 0x20, which
//   puts the account on line; the texts are the program's own.
// - RestartCommandLine: the program file quoted, so that the new instance is started from
//   exactly that file; it gets no handle of this process (no inherited single-instance mutex).

#include <string>
#include <utility>
#include <vector>

#include "Code/VemoLumio/Frame/FrameLayout.h"
#include "Header/Records/SharedRecords.h"
#include "Platform/Windows.h"

namespace account_commands {

enum : UINT {
    kCmdAccount = 0x80CE,    // 切换账号 / 登录
    kCmdLogOut = 0x80D6,     // 退出账号
    kCmdReconnect = 0x80E5,  // 重新连接
    kCmdSync = 0x807E,
    kCmdSystemSetting = 0x8070,
    kCmdDownloadSetting = 0x8068,
    kCmdBackgroundSetting = 0x8045,
    kCmdDownloadManage = 0x8067,
    kCmdFeedback = 0x8071,
    kCmdAbout = 0x8075,
    kCmdHelpCenter = 0x8073,
    kCmdExportLogs = 0x80EE,
};

inline constexpr int kOffLine = 0x20001F87;
inline constexpr wchar_t kOffLineText[] = L"您已处于离线状态";
inline constexpr wchar_t kLoginPrompt[] = L"请使用Vemo个人账号登录";

// The login result record of a reconnection.
struct SLoginRecord {
    int flag = 1;
    int errorCode = 0;
    int state = 0;
    std::wstring texts[3];  // the second is the error message
};

SLoginRecord LoginRecordOf(const SWebApiResult& result);

struct SReconnectVerdict {
    std::wstring message;     // empty: none
    bool signedIn = false;    // m_bSignedIn afterwards
    bool goesOn = false;      // the bits reached the logged-in check
    bool online = false;      // shown on line (m_bOnline 1)
    bool strip = false;       // the strip is told (on line or off line)
};
SReconnectVerdict ReConnectVerdict(int bits, const SLoginRecord& record);

// The drop-down's items in their order.
std::vector<std::pair<UINT, std::wstring>> AccountMenuItems(bool online, const std::wstring& rememberedName);
// Where the drop-down opens, in client coordinates of the frame.
POINT AccountMenuPoint(int clientWidth, const frame_layout::SCaptionButtons& buttons, bool titleBar);

std::wstring RestartCommandLine(const std::wstring& programFile);

}  // namespace account_commands
