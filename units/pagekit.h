// What the calendar pages and the browser's boxes are drawn with: the
// code-page-437 frame and rule characters, the shade, and rule lines.
#pragma once

#include <string>

namespace pagekit {

// Single lines.
constexpr char Horizontal = '\xC4';      // ─
constexpr char Vertical = '\xB3';        // │
constexpr char DownRight = '\xDA';       // ┌
constexpr char DownLeft = '\xBF';        // ┐
constexpr char UpRight = '\xC0';         // └
constexpr char UpLeft = '\xD9';          // ┘
constexpr char VerticalRight = '\xC3';   // ├
constexpr char VerticalLeft = '\xB4';    // ┤
constexpr char DownHorizontal = '\xC2';  // ┬
constexpr char UpHorizontal = '\xC1';    // ┴
constexpr char Cross = '\xC5';           // ┼

// Double lines.
constexpr char DoubleHorizontal = '\xCD';     // ═
constexpr char DoubleVertical = '\xBA';       // ║
constexpr char DoubleDownRight = '\xC9';      // ╔
constexpr char DoubleDownLeft = '\xBB';       // ╗
constexpr char DoubleUpRight = '\xC8';        // ╚
constexpr char DoubleUpLeft = '\xBC';         // ╝
constexpr char DoubleVerticalRight = '\xCC';  // ╠
constexpr char DoubleVerticalLeft = '\xB9';   // ╣

// Junctions of a double frame with single inner rules.
constexpr char DownSingleHorizontalDouble = '\xD1';      // ╤
constexpr char UpSingleHorizontalDouble = '\xCF';        // ╧
constexpr char VerticalSingleHorizontalDouble = '\xD8';  // ╪
constexpr char VerticalDoubleRightSingle = '\xC7';       // ╟
constexpr char VerticalDoubleLeftSingle = '\xB6';        // ╢

// The shades: the ground of shaded boxes and labels is the medium one.
constexpr char LightShade = '\xB0';  // ░
constexpr char Shade = '\xB1';       // ▒
constexpr char DarkShade = '\xB2';   // ▓

// A rule line: `left`, then `count` runs of `width` times `run`, each run
// closed by `between` and the last by `right`. Precondition: count >= 1,
// width >= 0.
std::string RuleLine(char left, char run, int width, int count, char between, char right);

}  // namespace pagekit
