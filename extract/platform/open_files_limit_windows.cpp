// Windows keeps no limit of open handles a program could raise.

#include "extract/platform/open_files_limit.h"

namespace tovrik::platform {

void allow_open_files(std::size_t) noexcept {}

}  // namespace tovrik::platform
