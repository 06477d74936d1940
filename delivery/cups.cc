#include "delivery/cups.h"

#include <cups/cups.h>
#include <fcntl.h>
#include <netdb.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "base/failure.h"
#include "units/dynlib.h"
#include "units/interrupt.h"

namespace cups {

namespace {

// The libcups functions this module calls.
#define KV_CUPS_FUNCTIONS(X)                                                                   \
  X(cupsEncryption) X(cupsSendRequest) X(cupsServer) X(cupsSetPasswordCB2) X(cupsSetServer)    \
  X(cupsUser) X(cupsWriteRequestData) X(httpAssembleURIf) X(httpClose) X(httpConnect2)         \
  X(httpGetFd) X(httpRead2) X(httpSetTimeout) X(httpUpdate) X(ippAddString) X(ippDelete)       \
  X(ippFindAttribute) X(ippGetInteger) X(ippGetStatusCode) X(ippGetString) X(ippLength)        \
  X(ippNew) X(ippNewRequest) X(ippPort) X(ippReadIO) X(ippAddStrings) X(ippGetBoolean)         \
  X(pwgMediaForPWG)

// libcups, loaded on first use so that a run that prints through no queue
// never loads it and the libraries it pulls in. Each entry has the type of
// the function it points to.
struct Api {
#define KV_CUPS_ENTRY(name) decltype(&::name) name = nullptr;
  KV_CUPS_FUNCTIONS(KV_CUPS_ENTRY)
#undef KV_CUPS_ENTRY
};

Api lib;  // filled by Load; global, as libcups is loaded once for the process
constexpr const char* Library = "libcups.so.2";

// Loads libcups once; empty when `lib` is ready, else the reason it is not
// (the library or one of its functions cannot be found).
const std::string& Load() {
#define KV_CUPS_TABLE(name) KV_DYNLIB_ENTRY(lib, name)
  static const std::string failure = dynlib::Load(Library, {KV_CUPS_FUNCTIONS(KV_CUPS_TABLE)});
#undef KV_CUPS_TABLE
  return failure;
}

constexpr int ConnectMs = 5000;  // reaching the server
// One exchange with the server, request and answer (a job's document
// included), from the first byte sent to the last one read.
constexpr std::chrono::seconds ExchangeTime{10};
constexpr double WaitSeconds = 10;  // libcups' own bound on each wait, within the exchange's
constexpr size_t MaxAnswer = 1 << 20;  // an IPP answer larger than this is not one to wait for
constexpr const char* Title = "Kalvento calendar";
constexpr const char* RawModel = "Local Raw Printer";  // CUPS's make and model of a queue without a driver
// The outcome of a request that the server refused, or of a job that it
// cancelled or aborted; its failure code and cause come from the server's
// answer (Refusal).
constexpr int Refused = -1;

// Never prompts: a server that wants a password refuses the job.
const char* NoPassword(const char*, http_t*, const char*, const char*, void*) { return nullptr; }

// The server CUPS clients use now, for messages: its host and port, or
// its domain socket.
std::string ServerName() {
  std::string host = lib.cupsServer();
  return host[0] == '/' ? host : host + ":" + std::to_string(lib.ippPort());
}

// A server that cannot be reached or does not answer in time, with what
// more is known (`why`); with `answer`, one that answered only that (an
// HTTP status that is no refusal).
failure::Status NotReady(const std::string& answer = "", const std::string& why = "") {
  if (!answer.empty()) return {failure::PrinterNotReady, "server " + ServerName() + " answers " + answer};
  return {failure::PrinterNotReady,
          "server " + ServerName() + " does not answer" + (why.empty() ? "" : ": " + why)};
}

// A look-up of a host name, which the system's resolver may not end for
// many seconds (a name server that never answers): made on the heap, so
// that one abandoned while it still runs stays valid for it.
struct NameLookUp {
  std::string host, service;
  addrinfo hints{};
  gaicb request{};
};

// The resolver's reason for look-up result `rc`, for a message.
std::string GaiReason(int rc) {
  std::string text = gai_strerror(rc);
  if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') text[0] = static_cast<char>(text[0] - 'A' + 'a');
  return text;
}

// The addresses of the server `host` at `port` as libcups takes them,
// looked up by `deadline` and given up at once when a signal asks the run
// to end; null with the failure in `failed`. Free them with FreeAddresses.
http_addrlist_t* LookUp(const std::string& host, int port,
                        std::chrono::steady_clock::time_point deadline, failure::Status& failed) {
  // A name in brackets is an IPv6 address.
  bool bracketed = host.size() > 2 && host.front() == '[' && host.back() == ']';
  auto* l = new NameLookUp{bracketed ? host.substr(1, host.size() - 2) : host,
                           std::to_string(port)};
  l->hints.ai_family = AF_UNSPEC;
  l->hints.ai_socktype = SOCK_STREAM;
  l->hints.ai_flags = AI_NUMERICSERV;
  l->request.ar_name = l->host.c_str();
  l->request.ar_service = l->service.c_str();
  l->request.ar_request = &l->hints;
  gaicb* list[] = {&l->request};
  int rc = getaddrinfo_a(GAI_NOWAIT, list, 1, nullptr);
  if (rc != 0) {
    delete l;
    failed = NotReady("", "cannot look up its name: " + GaiReason(rc));
    return nullptr;
  }
  constexpr timespec Tick{0, 100 * 1000 * 1000};  // a signal is seen within this
  while ((rc = gai_error(&l->request)) == EAI_INPROGRESS && !interrupt::Pending() &&
         std::chrono::steady_clock::now() < deadline)
    gai_suspend(list, 1, &Tick);
  if (rc == EAI_INPROGRESS) {
    // A look-up the resolver cannot cancel still writes into `l` when it
    // ends: it is left to it.
    if (gai_cancel(&l->request) == EAI_CANCELED) delete l;
    failed = NotReady("", "no address for its name within " + std::to_string(ConnectMs / 1000) + " s");
    return nullptr;
  }
  http_addrlist_t* first = nullptr;
  http_addrlist_t** next = &first;
  for (addrinfo* a = rc == 0 ? l->request.ar_result : nullptr; a; a = a->ai_next) {
    if (a->ai_addrlen > sizeof(http_addr_t)) continue;
    auto* node = static_cast<http_addrlist_t*>(std::calloc(1, sizeof(http_addrlist_t)));
    if (!node) break;
    std::memcpy(&node->addr, a->ai_addr, a->ai_addrlen);
    *next = node;
    next = &node->next;
  }
  if (rc == 0) freeaddrinfo(l->request.ar_result);
  delete l;
  if (!first)
    failed = {failure::PrinterNotReady, "server " + ServerName() + " not found: " +
                                            (rc == 0 ? "its name has no address" : GaiReason(rc))};
  return first;
}

// Frees the addresses of LookUp.
void FreeAddresses(http_addrlist_t* list) {
  while (list) {
    http_addrlist_t* next = list->next;
    std::free(list);
    list = next;
  }
}

// A connection to the CUPS server, closed when it goes; `http` is null
// when the server cannot be reached, `failed` then says why. The server
// has ConnectMs to take it, its name's look-up included, and a signal that
// asks the run to end gives it up at once. A server that goes away fails a
// write instead of ending the run: the program ignores SIGPIPE
// (temporaries::SetWriteSignals).
struct Connection {
  http_t* http = nullptr;
  failure::Status failed;

  Connection() {
    lib.cupsSetServer(nullptr);  // the server as the environment names it now
    lib.cupsSetPasswordCB2(NoPassword, nullptr);
    const auto start = std::chrono::steady_clock::now();
    const std::string host = lib.cupsServer();
    // A domain socket needs no look-up; libcups' own would not end by a
    // deadline.
    http_addrlist_t* addresses = nullptr;
    if (host[0] != '/') {
      addresses = LookUp(host, lib.ippPort(), start + std::chrono::milliseconds(ConnectMs), failed);
      if (!addresses) return;
    }
    auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start);
    int left = std::max(1, ConnectMs - static_cast<int>(spent.count()));
    http = lib.httpConnect2(host.c_str(), lib.ippPort(), addresses, AF_UNSPEC,
                            lib.cupsEncryption(), 1, left, interrupt::CancelFlag());
    FreeAddresses(addresses);
    if (http) lib.httpSetTimeout(http, WaitSeconds, nullptr, nullptr);
    else failed = NotReady();
  }
  ~Connection() {
    if (http) lib.httpClose(http);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Why the server was not reached; a signal that cut the attempt short
  // ends the run here instead.
  failure::Status Unreached() const {
    interrupt::FailOnSignal();
    return failed;
  }
};

// The socket of connection `http`, as the watch reads it.
int SocketOf(void* http) { return lib.httpGetFd(static_cast<http_t*>(http)); }

// The deadline of one exchange on `http`: from its start until it goes,
// the connection is cut once ExchangeTime has passed or a signal asks the
// run to end, so that no reply, however it trickles or never ends, holds
// the run longer.
struct Deadline {
  explicit Deadline(http_t* http) {
    interrupt::Watch({SocketOf, http}, std::chrono::steady_clock::now() + ExchangeTime);
  }
  ~Deadline() { interrupt::Unwatch(); }
  Deadline(const Deadline&) = delete;
  Deadline& operator=(const Deadline&) = delete;
};

// The server's answer: the IPP response (deleted when it goes), and the
// status and text of a refusal, from the response or from an HTTP status
// that came instead of one.
struct Response {
  ipp_t* ipp = nullptr;
  ipp_status_t status = IPP_STATUS_OK;
  std::string text;
  ~Response() {
    if (ipp) lib.ippDelete(ipp);
  }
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

// A request of operation `op` from this user, on queue `name` unless empty.
ipp_t* NewRequest(ipp_op_t op, const std::string& name) {
  ipp_t* request = lib.ippNewRequest(op);
  if (!name.empty()) {
    char uri[HTTP_MAX_URI];
    lib.httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost",
                         lib.ippPort(), "/printers/%s", name.c_str());
    lib.ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
  }
  lib.ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                   lib.cupsUser());
  return request;
}

// The failure code of an IPP answer of `status`: a server that does not
// know the queue is not ready; one that says no refuses the job.
int CodeOf(ipp_status_t status) {
  if (status == IPP_STATUS_ERROR_NOT_FOUND) return failure::PrinterNotReady;
  return status >= IPP_STATUS_REDIRECTION_OTHER_SITE ? Refused : 0;
}

// The failure code of an HTTP exchange that ended with `status` before
// the server's answer: a server that says no (a password wanted, access
// forbidden) refuses the job; one that fails, redirects or goes silent is
// not ready.
int CodeOf(http_status_t status) {
  return status >= HTTP_STATUS_BAD_REQUEST && status < HTTP_STATUS_SERVER_ERROR
             ? Refused
             : failure::PrinterNotReady;
}

// Notes in `response` what an HTTP `status` that came instead of an IPP
// answer stands for: a refusal for a 4xx status; for any other, the status
// as the server's answer, and none when the exchange ended without one (no
// answer in time, the connection gone). Its failure code.
int HttpRefusal(http_status_t status, Response& response) {
  if (status != HTTP_STATUS_ERROR)
    response.text = "HTTP status " + std::to_string(static_cast<int>(status));
  if (CodeOf(status) != Refused) return failure::PrinterNotReady;
  if (status == HTTP_STATUS_UNAUTHORIZED) response.status = IPP_STATUS_ERROR_NOT_AUTHORIZED;
  else if (status == HTTP_STATUS_FORBIDDEN) response.status = IPP_STATUS_ERROR_FORBIDDEN;
  else response.status = IPP_STATUS_ERROR_BAD_REQUEST;
  return Refused;
}

// Sends the document open on `fd`, `size` bytes, after the request that
// cupsSendRequest started; the HTTP status that follows (CONTINUE while
// the server still takes it), or -1 with the read code in `code`. A
// pending signal stops it (the server then drops the request).
http_status_t SendDocument(http_t* http, int fd, off_t size, int& code) {
  http_status_t status = HTTP_STATUS_CONTINUE;
  char buf[64 * 1024];
  size_t left = static_cast<size_t>(size);  // never more than announced
  while (status == HTTP_STATUS_CONTINUE && left > 0) {
    if (interrupt::Pending()) return HTTP_STATUS_ERROR;
    ssize_t n = ::read(fd, buf, std::min(left, sizeof buf));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      code = n < 0 ? failure::IoCode(errno, failure::Io::Read) : failure::DiskReadError;
      return HTTP_STATUS_ERROR;  // unreadable, or the file shrank
    }
    left -= static_cast<size_t>(n);
    status = lib.cupsWriteRequestData(http, buf, static_cast<size_t>(n));
  }
  return status;
}

// The bytes of an answer, read by ippReadIO.
struct Bytes {
  const std::string& data;
  size_t at = 0;
};
ssize_t ReadBytes(void* context, ipp_uchar_t* buffer, size_t wanted) {
  Bytes& b = *static_cast<Bytes*>(context);
  size_t n = std::min(wanted, b.data.size() - b.at);
  std::copy_n(b.data.data() + b.at, n, buffer);
  b.at += n;
  return static_cast<ssize_t>(n);
}

// Reads the server's answer to the request sent on `http`: its headers,
// then its body, at most MaxAnswer bytes, as one IPP message. 0 with the
// message in `response`, or the failure code.
int ReadAnswer(http_t* http, Response& response) {
  http_status_t status;
  do status = lib.httpUpdate(http);
  while (status == HTTP_STATUS_CONTINUE && !interrupt::Pending());
  if (status != HTTP_STATUS_OK) return HttpRefusal(status, response);
  std::string body;
  char buf[16 * 1024];
  ssize_t n;
  while ((n = lib.httpRead2(http, buf, sizeof buf)) > 0) {
    if (body.size() + static_cast<size_t>(n) > MaxAnswer) return failure::PrinterNotReady;
    body.append(buf, static_cast<size_t>(n));
  }
  if (n < 0) return failure::PrinterNotReady;
  Bytes bytes{body};
  response.ipp = lib.ippNew();
  if (lib.ippReadIO(&bytes, ReadBytes, 1, nullptr, response.ipp) != IPP_STATE_DATA)
    return failure::PrinterNotReady;
  response.status = lib.ippGetStatusCode(response.ipp);
  ipp_attribute_t* text = lib.ippFindAttribute(response.ipp, "status-message", IPP_TAG_TEXT);
  const char* message = text ? lib.ippGetString(text, 0, nullptr) : nullptr;
  response.text = message ? message : "";
  return CodeOf(response.status);
}

// One exchange on `http` within its deadline: `request` to `resource`,
// followed by the document open on `fd` (`size` bytes; none when `fd` is
// -1), and the server's answer into `response`. 0 or the failure code.
int Exchange(http_t* http, ipp_t* request, const std::string& resource, int fd, off_t size,
             Response& response) {
  Deadline deadline(http);
  // The length announced is that of the whole request, the document included.
  size_t length = lib.ippLength(request) + static_cast<size_t>(size);
  http_status_t status = lib.cupsSendRequest(http, request, resource.c_str(), length);
  int code = failure::PrinterNotReady;
  if (status == HTTP_STATUS_CONTINUE && fd >= 0) status = SendDocument(http, fd, size, code);
  if (status == HTTP_STATUS_ERROR) return code;
  if (status != HTTP_STATUS_CONTINUE) return HttpRefusal(status, response);
  return ReadAnswer(http, response);
}

// The default destination's name, as libcups finds it: LPDEST, else
// PRINTER unless it is "lp", else the server's default; empty when there
// is none or the server does not answer.
std::string DefaultName(http_t* http) {
  const char* env = std::getenv("LPDEST");
  if (!env) {
    env = std::getenv("PRINTER");
    if (env && std::string(env) == "lp") env = nullptr;
  }
  if (env) return env;
  ipp_t* request = lib.ippNewRequest(IPP_OP_CUPS_GET_DEFAULT);
  Response response;
  int code = Exchange(http, request, "/", -1, 0, response);
  lib.ippDelete(request);
  if (code != 0) return "";
  ipp_attribute_t* name = lib.ippFindAttribute(response.ipp, "printer-name", IPP_TAG_NAME);
  const char* text = name ? lib.ippGetString(name, 0, nullptr) : nullptr;
  return text ? text : "";
}

// The failure of a request on `queue` that the server refused, or of a job
// that it cancelled or aborted at once, by its `response`: a failed device
// is a hardware failure, anything else leaves the printer not ready.
failure::Status Refusal(const Queue& queue, const Response& response) {
  const std::string q = "queue " + queue.name;
  switch (response.status) {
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
      if (response.status < IPP_STATUS_REDIRECTION_OTHER_SITE)
        return {failure::PrinterNotReady, q + " " + response.text + " the job"};
      return {failure::PrinterNotReady, q + " refused the job: " + response.text};
  }
}

// The outcome of a request on `queue` that ended with `code` and
// `response`: the server's refusal, a server that does not answer, or (a
// job's file that cannot be read) the read code.
failure::Status Outcome(const Queue& queue, int code, const Response& response,
                        const std::string& path) {
  if (code == 0) return {};
  if (code == Refused || response.status != IPP_STATUS_OK) return Refusal(queue, response);
  if (code == failure::PrinterNotReady) return NotReady(response.text);
  return {code, "cannot read " + path};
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

// Sends the file `path` open on `fd`.
failure::Status SendOpen(const Queue& queue, int fd, bool pdf, const std::string& path) {
  struct stat st;
  if (fstat(fd, &st) != 0) {
    int err = errno;  // saved at once: building the message may change it
    return {failure::IoCode(err, failure::Io::Read), "cannot read " + path + ": " + std::strerror(err)};
  }
  if (st.st_size == 0) return {};  // nothing to print, as for an empty file to a port
  Connection c;
  if (!c.http) return c.Unreached();
  ipp_t* request = NewRequest(IPP_OP_PRINT_JOB, queue.name);
  lib.ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, Title);
  lib.ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr,
                   pdf ? "application/pdf" : "application/vnd.cups-raw");
  Response response;
  int code = Exchange(c.http, request, Resource(queue.name), fd, st.st_size, response);
  lib.ippDelete(request);
  ipp_attribute_t* state =
      code == 0 ? lib.ippFindAttribute(response.ipp, "job-state", IPP_TAG_ENUM) : nullptr;
  int job = state ? lib.ippGetInteger(state, 0) : 0;
  if (job == IPP_JSTATE_CANCELED || job == IPP_JSTATE_ABORTED) {
    code = Refused;
    response.text = job == IPP_JSTATE_ABORTED ? "aborted" : "cancelled";
  }
  return Outcome(queue, code, response, path);
}

}  // namespace

failure::Status Find(const std::string& name, Queue& queue) {
  queue = Queue{};
  if (std::string why = Load(); !why.empty()) return {failure::PrinterNotReady, why};
  Connection c;
  if (!c.http) return c.Unreached();
  queue.name = name.empty() ? DefaultName(c.http) : name;
  interrupt::FailOnSignal();
  if (queue.name.empty()) return {failure::PrinterNotReady, "no default destination"};
  if (!ValidName(queue.name))
    return {failure::PrinterNotReady, "queue " + queue.name + " is not a name CUPS can hold"};
  ipp_t* request = NewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES, queue.name);
  const char* wanted[] = {"printer-make-and-model", "printer-is-accepting-jobs", "media-default"};
  lib.ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 3,
                    nullptr, wanted);
  Response response;
  int code = Exchange(c.http, request, Resource(queue.name), -1, 0, response);
  lib.ippDelete(request);
  interrupt::FailOnSignal();
  if (code != 0) return Outcome(queue, code, response, "");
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
  if (fd < 0) {
    int err = errno;  // saved at once: building the message may change it
    return {failure::IoCode(err, failure::Io::Open), "cannot read " + path + ": " + std::strerror(err)};
  }
  failure::Status sent = SendOpen(queue, fd, pdf, path);
  ::close(fd);
  interrupt::FailOnSignal();
  return sent;
}

}  // namespace cups
