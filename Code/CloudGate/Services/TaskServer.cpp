#include "Code/CloudGate/Services/TaskServer.h"

#include <curl/curl.h>

namespace {

int TransferProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* watch = static_cast<const STransferStop*>(user);
    return watch && watch->ShouldStop() ? 1 : 0;
}

}  // namespace

void ApplyTransferStop(void* curl, const STransferStop* watch) {
    CURL* handle = static_cast<CURL*>(curl);
    if (!handle) return;
    if (!watch) {
        curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 1L);
        curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, nullptr);
        curl_easy_setopt(handle, CURLOPT_XFERINFODATA, nullptr);
        return;
    }
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, TransferProgress);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, const_cast<STransferStop*>(watch));
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
}
