/*
 * Holds the three output files; Reset replaces them with default-constructed ones.
 */
#include "kalvento/runstate.h"

#include <algorithm>

namespace runstate {

OutFile Calendar_f, CalendarP_f, Calendar2_f;

void Reset() { Calendar_f = CalendarP_f = Calendar2_f = OutFile{}; }

}  // namespace runstate
