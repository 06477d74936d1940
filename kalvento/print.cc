#include "kalvento/print.h"

#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "base/failure.h"
#include "delivery/delivery.h"
#include "delivery/port.h"
#include "kalvento/exportfile.h"
#include "kalvento/runtables.h"
#include "kalvento/specfields.h"
#include "screen/browse.h"
#include "screen/textloc.h"
#include "units/eng_vmt.h"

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
  int err = errno;
  std::string why = err == ESPIPE ? "not a regular file" : failure::Reason(err, failure::Io::Open);
  failure::Fail({failure::IoCode(err, failure::Io::Open), "cannot read " + path + ": " + why});
}

// The print to the port `port` names: code 0, or the failure code and its
// message when it has one.
failure::Status Print(const std::string& privDir, const PortSettings& port) {
  const std::string path = privDir + PrintFile_a;
  int in = OpenPrintFile(path);
  if (port.fields.target.kind == delivery::Kind::Path) {
    failure::Status printed = port::Print(in, port.fields.target.name, port.runFiles);
    ::close(in);
    return printed;
  }
  ::close(in);
  return delivery::Deliver(port.fields.target, path, port.runFiles, port.fields.setup);
}

}  // namespace

failure::Status PrintFile(const Command& command, bool reportErrors) {
  const PortSettings port = ReadPort(command.PrivDir_a);
  // The iCalendar file and the HTML page are made from the tables, not
  // from the print file.
  failure::Status printed =
      exportfile::Writes(port.fields.target)
          ? exportfile::Print(command, port.fields.target, port.runFiles, port.fields.setup)
          : Print(command.PrivDir_a, port);
  if (printed.code != 0 && !reportErrors) failure::Fail(printed);
  return printed;
}

void BrowsePrint(const Command& command, bool engineNotStarted) {
  // The outcome of the last print: its code gives the browser's message,
  // its message the cause, which the browser shows where it has room. The
  // causes of the failed prints go to standard error once the browser is
  // gone.
  failure::Status printed;
  std::vector<std::string> causes;
  bool startEngine = engineNotStarted;
  for (;;) {
    textloc::TextFile calendar;
    calendar.Name = command.PrivDir_a + TextFile_a;
    bool leave =
        browse::Browser(calendar, command.Monitor_a, port::Message(printed.code), printed.message);
    textloc::Close(calendar);
    if (leave) {
      for (const std::string& cause : causes) eng_vmt::ReportCause(cause);
      return;
    }
    if (startEngine) {
      eng_vmt::InitEngine(command.SortOrder_a);
      startEngine = false;
    }
    printed = PrintFile(command, true);
    if (printed.code != 0) causes.push_back(printed.message);
  }
}

}  // namespace print
