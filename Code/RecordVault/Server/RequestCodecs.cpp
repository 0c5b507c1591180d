#include "Code/RecordVault/Server/RequestCodecs.h"

#include <algorithm>
#include <utility>

#include "Platform/Text/Unicode.h"

namespace {

// The request lists take their count as unsigned: a negative count is refused as a huge one,
// where the shared records' lists read it as 0 (ListCount in RecordCodec.h).
template <class T, class ReadOne>
CMsgBuffer& ReadElements(CMsgBuffer& buf, std::vector<T>& out, ReadOne readOne) {
    return ReadList(buf, out, ListCount::Unsigned, 4, readOne);  // an int32, or a string's count
}

template <class T>
CMsgBuffer& ReadRecords(CMsgBuffer& buf, std::vector<std::shared_ptr<T>>& out) {
    return ReadRecordList(buf, out, ListCount::Unsigned, MinRecordBytes(static_cast<const T*>(nullptr)),
                          [](CMsgBuffer& b, T& r) { ReadRecord(b, r); });
}

bool NeedsUtf16Order(const std::wstring& s) {
    for (wchar_t c : s)
        if (static_cast<uint32_t>(c) >= 0xD800) return true;
    return false;
}

// The entries of a map in ascending order of their keys' UTF-16 code units (std::map orders
// by code point, which differs only for keys with characters from U+D800 on).
template <class Map>
std::vector<typename Map::const_iterator> KeyOrder(const Map& in) {
    std::vector<typename Map::const_iterator> order;
    order.reserve(in.size());
    bool resort = false;
    for (auto it = in.begin(); it != in.end(); ++it) {
        order.push_back(it);
        resort = resort || NeedsUtf16Order(it->first);
    }
    if (resort) {
        std::vector<std::pair<std::u16string, typename Map::const_iterator>> keyed;
        keyed.reserve(order.size());
        for (auto it : order) keyed.emplace_back(vemo::text::WideToUtf16(it->first), it);
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (size_t i = 0; i < keyed.size(); ++i) order[i] = keyed[i].second;
    }
    return order;
}

template <class Map, class WriteValue>
CMsgBuffer& WriteEntries(CMsgBuffer& buf, const Map& in, WriteValue writeValue) {
    buf.WriteInt32(static_cast<int32_t>(in.size()));
    for (auto it : KeyOrder(in)) {
        buf.WriteString(it->first);
        writeValue(it->second);
    }
    return buf;
}

}  // namespace

#define VEMO_READ_RECORDS(T) \
    CMsgBuffer& ReadVector(CMsgBuffer& buf, std::vector<std::shared_ptr<T>>& out) { return ReadRecords(buf, out); }
VEMO_READ_RECORDS(SCommentInfo)
VEMO_READ_RECORDS(SDownloadInfo)
VEMO_READ_RECORDS(SKnowledgeCategoryInfo)
VEMO_READ_RECORDS(SLibraryChildColumnInfo)
VEMO_READ_RECORDS(SLibraryColumnInfo)
VEMO_READ_RECORDS(SLibraryLabelInfo)
VEMO_READ_RECORDS(SLiteratureInfo)
VEMO_READ_RECORDS(SPushLiterature)
VEMO_READ_RECORDS(SSubjectLibColumnInfo)
VEMO_READ_RECORDS(SViewKnowledgeInfo)
#undef VEMO_READ_RECORDS

CMsgBuffer& ReadVector(CMsgBuffer& buf, std::vector<int32_t>& out) {
    return ReadElements(buf, out, [&](int32_t& v) { v = buf.ReadInt32(); });
}

CMsgBuffer& ReadVector(CMsgBuffer& buf, std::vector<std::wstring>& out) {
    return ReadElements(buf, out, [&](std::wstring& s) { buf.ReadString(s); });
}

#define VEMO_WRITE_RECORDS(T)                                                              \
    CMsgBuffer& WriteVector(CMsgBuffer& buf, const std::vector<std::shared_ptr<T>>& in) { \
        return WriteRecordVector(buf, in);                                                 \
    }
VEMO_WRITE_RECORDS(SVunInfo)
VEMO_WRITE_RECORDS(SClientInfo)
VEMO_WRITE_RECORDS(SCommentInfo)
VEMO_WRITE_RECORDS(SDownloadInfo)
VEMO_WRITE_RECORDS(SFileTransferInfo)
VEMO_WRITE_RECORDS(SKnowledgeCategoryInfo)
VEMO_WRITE_RECORDS(SLabelInfo)
VEMO_WRITE_RECORDS(SLibraryChildColumnInfo)
VEMO_WRITE_RECORDS(SLibraryColumnInfo)
VEMO_WRITE_RECORDS(SLibraryLabelInfo)
VEMO_WRITE_RECORDS(SLiteratureFolder)
VEMO_WRITE_RECORDS(SLiteratureInfo)
VEMO_WRITE_RECORDS(SLiteratureListInfo)
VEMO_WRITE_RECORDS(SLiteratureNotes)
VEMO_WRITE_RECORDS(SLiteratureRelate)
VEMO_WRITE_RECORDS(SPushLiterature)
VEMO_WRITE_RECORDS(SSubjectLibColumnInfo)
VEMO_WRITE_RECORDS(STrash)
VEMO_WRITE_RECORDS(SViewKnowledgeInfo)
#undef VEMO_WRITE_RECORDS

CMsgBuffer& WriteVector(CMsgBuffer& buf, const std::vector<std::wstring>& in) {
    buf.WriteInt32(static_cast<int32_t>(in.size()));
    for (const std::wstring& s : in) buf.WriteString(s);
    return buf;
}

CMsgBuffer& WriteMap(CMsgBuffer& buf, const std::map<std::wstring, std::wstring>& in) {
    return WriteEntries(buf, in, [&](const std::wstring& v) { buf.WriteString(v); });
}

CMsgBuffer& WriteMap(CMsgBuffer& buf, const std::map<std::wstring, std::set<std::wstring>>& in) {
    return WriteEntries(buf, in, [&](const std::set<std::wstring>& v) { WriteStringMap(buf, v); });
}

CMsgBuffer& WriteMap(CMsgBuffer& buf, const std::map<std::wstring, std::shared_ptr<SLiteratureRelate>>& in) {
    return WriteEntries(buf, in, [&](const std::shared_ptr<SLiteratureRelate>& v) {
        if (v) {
            WriteLiteratureRelate(buf, *v);
        } else {
            WriteLiteratureRelate(buf, SLiteratureRelate{});
        }
    });
}

CMsgBuffer& WriteMap(CMsgBuffer& buf, const std::map<std::wstring, SLiteratureRelate>& in) {
    return WriteEntries(buf, in, [&](const SLiteratureRelate& v) { WriteLiteratureRelate(buf, v); });
}
