// SQL text for sqlite3: quoted names, column types and literals, and the
// names sqlite3 gets for a table and its fields.
#pragma once

#include <string>
#include <vector>

#include "tools/fieldvalue.h"

namespace sql {

// A name as sqlite3 gets it: the name itself, or a rename and its reason.
struct Name {
  std::string name;    // UTF-8, as the SQL names it
  std::string reason;  // why it is not the original; empty when it is
};

// The name for a table whose file name (without directory and ".db") is
// `fileName`, its bytes as they are; `codePage` reads bytes that are not
// UTF-8.
Name TableName(const std::string& fileName, int codePage);
// The column names for field names `names` (UTF-8), in order: each unique
// to sqlite, the first of those sqlite takes as the same kept, the others
// and any it cannot hold renamed.
std::vector<Name> ColumnNames(const std::vector<std::string>& names);
// `text` for an SQL comment: in double quotes, with backslashes, quotes,
// control characters and bytes that are not UTF-8 escaped as in C.
std::string Shown(const std::string& text);

// `name` as a quoted identifier: "a ""b""".
std::string Identifier(const std::string& name);
// The column type of Paradox type text `type` ("A40" VARCHAR(40), "D" DATE).
std::string ColumnType(const std::string& type);
// What the column type leaves unsaid about Paradox type `type`, for a
// comment; empty for most.
std::string ColumnNote(const std::string& type);
// The literal of a value of a field of type letter `type`: NULL, a number,
// quoted text, or X'..' bytes.
std::string Literal(const fieldvalue::Value& value, char type);

}  // namespace sql
