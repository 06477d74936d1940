// Parsing a cell's text for each field type make writes.
#include "tools/cell.h"

#include <climits>

#include "tools/codepage.h"
#include "tools/values.h"

namespace cell {

using namespace paradox;

namespace {

// Puts the text of a cell of a non-text field into field `f` of the
// buffer. Input errors set `error`; engine failures are returned.
PXCode PutValue(RecordHandle rec, FieldHandle f, const FieldDef& def, const std::string& text,
                std::string& error) {
  // Only the first letter of the type picks the parser; 'A' does not arrive here, as Put handles
  // text itself.
  char type = def.type[0];
  if (type == 'D') {
    TDate d;
    if (values::ParseDate(text, d)) return PXPutDate(rec, f, d);
    error = "'" + text + "' is not a date YYYY-MM-DD";
  } else if (type == 'S') {
    int16_t v;
    // ParseShort and ParseLong are handed `error` to word the refusal themselves; the parsers that
    // return only a bool get their message here.
    if (values::ParseShort(text, v, error)) return PXPutShort(rec, f, v);
  } else if (type == 'I' || type == '+') {
    int32_t v;
    if (values::ParseLong(text, v, error)) return PXPutLong(rec, f, v);
  } else if (type == 'L') {
    int16_t v;
    if (values::ParseLogical(text, v)) return PXPutLogical(rec, f, v);
    error = "'" + text + "' is not true or false";
  } else if (type == 'T') {
    int32_t v;
    if (values::ParseTime(text, v)) return PXPutTime(rec, f, v);
    error = "'" + text + "' is not a time HH:MM:SS[.mmm]";
  } else if (type == '@') {
    double v;
    if (values::ParseTimestamp(text, v)) return PXPutTimestamp(rec, f, v);
    error = "'" + text + "' is not a timestamp YYYY-MM-DD HH:MM:SS[.mmm]";
  } else {
    // Every type letter not named above is read as a floating-point number, the same fallback as
    // in Blank.
    double v;
    if (values::ParseNumber(text, v)) return PXPutDoub(rec, f, v);
    error = "'" + text + "' is not a number";
  }
  // Reached only when the text did not parse: the engine has not failed, so a caller must look at
  // `error` as well as the code.
  return PXSUCCESS;
}

}  // namespace

PXCode Put(RecordHandle rec, FieldHandle f, const FieldDef& def, const std::string& text,
           int codePage, std::string& error) {
  // Empty text writes nothing, so the field keeps what the record buffer already holds; Blank is
  // what writes a blank.
  if (text.empty()) return PXSUCCESS;
  if (def.type[0] != 'A') return PutValue(rec, f, def, text, error);
  std::string v;
  if (!codepage::FromUtf8(text, v, error, codePage)) return PXSUCCESS;
  if (v.find('\0') != std::string::npos) {
    error = "text holds a zero character";
    return PXSUCCESS;
  }
  // The width is the digits after the letter, 20 for "A20"; std::stoi throws when there are none.
  int width = std::stoi(def.type.substr(1));
  // Measured after conversion, so an accented letter of two UTF-8 bytes counts as one in a
  // single-byte code page.
  if (int(v.size()) > width) {
    error = "text of " + std::to_string(v.size()) + " characters is longer than field " +
            codepage::ToUtf8(def.name, codePage) + " (" + def.type + ")";
    return PXSUCCESS;
  }
  return PXPutAlpha(rec, f, v);
}

PXCode Blank(RecordHandle rec, FieldHandle f, char type) {
  // Integer, date, time and logical fields are blanked with the smallest value of their width,
  // -32768 for 'S' and 'L'; the floating-point ones take BlankDouble.
  switch (type) {
    case 'A': return PXPutAlpha(rec, f, "");
    case 'S': return PXPutShort(rec, f, INT16_MIN);
    case 'L': return PXPutLogical(rec, f, INT16_MIN);
    case 'D': return PXPutDate(rec, f, INT32_MIN);
    case 'T': return PXPutTime(rec, f, INT32_MIN);
    case 'I': case '+': return PXPutLong(rec, f, INT32_MIN);
    case '@': return PXPutTimestamp(rec, f, BlankDouble());
    default: return PXPutDoub(rec, f, BlankDouble());
  }
}

}  // namespace cell
