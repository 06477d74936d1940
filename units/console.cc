#include "units/console.h"

#include <fcntl.h>
#include <unistd.h>

#include <string>

namespace console {

void WriteLine(std::string_view text) {
  std::string line(text);
  line += '\n';
  int fd = ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
  int out = fd >= 0 ? fd : STDERR_FILENO;
  (void)!::write(out, line.data(), line.size());
  if (fd >= 0) ::close(fd);
}

}  // namespace console
