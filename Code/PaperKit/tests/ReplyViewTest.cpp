// The comment view: its live path through the test host against the real data server and the
// web-access program with the comment service's double (one comment request per new record
// with a knowledge id), and its content code called directly on its skin window.
#include <gtest/gtest.h>

#include <json/json.h>

#include <filesystem>

#include "Code/PaperKit/ReplyView.h"
#include "Code/PaperKit/tests/PaneFixture.h"
#include "Common/Paths/UserImages.h"
#include "Platform/System/Path.h"
#include "Platform/System/Shell.h"
#include "tests/harness/CloudGateProcess.h"
#include "tests/webservice/CloudGateWebDouble.h"
#include "tests/webservice/DiscoveryDouble.h"

using namespace paperkit_test;

namespace {

// Gives each test one unit with one folder and two records, of which only the first gets a
// knowledge id. Members are destroyed in reverse order, so the web double goes before the
// discovery double whose configuration it was installed with.
class ReplyView : public PaneVault {
protected:
    void SetUp() override {
        // The web-access program that the data server or the pane starts finds the doubles.
        cloudgate::test::UseLogFolder();
        // Installed before Seed, so the doubles are in place before this test makes any data.
        web.Install(discovery.Config());
        Seed(1, 1, 2);
        // A fatal failure inside Seed returns only from Seed itself. Without this check, Unit and
        // Record would go on with data that was not made.
        if (HasFatalFailure()) return;
        unit = Unit();
        withKid = Record(0, 0, 0);
        withoutKid = Record(0, 0, 1);
        // The id holds a blank and a non-ASCII letter, so the test also sees whether it passes
        // through the host's output unchanged.
        SetKnowledgeId(unit, withKid, L"K-77 α");
    }
    vemo::test::DiscoveryDouble discovery;
    vemo::test::CloudGateWebDouble web;
    std::string unit, withKid, withoutKid;
};

// Builds the content from the title, so a row's expected content can be rebuilt from the title
// alone: "第一" gives "第一 的内容 [b]x[/b]". The post time and the relation id are the same for every
// comment.
std::shared_ptr<SCommentInfo> Comment(const std::string& user, const std::string& title, int score,
                                      const std::string& tags, int replies) {
    auto c = std::make_shared<SCommentInfo>();
    c->sUserName = W(user);
    c->sTitle = W(title);
    c->sContent = W(title + " 的内容 [b]x[/b]");
    c->nScore = score;
    c->sTag = W(tags);
    c->nReplayCount = replies;
    c->sPostTime = L"2024-03-05 10:11:12";
    c->sRelationId = L"K-77 α";
    return c;
}

std::wstring Text(const std::shared_ptr<Oru::ICtrlUnit>& c) { return c ? c->GetText() : L"<none>"; }

// Gives null if the parent is null, is not a container or has no such child; dynamic_cast of a
// null pointer is null too.
std::shared_ptr<Oru::ICtrlUnit> In(const std::shared_ptr<Oru::ICtrlUnit>& parent, int id, BOOL direct = FALSE) {
    std::shared_ptr<Oru::ICtrlUnit> out;
    if (auto* box = dynamic_cast<Oru::ICtrlContainer*>(parent.get())) box->FindChild(out, id, direct);
    return out;
}

}  // namespace

TEST(ReplyPraiseRate, TextOfTheRate) {
    // Digits past the second decimal of the percentage are cut: 0.98765 gives 98.76%, where
    // rounding half up would give 98.77%. A zero rate gets a text of its own, and a text that is
    // no number only has the sign added.
    const struct {
        const wchar_t* rate;
        const wchar_t* text;
    } cases[] = {
        {L"0.0", L"暂无"}, {L"1.0", L"100%"}, {L"1", L"100%"}, {L"0.9512", L"95.12%"},
        {L"0.5", L"5%"},   {L"0.123", L"12.3%"}, {L"0.98765", L"98.76%"}, {L"x", L"x%"},
    };
    for (const auto& c : cases) EXPECT_EQ(paperkit::PraiseRateText(c.rate), c.text) << c.rate;
}

TEST_F(ReplyView, OneCommentRequestPerRecordWithAKnowledgeId) {
    // The web-access program of this root in place of the stand-in the data server was given.
    vault.ReleaseCloudGateStandIn();
    cloudgate::test::CloudGateProgram cloudGate;
    // Both checks stop the test here if the program did not come up, so that this does not show
    // later as a missing comment request.
    ASSERT_TRUE(cloudGate.Started());
    ASSERT_TRUE(cloudGate.WaitReady());
    int status = -1;
    std::string out = RunHost({"replies", "--user", kUser, "--unit", unit, "--literature", withKid}, &status);
    ASSERT_EQ(status, 0);
    auto requests = Items(out, "request");
    ASSERT_EQ(requests.size(), 1u) << out;  // the second call with the same keys asks nothing
    // An item keeps its line's tag as field 0, so the values start at field 1.
    EXPECT_EQ(requests[0], (std::vector<std::string>{"request", "GetCommentList", "K-77 α", "1", "50"}));
    EXPECT_EQ(Items(out, "window")[0][1], "none");
    // The request reached the comment service through the web-access program.
    ASSERT_TRUE(discovery.Server().WaitForRequests(1, std::chrono::seconds(30)));
    // Read only after the wait above, as the request passes through another process and may arrive
    // after the host has ended.
    const auto seen = discovery.RequestsTo("/api/comment/getlist");
    ASSERT_EQ(seen.size(), 1u);
    // Only the ASCII part of the id is looked for, so the check does not depend on how the body
    // encodes the rest.
    EXPECT_NE(seen[0].body.find("K-77"), std::string::npos) << seen[0].body;

    // A record without a knowledge id and a record that does not exist both end the host with
    // status 0 and without a request.
    out = RunHost({"replies", "--user", kUser, "--unit", unit, "--literature", withoutKid}, &status);
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(Items(out, "request").empty()) << out;
    out = RunHost({"replies", "--user", kUser, "--unit", unit, "--literature", "0000NOSUCHRECORD"}, &status);
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(Items(out, "request").empty()) << out;
    // The double counts over the whole test, so this is still the one request of the first run.
    EXPECT_EQ(discovery.RequestsTo("/api/comment/getlist").size(), 1u);
}

TEST_F(ReplyView, ContentCodeFillsTheSkinRows) {
    // The clearing is static, not tied to one view. Entries left by an earlier test in this
    // process would make the request counts at the end too low.
    paperkit::CReplyView::ClearCachesForTests();
    // Created without WS_VISIBLE, so nothing appears on the screen.
    HWND parent = CreateWindowExW(0, L"Static", L"", WS_POPUP, 0, 0, 400, 600, nullptr, nullptr, nullptr, nullptr);
    paperkit::CReplyView view;
    std::vector<std::wstring> asked;
    // Name and arguments are joined by one blank; the prefix counts at the end rely on this form.
    view.SetRequestObserver([&](const std::wstring& name, const std::wstring& args) { asked.push_back(name + L" " + args); });
    auto& w = view.Web();
    // Answers 0 and delivers no comments; the test hands them in itself through OnCommentResult.
    w.getCommentList = [](const std::wstring&, int, int) { return 0; };
    w.getPraiseRate = [](const std::wstring&, std::wstring& rate) {
        rate = L"0.9512";
        return 0;
    };
    w.getKnowledgeTags = [](const std::wstring&, int, std::vector<std::shared_ptr<SKnowledgeTag>>& tags) {
        for (auto [name, n] : {std::pair{L"方法", 4}, std::pair{L"综述", 1}}) {
            auto t = std::make_shared<SKnowledgeTag>();
            t->sTagName = name;
            t->nTotalCount = n;
            tags.push_back(t);
        }
        return 0;
    };
    // Only "li" has a real name, so the other rows must fall back to the user name. Every user
    // found is in D2.
    w.getOrgUserInfo = [](std::shared_ptr<SUserInfo>& user, const std::wstring& name) {
        if (name == L"nobody") return 5;
        user->sRealName = name == L"li" ? L"李四" : L"";
        user->sDeptID = L"D2";
        return 0;
    };
    // D2 comes second, so a row that took the first department instead of matching the id would
    // show "甲部".
    w.getUserDepartments = [](std::vector<std::shared_ptr<SDepartmentInfo>>& out, const std::wstring&) {
        for (auto [id, name] : {std::pair{L"D1", L"甲部"}, std::pair{L"D2", L"乙部"}}) {
            auto d = std::make_shared<SDepartmentInfo>();
            d->sDeptId = id;
            d->sDeptName = name;
            out.push_back(d);
        }
        return 0;
    };
    std::vector<std::wstring> downloads;
    // Records the user but writes no picture, which is why both users are still waiting at the
    // end.
    w.downloadUserImages = [&](const std::wstring& user) {
        downloads.push_back(user);
        return 0;
    };
    ASSERT_NE(view.CreateWindows(parent), nullptr);
    // Comes before the notices: the record's knowledge id is what their keys are matched with.
    view.SetLiterature(W(unit), W(withKid));
    // The user "wang" has a head image already; "li" and "nobody" wait for theirs.
    const SUserImagePaths wang = UserImagePaths(L"wang");
    // The result is not looked at, as a folder that already exists gives an error code too.
    SHCreateDirectoryExW(nullptr, UserImageFolder().c_str(), nullptr);
    vemo::test::WriteFile(vemo::platform::NativePath(wang.medium), "jpg");

    // A notice for another record changes nothing.
    view.OnCommentResult(9, {L"OTHER"}, {Comment("li", "x", 1, "", 0)});
    EXPECT_TRUE(view.Comments().empty());
    // The three comments cover a real name with two tags, the signed-in user without tags or
    // score, and a score above the five stars with empty pieces among the tags.
    view.OnCommentResult(3, {L"K-77 α"},
                         {Comment("li", "第一", 3, "方法;综述", 2), Comment(kUser, "第二", 0, "", 0),
                          Comment("wang", "第三", 6, ";;创新;", 1)});
    // The rows appear only while messages are pumped, so the test waits for the last of the three.
    ASSERT_TRUE(PumpUntil([&] { return view.Row(2) != nullptr; }, 10000));
    EXPECT_EQ(Text(view.Control(paperkit::CReplyView::kPraise)), L"95.12%");
    EXPECT_EQ(Text(view.Control(paperkit::CReplyView::kCount)), L"（共有3条评论）");
    std::shared_ptr<Oru::ICtrlUnit> tag0, tag1;
    auto* tags = dynamic_cast<Oru::ICtrlContainer*>(view.Control(paperkit::CReplyView::kTags).get());
    ASSERT_NE(tags, nullptr);
    tags->GetChildAt(tag0, 0);
    tags->GetChildAt(tag1, 1);
    EXPECT_EQ(Text(tag0), L"方法(4)");
    EXPECT_EQ(Text(tag1), L"综述(1)");

    // Row ids are the odd numbers 1, 3 and 5. The score of 6 lights no star instead of all five,
    // and ";;创新;" leaves a single tag.
    struct {
        int id;
        const wchar_t *name, *department, *title, *replies;
        std::vector<std::wstring> tags;
        int lit;  // lit stars (-1: the template's, as the user is unknown)
        bool own;
    } rows[] = {
        {1, L"李四", L"乙部", L"第一", L"(2)", {L"方法", L"综述"}, 3, false},
        {3, L"paneuser", L"乙部", L"第二", L"(0)", {}, 0, true},
        {5, L"wang", L"乙部", L"第三", L"(1)", {L"创新"}, 0, false},
    };
    for (int i = 0; i < 3; ++i) {
        const auto row = view.Row(i);
        const auto& c = rows[i];
        ASSERT_TRUE(row) << i;
        EXPECT_EQ(row->GetID(), c.id);
        EXPECT_EQ(Text(In(row, paperkit::CReplyView::kName)), c.name) << i;
        EXPECT_EQ(Text(In(row, paperkit::CReplyView::kDepartment)), c.department) << i;
        EXPECT_EQ(Text(In(row, paperkit::CReplyView::kDate)), L"2024-03-05") << i;
        EXPECT_EQ(Text(In(row, paperkit::CReplyView::kTitle)), c.title) << i;
        // The markup in the content is shown as it stands, not interpreted.
        EXPECT_EQ(Text(In(row, paperkit::CReplyView::kContent)), std::wstring(c.title) + L" 的内容 [b]x[/b]") << i;
        EXPECT_EQ(Text(In(row, paperkit::CReplyView::kReplies)), c.replies) << i;
        std::vector<std::wstring> shown;
        std::vector<int> ids;
        auto* box = dynamic_cast<Oru::ICtrlContainer*>(In(row, paperkit::CReplyView::kCommentTags, TRUE).get());
        ASSERT_NE(box, nullptr);
        for (int k = 0; k < box->GetChildCount(0); ++k) {
            std::shared_ptr<Oru::ICtrlUnit> t;
            box->GetChildAt(t, k);
            shown.push_back(Text(t));
            ids.push_back(t->GetID());
        }
        EXPECT_EQ(shown, c.tags) << i;
        // Tag ids count the tags shown, not the pieces of the text: "创新" is the third piece of
        // ";;创新;" but has id 0.
        for (size_t k = 0; k < ids.size(); ++k) EXPECT_EQ(ids[k], static_cast<int>(k)) << i;
        int lit = 0, dim = 0;
        // Each star holds a lit and a dim mark with neighbouring ids: star 2 has kFirstLitMark + 4
        // and + 5. A score of 3 must show 3 lit and 2 dim marks.
        for (int k = 0; k < 5; ++k) {
            const auto star = In(row, paperkit::CReplyView::kFirstStar + k);
            lit += In(star, paperkit::CReplyView::kFirstLitMark + 2 * k)->IsVisible() ? 1 : 0;
            dim += In(star, paperkit::CReplyView::kFirstLitMark + 2 * k + 1)->IsVisible() ? 1 : 0;
        }
        EXPECT_EQ(lit, c.lit) << i;
        EXPECT_EQ(dim, 5 - c.lit) << i;
        EXPECT_EQ(In(row, paperkit::CReplyView::kOwnEdit)->IsVisible() != FALSE, c.own) << i;
    }
    // Pictures are asked for once per user without one, after the rows, in name order: "li" and
    // the signed-in user (wang has one).
    EXPECT_EQ(downloads, (std::vector<std::wstring>{L"li", L"paneuser"}));
    EXPECT_EQ(view.WaitingImages().size(), 2u);
    // The user and department of "li" were asked for once for both of its rows.
    int userAsks = 0, departmentAsks = 0;
    for (const auto& a : asked) {
        // rfind from position 0 matches only at the start of the entry, and the bool adds 0 or 1.
        userAsks += a.rfind(L"GetOrgUserInfo li", 0) == 0;
        departmentAsks += a.rfind(L"GetUserDepartments li", 0) == 0;
    }
    EXPECT_EQ(userAsks, 1);
    EXPECT_EQ(departmentAsks, 1);
    // Destroys the view's child windows as well, while the view object still exists.
    DestroyWindow(parent);
}
