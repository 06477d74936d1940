// A CSV cell's text as a field value: the one reading of a cell that make
// and set share.
#pragma once

#include <string>

#include "paradox/px.h"

namespace cell {

// Puts the text of a cell into field `f` of buffer `rec`, a field of
// definition `def` (a type make writes): UTF-8 text converted to code page
// `codePage`, other types parsed as make reads them. An empty text leaves
// the field as it is. A text that is not of the type or does not fit sets
// `error`; engine failures are returned.
paradox::PXCode Put(paradox::RecordHandle rec, paradox::FieldHandle f, const paradox::FieldDef& def,
                    const std::string& text, int codePage, std::string& error);

// Blanks field `f` of type letter `type` in buffer `rec`.
paradox::PXCode Blank(paradox::RecordHandle rec, paradox::FieldHandle f, char type);

}  // namespace cell
