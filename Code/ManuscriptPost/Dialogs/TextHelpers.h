#pragma once
// Text helpers of the submission dialogs: pinyin initials of a journal name, the split of a
// wide text into words and an ASCII-only lower-casing.
//
// Contract:
//  - GetPinyinInitials takes and gives GBK bytes, whatever the ANSI code page is: one upper-case
//    initial per GB2312 Chinese character ("[" for a level-2 character without one), a name
//    beginning with 重庆 or 厦门 starts with "CQ" or "XM"; every other byte is copied. Any byte
//    from 0x81 up leads a two-byte character, so a GBK character outside GB2312 is copied
//    whole and never shifts the pairing of what follows.
//  - SplitWideString clears `out` and appends the non-empty parts between delimiters.
//  - ToLowerAscii changes only 'A' to 'Z'.

#include <string>
#include <vector>

std::string GetPinyinInitials(const std::string& gbk);
void SplitWideString(std::vector<std::wstring>& out, const std::wstring& text, const std::wstring& delimiters);
void ToLowerAscii(std::wstring& text);

// The pinyin initials of a UTF-8 (ANSI) text, given back in UTF-8: the text goes through GBK.
std::string PinyinInitialsOfAnsi(const std::string& text);

extern const char kPinyinLevel2Initials[3009];
