// Reading a field of each type into a value.
#include "tools/fieldvalue.h"

#include "tools/codepage.h"
#include "tools/values.h"

namespace fieldvalue {

using namespace paradox;

namespace {

// Sets `value` to `text` of `kind`, or blank when `blank`.
void Set(Value& value, bool blank, Kind kind, std::string text) {
  value = blank ? Value{} : Value{kind, std::move(text)};
}

// Text and bytes are blank when empty.
void SetNonEmpty(Value& value, Kind kind, std::string text) {
  // Emptiness is tested before the move, because the order in which call arguments are evaluated
  // is unspecified and the text could already be moved out.
  bool blank = text.empty();
  Set(value, blank, kind, std::move(text));
}

}  // namespace

PXCode Read(RecordHandle rec, FieldHandle f, char type, int codePage, Value& value) {
  // Clearing first matters because Dump reuses one Value for every field of a record.
  value = Value{};
  PXCode rc = PXSUCCESS;
  switch (type) {
    case 'A': case 'M': {
      std::string v;
      rc = type == 'A' ? PXGetAlphaRaw(rec, f, v) : PXGetBlob(rec, f, v);
      SetNonEmpty(value, Kind::Text, codepage::ToUtf8(v, codePage));
      break;
    }
    case 'D': {
      TDate v = 0;
      rc = PXGetDate(rec, f, v);
      bool blank = rc || IsBlankDate(v);
      // A blank or unread date never reaches FormatDate; the numeric cases below format first and
      // let Set drop the text.
      Set(value, blank, Kind::Text, blank ? "" : values::FormatDate(v));
      break;
    }
    case 'S': {
      int16_t v = 0;
      rc = PXGetShort(rec, f, v);
      Set(value, rc || IsBlankShort(v), Kind::Number, values::FormatShort(v));
      break;
    }
    case 'N': case '$': {
      double v = 0;
      rc = PXGetDoub(rec, f, v);
      Set(value, rc || IsBlankDouble(v), Kind::Number, values::FormatNumber(v));
      break;
    }
    case 'I': case '+': {
      int32_t v = 0;
      rc = PXGetLong(rec, f, v);
      // INT32_MIN marks a blank long, so 0 and negative numbers stay values.
      Set(value, rc || v == INT32_MIN, Kind::Number, std::to_string(v));
      break;
    }
    case 'L': {
      int16_t v = 0;
      rc = PXGetLogical(rec, f, v);
      Set(value, rc || IsBlankShort(v), Kind::Number, values::FormatLogical(v));
      break;
    }
    case 'T': {
      int32_t v = 0;
      rc = PXGetTime(rec, f, v);
      // Milliseconds of one day run from 0 to 86399999; anything else, such as 86400000, is kept
      // as its plain number, still as text.
      bool inDay = v >= 0 && v < 86400000;
      Set(value, rc || v == INT32_MIN, Kind::Text,
          inDay ? values::FormatTime(v) : std::to_string(v));
      break;
    }
    case '@': {
      double v = 0;
      rc = PXGetTimestamp(rec, f, v);
      Set(value, rc || IsBlankDouble(v), Kind::Text, values::FormatTimestamp(v));
      break;
    }
    case '#': {
      std::string v;
      rc = PXGetBCD(rec, f, v);
      // The digits stay a string, so up to 32 decimals pass without rounding through a double; a
      // stored zero gives "0" and is not blank.
      SetNonEmpty(value, Kind::Number, v);
      break;
    }
    case 'Y': {
      std::string v;
      rc = PXGetBytes(rec, f, v);
      SetNonEmpty(value, Kind::Bytes, v);
      break;
    }
    // Remaining types, such as binary and graphic, are read as blobs and get no code page
    // conversion.
    default: {
      std::string v;
      rc = PXGetBlob(rec, f, v);
      SetNonEmpty(value, Kind::Bytes, v);
      break;
    }
  }
  return rc;
}

}  // namespace fieldvalue
