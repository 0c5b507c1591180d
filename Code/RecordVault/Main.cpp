// RecordVault: the data server.
#include <sys/resource.h>

#include "Code/RecordVault/Server/RequestHandlers.h"
#include "Code/RecordVault/Server/ZyMysqlSrv.h"

namespace {

// As many descriptors as the account allows: the database, the request port's clients and the
// plug-in port's connections all take some (the usual soft limit of 1,024 ran out).
void RaiseDescriptorLimit() {
    struct rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return;
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
}

}  // namespace

int main() {
    RaiseDescriptorLimit();
    PlugRequestHandlers();
    return wmain();
}
