// Field values as JSON: one object a record, for dump --json.
#pragma once

#include <string>

#include "tools/fieldvalue.h"

namespace json {

// A JSON string of UTF-8 text: quotes and backslashes escaped, control
// characters as \u00XX.
std::string String(const std::string& utf8);
// Bytes in base64 (the standard alphabet, padded with '=').
std::string Base64(const std::string& bytes);
// The JSON form of value `v` of a field of type letter `type`: null for a
// blank, a number for the number types, true or false for a logical, an
// ISO string for dates, times and timestamps, a string for text and a
// base64 string for bytes and binary values.
std::string Value(char type, const fieldvalue::Value& v);

}  // namespace json
