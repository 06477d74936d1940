// Engine start and stop, the handle tables, opening and closing tables,
// record buffers and field descriptions.
#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <cerrno>

#include "paradox/pxlib.h"

#include "paradox/px_internal.h"

namespace paradox {
namespace detail {

// Process-wide, as the engine's handles are (see px_internal.h).
Table Tables[MaxTables];
Buffer Buffers[MaxBuffers];

namespace {

// Whether PXInit ran: the engine is started once for the whole process.
bool Started = false;

// Releases everything an open table holds and marks its slot free.
PXCode CloseTable(TableHandle h) {
  Table& t = Tables[h - 1];
  PXCode rc = SaveAppends(t);
  for (Buffer& b : Buffers)
    if (b.open && b.table == h) b = Buffer{};
  if (t.fd >= 0 && close(t.fd) != 0 && rc == PXSUCCESS) rc = PXERR_OUTOFDISK;
  if (t.blobFd >= 0) close(t.blobFd);
  t = Table{};
  return rc;
}

// Opens the file for update, or for reading when it may not be written;
// without waiting, as a FIFO would make it (ReadLayout refuses it).
int OpenFile(const std::string& path, bool& writable) {
  writable = true;
  int fd = open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
  if (fd >= 0 || (errno != EACCES && errno != EROFS && errno != EPERM)) return fd;
  writable = false;
  return open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
}

}  // namespace

void SetCurrent(Table& t, size_t chainIndex, int inBlock) {
  t.chainIndex = chainIndex;
  t.inBlock = inBlock;
  int32_t before = 0;
  for (size_t i = 0; i < chainIndex; i++) before += t.layout.chain[i].records;
  t.current = before + inBlock;
}

}  // namespace detail

using namespace detail;

PXCode PXSetDefaults(int, int, int, int, int, char) { return PXSUCCESS; }

PXCode PXInit() {
  if (Started) return PXERR_ALREADYINIT;
  Started = true;
  return PXSUCCESS;
}

PXCode PXExit() {
  PXCode rc = PXSUCCESS;
  for (TableHandle h = 1; h <= MaxTables; h++) {
    if (!Tables[h - 1].open) continue;
    PXCode closed = CloseTable(h);
    if (rc == PXSUCCESS) rc = closed;
  }
  Started = false;
  return rc;
}

PXCode PXTblOpen(const std::string& name, TableHandle& table, int, bool) {
  return PXTblOpenLocked(name, table, TableLock::Read, false);
}

PXCode PXTblOpenLocked(const std::string& name, TableHandle& table, TableLock lock, bool wait) {
  TableHandle h = 1;
  while (h <= MaxTables && Tables[h - 1].open) h++;
  if (h > MaxTables) return PXERR_NOMORETBLS;
  Table& t = Tables[h - 1];
  std::string path;
  for (bool replaced = true; replaced;) {
    if (!FindTableFile(name, path)) return PXERR_TABLENOTFOUND;
    t.fd = OpenFile(path, t.writable);
    if (t.fd < 0) return PXERR_TABLENOTFOUND;
    PXCode rc = LockFile(t.fd, path, lock, t.writable, wait, replaced);
    if (rc == PXSUCCESS && !replaced) break;
    close(t.fd);
    t = Table{};
    if (rc != PXSUCCESS) return rc;
  }
  t.open = true;
  t.path = path;
  PXCode rc = ReadLayout(t.fd, t.layout);
  t.toCp437 = Cp437Table(t.layout.codePage);
  if (rc != PXSUCCESS) {
    CloseTable(h);
    return rc;
  }
  if (t.layout.numRecords > 0) PXRecFirst(h);
  table = h;
  return PXSUCCESS;
}

PXCode PXTblClose(TableHandle table) {
  if (!FindTable(table)) return PXERR_INVALIDTBLHANDLE;
  return CloseTable(table);
}

PXCode PXTblNRecs(TableHandle table, int32_t& count) {
  Table* t = FindTable(table);
  if (!t) return PXERR_INVALIDTBLHANDLE;
  count = t->layout.numRecords;
  return PXSUCCESS;
}

PXCode PXTblInfo(TableHandle table, TableInfo& info) {
  Table* t = FindTable(table);
  if (!t) return PXERR_INVALIDTBLHANDLE;
  const Layout& l = t->layout;
  info = {l.fileVersion, l.codePage,     l.sortOrder, l.sortOrderName,
          l.autoIncrement, l.blockSize, l.writeProtected, l.keyFields};
  return PXSUCCESS;
}

PXCode PXTblSetAutoInc(TableHandle table, int32_t value) {
  Table* t = FindTable(table);
  if (!t) return PXERR_INVALIDTBLHANDLE;
  if (!t->writable || t->layout.writeProtected) return PXERR_TABLEWRITEPRO;
  unsigned char word[4];
  PutLE32(word, uint32_t(value));
  if (!WriteAt(t->fd, word, sizeof word, HdrAutoInc)) return PXERR_OUTOFDISK;
  t->layout.autoIncrement = value;
  return PXSUCCESS;
}

PXCode PXRecNFlds(TableHandle table, int& count) {
  Table* t = FindTable(table);
  if (!t) return PXERR_INVALIDTBLHANDLE;
  count = int(t->layout.fields.size());
  return PXSUCCESS;
}

PXCode PXRecBufOpen(TableHandle table, RecordHandle& record) {
  Table* t = FindTable(table);
  if (!t) return PXERR_INVALIDTBLHANDLE;
  for (RecordHandle h = 1; h <= MaxBuffers; h++) {
    Buffer& b = Buffers[h - 1];
    if (b.open) continue;
    b.open = true;
    b.table = table;
    b.owner = t;
    b.data.assign(t->layout.recordSize, 0);
    record = h;
    return PXSUCCESS;
  }
  return PXERR_NOMORERECHDLS;
}

PXCode PXRecBufEmpty(RecordHandle record) {
  Buffer* b = FindBuffer(record);
  if (!b) return PXERR_INVALIDRECHANDLE;
  std::fill(b->data.begin(), b->data.end(), 0);
  return PXSUCCESS;
}

PXCode PXFldHandle(TableHandle table, const std::string& name, FieldHandle& field) {
  Table* t = FindTable(table);
  if (!t) return PXERR_INVALIDTBLHANDLE;
  const auto& fields = t->layout.fields;
  for (size_t i = 0; i < fields.size(); i++) {
    if (strcasecmp(fields[i].name.c_str(), name.c_str()) != 0) continue;
    field = FieldHandle(i + 1);
    return PXSUCCESS;
  }
  return PXERR_INVALIDFLDNAME;
}

namespace {

// The field of an open table by handle; null when the handle is out of range.
const Field* TableField(TableHandle table, FieldHandle field, PXCode& rc) {
  Table* t = FindTable(table);
  rc = !t ? PXERR_INVALIDTBLHANDLE : PXERR_INVALIDFLDHANDLE;
  if (!t || field < 1 || field > int(t->layout.fields.size())) return nullptr;
  rc = PXSUCCESS;
  return &t->layout.fields[field - 1];
}

// The type text of a pxlib field type: the Paradox letter, with the width
// of alpha and bytes fields, a BCD field's decimals and the length of the
// part of a memo or binary field held in the record.
std::string TypeText(const Field& f) {
  switch (f.type) {
    case pxfAlpha: return "A" + std::to_string(f.len);
    case pxfBytes: return "Y" + std::to_string(f.len);
    case pxfBCD: return "#" + std::to_string(f.size);
    case pxfDate: return "D";
    case pxfShort: return "S";
    case pxfCurrency: return "$";
    case pxfNumber: return "N";
    case pxfLong: return "I";
    case pxfLogical: return "L";
    case pxfMemoBLOb: return "M" + std::to_string(f.len - 10);
    case pxfBLOb: return "B" + std::to_string(f.len - 10);
    case pxfFmtMemoBLOb: return "F" + std::to_string(f.len - 10);
    case pxfOLE: return "O" + std::to_string(f.len - 10);
    case pxfGraphic: return "G" + std::to_string(f.len - 10);
    case pxfTime: return "T";
    case pxfTimestamp: return "@";
    default: return "+";
  }
}

}  // namespace

PXCode PXFldType(TableHandle table, FieldHandle field, std::string& type) {
  PXCode rc;
  const Field* f = TableField(table, field, rc);
  if (f) type = TypeText(*f);
  return rc;
}

PXCode PXFldWidth(TableHandle table, FieldHandle field, int& width) {
  PXCode rc;
  const Field* f = TableField(table, field, rc);
  if (f) width = f->len;
  return rc;
}

PXCode PXFldName(TableHandle table, FieldHandle field, std::string& name) {
  PXCode rc;
  const Field* f = TableField(table, field, rc);
  if (f) name = f->name;
  return rc;
}

}  // namespace paradox
