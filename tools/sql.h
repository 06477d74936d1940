// SQL text for sqlite3: quoted names, column types and literals.
#pragma once

#include <string>

#include "tools/fieldvalue.h"

namespace sql {

// `name` as a quoted identifier: "a ""b""".
std::string Identifier(const std::string& name);
// The column type of Paradox type text `type` ("A40" VARCHAR(40), "D" DATE).
std::string ColumnType(const std::string& type);
// The literal of a value: NULL, a number, quoted text, or X'..' bytes.
std::string Literal(const fieldvalue::Value& value);

}  // namespace sql
