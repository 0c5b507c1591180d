// The in-process notify bus.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Header/Switchboard/ZyMoudle.h"

namespace {

// log has to be set before the first notification, because it is used without a check. An entry
// reads name, type and, for a text payload, the text, as in "0:5:find".
struct Watcher : IZyMoudleNotify {
    std::vector<std::string>* log = nullptr;
    std::string name;
    std::function<void()> during;
    void ZyMoudleNotifyFunc(ENotifyType type, std::shared_ptr<SNotifyData>& data) override {
        // The cast gives null for a null payload as well as for another payload type; both leave
        // the entry at "1:6".
        auto* text = dynamic_cast<SNotifyWStringData*>(data.get());
        log->push_back(name + ":" + std::to_string(type) + (text ? ":" + std::string(text->sData.begin(), text->sData.end()) : ""));
        // Runs after the entry is written, so an observer that detaches itself here still shows up
        // in the log.
        if (during) during();
    }
};

}  // namespace

TEST(NotifyBus, ObserversInAddressOrderAndDetachingDuringANotification) {
    IZyMoudle& bus = IZyMoudle::Instance();
    std::vector<std::string> log;
    Watcher w[3];
    for (int i = 0; i < 3; ++i) {
        w[i].log = &log;
        w[i].name = std::to_string(i);
    }
    // Attached in the order 2, 0, 1, so a log that starts with 0 can only come from ordering by
    // address.
    bus.AttachNotice(&w[2]);
    bus.AttachNotice(&w[0]);
    bus.AttachNotice(&w[1]);
    bus.AttachNotice(&w[1]);  // twice is once
    // w0 detaches itself and w2 before w2's turn.
    w[0].during = [&] {
        bus.DetachNotice(&w[0]);
        bus.DetachNotice(&w[2]);
    };
    auto text = std::make_shared<SNotifyWStringData>();
    text->sData = L"find";
    bus.Notify(ENotify_SearchText, text);
    EXPECT_EQ(log, (std::vector<std::string>{"0:5:find", "1:5:find"}));
    log.clear();
    bus.Notify(ENotify_UserSwitched, nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"1:6"}));
    bus.DetachNotice(&w[1]);
    bus.DetachNotice(&w[1]);
    log.clear();
    // Without observers the bus only drops its reference to the payload.
    std::weak_ptr<SNotifyWStringData> gone = text;
    bus.Notify(ENotify_SearchText, std::move(text));
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(gone.expired());
}
