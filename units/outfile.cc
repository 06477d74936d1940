#include "units/outfile.h"

#include <cerrno>

#include "base/failure.h"
#include "base/target.h"
#include "units/interrupt.h"

namespace outfile {

namespace {

constexpr size_t FlushAt = 64 * 1024;

// A signal that asks the run to end stops a write that waits.
bool SignalPending() { return interrupt::Pending() != 0; }

// Ends the run when a write failed, naming the file and why, or when a
// signal interrupted it.
void Check(const OutFile& f, int err) {
  interrupt::FailOnSignal();
  if (err != 0) failure::Fail(target::WriteFailure(f.Sink, err));
}

}  // namespace

failure::Status Open(const std::string& name, OutFile& f) {
  std::string named = name;  // `name` may be f.Name, which the reset empties
  f = OutFile{};
  f.Name = named;
  failure::Status opened = target::Open(named, f.Sink, {.port = true, .stop = SignalPending, .ext = ""});
  f.Device = f.Sink.kind == target::Kind::InPlace;
  f.Buf.reserve(FlushAt + 512);  // room for one line more than a flush holds
  return opened;
}

void Create(OutFile& f) {
  if (failure::Status opened = Open(f.Name, f); opened.code != 0) failure::Fail(opened);
}

int TryFlush(OutFile& f) {
  int err = target::Write(f.Sink, f.Buf);
  f.Buf.clear();
  return err;
}

// A device gets every line at once so that a printer failure shows at the
// line it happened.
int TryWrite(OutFile& f, std::string_view text, bool endLine) {
  f.Buf.append(text);
  if (endLine) {
    f.Buf.push_back('\r');
    f.Buf.push_back('\n');
  }
  if (f.Device || f.Buf.size() >= FlushAt) return TryFlush(f);
  return 0;
}

void Abandon(OutFile& f) {
  target::Abandon(f.Sink);
  f.Buf.clear();
}

void Write(OutFile& f, std::string_view text, bool endLine) {
  interrupt::FailOnSignal();
  Check(f, TryWrite(f, text, endLine));
}

void Close(OutFile& f) {
  if (!IsOpen(f)) return;
  Check(f, TryFlush(f));
  if (failure::Status done = target::Commit(f.Sink); done.code != 0) failure::Fail(done);
}

void Keep(OutFile& f) {
  if (!IsOpen(f)) return;
  // A device gets every line at once: what it holds is the rest of a
  // write that failed, and trying it again would only wait once more.
  if (f.Device) return Abandon(f);
  if (TryFlush(f) != 0) return Abandon(f);
  (void)target::Commit(f.Sink);
}

bool IsOpen(const OutFile& f) { return target::IsOpen(f.Sink); }

}  // namespace outfile
