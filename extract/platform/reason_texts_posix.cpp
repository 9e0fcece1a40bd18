// extract/platform/reason_texts.h on POSIX systems: the system's codes are errno values.

#include "extract/platform/reason_texts.h"

namespace tovrik::platform {

std::string system_reason_text(unsigned long code) { return errno_reason_text(static_cast<int>(code)); }

}  // namespace tovrik::platform
