#include "kalvento/print.h"

#include <unistd.h>

#include "kalvento/outfile.h"
#include "kalvento/settings.h"
#include "units/browse.h"
#include "units/eng_vmt.h"
#include "units/textloc.h"

namespace print {

namespace {

using eng_vmt::PX;

// The "Port" field of the first record of the specification table.
std::string ReadPort() {
  paradox::TableHandle table = 0;
  paradox::RecordHandle record = 0;
  PX(paradox::PXTblOpen(settings::PrivDir_a + Spec_t, table, 0, false));
  PX(paradox::PXRecFirst(table));
  PX(paradox::PXRecBufOpen(table, record));
  PX(paradox::PXRecGet(table, record));
  std::string port = eng_vmt::GetAlpha("Port", table, record);
  PX(paradox::PXTblClose(table));
  return port;
}

// Ends the run when the last read on `f` failed (or its opening, for
// `call` Open).
void Check(textloc::TextFile& f, eng_vmt::Io call = eng_vmt::Io::Read) {
  if (f.IoResult != 0) eng_vmt::FailIo(f.IoResult, call);
}

}  // namespace

std::string PortPath(const std::string& port) {
  std::string name = port;
  if (!name.empty() && name.back() == ':') name.pop_back();
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  char digit;
  if (name == "PRN") digit = '0';
  else if (name.size() == 4 && name.compare(0, 3, "LPT") == 0 && name[3] >= '1' && name[3] <= '3')
    digit = static_cast<char>(name[3] - 1);
  else return port;
  std::string lp = std::string("/dev/lp") + digit;
  return access(lp.c_str(), F_OK) == 0 ? lp : std::string("/dev/usb/lp") + digit;
}

std::string PortMessage(int err, bool device) {
  switch (eng_vmt::IoCode(err, eng_vmt::Io::Write, device)) {
    case eng_vmt::DriveNotReady: return "Drive not ready";
    case eng_vmt::PrinterNotReady: return "Printer not ready";
    case eng_vmt::HardwareFailure: return "Hardware failure";
    default: return "Printer error";
  }
}

std::string PrintFile(bool reportErrors) {
  std::string portName = ReadPort();
  textloc::TextFile in;
  textloc::Open(in, settings::PrivDir_a + PrintFile_a);
  Check(in, eng_vmt::Io::Open);
  OutFile port;
  port.Name = PortPath(portName);
  outfile::Create(port);
  std::string message, line;
  int err = 0;
  while (err == 0 && !textloc::Eof(in)) {
    textloc::ReadLine(in, line);
    Check(in);
    err = outfile::TryWrite(port, line, true);
  }
  Check(in);
  if (err == 0) err = outfile::TryFlush(port);
  if (err != 0 && !reportErrors) eng_vmt::FailIo(err, eng_vmt::Io::Write, port.Device);
  if (err != 0) message = PortMessage(err, port.Device);
  textloc::Close(in);
  // After a failed write the rest is dropped; the port is not left open.
  if (message.empty()) outfile::Close(port);
  else outfile::Abandon(port);
  return message;
}

void BrowsePrint(bool engineNotStarted) {
  std::string message;
  bool startEngine = engineNotStarted;
  for (;;) {
    textloc::TextFile calendar;
    calendar.Name = settings::PrivDir_a + TextFile_a;
    bool leave = browse::Browser(calendar, settings::Monitor_a, message);
    textloc::Close(calendar);
    if (leave) return;
    if (startEngine) {
      eng_vmt::InitEngine(settings::SortOrder_a);
      startEngine = false;
    }
    message = PrintFile(true);
  }
}

}  // namespace print
