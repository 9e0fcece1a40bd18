# Cross build for 32-bit Windows (x86) with Debian's mingw-w64. size_t and
# pointers are 32 bits there; file sizes and offsets stay 64-bit.
set(CMAKE_SYSTEM_PROCESSOR x86)
set(TOVRIK_MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
# 4 GiB of address space on 64-bit Windows instead of 2: the blocks of the
# workers and a long line held whole have room.
string(APPEND CMAKE_EXE_LINKER_FLAGS_INIT " -Wl,--large-address-aware")
