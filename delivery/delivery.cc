#include "delivery/delivery.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "base/failure.h"
#include "base/target.h"
#include "base/temporaries.h"
#include "delivery/cups.h"
#include "delivery/port.h"
#include "units/console.h"
#include "units/interrupt.h"
#include "units/strings.h"

namespace delivery {

namespace {

// True when `value` starts with `prefix` (upper case), in any case.
bool HasPrefix(const std::string& value, std::string_view prefix) {
  if (value.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (strings::UpCase(value[i]) != prefix[i]) return false;
  return true;
}

// A signal that asks the run to end stops a write that waits.
bool SignalPending() { return interrupt::Pending() != 0; }

// The printer port's rules for a PDF's target (base/target.h).
const target::Options PortRules{.port = true, .stop = SignalPending, .ext = ""};

// What a file target is called in the message that names none.
const char* FileNoun(Kind kind) {
  switch (kind) {
    case Kind::Ics: return "iCalendar file";
    case Kind::Html: return "HTML file";
    default: return "PDF file";
  }
}

// Opens the file or device `name` of a `kind` target into the fresh sink
// `out` by the rule of base/target.h, never one of `runFiles`. Code 0 or
// the failure.
failure::Status OpenFile(Kind kind, const std::string& name,
                         const std::vector<std::string>& runFiles, target::Sink& out) {
  if (name.empty())
    return {failure::IoCode(ENOENT, failure::Io::Create), std::string("no ") + FileNoun(kind) + " is named"};
  if (failure::Status refused = target::Open(name, out, PortRules); refused.code != 0) return refused;
  if (!port::IsRunFile(out.path, runFiles)) return {};
  target::Abandon(out);
  return {failure::RangeCheck, name + " is a file of this run"};
}

// A PDF of `source` into the open sink `out`; a page setup without lines or
// columns is a range check.
failure::Status MakePdf(const std::string& source, target::Sink& out, const pdf::PageSetup& setup) {
  if (setup.pageLength < 1 || setup.pageWidth < 1) return {failure::RangeCheck, ""};
  return pdf::Render(source, out, setup);
}

// The PDF file or device `name`, opened by the rule of base/target.h (never
// one of `runFiles`), rendered and put in place. Code 0 or the failure.
failure::Status PdfToPath(const std::string& name, const std::string& source,
                          const std::vector<std::string>& runFiles, const pdf::PageSetup& setup) {
  target::Sink out;
  if (failure::Status refused = OpenFile(Kind::Pdf, name, runFiles, out); refused.code != 0)
    return refused;
  failure::Status made = MakePdf(source, out, setup);
  if (made.code == 0) return target::Commit(out);
  target::Abandon(out);
  if (made.message.empty()) made.message = "cannot write " + name;
  return made;
}

// A job on queue `name`: the bytes for a raw queue, else a PDF made in a
// temporary file that goes once the server has it.
failure::Status SendToQueue(const std::string& name, const std::string& source,
                        const pdf::PageSetup& setup) {
  cups::Queue queue;
  if (failure::Status found = cups::Find(name, queue); found.code != 0) return found;
  if (queue.raw) return cups::Send(queue, source, false);
  // A scratch file, locked while this process holds it, so that the sweep
  // of what killed prints left never takes it.
  temporaries::RemoveStale(temporaries::Dir(), "kalvento");
  temporaries::File pdf;
  if (failure::Status temp = temporaries::Make(temporaries::Dir(), "kalvento", ".pdf", pdf); temp.code != 0)
    return temp;
  // The queue's own paper, so that CUPS need not crop or scale the page.
  pdf::PageSetup paged = setup;
  paged.paperWidth = queue.paperWidth;
  paged.paperHeight = queue.paperHeight;
  target::Sink out;
  target::OnDescriptor(pdf.fd, pdf.path, out);
  failure::Status made = MakePdf(source, out, paged);
  if (made.code != 0) return made;
  return cups::Send(queue, pdf.path, true);
}

}  // namespace

Target Parse(const std::string& value) {
  // Trailing blanks end a PDF path or a queue name, as they end a DOS name.
  auto rest = [&](std::size_t from) {
    std::string name = value.substr(from);
    return name.substr(0, name.find_last_not_of(' ') + 1);
  };
  if (HasPrefix(value, "PDF:")) return {Kind::Pdf, rest(4)};
  if (HasPrefix(value, "CUPS:")) return {Kind::Cups, rest(5)};
  if (port::IsConsole(value)) return {Kind::Console, ""};
  if (HasPrefix(value, "ICS:")) return {Kind::Ics, rest(4)};
  if (HasPrefix(value, "HTML:")) return {Kind::Html, rest(5)};
  return {Kind::Path, value};
}

std::string ConsoleText(int in) {
  std::string text;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(in, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) failure::FailIo(errno, failure::Io::Read);
    if (n == 0) return text;
    text.append(buf, static_cast<size_t>(n));
  }
}

failure::Status Show(const std::string& text) {
  interrupt::RestoreScreen();
  std::string where;
  int err = console::ShowText(text, where);
  if (err == 0) return {};
  return {failure::IoCode(err, failure::Io::Write, true),
          "cannot write to " + where + ": " + failure::Reason(err, failure::Io::Write)};
}

failure::Status Deliver(const Target& target, const std::string& source,
                    const std::vector<std::string>& runFiles, const pdf::PageSetup& setup) {
  if (target.kind == Kind::Cups) return SendToQueue(target.name, source, setup);
  if (target.kind == Kind::Console) {
    int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
      int err = errno;
      return failure::IoFailure(err, failure::Io::Open, "cannot read " + source);
    }
    std::string text = ConsoleText(in);
    ::close(in);
    return Show(text);
  }
  return PdfToPath(target.name, source, runFiles, setup);
}

failure::Status Open(const Target& target, const std::vector<std::string>& runFiles,
                     OutputFile& f) {
  return OpenFile(target.kind, target.name, runFiles, f.sink);
}

void Put(OutputFile& f, std::string_view bytes) {
  if (f.err == 0) f.err = target::Write(f.sink, bytes);
}

failure::Status Close(OutputFile& f) {
  if (f.err == 0) return target::Commit(f.sink);
  failure::Status failed = target::WriteFailure(f.sink, f.err);
  target::Abandon(f.sink);
  return failed;
}

}  // namespace delivery
