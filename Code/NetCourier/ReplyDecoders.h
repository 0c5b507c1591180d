#pragma once
// Decoders of reply outputs beyond the records' own codecs (Common/Stream/WebRecords.h: a
// record is decoded over the caller's record; a vector of records is emptied, then one new
// default record is appended per element). All run on the receive thread under the pending
// lock and throw the record stream's read error when the reply ends early.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Common/Stream/CMsgBuffer.h"
#include "Common/Stream/WebRecords.h"

// A vector of wide strings: emptied, then the counted strings appended.
inline void ReadWideStringVector(CMsgBuffer& b, std::vector<std::wstring>& out) {
    ReadList(b, out, ListCount::Signed, 4, [&](std::wstring& s) { b.ReadString(s); });
}

// A set of wide strings: the counted strings inserted (the set is not emptied).
inline void ReadWideStringSet(CMsgBuffer& b, std::set<std::wstring>& out) {
    for (int32_t n = b.ReadInt32(); n > 0; --n) {
        std::wstring s;
        b.ReadString(s);
        out.insert(std::move(s));
    }
}

// Records by key: the map is not emptied; each named entry is found or inserted, given a new
// default record when it holds none, and decoded over its record. Entries the reply does not
// name stay as they were.
inline void ReadLiteratureMap(CMsgBuffer& b, std::map<std::wstring, std::shared_ptr<SLiteratureInfo>>& out) {
    for (int32_t n = b.ReadInt32(); n > 0; --n) {
        std::wstring key;
        b.ReadString(key);
        auto& rec = out[key];
        if (!rec) rec = std::make_shared<SLiteratureInfo>();
        ReadLiteratureInfoWeb(b, *rec);
    }
}
