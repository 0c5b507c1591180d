#pragma once
// The fixture of the library tests: the data server of the test's root with a client of kind 1
// (the main program) and one of kind 2 (the Word add-in) connected, an account of the test's
// own, and the small records and helpers the tests build their requests from.

#include <mysql.h>
#include <signal.h>

#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

#include "Code/RecordVault/Server/tests/support/InDatabase.h"
#include "Code/RecordVault/Server/tests/support/RequestPeer.h"
#include "Code/RecordVault/Server/tests/support/ServerFixture.h"
#include "Code/RecordVault/Storage/StorageInternal.h"
#include "Header/Records/SharedRecords.h"

namespace recordvault_test {

inline constexpr int32_t kLiteratureExists = 0x20001F4A;

inline std::string Utf8(const std::wstring& s) { return WideToUtf8(s); }

inline SVunInfo Unit(const std::wstring& name) {
    SVunInfo u;
    u.nMask = -1;
    u.sVunName = name;
    return u;
}

inline SLiteratureFolder Folder(const std::wstring& name, const std::wstring& parent) {
    SLiteratureFolder f;
    f.nMask = -1;
    f.sCategoryName = name;
    f.sParentGuid = parent;
    return f;
}

inline SLiteratureInfo Literature(const std::wstring& title, const std::wstring& doi) {
    SLiteratureInfo l;
    l.sTitle = title;
    l.sAuthors = L"作者甲";
    l.sStyle = L"1";
    l.sDOI = doi;
    return l;
}

// The task rows of the user in queue order: operation, table, object key.
using TaskRow = std::tuple<int, std::string, std::string>;

inline std::vector<TaskRow> Tasks(const std::wstring& user) {
    std::vector<TaskRow> rows;
    std::string text = InDatabase([&](DBClient* db) {
        MYSQL* conn = db->GetConnect();
        std::string out;
        MYSQL_RES* res = nullptr;
        unsigned err = 0;
        if (storage_detail::QueryStore(conn,
                                       Sql(L"select operation_type, table_name, guid from task where user_id = ") +
                                           Sql::Text(conn, user) + L" order by task_id",
                                       res, err) == 0) {
            storage_detail::ResultSet rs(res);
            while (rs.Next()) out += rs.Bytes(0) + "|" + rs.Bytes(1) + "|" + rs.Bytes(2) + "\n";
        }
        db->ReleaseConnect(conn);
        return out;
    });
    size_t at = 0;
    for (size_t nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1) {
        std::string line = text.substr(at, nl - at);
        size_t a = line.find('|'), b = line.find('|', a + 1);
        if (a == std::string::npos || b == std::string::npos) continue;
        rows.emplace_back(std::stoi(line.substr(0, a)), line.substr(a + 1, b - a - 1), line.substr(b + 1));
    }
    return rows;
}

// A one-page PDF whose information dictionary names its DOI.
inline std::string PdfWithDoi(const std::string& doi) {
    const std::string objs[] = {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >>",
                                "<< /Title (Doc) /doi (" + doi + ") >>"};
    std::string pdf = "%PDF-1.4\n";
    std::vector<size_t> at;
    for (int i = 0; i < 4; ++i) {
        at.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objs[i] + "\nendobj\n";
    }
    const size_t xref = pdf.size();
    pdf += "xref\n0 5\n0000000000 65535 f \n";
    for (size_t off : at) {
        char line[24];
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", off);
        pdf += line;
    }
    return pdf + "trailer\n<< /Size 5 /Root 1 0 R /Info 4 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
}

class LibraryRequests : public QuickServerTest {
protected:
    void SetUp() override {
        QuickServerTest::SetUp();
        // One account per test: tests run in one process share the root.
        const char* name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        user = L"reader-" + Utf8ToWide(name);
        ASSERT_TRUE(StartServer(server));
        ASSERT_TRUE(Connect(main.Client()));
        ASSERT_TRUE(Connect(word.Client()));
        // Both kinds are recorded on their connections, so each gets the notices.
        ASSERT_TRUE(word.NothingWaiting());
        ASSERT_TRUE(main.NothingWaiting());
    }

    // How the fixture's server starts (a fixture may start it elsewhere, e.g. on a small disk).
    virtual ::testing::AssertionResult StartServer(ChildProcess& p) { return StartReady(p); }

    void StopServer() {
        main.Client().Close();
        word.Client().Close();
        server.Signal(SIGTERM);
        ASSERT_NE(server.Wait(kDeadline), -1);
    }

    // A request of the main program whose notice reaches it after its reply and reaches the
    // add-in too; the add-in's copy is returned.
    SFrame ChangeSeenByBoth(int32_t id, const Args& args, int32_t noticeId, SFrame* reply = nullptr,
                            int32_t result = 0) {
        SFrame r = main.Call(id, args);
        EXPECT_TRUE(main.early.empty()) << "a frame came before the reply to " << id;
        EXPECT_EQ(r.result, result) << id;
        if (reply) *reply = r;
        SFrame own, other;
        EXPECT_TRUE(main.NextNotice(noticeId, main.LastSequence(), &own));
        EXPECT_TRUE(word.NextNotice(noticeId, main.LastSequence(), &other));
        EXPECT_EQ(own.body, other.body);
        return other;
    }

    std::wstring AddUnit(const std::wstring& name) {
        SFrame r = main.Call(10009, Args().Rec(Unit(name)).Ws(user).I32(0).I32(0));
        EXPECT_EQ(r.result, 0);
        return Body(r.body).Rec<SVunInfo>().sVunGuid;
    }

    std::wstring AddFolder(const std::wstring& unit, const std::wstring& name, const std::wstring& parent) {
        SFrame r = main.Call(10022, Args().Rec(Folder(name, parent)).Ws(unit).Ws(user).I32(0));
        EXPECT_EQ(r.result, 0);
        return Body(r.body).Rec<SLiteratureFolder>().sCategoryGuid;
    }

    // `count` records added to the folder, titled and with DOIs from the two texts and their
    // numbers; their keys.
    std::vector<std::wstring> AddRecords(const std::wstring& unit, const std::wstring& folder, const std::wstring& title,
                                         const std::wstring& doi, int count) {
        std::vector<std::wstring> keys;
        for (int i = 0; i < count; ++i) {
            SFrame r = main.Call(10041, Args().Rec(Literature(title + std::to_wstring(i), doi + std::to_wstring(i)))
                                            .Ws(unit).Ws(user).Ws(folder).I32(0).I32(0));
            EXPECT_EQ(r.result, 0);
            keys.push_back(Body(r.body).Rec<SLiteratureInfo>().sLiterGuid);
        }
        return keys;
    }

    std::wstring user;
    ChildProcess server;
    Peer main{1};
    Peer word{2};
};

}  // namespace recordvault_test
