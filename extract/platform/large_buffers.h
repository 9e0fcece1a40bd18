#pragma once
// Large buffers go back to the system when they are freed. The memory a run
// holds is bounded by its longest lines, and a buffer of a long line is freed
// once its block is written: glibc would otherwise raise its threshold for
// mapping a block of its own to the largest one freed (up to 32 MiB), and
// keep the next long lines' buffers in its heap, where freeing does not give
// them back. Three 32 MiB lines in a row then held 153 MiB instead of 134 in
// most runs, depending on which thread freed first. Called once, first thing
// in main().

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace tovrik::platform {

inline void give_large_buffers_back() {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 1 << 20);  // a block of 1 MiB or more is mapped alone
#endif
}

}  // namespace tovrik::platform
