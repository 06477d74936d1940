#include "kalvento/runstate.h"

#include <algorithm>

namespace runstate {

CellAry CellStatus;
OutFile Calendar_f, CalendarP_f, Calendar2_f;

void Reset() {
  std::ranges::fill(CellStatus, CellRec{});
  Calendar_f = CalendarP_f = Calendar2_f = OutFile{};
}

}  // namespace runstate
