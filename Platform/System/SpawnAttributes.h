#pragma once
// The attributes every child process of the layer starts with: no blocked signal, every
// signal's action at its default, a process group of its own. Initialises `attr`, which the
// caller destroys after posix_spawn.

#include <signal.h>
#include <spawn.h>

namespace vemo::platform {

inline void InitChildSpawnAttributes(posix_spawnattr_t* attr) {
    posix_spawnattr_init(attr);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    sigdelset(&all, SIGKILL);
    sigdelset(&all, SIGSTOP);
    posix_spawnattr_setsigmask(attr, &none);
    posix_spawnattr_setsigdefault(attr, &all);
    posix_spawnattr_setpgroup(attr, 0);
    posix_spawnattr_setflags(attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
}

}  // namespace vemo::platform
