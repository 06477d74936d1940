// Field values as JSON: one object a record, for dump --json.
#pragma once

#include <string>
#include <vector>

#include "tools/fieldvalue.h"

namespace json {

// A JSON string of UTF-8 text: quotes and backslashes escaped, control
// characters as \u00XX.
std::string String(const std::string& utf8);
// Bytes in base64 (the standard alphabet, padded with '=').
std::string Base64(const std::string& bytes);
// The keys of fields named `names` (UTF-8), in order: each its name, but
// a name an earlier field has gets _N (N its field number) added until it
// is unique, as dump --sql renames a field, so that a reader keeps every
// value.
std::vector<std::string> Keys(const std::vector<std::string>& names);
// The JSON form of value `v` of a field of type letter `type`: null for a
// blank, a number for the number types (a string for a BCD value whose
// digits a double does not keep), true or false for a logical, an
// ISO string for dates, times and timestamps, a string for text and a
// base64 string for bytes and binary values.
std::string Value(char type, const fieldvalue::Value& v);

}  // namespace json
