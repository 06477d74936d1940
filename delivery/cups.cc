#include "delivery/cups.h"

#include <cups/cups.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/failure.h"
#include "units/dynlib.h"
#include "units/eng_vmt.h"
#include "units/interrupt.h"

namespace cups {

namespace {

// The libcups functions this module calls.
#define KV_CUPS_FUNCTIONS(X)                                                                 \
  X(cupsDoRequest) X(cupsEncryption) X(cupsGetDefault2) X(cupsGetResponse) X(cupsLastError)  \
  X(cupsLastErrorString) X(cupsSendRequest) X(cupsServer) X(cupsSetPasswordCB2)             \
  X(cupsSetServer) X(cupsUser) X(cupsWriteRequestData) X(httpAssembleURIf) X(httpClose)      \
  X(httpConnect2) X(httpSetTimeout) X(ippAddString) X(ippAddStrings) X(ippDelete)            \
  X(ippFindAttribute) X(ippGetBoolean) X(ippGetInteger) X(ippGetString) X(ippLength)         \
  X(ippNewRequest) X(ippPort) X(pwgMediaForPWG)

// libcups, loaded on first use so that a run that prints through no queue
// never loads it and the libraries it pulls in. Each entry has the type of
// the function it points to.
struct Api {
#define KV_CUPS_ENTRY(name) decltype(&::name) name = nullptr;
  KV_CUPS_FUNCTIONS(KV_CUPS_ENTRY)
#undef KV_CUPS_ENTRY
};

Api lib;  // filled by Load
constexpr const char* Library = "libcups.so.2";

// Loads libcups once; empty when `lib` is ready, else the reason it is not
// (the library or one of its functions cannot be found).
const std::string& Load() {
  static const std::string failure = [] {
    std::string why;
    void* handle = dynlib::Open(Library, why);
    if (!handle) return why;
#define KV_CUPS_LOAD(name)                                                        \
  lib.name = reinterpret_cast<decltype(lib.name)>(dynlib::Function(handle, #name)); \
  if (!lib.name) return std::string("cannot load ") + Library + ": no " #name;
    KV_CUPS_FUNCTIONS(KV_CUPS_LOAD)
#undef KV_CUPS_LOAD
    return std::string();
  }();
  return failure;
}

constexpr int ConnectMs = 5000;       // reaching the server
constexpr double ReplySeconds = 10;   // each wait for the server to take or send data
constexpr const char* Title = "Kalvento calendar";
constexpr const char* RawModel = "Local Raw Printer";  // CUPS's make and model of a queue without a driver
// The outcome of a job that the server refused, cancelled or aborted; its
// failure code and cause come from the server's last answer (Refusal).
constexpr int Refused = -1;

// Never prompts: a server that wants a password refuses the job.
const char* NoPassword(const char*, http_t*, const char*, const char*, void*) { return nullptr; }

// A connection to the CUPS server, closed when it goes; `http` is null
// when the server cannot be reached. SIGPIPE is ignored while it is open,
// so that a server that goes away fails a write instead of ending the run.
struct Connection {
  http_t* http = nullptr;
  struct sigaction oldPipe {};

  Connection() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &oldPipe);
    lib.cupsSetServer(nullptr);  // the server as the environment names it now
    lib.cupsSetPasswordCB2(NoPassword, nullptr);
    http = lib.httpConnect2(lib.cupsServer(), lib.ippPort(), nullptr, AF_UNSPEC,
                            lib.cupsEncryption(), 1, ConnectMs, nullptr);
    if (http) lib.httpSetTimeout(http, ReplySeconds, nullptr, nullptr);
  }
  ~Connection() {
    if (http) lib.httpClose(http);
    sigaction(SIGPIPE, &oldPipe, nullptr);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
};

// An IPP response, deleted when it goes.
struct Response {
  ipp_t* ipp;
  ~Response() { lib.ippDelete(ipp); }
};

// A name CUPS can hold as a queue: printable ASCII without blank, slash,
// backslash, question mark, quotes or hash, at most 127 characters.
bool ValidName(const std::string& name) {
  if (name.empty() || name.size() > 127) return false;
  for (unsigned char c : name)
    if (c <= ' ' || c >= 127 || c == '/' || c == '\\' || c == '?' || c == '\'' || c == '"' ||
        c == '#')
      return false;
  return true;
}

std::string Resource(const std::string& name) { return "/printers/" + name; }

// A request of operation `op` on queue `name` from this user.
ipp_t* NewRequest(ipp_op_t op, const std::string& name) {
  char uri[HTTP_MAX_URI];
  lib.httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost",
                       lib.ippPort(), "/printers/%s", name.c_str());
  ipp_t* request = lib.ippNewRequest(op);
  lib.ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
  lib.ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                   lib.cupsUser());
  return request;
}

// The failure code of a request that ended with `status`; `answered` when
// the server sent an IPP response. A server that is gone, silent or does
// not know the queue is not ready; one that says no refuses the job.
int CodeOf(ipp_status_t status, bool answered) {
  if (!answered)
    return status == IPP_STATUS_ERROR_NOT_AUTHORIZED || status == IPP_STATUS_ERROR_FORBIDDEN ||
                   status == IPP_STATUS_ERROR_CUPS_AUTHENTICATION_CANCELED
               ? Refused
               : failure::PrinterNotReady;
  if (status == IPP_STATUS_ERROR_NOT_FOUND) return failure::PrinterNotReady;
  return status >= IPP_STATUS_REDIRECTION_OTHER_SITE ? Refused : 0;
}

// The default destination's name; empty when there is none.
std::string DefaultName(http_t* http) {
  const char* name = lib.cupsGetDefault2(http);
  return name ? name : "";
}

// The failure code of an HTTP exchange that ended with `status` before
// the server's answer: a server that says no refuses the job; one that
// fails or goes silent is not ready.
int CodeOf(http_status_t status) {
  return status >= HTTP_STATUS_BAD_REQUEST && status < HTTP_STATUS_SERVER_ERROR
             ? Refused
             : failure::PrinterNotReady;
}

// Sends the file open on `fd` as the document of `request` and reads the
// server's answer; 0 when it took the job. A pending signal stops the
// transfer (the server then drops the request).
int Transfer(http_t* http, ipp_t* request, const std::string& resource, int fd, off_t size) {
  // The length announced is that of the whole request, the document included.
  size_t length = lib.ippLength(request) + static_cast<size_t>(size);
  http_status_t status = lib.cupsSendRequest(http, request, resource.c_str(), length);
  char buf[64 * 1024];
  size_t left = static_cast<size_t>(size);  // never more than announced
  while (status == HTTP_STATUS_CONTINUE && left > 0) {
    if (interrupt::Pending()) return failure::PrinterNotReady;
    ssize_t n = ::read(fd, buf, std::min(left, sizeof buf));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return failure::IoCode(errno, failure::Io::Read);
    if (n == 0) return failure::DiskReadError;  // the file shrank
    left -= static_cast<size_t>(n);
    status = lib.cupsWriteRequestData(http, buf, static_cast<size_t>(n));
  }
  if (status != HTTP_STATUS_CONTINUE) return CodeOf(status);
  Response response{lib.cupsGetResponse(http, resource.c_str())};
  int code = CodeOf(lib.cupsLastError(), response.ipp != nullptr);
  if (code != 0) return code;
  ipp_attribute_t* state = lib.ippFindAttribute(response.ipp, "job-state", IPP_TAG_ENUM);
  if (state && lib.ippGetInteger(state, 0) >= IPP_JSTATE_CANCELED) return Refused;
  return 0;
}

// Send on the open file `fd`.
int SendOpen(const Queue& queue, int fd, bool pdf) {
  struct stat st;
  if (fstat(fd, &st) != 0) return failure::IoCode(errno, failure::Io::Read);
  if (st.st_size == 0) return 0;  // nothing to print, as for an empty file to a port
  Connection c;
  if (!c.http) return failure::PrinterNotReady;
  ipp_t* request = NewRequest(IPP_OP_PRINT_JOB, queue.name);
  lib.ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, Title);
  lib.ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr,
                   pdf ? "application/pdf" : "application/vnd.cups-raw");
  int code = Transfer(c.http, request, Resource(queue.name), fd, st.st_size);
  lib.ippDelete(request);
  return code;
}

// The server CUPS clients use now, for messages.
std::string ServerName() { return lib.cupsServer(); }

// A server that cannot be reached or does not answer in time.
failure::Status NotReady() {
  return {failure::PrinterNotReady, "server " + ServerName() + " does not answer"};
}

// The failure of a request on `queue` that the server answered with an
// error, or of a job that it cancelled or aborted at once, by its last
// answer: a failed device is a hardware failure, anything else leaves the
// printer not ready.
failure::Status Refusal(const Queue& queue) {
  const std::string q = "queue " + queue.name;
  switch (ipp_status_t status = lib.cupsLastError()) {
    case IPP_STATUS_ERROR_DEVICE:
      return {failure::HardwareFailure, q + ": the printer's device failed"};
    case IPP_STATUS_ERROR_NOT_FOUND:
      return {failure::PrinterNotReady, q + " not found on " + ServerName()};
    case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
      return {failure::PrinterNotReady, q + " is not accepting jobs"};
    case IPP_STATUS_ERROR_BUSY:
      return {failure::PrinterNotReady, "server " + ServerName() + " is busy"};
    case IPP_STATUS_ERROR_NOT_AUTHORIZED:
    case IPP_STATUS_ERROR_FORBIDDEN:
    case IPP_STATUS_ERROR_CUPS_AUTHENTICATION_CANCELED:
      return {failure::PrinterNotReady, q + " wants a password or refuses this user"};
    default:
      if (status < IPP_STATUS_REDIRECTION_OTHER_SITE)
        return {failure::PrinterNotReady, q + " cancelled the job"};
      return {failure::PrinterNotReady, q + " refused the job: " + lib.cupsLastErrorString()};
  }
}

// The queue's default paper from its "media-default" in `attributes`.
void ReadPaper(ipp_t* attributes, Queue& queue) {
  ipp_attribute_t* media = lib.ippFindAttribute(attributes, "media-default", IPP_TAG_ZERO);
  const char* name = media ? lib.ippGetString(media, 0, nullptr) : nullptr;
  pwg_media_t* size = name ? lib.pwgMediaForPWG(name) : nullptr;
  if (!size || size->width <= 0 || size->length <= 0) return;
  constexpr double PointsPer2540th = 72.0 / 2540;
  queue.paperWidth = size->width * PointsPer2540th;
  queue.paperHeight = size->length * PointsPer2540th;
}

}  // namespace

failure::Status Find(const std::string& name, Queue& queue) {
  queue = Queue{};
  if (std::string why = Load(); !why.empty()) return {failure::PrinterNotReady, why};
  Connection c;
  if (!c.http) return NotReady();
  queue.name = name.empty() ? DefaultName(c.http) : name;
  if (queue.name.empty()) return {failure::PrinterNotReady, "no default destination"};
  if (!ValidName(queue.name))
    return {failure::PrinterNotReady, "queue " + queue.name + " is not a name CUPS can hold"};
  ipp_t* request = NewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES, queue.name);
  const char* wanted[] = {"printer-make-and-model", "printer-is-accepting-jobs", "media-default"};
  lib.ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 3,
                    nullptr, wanted);
  Response response{lib.cupsDoRequest(c.http, request, Resource(queue.name).c_str())};
  eng_vmt::FailOnSignal();
  if (!response.ipp) return NotReady();
  if (CodeOf(lib.cupsLastError(), true) != 0) return Refusal(queue);
  ipp_attribute_t* model =
      lib.ippFindAttribute(response.ipp, "printer-make-and-model", IPP_TAG_TEXT);
  const char* text = model ? lib.ippGetString(model, 0, nullptr) : nullptr;
  queue.raw = text && std::string(text) == RawModel;
  ipp_attribute_t* accepting =
      lib.ippFindAttribute(response.ipp, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
  if (accepting && !lib.ippGetBoolean(accepting, 0))
    return {failure::PrinterNotReady, "queue " + queue.name + " is not accepting jobs"};
  ReadPaper(response.ipp, queue);
  return {};
}

failure::Status Send(const Queue& queue, const std::string& path, bool pdf) {
  if (std::string why = Load(); !why.empty()) return {failure::PrinterNotReady, why};
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return {failure::IoCode(errno, failure::Io::Open), "cannot read " + path + ": " + std::strerror(errno)};
  int code = SendOpen(queue, fd, pdf);
  ::close(fd);
  eng_vmt::FailOnSignal();
  // A queue gone meanwhile is named as such; anything else that leaves the
  // printer not ready is the server's.
  bool gone = code == failure::PrinterNotReady && lib.cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND;
  if (code == Refused || gone) return Refusal(queue);
  if (code == failure::PrinterNotReady) return NotReady();
  if (code != 0) return {code, "cannot read " + path};
  return {};
}

}  // namespace cups
