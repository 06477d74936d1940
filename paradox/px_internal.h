// Internal state of the table layer: the checked layout of a table file,
// the open tables and record buffers, and helpers shared by its parts.
#pragma once

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "paradox/px.h"

struct px_doc;  // pxlib's document, kept opaque outside the pxlib calls

namespace paradox::detail {

// Offsets of the header words this layer reads or rewrites.
constexpr int HdrRecordSize = 0x00, HdrHeaderSize = 0x02, HdrFileType = 0x04,
              HdrMaxTableSize = 0x05, HdrNumRecords = 0x06, HdrNextBlock = 0x0A,
              HdrFileBlocks = 0x0C, HdrFirstBlock = 0x0E, HdrLastBlock = 0x10,
              HdrNumFields = 0x21, HdrKeyFields = 0x23, HdrEncryption1 = 0x25, HdrSortOrder = 0x29,
              HdrAutoInc = 0x49,
              HdrWriteProtected = 0x38, HdrFileVersion = 0x39, HdrMaxBlocks = 0x3A,
              HdrCodePage = 0x6A;  // in the data header of versions 5 to 12
// Size of the head of every data block: next, previous, bytes used less one record.
constexpr int BlockHeadSize = 6;

// One field of a table: name, pxlib type code, width in the record,
// offset, and the size byte of its description (a BCD field's decimals).
struct Field {
  std::string name;
  int type = 0;
  int len = 0;
  int offset = 0;
  int size = 0;
};

// One data block of the chain and the number of records it holds.
struct Block {
  uint16_t number = 0;
  int records = 0;
};

// The structure of a table file, checked against the file's size.
struct Layout {
  int64_t fileSize = 0;
  int fileVersion = 0, codePage = 0, sortOrder = 0;
  std::string sortOrderName;
  int32_t autoIncrement = 0;
  int recordSize = 0, headerSize = 0, blockSize = 0;
  int32_t numRecords = 0;
  uint16_t fileBlocks = 0, firstBlock = 0, nextBlock = 0, maxBlocks = 0;
  int keyFields = 0;  // the leading fields that key the records; 0 when not keyed
  bool writeProtected = false;
  std::vector<Field> fields;
  std::vector<Block> chain;  // data blocks in chain order
};

// Reads and checks the header and block chain of the open file `fd`;
// 6 for anything damaged, truncated or out of range.
PXCode ReadLayout(int fd, Layout& layout);
// Position in the file of data block `number` (from 1).
int64_t BlockOffset(const Layout& layout, uint16_t number);
// Reads `count` data blocks from block `number` on into `data` (`count`
// blocks long) in one read; a last block the file cuts short reads as
// zeros past the end. False on a read failure.
bool ReadBlocks(int fd, const Layout& layout, uint16_t number, int count, void* data);
// Blocks read at a time where they follow each other in the file: 64 KB,
// at least one block.
int WindowBlocks(const Layout& layout);
// Records per data block.
int BlockCapacity(const Layout& layout);

// An allocator whose elements start uninitialised, for buffers that are
// filled before they are read.
template <typename T>
struct Uninitialised : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = Uninitialised<U>;
  };
  Uninitialised() = default;
  template <typename U>
  Uninitialised(const Uninitialised<U>&) noexcept {}
  template <typename U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

// An open table: its file, layout and current record.
struct Table {
  bool open = false;
  std::string path;            // of the .db file
  int fd = -1;                 // all record reads and writes go through it
  int blobFd = -1;             // the blob file, opened on the first read needing it
  const unsigned char* toCp437 = nullptr;  // text bytes 128-255 in code page 437; null: as stored
  bool writable = false;
  Layout layout;
  int32_t current = -1;      // record number from 0; -1 when there is none
  size_t chainIndex = 0;     // block of the current record
  int inBlock = 0;           // its position in the block
  // The blocks read last: blocks windowFirst on, windowBlocks of them, in
  // `blockData`; the current record's block, loadedBlock (0 for none),
  // starts at byte loadedAt of it.
  std::vector<char> blockData;
  uint16_t windowFirst = 0;
  int windowBlocks = 0;
  uint16_t loadedBlock = 0;
  size_t loadedAt = 0;
  // Appends collect in memory: in `tail`, the chain's last block as the
  // file has it, and in `fresh`, new blocks after the file's last block.
  // They reach the file in batches, before a read, and when the table
  // closes (see FlushAppends for the order of the writes).
  uint16_t tailBlock = 0;  // block held in `tail`, 0 for none
  std::vector<unsigned char> tail;
  bool tailDirty = false;
  uint16_t freshFirst = 0;  // number of the first block in `fresh`
  // Record slots of a new block are set when a record fills them, or
  // cleared when the block is written.
  std::vector<unsigned char, Uninitialised<unsigned char>> fresh;
  bool headerDirty = false;  // the header on disk does not count every append
  bool appended = false;     // records were appended since the table opened
  bool updated = false;      // records were rewritten since the table opened
};

// A record buffer: the raw record bytes of its table's layout.
struct Buffer {
  bool open = false;
  TableHandle table = 0;
  Table* owner = nullptr;  // the table of handle `table`, open while the buffer is
  std::vector<char> data;
};

constexpr int MaxTables = 16;
constexpr int MaxBuffers = 64;

// The open tables (index = handle - 1) and record buffers. Process-wide:
// the engine's handles are, so any caller's handle names a slot here.
extern Table Tables[MaxTables];
extern Buffer Buffers[MaxBuffers];

// The table of handle `h`, or null when it is not an open table. Inline:
// every field access asks.
inline Table* FindTable(TableHandle h) {
  if (h < 1 || h > MaxTables || !Tables[h - 1].open) return nullptr;
  return &Tables[h - 1];
}
// The buffer of handle `h`, or null when it is not an open buffer.
inline Buffer* FindBuffer(RecordHandle h) {
  if (h < 1 || h > MaxBuffers || !Buffers[h - 1].open) return nullptr;
  return &Buffers[h - 1];
}
// The open table `table` and its record buffer `record` into `t` and `b`;
// PXSUCCESS, or the error of the handle that is not one.
inline PXCode FindTableAndBuffer(TableHandle table, RecordHandle record, Table*& t, Buffer*& b) {
  t = FindTable(table);
  if (!t) return PXERR_INVALIDTBLHANDLE;
  b = FindBuffer(record);
  if (!b || b->table != table) return PXERR_INVALIDRECHANDLE;
  return PXSUCCESS;
}
// Writes appended records and the header changes they made to the file,
// so that after each single write the file is a whole table holding the
// records it held before followed by a prefix of the appended ones. A
// failed flush can be repeated.
PXCode FlushAppends(Table& t);
// Flushes the appends and forces the file to the disk when records were
// appended or rewritten since the table opened.
PXCode SaveAppends(Table& t);
// Forgets the blocks read, which the file no longer holds as read.
inline void DropLoaded(Table& t) {
  t.loadedBlock = 0;
  t.windowBlocks = 0;
}
// Makes record `index` of the chain block `chainIndex` the current record.
void SetCurrent(Table& t, size_t chainIndex, int inBlock);

// Reads the value of a memo or binary field whose `len` record bytes are
// at `data`: from the record, or from the table's blob file.
PXCode ReadBlob(Table& t, const unsigned char* data, int len, std::string& value);

// The code page 437 form of bytes 128-255 of text in code page `codePage`
// ('?' for a character without one); null when the text needs no
// conversion or iconv does not know the code page.
const unsigned char* Cp437Table(int codePage);

// Resolves table `name` (no extension) to the path of its .db file,
// matching the file name case-insensitively in its directory; false if none.
bool FindTableFile(const std::string& name, std::string& path);
// The path a new table `name` is written to: an existing file of that name
// in any case, else name + ".db".
std::string TableFilePath(const std::string& name);
// The path of the file beside `dbPath` with extension `ext` (".mb"),
// matched case-insensitively; empty when there is none.
std::string SiblingFile(const std::string& dbPath, const std::string& ext);

// Locks file `fd`, open on `path` (for writing when `writable`), as
// `lock`, waiting for other processes' locks when `wait`; PXSUCCESS, 119
// when another process's lock is in the way, 21 for Replace without
// `writable`, 126 for a failure of the system. A file system without locks
// gives success with no lock. `replaced`: `path` no longer names the file,
// which was replaced while the lock was awaited; its lock is then of no use.
PXCode LockFile(int fd, const std::string& path, TableLock lock, bool writable, bool wait,
                bool& replaced);

// Little-endian words of the file format.
uint16_t GetLE16(const unsigned char* p);
uint32_t GetLE32(const unsigned char* p);
void PutLE16(unsigned char* p, uint16_t v);
void PutLE32(unsigned char* p, uint32_t v);

// The numbers of the record format: big-endian, the sign bit flipped (a
// negative double has every bit inverted); all zero bytes are blank. Each
// Decode gives false for a blank, Encode of a blank writes zeros; both
// agree with pxlib's byte for byte.
//
// The word of type U (unsigned, 2, 4 or 8 bytes) in the byte order of
// the host, from or to its big-endian form.
template <typename U>
inline U SwapBE(U v) {
  if constexpr (std::endian::native == std::endian::big) {
    return v;
  } else if constexpr (sizeof v == 2) {
    return __builtin_bswap16(v);
  } else if constexpr (sizeof v == 4) {
    return __builtin_bswap32(v);
  } else {
    return __builtin_bswap64(v);
  }
}
// The big-endian word of type U at `p`.
template <typename U>
inline U GetBE(const unsigned char* p) {
  U v;
  std::memcpy(&v, p, sizeof v);
  return SwapBE(v);
}
// Stores `v` at `p` big-endian.
template <typename U>
inline void PutBE(unsigned char* p, U v) {
  v = SwapBE(v);
  std::memcpy(p, &v, sizeof v);
}
inline bool DecodeShort(const unsigned char* p, int16_t& v) {
  const uint16_t bits = GetBE<uint16_t>(p);
  v = static_cast<int16_t>(bits ^ 0x8000u);
  return bits != 0;
}
inline void EncodeShort(unsigned char* p, int16_t v, bool blank) {
  PutBE<uint16_t>(p, blank ? 0 : static_cast<uint16_t>(static_cast<uint16_t>(v) ^ 0x8000u));
}
// A blank long reads as INT32_MIN, which is what its zeros decode to.
inline int32_t DecodeLong(const unsigned char* p) {
  return static_cast<int32_t>(GetBE<uint32_t>(p) ^ 0x80000000u);
}
inline void EncodeLong(unsigned char* p, int32_t v, bool blank) {
  PutBE<uint32_t>(p, blank ? 0 : static_cast<uint32_t>(v) ^ 0x80000000u);
}
inline bool DecodeDouble(const unsigned char* p, double& v) {
  constexpr uint64_t Sign = uint64_t(1) << 63;
  uint64_t bits = GetBE<uint64_t>(p);
  const bool filled = bits != 0;
  bits = bits & Sign ? bits ^ Sign : ~bits;
  std::memcpy(&v, &bits, sizeof v);
  return filled;
}
// Zero and values not below it (-0 too) set the sign bit; the rest, NaN
// included, are inverted.
inline void EncodeDouble(unsigned char* p, double v, bool blank) {
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  PutBE<uint64_t>(p, blank ? 0 : v >= 0 ? bits | uint64_t(1) << 63 : ~bits);
}
// Logical bytes: 0x80 false, any other nonzero byte true.
inline bool DecodeLogical(unsigned char b, int16_t& v) {
  v = b != 0x80;
  return b != 0;
}
inline unsigned char EncodeLogical(bool v, bool blank) {
  return blank ? 0 : v ? 0x81 : 0x80;
}

// Writes all of `data` at `offset`; false on any failure.
bool WriteAt(int fd, const void* data, size_t size, int64_t offset);
// Reads exactly `size` bytes at `offset`; false on a short read.
bool ReadAt(int fd, void* data, size_t size, int64_t offset);

}  // namespace paradox::detail
