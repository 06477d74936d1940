#include "kalvento/icsfile.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

#include "delivery/port.h"
#include "kalvento/ics.h"
#include "kalvento/version.h"

namespace icsfile {

namespace {

// Writes `bytes` to the file; after a failed device write the rest is
// dropped (Close tells).
void Put(File& f, std::string_view bytes) {
  if (!f.inPlace) return wholefile::Append(f.whole, bytes);
  if (f.err == 0) f.err = outfile::TryWrite(f.device, bytes, false);
}

// The failure of a device write with errno `err`.
failure::Status DeviceFailure(const File& f, int err) {
  int code = failure::IoCode(err, failure::Io::Write, true);
  if (err == EAGAIN) return {code, f.name + " takes no data"};
  return {code, "cannot write to " + f.name + ": " + failure::Reason(err, failure::Io::Write)};
}

}  // namespace

failure::Status Open(const delivery::Target& target, const std::vector<std::string>& runFiles,
                     File& f) {
  std::string path;
  if (failure::Status refused = delivery::CheckFile(target, runFiles, path); refused.code != 0)
    return refused;
  f.name = target.name;
  struct stat st;
  f.inPlace = ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
  if (f.inPlace) return port::Open(path, runFiles, f.device);
  wholefile::RemoveStale(path);  // what a killed run left beside it
  return wholefile::Create(path, f.whole);
}

walk::Writer Writer(File& f) {
  const int64_t stamp = ics::StampTime(std::getenv("SOURCE_DATE_EPOCH"), std::time(nullptr));
  return ics::Writer([&f](std::string_view bytes) { Put(f, bytes); }, KALVENTO_VERSION, stamp);
}

failure::Status Close(File& f) {
  if (!f.inPlace) return wholefile::Commit(f.whole);
  if (f.err == 0) f.err = outfile::TryFlush(f.device);
  if (f.err != 0) {
    outfile::Abandon(f.device);
    return DeviceFailure(f, f.err);
  }
  outfile::Close(f.device);
  return {};
}

}  // namespace icsfile
