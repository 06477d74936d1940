// The specification table of the private directory and the reading of a
// field of its record in work, for the run's set-up and for printing.
#pragma once

#include <cstdint>
#include <string>

#include "paradox/px.h"

namespace specrecord {

// The open specification table and its record buffer.
struct Spec {
  paradox::TableHandle table = 0;
  paradox::RecordHandle record = 0;
};

// Opens the specification table of the private directory `privDir`
// (privDir + Spec_t) into `s`.
void Open(const std::string& privDir, Spec& s);
// Moves to the first record and reads it into a new record buffer.
// Precondition: `s` is open.
void ReadFirst(Spec& s);
// Reads the next record into the buffer. Precondition: ReadFirst was called.
void ReadNext(Spec& s);
// Closes the table.
void Close(Spec& s);

// The alpha or short field `field` of the record in the buffer; a missing
// field or a field of another type ends the run as every engine failure.
std::string Alpha(const Spec& s, const std::string& field);
int16_t Short(const Spec& s, const std::string& field);
// The alpha field `field` of the record in the buffer, or the empty text
// when the table has no alpha field of that name: for fields that only
// guard a run, never needed by it.
std::string AlphaOrBlank(const Spec& s, const std::string& field);

// The alpha field `field` of the first record of the specification table
// of `privDir`: opens, reads and closes the table.
std::string FirstAlpha(const std::string& privDir, const std::string& field);

}  // namespace specrecord
