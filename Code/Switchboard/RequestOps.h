#pragma once
// Small pieces shared by the request operations: writers of the list arguments and readers
// that decode outputs into copies and hand them over only when the whole reply was read, so a
// short reply leaves the caller's outputs as they were.

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Common/Stream/CMsgBuffer.h"
#include "Common/Stream/RecordCodec.h"
#include "Header/Switchboard/ISwitchboard.h"

namespace switchboard {

using Reader = std::function<void(CMsgBuffer&)>;

inline CMsgBuffer& WriteStrings(CMsgBuffer& b, const std::vector<std::wstring>& v) {
    b.WriteInt32(static_cast<int32_t>(v.size()));
    for (const auto& s : v) b.WriteString(s);
    return b;
}

inline void ReadStrings(CMsgBuffer& b, std::vector<std::wstring>& v) {
    ReadList(b, v, ListCount::Signed, 4, [&](std::wstring& s) { b.ReadString(s); });
}

inline void ReadLabelMap(CMsgBuffer& b, NoteLabelMap& m) {
    m.clear();
    int32_t n = b.ReadInt32();
    for (int32_t i = 0; i < n; ++i) {
        std::wstring key;
        b.ReadString(key);
        std::set<std::wstring> labels;
        ReadStringMap(b, labels);
        m[key] = std::move(labels);
    }
}

inline void ReadTitleMap(CMsgBuffer& b, LiteratureTitleMap& m) {
    m.clear();
    int32_t n = b.ReadInt32();
    for (int32_t i = 0; i < n; ++i) {
        std::wstring key, value;
        b.ReadString(key).ReadString(value);
        m[key] = std::move(value);
    }
}

// One record, decoded over (a copy of) the record the caller holds.
template <class T>
Reader IntoRecord(std::shared_ptr<T>& out) {
    return [&out](CMsgBuffer& b) {
        T rec = out ? *out : T{};
        ReadRecord(b, rec);
        if (!out) out = std::make_shared<T>();
        *out = std::move(rec);
    };
}

template <class T>
Reader IntoList(std::vector<std::shared_ptr<T>>& out) {
    return [&out](CMsgBuffer& b) {
        std::vector<std::shared_ptr<T>> v;
        ReadRecordVector(b, v);
        out = std::move(v);
    };
}

inline Reader IntoInt(int& out) {
    return [&out](CMsgBuffer& b) { out = b.ReadInt32(); };
}

inline Reader IntoString(std::wstring& out) {
    return [&out](CMsgBuffer& b) {
        std::wstring s;
        b.ReadString(s);
        out = std::move(s);
    };
}

inline Reader IntoStrings(std::vector<std::wstring>& out) {
    return [&out](CMsgBuffer& b) {
        std::vector<std::wstring> v;
        ReadStrings(b, v);
        out = std::move(v);
    };
}

// Records, then the label map and the title map of a grouped note answer.
template <class T>
Reader IntoGrouped(std::vector<std::shared_ptr<T>>& out, NoteLabelMap& labels, LiteratureTitleMap& titles) {
    return [&out, &labels, &titles](CMsgBuffer& b) {
        std::vector<std::shared_ptr<T>> v;
        NoteLabelMap l;
        LiteratureTitleMap t;
        ReadRecordVector(b, v);
        ReadLabelMap(b, l);
        ReadTitleMap(b, t);
        out = std::move(v);
        labels = std::move(l);
        titles = std::move(t);
    };
}

// Sets the thread's last error to `code` and returns it (a refusal before any request).
int Refuse(int code);

}  // namespace switchboard
