// The kind of calendar page, settled once from the specification record.
#pragma once

// What a calendar is made of. Weekly also stands for the week that the
// weekly grid asks the first-date rule for.
enum class PageKind { Monthly, Specified, Weekly, Day };

// The kinds drawn as a grid of day boxes: every page kind but Weekly.
enum class BoxKind { Monthly, Specified, Day };

// The page kind of a box-grid kind.
constexpr PageKind ToPageKind(BoxKind kind) {
  switch (kind) {
    case BoxKind::Monthly: return PageKind::Monthly;
    case BoxKind::Specified: return PageKind::Specified;
    case BoxKind::Day: break;
  }
  return PageKind::Day;
}
