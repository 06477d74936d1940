// Reading and writing single fields of a record buffer; a field of all
// zero bytes is blank.
#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "paradox/pxlib.h"

#include "paradox/px_internal.h"

namespace paradox {

using namespace detail;

namespace {

// A checked field of a buffer: its bytes, width, the table and the
// field's description.
struct Slot {
  char* data = nullptr;
  int len = 0;
  Table* table = nullptr;
  const Field* field = nullptr;
};

// Finds field `field` of buffer `record` and checks that its type is one of
// `types`: 104 for a bad buffer, 75 for a bad field, 30 for another type.
// Inlined into every access, where the list of types is a constant.
[[gnu::always_inline]] inline PXCode Locate(RecordHandle record, FieldHandle field,
                                            std::initializer_list<int> types, Slot& slot) {
  Buffer* b = FindBuffer(record);
  if (!b) return PXERR_INVALIDRECHANDLE;
  Table* t = b->owner;
  const auto& fields = t->layout.fields;
  if (field < 1 || field > int(fields.size())) return PXERR_INVALIDFLDHANDLE;
  const Field& f = fields[field - 1];
  bool typeOk = false;
  for (int type : types) typeOk |= f.type == type;
  if (!typeOk) return PXERR_TYPEMISMATCH;
  slot = {b->data.data() + f.offset, f.len, t, &f};
  return PXSUCCESS;
}

// The bytes of the field of `s`.
unsigned char* Bytes(const Slot& s) { return reinterpret_cast<unsigned char*>(s.data); }

}  // namespace

namespace {

// The text of an alpha field as stored, up to its first zero byte, into
// `value` (whose room is reused).
void StoredText(const Slot& s, std::string& value) {
  const void* end = std::memchr(s.data, 0, size_t(s.len));
  value.assign(s.data, end ? size_t(static_cast<const char*>(end) - s.data) : size_t(s.len));
}

}  // namespace

PXCode PXGetAlphaRaw(RecordHandle record, FieldHandle field, std::string& value) {
  Slot s;
  if (PXCode rc = Locate(record, field, {pxfAlpha}, s)) return rc;
  StoredText(s, value);
  return PXSUCCESS;
}

PXCode PXGetAlpha(RecordHandle record, FieldHandle field, std::string& value) {
  Slot s;
  if (PXCode rc = Locate(record, field, {pxfAlpha}, s)) return rc;
  StoredText(s, value);
  const unsigned char* table = s.table->toCp437;
  if (!table) return PXSUCCESS;
  for (char& c : value) {
    auto b = static_cast<unsigned char>(c);
    if (b >= 128) c = static_cast<char>(table[b - 128]);
  }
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
  if (!DecodeShort(Bytes(s), value)) value = INT16_MIN;
  return PXSUCCESS;
}

PXCode PXPutShort(RecordHandle record, FieldHandle field, int16_t value) {
  Slot s;
  if (PXCode rc = Locate(record, field, {pxfShort}, s)) return rc;
  EncodeShort(Bytes(s), value, IsBlankShort(value));
  return PXSUCCESS;
}

namespace {

// Reads a 32-bit integer field of one of `types`; blank INT32_MIN.
[[gnu::always_inline]] inline PXCode GetLongOf(RecordHandle record, FieldHandle field,
                                               std::initializer_list<int> types, int32_t& value) {
  Slot s;
  if (PXCode rc = Locate(record, field, types, s)) return rc;
  value = DecodeLong(Bytes(s));
  return PXSUCCESS;
}

// Stores a 32-bit integer field of one of `types`; INT32_MIN stores a blank.
[[gnu::always_inline]] inline PXCode PutLongOf(RecordHandle record, FieldHandle field,
                                               std::initializer_list<int> types, int32_t value) {
  Slot s;
  if (PXCode rc = Locate(record, field, types, s)) return rc;
  EncodeLong(Bytes(s), value, value == INT32_MIN);
  return PXSUCCESS;
}

// Reads a double field of one of `types`; blank as the blank double.
[[gnu::always_inline]] inline PXCode GetDoubleOf(RecordHandle record, FieldHandle field,
                                                 std::initializer_list<int> types, double& value) {
  Slot s;
  if (PXCode rc = Locate(record, field, types, s)) return rc;
  if (!DecodeDouble(Bytes(s), value)) value = BlankDouble();
  return PXSUCCESS;
}

// Stores a double field of one of `types`; the blank double stores a blank.
[[gnu::always_inline]] inline PXCode PutDoubleOf(RecordHandle record, FieldHandle field,
                                                 std::initializer_list<int> types, double value) {
  Slot s;
  if (PXCode rc = Locate(record, field, types, s)) return rc;
  EncodeDouble(Bytes(s), value, IsBlankDouble(value));
  return PXSUCCESS;
}

}  // namespace

PXCode PXGetDoub(RecordHandle record, FieldHandle field, double& value) {
  return GetDoubleOf(record, field, {pxfNumber, pxfCurrency}, value);
}

PXCode PXPutDoub(RecordHandle record, FieldHandle field, double value) {
  return PutDoubleOf(record, field, {pxfNumber, pxfCurrency}, value);
}

PXCode PXGetDate(RecordHandle record, FieldHandle field, TDate& value) {
  return GetLongOf(record, field, {pxfDate}, value);
}

PXCode PXPutDate(RecordHandle record, FieldHandle field, TDate value) {
  return PutLongOf(record, field, {pxfDate}, value);
}

PXCode PXGetLong(RecordHandle record, FieldHandle field, int32_t& value) {
  return GetLongOf(record, field, {pxfLong, pxfAutoInc}, value);
}

PXCode PXPutLong(RecordHandle record, FieldHandle field, int32_t value) {
  return PutLongOf(record, field, {pxfLong, pxfAutoInc}, value);
}

PXCode PXGetTime(RecordHandle record, FieldHandle field, int32_t& value) {
  return GetLongOf(record, field, {pxfTime}, value);
}

PXCode PXPutTime(RecordHandle record, FieldHandle field, int32_t value) {
  return PutLongOf(record, field, {pxfTime}, value);
}

PXCode PXGetLogical(RecordHandle record, FieldHandle field, int16_t& value) {
  Slot s;
  if (PXCode rc = Locate(record, field, {pxfLogical}, s)) return rc;
  if (!DecodeLogical(*Bytes(s), value)) value = INT16_MIN;
  return PXSUCCESS;
}

PXCode PXPutLogical(RecordHandle record, FieldHandle field, int16_t value) {
  Slot s;
  if (PXCode rc = Locate(record, field, {pxfLogical}, s)) return rc;
  *Bytes(s) = EncodeLogical(value != 0, IsBlankShort(value));
  return PXSUCCESS;
}

PXCode PXGetTimestamp(RecordHandle record, FieldHandle field, double& value) {
  return GetDoubleOf(record, field, {pxfTimestamp}, value);
}

PXCode PXPutTimestamp(RecordHandle record, FieldHandle field, double value) {
  return PutDoubleOf(record, field, {pxfTimestamp}, value);
}

// A BCD field holds a sign and precision byte (bit 7 set for positive
// values) and 32 digits as nibbles after the first, the last of them the
// field's decimals; a negative value has every nibble inverted. Past the
// digits its writer stored a value may hold nibbles above 9: the value
// ends at the first of them, as other readers read it.
PXCode PXGetBCD(RecordHandle record, FieldHandle field, std::string& value) {
  Slot s;
  if (PXCode rc = Locate(record, field, {pxfBCD}, s)) return rc;
  value.clear();
  auto* p = reinterpret_cast<const unsigned char*>(s.data);
  if (p[0] == 0) return PXSUCCESS;
  bool negative = !(p[0] & 0x80);
  int decimals = std::min(s.field->size, 32);
  std::string digits;
  for (int i = 2; i < 34; i++) {
    int nibble = (i % 2 ? p[i / 2] : p[i / 2] >> 4) & 0x0F;
    if (negative) nibble ^= 0x0F;
    if (nibble > 9) break;
    digits += char('0' + nibble);
  }
  size_t wholeDigits = size_t(32 - decimals);
  std::string whole = digits.substr(0, std::min(wholeDigits, digits.size()));
  whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
  if (whole.empty()) whole = "0";
  std::string fraction = digits.size() > wholeDigits ? digits.substr(wholeDigits) : "";
  bool zero = whole == "0" && fraction.find_first_not_of('0') == std::string::npos;
  value = (negative && !zero ? "-" : "") + whole + (fraction.empty() ? "" : "." + fraction);
  return PXSUCCESS;
}

PXCode PXGetBytes(RecordHandle record, FieldHandle field, std::string& value) {
  Slot s;
  if (PXCode rc = Locate(record, field, {pxfBytes}, s)) return rc;
  value.assign(s.data, s.len);
  if (value.find_first_not_of('\0') == std::string::npos) value.clear();
  return PXSUCCESS;
}

// A graphic value starts with a marker and its length, 8 bytes in all.
constexpr size_t GraphicPrefix = 8;

PXCode PXGetBlob(RecordHandle record, FieldHandle field, std::string& value) {
  Slot s;
  if (PXCode rc = Locate(record, field,
                         {pxfMemoBLOb, pxfBLOb, pxfFmtMemoBLOb, pxfOLE, pxfGraphic}, s))
    return rc;
  PXCode rc = ReadBlob(*s.table, reinterpret_cast<const unsigned char*>(s.data), s.len, value);
  if (rc || s.field->type != pxfGraphic || value.empty()) return rc;
  if (value.size() < GraphicPrefix) return PXERR_BLOBCORRUPT;
  value.erase(0, GraphicPrefix);
  return PXSUCCESS;
}

}  // namespace paradox
