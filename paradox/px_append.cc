// Appending a record: into the free room of the last block of the chain,
// or into a new block linked after it. Record, block head and file header
// are written in that order, each with a direct write, so the record is in
// the file when the call returns and a failure half-way leaves the old
// record count intact.
#include <algorithm>

#include "paradox/px_internal.h"

namespace paradox {

using namespace detail;

namespace {

constexpr PXCode PXERR_TABLEFULL = 128;

// Writes the record into the free room of the chain's last block.
bool AddToLastBlock(Table& t, const std::vector<char>& record) {
  Layout& l = t.layout;
  Block& last = l.chain.back();
  int64_t at = BlockOffset(l, last.number);
  unsigned char used[2];
  PutLE16(used, uint16_t(last.records * l.recordSize));
  if (!WriteAt(t.fd, record.data(), l.recordSize,
               at + BlockHeadSize + int64_t(last.records) * l.recordSize) ||
      !WriteAt(t.fd, used, 2, at + 4))
    return false;
  last.records++;
  return true;
}

// Writes a new block holding the record after the last block of the file
// and links it to the end of the chain.
bool AddNewBlock(Table& t, const std::vector<char>& record) {
  Layout& l = t.layout;
  uint16_t n = l.fileBlocks + 1;
  uint16_t prev = l.chain.empty() ? 0 : l.chain.back().number;
  std::vector<unsigned char> block(l.blockSize, 0);
  PutLE16(&block[2], prev);
  std::copy(record.begin(), record.end(), block.begin() + BlockHeadSize);
  if (!WriteAt(t.fd, block.data(), block.size(), BlockOffset(l, n))) return false;
  unsigned char link[2];
  PutLE16(link, n);
  if (prev && !WriteAt(t.fd, link, 2, BlockOffset(l, prev))) return false;
  if (l.nextBlock == l.fileBlocks) l.nextBlock = n;
  l.fileBlocks = n;
  l.maxBlocks = std::max(l.maxBlocks, n);
  if (l.chain.empty()) l.firstBlock = n;
  l.chain.push_back({n, 1});
  return true;
}

// Rewrites the header words that an append changes.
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

PXCode PXRecAppend(TableHandle table, RecordHandle record) {
  Table* t = FindTable(table);
  if (!t) return PXERR_INVALIDTBLHANDLE;
  Buffer* b = FindBuffer(record);
  if (!b || b->table != table) return PXERR_INVALIDRECHANDLE;
  if (!t->writable || t->layout.writeProtected) return PXERR_TABLEWRITEPRO;
  Layout& l = t->layout;
  bool room = !l.chain.empty() && l.chain.back().records < BlockCapacity(l);
  if (!room && l.fileBlocks == 0xFFFF) return PXERR_TABLEFULL;
  t->loadedBlock = 0;
  if (!(room ? AddToLastBlock(*t, b->data) : AddNewBlock(*t, b->data))) return PXERR_OUTOFDISK;
  l.numRecords++;
  if (!WriteHeader(*t)) return PXERR_OUTOFDISK;
  t->chainIndex = l.chain.size() - 1;
  t->inBlock = l.chain.back().records - 1;
  t->current = l.numRecords - 1;
  return PXSUCCESS;
}

}  // namespace paradox
