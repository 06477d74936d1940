// One field of a record as a value of a kind that each output form (CSV,
// SQL) writes in its own way.
#pragma once

#include <string>

#include "paradox/px.h"

namespace fieldvalue {

// What a value is: blank; a number (a literal: "12", "-0.5", "true");
// text (UTF-8: text, dates, times, timestamps); bytes (raw).
enum class Kind { Blank, Number, Text, Bytes };

// A value read from a record buffer.
struct Value {
  Kind kind = Kind::Blank;
  std::string text;
};

// Reads field `f` of type letter `type` from buffer `rec`, text in code
// page `codePage`; the engine result.
paradox::PXCode Read(paradox::RecordHandle rec, paradox::FieldHandle f, char type, int codePage,
                     Value& value);

}  // namespace fieldvalue
