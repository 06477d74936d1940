/*
 * Sends text to the controlling terminal, opened anew for each call, and falls back to a standard
 * stream when it cannot be opened. A single line goes out in one write whose result is ignored.
 * Longer text is turned into UTF-8 byte by byte, gathered in a buffer and passed to a loop that
 * finishes partial writes and reports the first error.
 */
#include "units/console.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "units/glyphs.h"

namespace console {

namespace {

// Writes all of `bytes` to `fd`; 0 or the errno of the failed write.
int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return 0;
}

}  // namespace

void WriteLine(std::string_view text) {
  std::string line(text);
  line += '\n';
  int fd = ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
  int out = fd >= 0 ? fd : STDERR_FILENO;
  (void)!::write(out, line.data(), line.size());
  if (fd >= 0) ::close(fd);
}

int ShowText(std::string_view text, std::string& where) {
  int tty = ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
  int out = tty >= 0 ? tty : STDOUT_FILENO;
  where = tty >= 0 ? "the terminal" : "standard output";
  std::string shown;
  int err = 0;
  for (size_t i = 0; i < text.size() && err == 0; ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    // Only the CR of a CR LF pair is dropped; a lone CR is shown as its glyph.
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;  // ends a line as LF does
    shown += c == '\n' ? std::string("\n") : glyphs::Utf8(c);
    if (shown.size() >= 65536) {
      err = WriteAll(out, shown);
      shown.clear();
    }
  }
  if (err == 0) err = WriteAll(out, shown);
  if (tty >= 0) ::close(tty);
  return err;
}

}  // namespace console
