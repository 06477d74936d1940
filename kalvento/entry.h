// The entry point's dispatch on the call type.
#pragma once

#include <string>
#include <vector>

#include "base/failure.h"

namespace entry {

// Runs the program with its command-line parameters (without the program
// name); fatal failures leave it as failure::Failure.
void Run(const std::vector<std::string>& params);
// Deletes `name` when it is a regular file that opens for reading; a
// missing file, a directory, a device or a pipe is passed over silently.
void DeleteFile(const std::string& name);

}  // namespace entry
