#include "Platform/System/CaughtException.h"

#include <exception>

#include "Platform/Text/Unicode.h"

namespace vemo::platform {

std::wstring CaughtExceptionText() noexcept {
    try {
        std::exception_ptr caught = std::current_exception();
        if (!caught) return {};
        try {
            std::rethrow_exception(caught);
        } catch (const std::exception& e) {
            return vemo::text::Utf8ToWide(e.what());
        } catch (int code) {
            return L"int " + std::to_wstring(code);
        } catch (...) {
            return L"unknown exception";
        }
    } catch (...) {
        return {};  // no memory left for the text
    }
}

}  // namespace vemo::platform
