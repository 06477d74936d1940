// The terminal of a test program: tests draw into the screen cells only.
// The child that the terminal tests run in tmux (KV_TMUX_CHILD set) keeps
// its terminal.
#include <cstdlib>

#include "screen/terminal.h"
#include "tests/screen/kit.h"

namespace {

[[maybe_unused]] const bool TerminalKeptOff = [] {
  if (!std::getenv("KV_TMUX_CHILD")) terminal::Suppress();
  return true;
}();

}  // namespace
