// Moving through a table's records and copying them into buffers. The
// block of the current record is held in memory with the blocks after it,
// so a forward walk reads each block once, many at a time. The date order
// of a field is checked from the blocks themselves, without the cursor.
#include <cstring>
#include <vector>

#include "paradox/pxlib.h"

#include "paradox/px_internal.h"

namespace paradox {

using namespace detail;

namespace {

// Loads block `n`, the block of the table's current record, into
// `blockData`, with the blocks after it in the chain that follow it in the
// file. Kept out of line: most records are in the block loaded already.
[[gnu::noinline]] PXCode LoadBlock(Table& t, uint16_t n) {
  const std::vector<Block>& chain = t.layout.chain;
  if (PXCode rc = FlushAppends(t)) return rc;
  if (n < t.windowFirst || n >= t.windowFirst + t.windowBlocks) {
    const int most = WindowBlocks(t.layout);
    int count = 1;
    while (count < most && t.chainIndex + count < chain.size() &&
           chain[t.chainIndex + count].number == n + count)
      count++;
    DropLoaded(t);
    t.blockData.resize(size_t(most) * size_t(t.layout.blockSize));
    if (!ReadBlocks(t.fd, t.layout, n, count, t.blockData.data())) return PXERR_TABLECORRUPT;
    t.windowFirst = n;
    t.windowBlocks = count;
  }
  t.loadedAt = size_t(n - t.windowFirst) * size_t(t.layout.blockSize);
  t.loadedBlock = n;
  return PXSUCCESS;
}

// Loads the block of the table's current record (see LoadBlock).
PXCode LoadCurrentBlock(Table& t) {
  const uint16_t n = t.layout.chain[t.chainIndex].number;
  return t.loadedBlock == n ? PXSUCCESS : LoadBlock(t, n);
}

// The next chain block from `from` on that holds records; chain size if none.
size_t NextFilled(const Layout& l, size_t from) {
  while (from < l.chain.size() && l.chain[from].records == 0) from++;
  return from;
}

}  // namespace

PXCode PXRecFirst(TableHandle table) {
  Table* t = FindTable(table);
  if (!t) return PXERR_INVALIDTBLHANDLE;
  if (t->layout.numRecords == 0) return PXERR_TABLEEMPTY;
  SetCurrent(*t, NextFilled(t->layout, 0), 0);
  return PXSUCCESS;
}

PXCode PXRecLast(TableHandle table) {
  Table* t = FindTable(table);
  if (!t) return PXERR_INVALIDTBLHANDLE;
  if (t->layout.numRecords == 0) return PXERR_TABLEEMPTY;
  size_t i = t->layout.chain.size();
  while (t->layout.chain[i - 1].records == 0) i--;
  SetCurrent(*t, i - 1, t->layout.chain[i - 1].records - 1);
  return PXSUCCESS;
}

PXCode PXRecNext(TableHandle table) {
  Table* t = FindTable(table);
  if (!t) return PXERR_INVALIDTBLHANDLE;
  if (t->current < 0 || t->current + 1 >= t->layout.numRecords) return PXERR_ENDOFTABLE;
  t->current++;
  if (++t->inBlock < t->layout.chain[t->chainIndex].records) return PXSUCCESS;
  t->chainIndex = NextFilled(t->layout, t->chainIndex + 1);
  t->inBlock = 0;
  return PXSUCCESS;
}

PXCode PXRecGet(TableHandle table, RecordHandle record) {
  Table* t = nullptr;
  Buffer* b = nullptr;
  if (PXCode rc = FindTableAndBuffer(table, record, t, b)) return rc;
  if (t->current < 0) return PXERR_TABLEEMPTY;
  if (PXCode rc = LoadCurrentBlock(*t)) return rc;
  std::memcpy(b->data.data(),
              t->blockData.data() + t->loadedAt + BlockHeadSize + t->inBlock * t->layout.recordSize,
              t->layout.recordSize);
  return PXSUCCESS;
}

PXCode PXFieldOrdered(TableHandle table, FieldHandle field, DateBreak& found) {
  found = {};
  Table* t = FindTable(table);
  if (!t) return PXERR_INVALIDTBLHANDLE;
  const Layout& l = t->layout;
  if (field < 1 || field > int(l.fields.size())) return PXERR_INVALIDFLDHANDLE;
  if (l.fields[field - 1].type != pxfDate) return PXERR_TYPEMISMATCH;
  if (PXCode rc = FlushAppends(*t)) return rc;
  // Day numbers compare as their stored words do once the sign bit is
  // flipped back, so no date is decoded further; a blank is all zeros.
  const int offset = BlockHeadSize + l.fields[field - 1].offset;
  std::vector<unsigned char> window(size_t(WindowBlocks(l)) * size_t(l.blockSize));
  int32_t number = 0;
  for (size_t i = 0; i < l.chain.size();) {
    // The blocks from chain block i on that follow each other in the file.
    const uint16_t first = l.chain[i].number;
    int count = 1;
    while (count < WindowBlocks(l) && i + count < l.chain.size() &&
           l.chain[i + count].number == first + count)
      count++;
    if (!ReadBlocks(t->fd, l, first, count, window.data())) return PXERR_TABLECORRUPT;
    for (int b = 0; b < count; b++, i++) {
      const unsigned char* at = window.data() + size_t(b) * size_t(l.blockSize) + offset;
      for (int r = 0; r < l.chain[i].records; r++, at += l.recordSize) {
        number++;
        if (GetBE<uint32_t>(at) == 0) continue;
        const TDate day = DecodeLong(at);
        if (found.before != 0 && day < found.beforeDate) {
          found.record = number;
          found.date = day;
          return PXSUCCESS;
        }
        found.before = number;
        found.beforeDate = day;
      }
    }
  }
  found.before = 0;
  found.beforeDate = 0;
  return PXSUCCESS;
}

}  // namespace paradox
