/*
 * Turns engine result codes into exceptions and reads record fields by name on top of that check.
 * PX leaves the engine's text in the thread's PxErrMsg_a and throws a Failure of code 0 with an
 * empty message; on the way out, Within puts the places into that message, outermost first.
 * EngineCause finally joins place and text, so no successful PX call may come in between and clear
 * the text.
 */
#include "kalvento/eng_vmt.h"

#include <cstdint>
#include <map>

namespace eng_vmt {

thread_local std::string PxErrMsg_a;

namespace {

paradox::FieldHandle FieldByName(const std::string& field, paradox::TableHandle table) {
  paradox::FieldHandle handle = 0;
  PX(paradox::PXFldHandle(table, field, handle));
  return handle;
}

// Runs `body`, an engine failure in it told at field `field`, or at the
// field at `position` when the name is empty.
template <typename Body>
decltype(auto) AtField(const std::string& field, paradox::FieldHandle position,
                       paradox::TableHandle table, Body body) {
  // The handle lookup runs inside `body` too, so a failed lookup is told at its field just as a
  // failed read is.
  return Within([&] { return field.empty() ? FieldPlace(table, position) : FieldPlace(field); },
                body);
}

}  // namespace

void InitEngine(const std::string& sortOrder) {
  static const std::map<std::string, char> orders = {
      {"ascii", paradox::SortOrderAscii},
      {"intl", paradox::SortOrderIntl},
      {"nordan", paradox::SortOrderNorDan},
      {"swedfin", paradox::SortOrderSwedFin}};
  auto it = orders.find(sortOrder);
  if (it != orders.end()) {
    PX(paradox::PXSetDefaults(paradox::PXDEFAULT, 10, 15, paradox::PXDEFAULT,
                              paradox::PXDEFAULT, it->second));
  }
  PX(paradox::PXInit());
}

void PX(paradox::PXCode code) {
  if (code == 0) {
    PxErrMsg_a.clear();
    return;
  }
  PxErrMsg_a = EngineErrorText(code);
  // Code 0 marks an engine failure: Within adds places to that code and passes other failures on
  // unchanged.
  throw failure::Failure{0, ""};
}

std::string EngineErrorText(int code) {
  // Checked before the cast: cut to 16 bits, 65656 would become 120 and borrow that code's text.
  if (code >= INT16_MIN && code <= INT16_MAX) {
    std::string text = paradox::PXErrMsg(static_cast<paradox::PXCode>(code));
    if (!text.empty()) return text;
  }
  if (code >= paradox::PXERR_INTERNALFIRST && code <= paradox::PXERR_INTERNALLAST) {
    return "Engine Internal error no: " + std::to_string(code);
  }
  return "Undefined Engine errorcode";
}

std::string GetAlpha(const std::string& field, paradox::TableHandle table,
                     paradox::RecordHandle record) {
  return AtField(field, 0, table, [&] {
    std::string value;
    PX(paradox::PXGetAlpha(record, FieldByName(field, table), value));
    return value;
  });
}

int16_t GetShort(const std::string& field, paradox::TableHandle table,
                 paradox::RecordHandle record) {
  return AtField(field, 0, table, [&] {
    int16_t value = 0;
    PX(paradox::PXGetShort(record, FieldByName(field, table), value));
    return value;
  });
}

void GetDate(const std::string& field, paradox::FieldHandle position,
             paradox::TableHandle table, paradox::RecordHandle record, DateRec& date) {
  AtField(field, position, table, [&] {
    paradox::FieldHandle handle = field.empty() ? position : FieldByName(field, table);
    paradox::TDate value = 0;
    PX(paradox::PXGetDate(record, handle, value));
    if (paradox::IsBlankDate(value)) {
      date.day = 0;
      return;
    }
    PX(paradox::PXDateDecode(value, date.month, date.day, date.year));
  });
}

std::string JoinPlaces(const std::string& outer, const std::string& inner) {
  if (outer.empty()) return inner;
  if (inner.empty()) return outer;
  return outer + ", " + inner;
}

std::string FieldPlace(const std::string& name) { return "field \"" + name + "\""; }

std::string FieldPlace(paradox::TableHandle table, paradox::FieldHandle field) {
  std::string place = "field " + std::to_string(field), name;
  // Called without PX, because this runs while a failure is being handled: a success would clear
  // PxErrMsg_a, which is still to be reported, and an error would throw a second failure. An error
  // here just leaves the number without a name.
  if (paradox::PXFldName(table, field, name) == paradox::PXSUCCESS) place += " \"" + name + "\"";
  return place;
}

std::string RecordPlace(long number) {
  return number > 0 ? "record " + std::to_string(number) : "";
}

Carried Carry() { return {std::current_exception(), PxErrMsg_a}; }

void Raise(const Carried& carried) {
  // PxErrMsg_a is thread_local, so the exception alone would arrive here without its text.
  PxErrMsg_a = carried.engineMessage;
  std::rethrow_exception(carried.failure);
}

std::string EngineCause(const std::string& place) {
  return place.empty() ? PxErrMsg_a : place + ": " + PxErrMsg_a;
}

}  // namespace eng_vmt
