// The soft limit of open files on POSIX systems (RLIMIT_NOFILE).

#include "extract/platform/open_files_limit.h"

#include <sys/resource.h>

#include <algorithm>
#include <dirent.h>

namespace tovrik::platform {

namespace {

// Descriptors open now: those of /dev/fd (or /proc/self/fd), less the one
// that lists them; a guess on the safe side where neither can be listed.
rlim_t open_now(rlim_t soft) {
    DIR* folder = ::opendir("/proc/self/fd");
    if (!folder) folder = ::opendir("/dev/fd");
    if (!folder) return std::min<rlim_t>(soft, 64);
    rlim_t count = 0;
    while (const dirent* entry = ::readdir(folder))
        if (entry->d_name[0] != '.') ++count;
    ::closedir(folder);
    return count > 0 ? count - 1 : 0;
}

}  // namespace

void allow_open_files(std::size_t wanted) noexcept {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return;
    // Room for what the run opens besides: the CSV, a list file being read, a few to spare.
    const rlim_t needed = open_now(limit.rlim_cur) + static_cast<rlim_t>(wanted) + 16;
    if (needed <= limit.rlim_cur) return;
    limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? needed : std::min(needed, limit.rlim_max);
    ::setrlimit(RLIMIT_NOFILE, &limit);
}

}  // namespace tovrik::platform
