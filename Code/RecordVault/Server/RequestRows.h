#pragma once
// Rows of the request table for the requests of one shape: read the arguments in request
// order, make one storage call with them and, when it returns 0, reply what it filled in.
//
//   {VaultRequest::GetTrashNum, Shaped<&DBClient::GetTrashNum, WsArg, WsArg>}
//
// The call's first parameter is its output, handed in as a fresh value (a record as a new
// default record). The readers name the request's arguments in request order; the call takes
// the values they give in that order behind the output. WsArg, I32Arg and WsListArg read a ws,
// an i32 and a list of ws; Skip<R> reads an argument the call does not take; Fixed<V> passes V
// and reads nothing. A call that takes the values in another order names it:
// ShapedAs<Call, Order<2, 1, 0>, ...> passes the third value first, and so on.
// Done<Call, ...> is the same for a call without output, which replies nothing.
//
// The reply, written only when the call returns 0 (a failed call leaves the reply without
// outputs), follows from the output's type:
//   int, unsigned            i32
//   wide string              ws
//   record (shared_ptr)      the record; nothing when the call left the pointer empty
//   list of records, of ws   the list (RequestCodecs.h)
//   map                      the map (RequestCodecs.h)
// The request's result is the call's. Every argument is read before the call, so a short
// request throws the record stream's 242 and calls nothing.
//
// Handlers of any form are plugged from a table of rows with PlugRows.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "Code/RecordVault/Server/RequestCodecs.h"
#include "Code/RecordVault/Server/RequestTable.h"
#include "Code/RecordVault/Storage/DBClient.h"
#include "Common/Stream/RecordCodec.h"

namespace request_rows {

// ---- argument readers: what each reads, as the tuple of what the call gets -------------------

struct WsArg {
    static std::tuple<std::wstring> Take(CRequestContext& rq) { return {rq.Ws()}; }
};
struct I32Arg {
    static std::tuple<int32_t> Take(CRequestContext& rq) { return {rq.I32()}; }
};
struct WsListArg {
    static std::tuple<std::vector<std::wstring>> Take(CRequestContext& rq) { return {rq.WsList()}; }
};
template <class Reader>
struct Skip {
    static std::tuple<> Take(CRequestContext& rq) {
        Reader::Take(rq);
        return {};
    }
};
template <int Value>
struct Fixed {
    static std::tuple<int> Take(CRequestContext&) { return {Value}; }
};

// The values of the readers, read in their order (a braced list is evaluated left to right).
template <class... Readers>
auto ReadArgs(CRequestContext& rq) {
    std::tuple<decltype(Readers::Take(rq))...> parts{Readers::Take(rq)...};
    return std::apply([](auto&&... part) { return std::tuple_cat(std::move(part)...); }, std::move(parts));
}

// ---- outputs ------------------------------------------------------------------------------

template <class Call>
struct CallOutput;
template <class Out, class... Params>
struct CallOutput<int (DBClient::*)(Out, Params...)> {
    using Type = std::remove_cvref_t<Out>;
};

// The output handed to the call: a new default record, or an empty value.
template <class T>
struct Fresh {
    static T Make() { return T{}; }
};
template <class T>
struct Fresh<std::shared_ptr<T>> {
    static std::shared_ptr<T> Make() { return std::make_shared<T>(); }
};

inline void WriteOutput(CMsgBuffer& reply, int value) { reply.WriteInt32(value); }
inline void WriteOutput(CMsgBuffer& reply, unsigned value) { reply.WriteInt32(static_cast<int32_t>(value)); }
inline void WriteOutput(CMsgBuffer& reply, const std::wstring& value) { reply.WriteString(value); }
inline void WriteOutput(CMsgBuffer& reply, const std::vector<std::wstring>& values) { WriteVector(reply, values); }
template <class T>
void WriteOutput(CMsgBuffer& reply, const std::shared_ptr<T>& record) {
    if (record) WriteRecord(reply, *record);
}
template <class T>
void WriteOutput(CMsgBuffer& reply, const std::vector<std::shared_ptr<T>>& records) {
    WriteRecordVector(reply, records);
}
template <class K, class V>
void WriteOutput(CMsgBuffer& reply, const std::map<K, V>& map) {
    WriteMap(reply, map);
}

// ---- the rows -------------------------------------------------------------------------------

template <size_t... Positions>
using Order = std::index_sequence<Positions...>;

template <auto Call, class Out, class Args, size_t... P>
int CallWith(Out& out, Args& args, std::index_sequence<P...>) {
    return (DBClient::Instance()->*Call)(out, std::get<P>(args)...);
}

template <auto Call, class Positions, class... Readers>
int ShapedAs(CRequestContext& rq) {
    auto args = ReadArgs<Readers...>(rq);
    auto out = Fresh<typename CallOutput<decltype(Call)>::Type>::Make();
    int rc = CallWith<Call>(out, args, Positions{});
    if (rc == 0) WriteOutput(rq.reply, out);
    return rc;
}

template <auto Call, class... Readers>
int Shaped(CRequestContext& rq) {
    using Args = decltype(ReadArgs<Readers...>(rq));
    return ShapedAs<Call, std::make_index_sequence<std::tuple_size_v<Args>>, Readers...>(rq);
}

template <auto Call, class... Readers>
int Done(CRequestContext& rq) {
    auto args = ReadArgs<Readers...>(rq);
    return std::apply([](auto&... value) { return (DBClient::Instance()->*Call)(value...); }, args);
}

// ---- plugging --------------------------------------------------------------------------------

struct SRequestRow {
    VaultRequest request;
    int (*handler)(CRequestContext&);
};

// Plugs every row; false when one did not fit its slot (the others are plugged still).
template <size_t N>
bool PlugRows(CRequestTable& table, const SRequestRow (&rows)[N]) {
    bool ok = true;
    for (const SRequestRow& row : rows) ok &= table.Plug(row.request, row.handler);
    return ok;
}

}  // namespace request_rows
