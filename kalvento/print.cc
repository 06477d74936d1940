#include "kalvento/print.h"

#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "base/failure.h"
#include "delivery/delivery.h"
#include "delivery/port.h"
#include "kalvento/endrun.h"
#include "kalvento/eng_vmt.h"
#include "kalvento/exportfile.h"
#include "kalvento/runtables.h"
#include "kalvento/specfields.h"
#include "screen/browse.h"
#include "screen/textloc.h"

namespace print {

namespace {

// What a print reads from the specification table, and the files of the
// run that its port must never be.
struct PortSettings {
  specfields::Print fields;
  std::vector<std::string> runFiles;
};

PortSettings ReadPort(const std::string& privDir) {
  PortSettings port{specfields::ReadPrint(privDir), {}};
  port.runFiles = runtables::RunFiles(port.fields.tables);
  return port;
}

// Opens the print file `path` for reading; a failure ends the run, naming it.
int OpenPrintFile(const std::string& path) {
  int in = textloc::OpenRegular(path);
  if (in >= 0) return in;
  failure::Fail(failure::IoFailure(errno, failure::Io::Open, "cannot read " + path));
}

// The print to the port `port` names: code 0, or the failure code and its
// message when it has one. A print to the console is kept in `shown` when
// it is given (the browser holds the screen), else shown at once.
failure::Status Print(const std::string& privDir, const PortSettings& port,
                      std::vector<std::string>* shown) {
  const std::string path = privDir + PrintFile_a;
  int in = OpenPrintFile(path);
  if (port.fields.target.kind == delivery::Kind::Path) {
    failure::Status printed = port::Print(in, port.fields.target.name, port.runFiles);
    ::close(in);
    return printed;
  }
  if (port.fields.target.kind == delivery::Kind::Console) {
    std::string text = delivery::ConsoleText(in);
    ::close(in);
    if (!shown) return delivery::Show(text);
    shown->push_back(text);
    return {};
  }
  ::close(in);
  return delivery::Deliver(port.fields.target, path, port.runFiles, port.fields.setup);
}

// PrintFile, with the prints to the console kept in `shown` when given.
failure::Status PrintOnce(const Command& command, bool reportErrors,
                          std::vector<std::string>* shown) {
  const PortSettings port = ReadPort(command.PrivDir_a);
  // The iCalendar file and the HTML page are made from the tables, not
  // from the print file.
  failure::Status printed =
      exportfile::Writes(port.fields.target)
          ? exportfile::Print(command, port.fields.target, port.runFiles, port.fields.setup)
          : Print(command.PrivDir_a, port, shown);
  if (printed.code != 0 && !reportErrors) failure::Fail(printed);
  return printed;
}

}  // namespace

failure::Status PrintFile(const Command& command, bool reportErrors) {
  return PrintOnce(command, reportErrors, nullptr);
}

void BrowsePrint(const Command& command, bool engineNotStarted) {
  // The outcome of the last print: its code gives the browser's message,
  // its message the cause, which the browser shows where it has room. The
  // causes of the failed prints go to standard error once the browser is
  // gone.
  failure::Status printed;
  // The prints to the console are shown then too, before the causes. The
  // browser opens again where the print left it.
  std::vector<std::string> causes, shown;
  browse::Place place;
  bool startEngine = engineNotStarted;
  for (;;) {
    textloc::TextFile calendar;
    calendar.Name = command.PrivDir_a + TextFile_a;
    bool leave = browse::Browser(calendar, command.Monitor_a, port::Message(printed.code),
                                 printed.message, &place);
    textloc::Close(calendar);
    if (leave) {
      for (const std::string& text : shown) endrun::ReportCause(delivery::Show(text).message);
      for (const std::string& cause : causes) endrun::ReportCause(cause);
      return;
    }
    if (startEngine) {
      eng_vmt::InitEngine(command.SortOrder_a);
      startEngine = false;
    }
    printed = PrintOnce(command, true, &shown);
    if (printed.code != 0) causes.push_back(printed.message);
  }
}

}  // namespace print
