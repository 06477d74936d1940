// Byte order, positioned file reads and writes, and the lookup of table
// files by name as DOS did it (case-insensitively).
#include <dirent.h>
#include <strings.h>
#include <unistd.h>

#include <cerrno>

#include "paradox/px_internal.h"

namespace paradox::detail {

uint16_t GetLE16(const unsigned char* p) { return uint16_t(p[0] | p[1] << 8); }

uint32_t GetLE32(const unsigned char* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void PutLE16(unsigned char* p, uint16_t v) {
  p[0] = static_cast<unsigned char>(v & 0xFF);
  p[1] = static_cast<unsigned char>(v >> 8);
}

void PutLE32(unsigned char* p, uint32_t v) {
  for (int i = 0; i < 4; i++) p[i] = (v >> (8 * i)) & 0xFF;
}

bool WriteAt(int fd, const void* data, size_t size, int64_t offset) {
  auto* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = pwrite(fd, p, size, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= n;
    offset += n;
  }
  return true;
}

bool ReadAt(int fd, void* data, size_t size, int64_t offset) {
  auto* p = static_cast<char*>(data);
  while (size > 0) {
    ssize_t n = pread(fd, p, size, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= n;
    offset += n;
  }
  return true;
}

namespace {

// Splits `name` into its directory prefix (with the slash, or empty) and the
// file name "<base>.db".
void SplitName(const std::string& name, std::string& prefix, std::string& file) {
  size_t slash = name.rfind('/');
  prefix = slash == std::string::npos ? "" : name.substr(0, slash + 1);
  file = name.substr(prefix.size()) + ".db";
}

// The entry of directory `dir` equal to `file` ignoring case; an exact
// match wins. Empty when there is none.
std::string MatchEntry(const std::string& dir, const std::string& file) {
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return "";
  std::string found;
  while (dirent* e = readdir(d)) {
    if (strcasecmp(e->d_name, file.c_str()) != 0) continue;
    found = e->d_name;
    if (found == file) break;
  }
  closedir(d);
  return found;
}

}  // namespace

bool FindTableFile(const std::string& name, std::string& path) {
  std::string prefix, file;
  SplitName(name, prefix, file);
  if (file == ".db") return false;
  std::string entry = MatchEntry(prefix, file);
  if (entry.empty()) return false;
  path = prefix + entry;
  return true;
}

std::string SiblingFile(const std::string& dbPath, const std::string& ext) {
  std::string prefix, file;
  SplitName(dbPath.substr(0, dbPath.size() - 3), prefix, file);
  std::string entry = MatchEntry(prefix, file.substr(0, file.size() - 3) + ext);
  return entry.empty() ? "" : prefix + entry;
}

std::string TableFilePath(const std::string& name) {
  std::string path;
  if (FindTableFile(name, path)) return path;
  return name + ".db";
}

}  // namespace paradox::detail

namespace paradox {

std::vector<std::string> TableFiles(const std::string& name) {
  std::vector<std::string> files;
  std::string db;
  if (!detail::FindTableFile(name, db)) return files;
  files.push_back(db);
  std::string mb = detail::SiblingFile(db, ".mb");
  if (!mb.empty()) files.push_back(mb);
  return files;
}

}  // namespace paradox
