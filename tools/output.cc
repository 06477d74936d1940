// Output to standard output or to a file put in place whole.
#include "tools/output.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "tools/temporaries.h"

namespace output {

bool Open(const std::string& path, Output& out, std::string& error) {
  out = Output{};
  out.path = path;
  if (path == "-") {
    out.file = stdout;
    return true;
  }
  out.tmp = path + ".kvtable-XXXXXX";
  int fd = temporaries::MakeFile(out.tmp, out.slot);
  // The umask can only be read by setting it, so it is cleared and put back at once.
  mode_t mask = umask(0);
  umask(mask);
  // With a umask of 022 the file gets mode 0644, as one created directly would.
  if (fd < 0 || fchmod(fd, 0666 & ~mask) != 0 || !(out.file = fdopen(fd, "wb"))) {
    error = path + ": cannot write: " + std::strerror(errno);
    if (fd >= 0) close(fd);
    temporaries::Remove(out.slot);
    return false;
  }
  return true;
}

// A short write only marks the output as failed; Close reports it and keeps the file from being
// renamed.
void Write(Output& out, const std::string& text) {
  if (std::fwrite(text.data(), 1, text.size(), out.file) != text.size()) out.failed = true;
}

bool Close(Output& out, bool keep, std::string& error) {
  bool toFile = !out.tmp.empty();
  bool ok = std::fflush(out.file) == 0 && !out.failed && !std::ferror(out.file);
  // The call stands before "&& ok" so that the file is closed even after an earlier failure.
  if (toFile) ok = std::fclose(out.file) == 0 && ok;
  if (ok && keep && toFile) ok = std::rename(out.tmp.c_str(), out.path.c_str()) == 0;
  if (!ok && keep)
    error = (toFile ? out.path : std::string("standard output")) + ": cannot write: " +
            std::strerror(errno);
  // After a successful rename the temporary name is gone, so only its record is dropped.
  if (toFile && !(ok && keep))
    temporaries::Remove(out.slot);
  else
    temporaries::Forget(out.slot);
  // A failure while discarding does not count.
  return ok || !keep;
}

}  // namespace output
