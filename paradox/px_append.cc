// Appending a record: into the free room of the last block of the chain,
// or into a new block linked after it. Appended records collect in memory
// (the chain's last block and the new blocks after the file's end) and are
// written in batches, before the table is read, when it is closed and when
// the process ends.
//
// A flush writes in an order that leaves a whole table after every single
// write, so that a process killed or a disk that fills at any point keeps
// the records the table held and a prefix of the appended ones:
//   1. the new blocks, whole, beyond the blocks the header counts;
//   2. the header's block count, which takes them in as unused blocks;
//   3. the old last block with its added records and its link to them;
//   4. the header's record count and chain ends, which commit it all.
// Between 3 and 4 the chain holds more records than the header counts; the
// reader and pxlib then read the counted ones (see ReadChain).
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include "paradox/px_internal.h"

namespace paradox {

using namespace detail;

namespace {

// New blocks held in memory before they are written.
constexpr size_t FreshLimit = 1024 * 1024;
// The header words that appends change, from the start of the file.
constexpr int HeaderWords = HdrMaxBlocks + 2;

// Writes the appends of every open table when the process ends, also on
// the failure path, so that what was appended before is kept.
void SaveAllAtExit() { PXSave(); }

void RegisterExitSave() {
  static bool registered = false;  // once for the process, as atexit runs once
  if (registered) return;
  registered = true;
  std::atexit(SaveAllAtExit);
}

// The bytes of block `number` while it is held for appending.
unsigned char* HeldBlock(Table& t, uint16_t number) {
  if (number == t.tailBlock) return t.tail.data();
  return t.fresh.data() + size_t(number - t.freshFirst) * t.layout.blockSize;
}

// Holds the chain's last block, reading it from the file once. Its head is
// set from the chain: no next block, the records the header counts (a
// block of an append that did not complete may say otherwise).
bool HoldLastBlock(Table& t) {
  const Block& last = t.layout.chain.back();
  if (last.number == t.tailBlock || (!t.fresh.empty() && last.number >= t.freshFirst))
    return true;
  t.tailBlock = 0;
  t.tail.assign(t.layout.blockSize, 0);
  if (!ReadBlocks(t.fd, t.layout, last.number, 1, t.tail.data())) return false;
  t.tailBlock = last.number;
  uint16_t used = uint16_t((last.records - 1) * t.layout.recordSize);
  if (GetLE16(&t.tail[0]) != 0 || GetLE16(&t.tail[4]) != used) {
    PutLE16(&t.tail[0], 0);
    PutLE16(&t.tail[4], used);
    t.tailDirty = true;
  }
  return true;
}

// Marks held block `number` changed (new blocks are always written).
void Touch(Table& t, uint16_t number) {
  if (number == t.tailBlock) t.tailDirty = true;
}

// Copies the record into the free room of the held last block.
bool AddToLastBlock(Table& t, const std::vector<char>& record) {
  Layout& l = t.layout;
  if (!HoldLastBlock(t)) return false;
  Block& last = l.chain.back();
  unsigned char* block = HeldBlock(t, last.number);
  std::memcpy(block + BlockHeadSize + int64_t(last.records) * l.recordSize, record.data(),
              record.size());
  PutLE16(block + 4, uint16_t(last.records * l.recordSize));
  last.records++;
  Touch(t, last.number);
  return true;
}

// Starts a new held block after the last block of the file, holding the
// record, and links it to the end of the chain.
bool AddNewBlock(Table& t, const std::vector<char>& record) {
  Layout& l = t.layout;
  if (t.fresh.size() >= FreshLimit && FlushAppends(t) != PXSUCCESS) return false;
  uint16_t n = l.fileBlocks + 1;
  uint16_t prev = l.chain.empty() ? 0 : l.chain.back().number;
  if (prev) {
    if (!HoldLastBlock(t)) return false;
    PutLE16(HeldBlock(t, prev), n);
    Touch(t, prev);
  }
  if (t.fresh.empty()) {
    t.freshFirst = n;
    t.fresh.reserve(FreshLimit + size_t(l.blockSize));  // room for a whole batch, never moved
  }
  t.tail.reserve(l.blockSize);  // a flush takes the last new block over without allocating
  t.fresh.resize(t.fresh.size() + l.blockSize);
  unsigned char* block = HeldBlock(t, n);
  // The head and the room past the last slot are cleared now, the slots
  // that no record fills when the block is written (ClearFreeSlots).
  const size_t slots = size_t(BlockCapacity(l)) * size_t(l.recordSize);
  std::memset(block, 0, BlockHeadSize);
  std::memset(block + BlockHeadSize + slots, 0, size_t(l.blockSize) - BlockHeadSize - slots);
  PutLE16(block + 2, prev);
  std::memcpy(block + BlockHeadSize, record.data(), record.size());
  if (l.nextBlock == l.fileBlocks) l.nextBlock = n;
  l.fileBlocks = n;
  l.maxBlocks = std::max(l.maxBlocks, n);
  if (l.chain.empty()) l.firstBlock = n;
  l.chain.push_back({n, 1});
  return true;
}

// Clears the record slots of the last new block that no record fills
// (the blocks before it are full).
void ClearFreeSlots(Table& t) {
  const Layout& l = t.layout;
  const Block& last = l.chain.back();
  const size_t used = size_t(last.records) * size_t(l.recordSize);
  const size_t slots = size_t(BlockCapacity(l)) * size_t(l.recordSize);
  std::memset(HeldBlock(t, last.number) + BlockHeadSize + used, 0, slots - used);
}

// Sets the header words that count blocks of the file.
void PutBlockCounts(unsigned char* head, const Layout& l) {
  PutLE16(head + HdrNextBlock, l.nextBlock);
  PutLE16(head + HdrFileBlocks, l.fileBlocks);
  PutLE16(head + HdrMaxBlocks, l.maxBlocks);
}

// Sets the header words that describe the chain and its records.
void PutChain(unsigned char* head, const Layout& l) {
  PutLE32(head + HdrNumRecords, uint32_t(l.numRecords));
  PutLE16(head + HdrFirstBlock, l.firstBlock);
  PutLE16(head + HdrLastBlock, l.chain.back().number);
}

// After a flush the last new block is the chain's last block on disk.
void KeepLastAsTail(Table& t) {
  if (!t.fresh.empty()) {
    t.tailBlock = t.layout.chain.back().number;
    t.tail.assign(t.fresh.end() - t.layout.blockSize, t.fresh.end());
    t.fresh.clear();
    t.freshFirst = 0;
  }
  t.tailDirty = false;
  t.headerDirty = false;
  DropLoaded(t);
}

}  // namespace

namespace detail {

PXCode FlushAppends(Table& t) {
  if (!t.headerDirty) return PXSUCCESS;
  const Layout& l = t.layout;
  unsigned char head[HeaderWords];
  if (!ReadAt(t.fd, head, sizeof head, 0)) return PXERR_OUTOFDISK;
  if (!t.fresh.empty()) {
    ClearFreeSlots(t);
    int64_t at = BlockOffset(l, t.freshFirst);
    if (!WriteAt(t.fd, t.fresh.data(), t.fresh.size(), at)) return PXERR_OUTOFDISK;
    // The file now reaches past them; reads of those blocks go by its new size.
    t.layout.fileSize = std::max(t.layout.fileSize, at + int64_t(t.fresh.size()));
    // Starts writing the batch to the disk now, so that the one fsync at
    // the end has little left to wait for.
    sync_file_range(t.fd, at, int64_t(t.fresh.size()), SYNC_FILE_RANGE_WRITE);
    PutBlockCounts(head, l);
    if (!WriteAt(t.fd, head, sizeof head, 0)) return PXERR_OUTOFDISK;
  }
  if (t.tailDirty &&
      !WriteAt(t.fd, t.tail.data(), t.tail.size(), BlockOffset(l, t.tailBlock)))
    return PXERR_OUTOFDISK;
  PutBlockCounts(head, l);
  PutChain(head, l);
  if (!WriteAt(t.fd, head, sizeof head, 0)) return PXERR_OUTOFDISK;
  KeepLastAsTail(t);
  return PXSUCCESS;
}

PXCode SaveAppends(Table& t) {
  if (PXCode rc = FlushAppends(t)) return rc;
  if (!t.appended && !t.updated) return PXSUCCESS;
  if (fsync(t.fd) != 0) return PXERR_OUTOFDISK;
  t.appended = false;
  t.updated = false;
  return PXSUCCESS;
}

}  // namespace detail

PXCode PXSave() {
  PXCode rc = PXSUCCESS;
  for (Table& t : Tables) {
    if (!t.open) continue;
    PXCode saved = SaveAppends(t);
    if (rc == PXSUCCESS) rc = saved;
  }
  return rc;
}

PXCode PXRecAppend(TableHandle table, RecordHandle record) {
  Table* t = nullptr;
  Buffer* b = nullptr;
  if (PXCode rc = FindTableAndBuffer(table, record, t, b)) return rc;
  if (!t->writable || t->layout.writeProtected) return PXERR_TABLEWRITEPRO;
  Layout& l = t->layout;
  bool room = !l.chain.empty() && l.chain.back().records < BlockCapacity(l);
  if (!room && l.fileBlocks == 0xFFFF) return PXERR_TABLEFULL;
  RegisterExitSave();
  DropLoaded(*t);
  if (!(room ? AddToLastBlock(*t, b->data) : AddNewBlock(*t, b->data))) return PXERR_OUTOFDISK;
  l.numRecords++;
  t->headerDirty = true;
  t->appended = true;
  t->chainIndex = l.chain.size() - 1;
  t->inBlock = l.chain.back().records - 1;
  t->current = l.numRecords - 1;
  return PXSUCCESS;
}

}  // namespace paradox
