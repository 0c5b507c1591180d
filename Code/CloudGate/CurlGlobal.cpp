// libcurl's process-wide set-up (kept apart: curl's headers bring the system's socket
// declarations, which must not meet Platform/Net/WinSock2.h in one file).
#include <curl/curl.h>

namespace cloudgate {

void InitializeCurl() {
    curl_global_init(CURL_GLOBAL_ALL);
    curl_version_info(CURLVERSION_NOW);
}

void CleanupCurl() {
    curl_global_cleanup();
}

}  // namespace cloudgate
