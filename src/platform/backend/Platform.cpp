/*
 * Logs a warning the first time an unsupported call is reported and remembers its name, so repeats
 * stay silent.
 */
#include "platform/backend/Platform.h"

#include "platform/device/Log.h"

#include <algorithm>

namespace Dodgeball {

void Platform::Unsupported(std::string_view what) {
    if (std::find(warned.begin(), warned.end(), what) != warned.end()) return;
    warned.emplace_back(what);
    Log::Warning(std::string(Name()) + " does not support " + std::string(what));
}

} // namespace Dodgeball
