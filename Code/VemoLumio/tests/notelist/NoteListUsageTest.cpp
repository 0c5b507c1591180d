// The usage records of the note lists reach the web service through the web-access program.
#include "Code/VemoLumio/tests/notelist/NoteListFixture.h"
#include "tests/harness/CloudGateProcess.h"
#include "tests/webservice/CloudGateWebDouble.h"

namespace notelist_test {
namespace {

class NoteListUsage : public NoteListVault {};

TEST_F(NoteListUsage, TimeAndStarNodesSendTheirUsageRecords) {
    const std::wstring unit = rv::SeedUnit(sb(), kUser, L"单元");
    const std::wstring a = AddNote(unit, L"甲");
    vemo::test::CloudGateWebDouble web;
    web.Install();
    vault.ReleaseCloudGateStandIn();
    cloudgate::test::CloudGateProgram gate;
    ASSERT_TRUE(gate.Started());
    ASSERT_TRUE(gate.WaitReady());
    View::CViewNoteList::SetDateRangeAnswerForTests(L"2020-01-01", L"2030-12-31");
    View::CViewNoteList& v = NewView();
    for (int kind : {13, 14, 15, 17, 18}) ASSERT_EQ(v.ShowItem(Item(kind, unit), 0), 0);
    // Starring sends its record with the note; taking the star away sends none.
    ASSERT_EQ(v.ShowItem(Item(5, unit), 0), 0);
    v.ToggleStar(v.ItemOfNote(a));
    v.ToggleStar(v.ItemOfNote(a));
    View::CViewNoteList::SetDateRangeAnswerForTests(L"", L"");
    auto sent = [&](const std::string& body) {
        int n = 0;
        for (const auto& r : web.RequestsTo("/PelagoAction"))
            if (r.body.find(body) != std::string::npos) ++n;
        return n;
    };
    for (int code = 605; code <= 609; ++code)
        EXPECT_TRUE(cloudgate::test::Eventually([&] { return sent("opr=" + std::to_string(code) + "&obj=" + U(unit)) == 1; }))
            << code;
    EXPECT_TRUE(cloudgate::test::Eventually([&] { return sent("opr=602&obj=" + U(a)) == 1; }));
    EXPECT_EQ(sent("opr=602"), 1);
}

}  // namespace
}  // namespace notelist_test
