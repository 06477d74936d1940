// The console of the process: one line to the controlling terminal, else
// to standard error, for the reports that must stay readable after the
// full screen is gone.
#pragma once

#include <string_view>

namespace console {

// Writes `text` (UTF-8) and a line end to /dev/tty, else to standard error.
void WriteLine(std::string_view text);

}  // namespace console
