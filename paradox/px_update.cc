// Rewriting a record in place: the buffer's bytes over the current record,
// in one write, the header untouched.
#include <cstring>

#include "paradox/px_internal.h"

namespace paradox {

using namespace detail;

PXCode PXRecUpdate(TableHandle table, RecordHandle record) {
  Table* t = nullptr;
  Buffer* b = nullptr;
  if (PXCode rc = FindTableAndBuffer(table, record, t, b)) return rc;
  if (!t->writable || t->layout.writeProtected) return PXERR_TABLEWRITEPRO;
  if (t->current < 0) return PXERR_TABLEEMPTY;
  // The current record may be one appended but not yet written.
  if (PXCode rc = FlushAppends(*t)) return rc;
  const Layout& l = t->layout;
  const uint16_t block = l.chain[t->chainIndex].number;
  const size_t inBlock = BlockHeadSize + size_t(t->inBlock) * size_t(l.recordSize);
  if (!WriteAt(t->fd, b->data.data(), b->data.size(), BlockOffset(l, block) + int64_t(inBlock)))
    return PXERR_OUTOFDISK;
  // The held last block is written back by later appends: it gets the change too.
  if (block == t->tailBlock) std::memcpy(t->tail.data() + inBlock, b->data.data(), b->data.size());
  DropLoaded(*t);
  t->updated = true;
  return PXSUCCESS;
}

}  // namespace paradox
