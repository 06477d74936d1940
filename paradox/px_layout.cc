// Reads and checks a table file's header and block chain, the structure
// that every record read and append of the layer goes by.
#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "paradox/px_internal.h"

namespace paradox::detail {
namespace {

constexpr int BaseHeaderSize = 0x58;  // the common header
constexpr int DataHeaderSize = 0x20;  // follows it in .db files of version 4.0 on

// The data header is there in files of version 4.0 (5) to 7 (12).
bool HasDataHeader(int version) { return version >= 5 && version <= 12; }

// Width in the record of a field of pxlib type `type` with size byte `size`;
// 0 for a type pxlib does not know.
int FieldWidth(int type, int size) {
  switch (type) {
    case 0x01: return size;  // alpha
    case 0x02: case 0x04: case 0x14: case 0x16: return 4;  // date, long, time, autoinc
    case 0x03: return 2;  // short
    case 0x05: case 0x06: case 0x15: return 8;  // currency, number, timestamp
    case 0x09: return 1;  // logical
    case 0x0C: case 0x0D: case 0x0E: case 0x0F: case 0x10:  // blobs: leader and 10 bytes
      return size >= 10 ? size : 0;
    case 0x18: return size;  // bytes
    case 0x17: return 17;  // BCD
    default: return 0;
  }
}

// The sort order's name that follows the field numbers at `at`, up to
// its zero byte; empty when the header holds none there.
std::string SortOrderName(const std::vector<unsigned char>& head, size_t at) {
  std::string name;
  for (; at < head.size() && head[at] != 0 && name.size() < 16; at++) {
    if (head[at] < 0x20 || head[at] >= 0x7F) return "";
    name += char(head[at]);
  }
  return at < head.size() && head[at] == 0 ? name : "";
}

// Reads the field descriptions and names from the header bytes.
PXCode ReadFields(const std::vector<unsigned char>& head, int version, Layout& layout) {
  int numFields = static_cast<int16_t>(GetLE16(&head[HdrNumFields]));
  if (numFields < 1 || numFields > 255) return PXERR_TABLECORRUPT;
  size_t pos = BaseHeaderSize + (HasDataHeader(version) ? DataHeaderSize : 0);
  size_t namesAt = pos + numFields * 2 + 4 + numFields * 4 + (version == 12 ? 261 : 79);
  if (namesAt > head.size()) return PXERR_TABLECORRUPT;
  int offset = 0;
  for (int i = 0; i < numFields; i++, pos += 2) {
    Field f;
    f.type = head[pos];
    f.size = head[pos + 1];
    f.len = FieldWidth(f.type, f.size);
    f.offset = offset;
    if (f.len <= 0) return PXERR_TABLECORRUPT;
    offset += f.len;
    layout.fields.push_back(f);
  }
  if (offset != layout.recordSize) return PXERR_TABLECORRUPT;
  for (Field& f : layout.fields) {
    const void* end = std::memchr(&head[namesAt], 0, head.size() - namesAt);
    if (!end) return PXERR_TABLECORRUPT;
    size_t len = static_cast<const unsigned char*>(end) - &head[namesAt];
    f.name.assign(reinterpret_cast<const char*>(&head[namesAt]), len);
    namesAt += len + 1;
  }
  layout.sortOrderName = SortOrderName(head, namesAt + numFields * 2);
  return PXSUCCESS;
}

// Cuts the chain to the records the header counts: the rest were written
// by an append that ended before its header was, and are not part of the
// table (pxlib reads the same). The block where the count ends becomes the
// last one; appending rewrites its head.
void CutToCount(Layout& layout) {
  int64_t left = layout.numRecords;
  for (size_t i = 0; i < layout.chain.size(); i++) {
    Block& b = layout.chain[i];
    b.records = int(std::min<int64_t>(b.records, left));
    left -= b.records;
    if (left == 0) {
      layout.chain.resize(i + 1);
      return;
    }
  }
}

// Reads the heads of data blocks. Small blocks mostly follow each other in
// the file, so one read of a window of them serves many heads; the heads
// of larger ones are read one at a time.
struct HeadReader {
  int fd;
  const Layout& layout;
  std::vector<unsigned char> held;  // blocks first.. of the file, count of them
  unsigned first = 0, count = 0;
  unsigned char one[BlockHeadSize];

  // The head of block `n` (at most the file's block count); null on a
  // read failure.
  const unsigned char* Read(uint16_t n) {
    if (layout.blockSize > 8192)
      return ReadAt(fd, one, sizeof one, BlockOffset(layout, n)) ? one : nullptr;
    if (n < first || n >= first + count) {
      const int blocks = std::min(WindowBlocks(layout), layout.fileBlocks - n + 1);
      held.resize(size_t(blocks) * size_t(layout.blockSize));
      count = 0;
      if (!ReadBlocks(fd, layout, n, blocks, held.data())) return nullptr;
      first = n;
      count = unsigned(blocks);
    }
    return &held[size_t(n - first) * size_t(layout.blockSize)];
  }
};

// Walks the block chain from the first block, refusing numbers outside the
// file, blocks met twice, record counts that do not fit and records that
// lie past the end of the file. The blocks may stand in any order, and
// the last one of the file may end after its last record.
PXCode ReadChain(int fd, Layout& layout) {
  std::vector<bool> seen(layout.fileBlocks + 1u, false);
  int capacity = BlockCapacity(layout);
  int64_t total = 0;
  HeadReader heads{fd, layout, {}, 0, 0, {}};
  for (unsigned n = layout.firstBlock; n != 0;) {
    if (n > layout.fileBlocks || seen[n]) return PXERR_TABLECORRUPT;
    seen[n] = true;
    const unsigned char* head = heads.Read(static_cast<uint16_t>(n));
    if (!head) return PXERR_TABLECORRUPT;
    int used = static_cast<int16_t>(GetLE16(head + 4)) + layout.recordSize;
    if (used < 0 || used % layout.recordSize != 0) return PXERR_TABLECORRUPT;
    int records = used / layout.recordSize;
    if (records > capacity) return PXERR_TABLECORRUPT;
    if (BlockOffset(layout, uint16_t(n)) + BlockHeadSize + used > layout.fileSize)
      return PXERR_TABLECORRUPT;
    layout.chain.push_back({static_cast<uint16_t>(n), records});
    total += records;
    n = GetLE16(head);
  }
  if (total < layout.numRecords) return PXERR_TABLECORRUPT;
  if (total > layout.numRecords) CutToCount(layout);
  return PXSUCCESS;
}

// The table is encrypted (password protected), which this layer cannot read.
bool Encrypted(const std::vector<unsigned char>& head) {
  uint32_t key = GetLE32(&head[HdrEncryption1]);
  if (key == 0xFF00FF00u)  // the key moved to the data header
    key = head.size() >= BaseHeaderSize + 8 ? GetLE32(&head[BaseHeaderSize + 4]) : 0;
  return key != 0;
}

}  // namespace

int64_t BlockOffset(const Layout& layout, uint16_t number) {
  return layout.headerSize + int64_t(number - 1) * layout.blockSize;
}

bool ReadBlocks(int fd, const Layout& layout, uint16_t number, int count, void* data) {
  const int64_t at = BlockOffset(layout, number);
  const int64_t whole = int64_t(count) * layout.blockSize;
  const int64_t size = std::min<int64_t>(whole, layout.fileSize - at);
  if (size < whole - layout.blockSize + BlockHeadSize) return false;
  // Only a short last block has room past the file's end to clear.
  std::memset(static_cast<char*>(data) + size, 0, size_t(whole - size));
  return ReadAt(fd, data, size_t(size), at);
}

int WindowBlocks(const Layout& layout) { return std::max(1, 65536 / layout.blockSize); }

int BlockCapacity(const Layout& layout) {
  return (layout.blockSize - BlockHeadSize) / layout.recordSize;
}

PXCode ReadLayout(int fd, Layout& layout) {
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return PXERR_TABLECORRUPT;
  unsigned char base[BaseHeaderSize];
  if (!ReadAt(fd, base, sizeof base, 0)) return PXERR_TABLECORRUPT;
  layout = Layout{};
  layout.fileSize = st.st_size;
  layout.recordSize = GetLE16(base + HdrRecordSize);
  layout.headerSize = GetLE16(base + HdrHeaderSize);
  layout.blockSize = base[HdrMaxTableSize] * 1024;
  layout.numRecords = static_cast<int32_t>(GetLE32(base + HdrNumRecords));
  layout.nextBlock = GetLE16(base + HdrNextBlock);
  layout.fileBlocks = GetLE16(base + HdrFileBlocks);
  layout.firstBlock = GetLE16(base + HdrFirstBlock);
  layout.maxBlocks = GetLE16(base + HdrMaxBlocks);
  layout.writeProtected = base[HdrWriteProtected] != 0;
  int version = layout.fileVersion = base[HdrFileVersion];
  layout.sortOrder = base[HdrSortOrder];
  layout.autoIncrement = static_cast<int32_t>(GetLE32(base + HdrAutoInc));
  int fileType = base[HdrFileType];
  if (fileType != 0 && fileType != 2) return PXERR_TABLECORRUPT;
  if (fileType == 0) layout.keyFields = GetLE16(base + HdrKeyFields);  // a keyed table
  if (version < 3 || version > 15) return PXERR_TABLECORRUPT;
  if (base[HdrMaxTableSize] < 1 || base[HdrMaxTableSize] > 32) return PXERR_TABLECORRUPT;
  if (layout.recordSize < 1 || layout.recordSize > layout.blockSize - BlockHeadSize)
    return PXERR_TABLECORRUPT;
  if (layout.headerSize < BaseHeaderSize || layout.headerSize > st.st_size)
    return PXERR_TABLECORRUPT;
  if (layout.numRecords < 0) return PXERR_TABLECORRUPT;
  // Every block but the last of the file is whole; the last holds its head.
  if (layout.fileBlocks > 0 &&
      BlockOffset(layout, layout.fileBlocks) + BlockHeadSize > st.st_size)
    return PXERR_TABLECORRUPT;
  std::vector<unsigned char> head(layout.headerSize);
  if (!ReadAt(fd, head.data(), head.size(), 0)) return PXERR_TABLECORRUPT;
  if (Encrypted(head)) return PXERR_INSUFRIGHTS;
  if (HasDataHeader(version) && head.size() >= size_t(HdrCodePage + 2))
    layout.codePage = GetLE16(&head[HdrCodePage]);
  if (PXCode rc = ReadFields(head, version, layout)) return rc;
  return ReadChain(fd, layout);
}

}  // namespace paradox::detail
