/*
 * Wraps the engine calls for one table handle and one record buffer, both kept in Spec. The order
 * is open, first record, further records, close; field reads see whichever record was fetched
 * last. Engine errors are raised through PX, except in the lenient alpha read.
 */
#include "kalvento/specrecord.h"

#include "units/eng_vmt.h"
#include "units/limits.h"

namespace specrecord {

using eng_vmt::PX;

void Open(const std::string& privDir, Spec& s) {
  PX(paradox::PXTblOpen(privDir + Spec_t, s.table, 0, false));
}

void ReadFirst(Spec& s) {
  // Moving first makes an empty table fail before a buffer is opened.
  PX(paradox::PXRecFirst(s.table));
  PX(paradox::PXRecBufOpen(s.table, s.record));
  PX(paradox::PXRecGet(s.table, s.record));
}

void ReadNext(Spec& s) {
  PX(paradox::PXRecNext(s.table));
  PX(paradox::PXRecGet(s.table, s.record));
}

void Close(Spec& s) { PX(paradox::PXTblClose(s.table)); }

std::string Alpha(const Spec& s, const std::string& field) {
  return eng_vmt::GetAlpha(field, s.table, s.record);
}

int16_t Short(const Spec& s, const std::string& field) {
  return eng_vmt::GetShort(field, s.table, s.record);
}

std::string AlphaOrBlank(const Spec& s, const std::string& field) {
  paradox::FieldHandle handle = 0;
  std::string value;
  // The lookup catches a missing field, the read below one of another type.
  if (paradox::PXFldHandle(s.table, field, handle) != paradox::PXSUCCESS) return "";
  if (paradox::PXGetAlpha(s.record, handle, value) != paradox::PXSUCCESS) return "";
  return value;
}

}  // namespace specrecord
