// Reading and writing single fields of a record buffer. The numeric
// encodings are pxlib's; a field of all zero bytes is blank.
#include <cstring>
#include <initializer_list>

#include "paradox/pxlib.h"

#include "paradox/px_internal.h"

namespace paradox {

using namespace detail;

namespace {

// A checked field of a buffer: its bytes, width and the table's document.
struct Slot {
  char* data = nullptr;
  int len = 0;
  pxdoc_t* doc = nullptr;
};

// Finds field `field` of buffer `record` and checks that its type is one of
// `types`: 104 for a bad buffer, 75 for a bad field, 30 for another type.
PXCode Locate(RecordHandle record, FieldHandle field, std::initializer_list<int> types,
              Slot& slot) {
  Buffer* b = FindBuffer(record);
  if (!b) return PXERR_INVALIDRECHANDLE;
  Table* t = FindTable(b->table);
  if (!t) return PXERR_INVALIDRECHANDLE;
  const auto& fields = t->layout.fields;
  if (field < 1 || field > int(fields.size())) return PXERR_INVALIDFLDHANDLE;
  const Field& f = fields[field - 1];
  bool typeOk = false;
  for (int type : types) typeOk |= f.type == type;
  if (!typeOk) return PXERR_TYPEMISMATCH;
  slot = {b->data.data() + f.offset, f.len, t->doc};
  return PXSUCCESS;
}

}  // namespace

PXCode PXGetAlpha(RecordHandle record, FieldHandle field, std::string& value) {
  Slot s;
  if (PXCode rc = Locate(record, field, {pxfAlpha}, s)) return rc;
  const void* end = std::memchr(s.data, 0, s.len);
  value.assign(s.data, end ? static_cast<const char*>(end) - s.data : s.len);
  return PXSUCCESS;
}

// A value longer than the field is refused (31), not cut; so is a value
// holding a zero byte (33), which would end it early when read back.
PXCode PXPutAlpha(RecordHandle record, FieldHandle field, const std::string& value) {
  Slot s;
  if (PXCode rc = Locate(record, field, {pxfAlpha}, s)) return rc;
  if (int(value.size()) > s.len) return PXERR_OUTOFRANGE;
  if (value.find('\0') != std::string::npos) return PXERR_INVALIDARG;
  std::memset(s.data, 0, s.len);
  std::memcpy(s.data, value.data(), value.size());
  return PXSUCCESS;
}

PXCode PXGetShort(RecordHandle record, FieldHandle field, int16_t& value) {
  Slot s;
  if (PXCode rc = Locate(record, field, {pxfShort}, s)) return rc;
  short v = 0;
  value = PX_get_data_short(s.doc, s.data, s.len, &v) == 1 ? v : INT16_MIN;
  return PXSUCCESS;
}

PXCode PXPutShort(RecordHandle record, FieldHandle field, int16_t value) {
  Slot s;
  if (PXCode rc = Locate(record, field, {pxfShort}, s)) return rc;
  PX_put_data_short(s.doc, s.data, IsBlankShort(value) ? 0 : s.len, value);
  return PXSUCCESS;
}

PXCode PXGetDoub(RecordHandle record, FieldHandle field, double& value) {
  Slot s;
  if (PXCode rc = Locate(record, field, {pxfNumber, pxfCurrency}, s)) return rc;
  double v = 0;
  value = PX_get_data_double(s.doc, s.data, s.len, &v) == 1 ? v : BlankDouble();
  return PXSUCCESS;
}

PXCode PXPutDoub(RecordHandle record, FieldHandle field, double value) {
  Slot s;
  if (PXCode rc = Locate(record, field, {pxfNumber, pxfCurrency}, s)) return rc;
  PX_put_data_double(s.doc, s.data, IsBlankDouble(value) ? 0 : s.len, value);
  return PXSUCCESS;
}

PXCode PXGetDate(RecordHandle record, FieldHandle field, TDate& value) {
  Slot s;
  if (PXCode rc = Locate(record, field, {pxfDate}, s)) return rc;
  long v = 0;
  value = PX_get_data_long(s.doc, s.data, s.len, &v) == 1 ? TDate(v) : INT32_MIN;
  return PXSUCCESS;
}

PXCode PXPutDate(RecordHandle record, FieldHandle field, TDate value) {
  Slot s;
  if (PXCode rc = Locate(record, field, {pxfDate}, s)) return rc;
  PX_put_data_long(s.doc, s.data, IsBlankDate(value) ? 0 : s.len, value);
  return PXSUCCESS;
}

}  // namespace paradox
