// Appending a record: into the free room of the last block of the chain,
// or into a new block linked after it. The last block is held in memory
// while records are appended to it; it is written when it is full, before
// the table is read, when the table is closed, and when the process ends,
// followed by the header words the appends changed.
#include <algorithm>
#include <cstdlib>

#include "paradox/px_internal.h"

namespace paradox {

using namespace detail;

namespace {


// Writes the appends of every open table when the process ends, also on
// the failure path, so that what was appended before is kept.
void FlushAllAtExit() {
  for (Table& t : Tables)
    if (t.open) FlushAppends(t);
}

void RegisterExitFlush() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  std::atexit(FlushAllAtExit);
}

// Holds the chain's last block in `tail`, reading it from the file once.
bool HoldLastBlock(Table& t) {
  uint16_t n = t.layout.chain.back().number;
  if (t.tailBlock == n) return true;
  t.tail.assign(t.layout.blockSize, 0);
  if (!ReadBlock(t.fd, t.layout, n, t.tail.data())) return false;
  t.tailBlock = n;
  return true;
}

// Copies the record into the free room of the held last block.
bool AddToLastBlock(Table& t, const std::vector<char>& record) {
  Layout& l = t.layout;
  if (!HoldLastBlock(t)) return false;
  Block& last = l.chain.back();
  std::copy(record.begin(), record.end(),
            t.tail.begin() + BlockHeadSize + int64_t(last.records) * l.recordSize);
  PutLE16(&t.tail[4], uint16_t(last.records * l.recordSize));
  last.records++;
  t.tailDirty = true;
  return true;
}

// Starts a new held block after the last block of the file, holding the
// record, and links it to the end of the chain.
bool AddNewBlock(Table& t, const std::vector<char>& record) {
  Layout& l = t.layout;
  uint16_t n = l.fileBlocks + 1;
  uint16_t prev = l.chain.empty() ? 0 : l.chain.back().number;
  if (prev) {
    if (!HoldLastBlock(t)) return false;
    PutLE16(&t.tail[0], n);
    t.tailDirty = true;
    if (FlushAppends(t) != PXSUCCESS) return false;
  }
  t.tail.assign(l.blockSize, 0);
  PutLE16(&t.tail[2], prev);
  std::copy(record.begin(), record.end(), t.tail.begin() + BlockHeadSize);
  t.tailBlock = n;
  t.tailDirty = true;
  if (l.nextBlock == l.fileBlocks) l.nextBlock = n;
  l.fileBlocks = n;
  l.maxBlocks = std::max(l.maxBlocks, n);
  if (l.chain.empty()) l.firstBlock = n;
  l.chain.push_back({n, 1});
  return true;
}

// Rewrites the header words that appends change.
bool WriteHeader(Table& t) {
  const Layout& l = t.layout;
  unsigned char head[HdrLastBlock + 2];
  if (!ReadAt(t.fd, head, sizeof head, 0)) return false;
  PutLE32(head + HdrNumRecords, uint32_t(l.numRecords));
  PutLE16(head + HdrNextBlock, l.nextBlock);
  PutLE16(head + HdrFileBlocks, l.fileBlocks);
  PutLE16(head + HdrFirstBlock, l.firstBlock);
  PutLE16(head + HdrLastBlock, l.chain.back().number);
  unsigned char maxBlocks[2];
  PutLE16(maxBlocks, l.maxBlocks);
  return WriteAt(t.fd, head, sizeof head, 0) && WriteAt(t.fd, maxBlocks, 2, HdrMaxBlocks);
}

}  // namespace

namespace detail {

PXCode FlushAppends(Table& t) {
  if (t.tailDirty) {
    if (!WriteAt(t.fd, t.tail.data(), t.tail.size(), BlockOffset(t.layout, t.tailBlock)))
      return PXERR_OUTOFDISK;
    t.tailDirty = false;
    if (t.loadedBlock == t.tailBlock) t.loadedBlock = 0;
  }
  if (t.headerDirty) {
    if (!WriteHeader(t)) return PXERR_OUTOFDISK;
    t.headerDirty = false;
  }
  return PXSUCCESS;
}

}  // namespace detail

PXCode PXRecAppend(TableHandle table, RecordHandle record) {
  Table* t = FindTable(table);
  if (!t) return PXERR_INVALIDTBLHANDLE;
  Buffer* b = FindBuffer(record);
  if (!b || b->table != table) return PXERR_INVALIDRECHANDLE;
  if (!t->writable || t->layout.writeProtected) return PXERR_TABLEWRITEPRO;
  Layout& l = t->layout;
  bool room = !l.chain.empty() && l.chain.back().records < BlockCapacity(l);
  if (!room && l.fileBlocks == 0xFFFF) return PXERR_TABLEFULL;
  RegisterExitFlush();
  t->loadedBlock = 0;
  if (!(room ? AddToLastBlock(*t, b->data) : AddNewBlock(*t, b->data))) return PXERR_OUTOFDISK;
  l.numRecords++;
  t->headerDirty = true;
  t->chainIndex = l.chain.size() - 1;
  t->inBlock = l.chain.back().records - 1;
  t->current = l.numRecords - 1;
  return PXSUCCESS;
}

}  // namespace paradox
