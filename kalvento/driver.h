// The calendar run: from the specification table to the closed files.
#pragma once

#include <string>

namespace driver {

// Runs one calendar; `runArgument` "4" keeps a screen calendar from being shown.
void Calendar(const std::string& runArgument);

}  // namespace driver
