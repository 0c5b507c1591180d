// The request table against the list of requests: one entry per served request of the list,
// in its order and with its notice, no entry outside it, and a handler in every slot once the
// handlers are plugged (but for the web sync requests, whose handlers this build lacks).

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Code/RecordVault/Server/RequestHandlers.h"
#include "Code/RecordVault/Server/RequestTable.h"

namespace {

TEST(RequestTable, HoldsEveryServedRequestOfTheListAndNothingElse) {
    const CRequestTable& table = CRequestTable::Instance();
    size_t next = 0;
    for (const SVaultRequestRow& row : kVaultRequests) {
        SCOPED_TRACE(row.name);
        const SRequestEntry* entry = table.Find(row.Id());
        if (!row.IsServed()) {
            EXPECT_EQ(entry, nullptr);
            continue;
        }
        ASSERT_NE(entry, nullptr);
        ASSERT_LT(next, table.Entries().size());
        EXPECT_EQ(entry, &table.Entries()[next]) << "the entries follow the list";
        ++next;
        EXPECT_EQ(entry->id, row.Id());
        EXPECT_EQ(entry->request, row.request);
        EXPECT_EQ(entry->notice, row.notice);
        EXPECT_STREQ(entry->name, row.name);
    }
    EXPECT_EQ(next, table.Entries().size()) << "an entry outside the list";

    // Ids around and between the listed ones have no entry.
    for (int32_t id = 9990; id < 10240; ++id)
        if (!FindVaultRequest(id)) EXPECT_EQ(table.Find(id), nullptr) << id;
    EXPECT_EQ(table.Find(-1), nullptr);
    EXPECT_EQ(table.Find(0x7FFFFFFF), nullptr);
}

TEST(RequestTable, EveryServedRequestGetsItsHandler) {
    ASSERT_TRUE(PlugRequestHandlers());
    for (const SRequestEntry& e : CRequestTable::Instance().Entries()) EXPECT_TRUE(e.HasHandler()) << e.name;
}

TEST(RequestTable, PlugRefusesARequestTheServerDoesNotServe) {
    CRequestTable& table = CRequestTable::Instance();
    EXPECT_FALSE(table.Plug(VaultRequest::TestConnect, [](CRequestContext&) { return 0; }));
    EXPECT_FALSE(table.Plug(VaultRequest::Reserved10013, [](CRequestContext&) { return 0; }));
    EXPECT_EQ(table.Find(VaultRequestId(VaultRequest::TestConnect)), nullptr);
}

}  // namespace
