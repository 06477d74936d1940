// Moving through a table's records and copying them into buffers. The
// block of the current record is held in memory with the blocks after it,
// so a forward walk reads each block once, many at a time.
#include <cstring>

#include "paradox/px_internal.h"

namespace paradox {

using namespace detail;

namespace {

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

}  // namespace paradox
