// Memo and binary values. A blob field ends in ten bytes: the position of
// the value in the blob file (its low byte an index into a block of small
// values, 0xFF for a block of its own), its length and a modification
// number; the bytes before them hold the value's start, or all of it
// when it fits. The blob file is read here directly, every position
// checked against its size.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "paradox/px_internal.h"

namespace paradox::detail {

namespace {

constexpr int64_t Chunk = 4096;     // blob file blocks come in multiples of it
constexpr int SingleHeadSize = 9;   // type, chunks, length, modification number
constexpr int SubHeadSize = 12;     // head of a block of small values
constexpr int SubEntries = 64;      // small values per block
constexpr int SubEntrySize = 5;     // offset/16, length/16 rounded up, mod (2), length mod 16

// Opens the table's blob file once: 5 when there is none, 56 when it is
// not a regular file (opened without waiting, as a FIFO would make it).
PXCode OpenBlobFile(Table& t) {
  if (t.blobFd >= 0) return PXSUCCESS;
  std::string path = SiblingFile(t.path, ".mb");
  if (path.empty()) return PXERR_FILENOTFOUND;
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return PXERR_FILENOTFOUND;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return PXERR_BLOBCORRUPT;
  }
  t.blobFd = fd;
  return PXSUCCESS;
}

// Reads `size` bytes at `at` of the blob file of `fileSize` bytes.
PXCode ReadPart(int fd, int64_t fileSize, int64_t at, uint32_t size, std::string& value) {
  if (at < 0 || at + int64_t(size) > fileSize) return PXERR_BLOBCORRUPT;
  value.resize(size);
  return ReadAt(fd, value.data(), size, at) ? PXSUCCESS : PXERR_BLOBCORRUPT;
}

}  // namespace

PXCode ReadBlob(Table& t, const unsigned char* data, int len, std::string& value) {
  int leader = len - 10;
  uint32_t where = GetLE32(data + leader), size = GetLE32(data + leader + 4);
  value.clear();
  if (size == 0) return PXSUCCESS;
  if (size <= uint32_t(leader)) {
    value.assign(reinterpret_cast<const char*>(data), size);
    return PXSUCCESS;
  }
  if (PXCode rc = OpenBlobFile(t)) return rc;
  struct stat st;
  if (fstat(t.blobFd, &st) != 0) return PXERR_BLOBCORRUPT;
  int64_t block = where & 0xFFFFFF00u, index = where & 0xFF;
  unsigned char head[SubHeadSize];
  if (block == 0 || block + SubHeadSize > st.st_size || !ReadAt(t.blobFd, head, sizeof head, block))
    return PXERR_BLOBCORRUPT;
  if (head[0] == 2) {  // a block of its own
    int64_t room = GetLE16(head + 1) * Chunk - SingleHeadSize;
    if (index != 0xFF || GetLE32(head + 3) != size || int64_t(size) > room) return PXERR_BLOBCORRUPT;
    return ReadPart(t.blobFd, st.st_size, block + SingleHeadSize, size, value);
  }
  if (head[0] != 3 || index >= SubEntries) return PXERR_BLOBCORRUPT;
  unsigned char e[SubEntrySize];
  if (!ReadAt(t.blobFd, e, sizeof e, block + SubHeadSize + index * SubEntrySize))
    return PXERR_BLOBCORRUPT;
  if (e[1] == 0 || (e[1] - 1) * 16u + e[4] != size || e[0] * 16 + int64_t(size) > Chunk)
    return PXERR_BLOBCORRUPT;
  return ReadPart(t.blobFd, st.st_size, block + e[0] * 16, size, value);
}

}  // namespace paradox::detail
