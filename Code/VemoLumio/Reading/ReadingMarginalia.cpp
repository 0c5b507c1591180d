// The page-note pane of the reading view (Code/VemoLumio/Reading/ReadingMarginalia.h).

#include "Code/VemoLumio/Reading/ReadingMarginalia.h"

#include <mutex>

namespace View {

namespace {

// Made on first use: a test sets its maker while the process's statics are still being made.
struct SMaker {
    std::mutex lock;
    std::function<std::shared_ptr<IMarginalia>()> make;
};
SMaker& Maker() {
    static SMaker maker;
    return maker;
}

}  // namespace

std::shared_ptr<IMarginalia> NewReadingMarginalia() {
    std::function<std::shared_ptr<IMarginalia>()> make;
    {
        std::lock_guard<std::mutex> g(Maker().lock);
        make = Maker().make;
    }
    return make ? make() : IMarginalia::NewObject();
}

void SetReadingMarginaliaMakerForTests(std::function<std::shared_ptr<IMarginalia>()> maker) {
    std::lock_guard<std::mutex> g(Maker().lock);
    Maker().make = std::move(maker);
}

}  // namespace View
