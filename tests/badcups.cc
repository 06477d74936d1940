#include "tests/badcups.h"

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

#include <gtest/gtest.h>

#include "tests/kit.h"

namespace badcups {

namespace {

using namespace std::chrono;

// IPP operations the server tells apart.
constexpr int PrintJob = 0x0002;

// Big-endian 16- and 32-bit fields of IPP.
std::string U16(size_t v) { return {static_cast<char>(v >> 8), static_cast<char>(v & 0xFF)}; }
std::string U32(uint32_t v) { return U16(v >> 16) + U16(v & 0xFFFF); }

// One IPP attribute with one value.
std::string Attr(char tag, const std::string& name, const std::string& value) {
  return tag + U16(name.size()) + name + U16(value.size()) + value;
}

// The start of a successful IPP reply: version 2.0, status 0, the
// operation group with its charset and language.
std::string ReplyStart() {
  return std::string("\x02\x00", 2) + U16(0) + U32(1) + "\x01" +
         Attr('\x47', "attributes-charset", "utf-8") +
         Attr('\x48', "attributes-natural-language", "en");
}

// A whole successful reply to the look-up (`op` Get-Printer-Attributes or
// CUPS-Get-Default) or the job (in state `jobState`).
std::string Reply(int op, bool raw, int jobState = 3) {
  std::string body = ReplyStart();
  if (op == PrintJob) {
    body += "\x02" + Attr('\x21', "job-id", U32(7)) +
            Attr('\x23', "job-state", U32(static_cast<uint32_t>(jobState)));
  } else {
    body += "\x04" + Attr('\x42', "printer-name", "q") +
            Attr('\x41', "printer-make-and-model", raw ? "Local Raw Printer" : "Test PDF Printer");
  }
  return body + "\x03";
}

std::string HttpOk(const std::string& body) {
  return "HTTP/1.1 200 OK\r\nContent-Type: application/ipp\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Sends all of `data`; false once the client is gone or the server stops.
bool Send(Server& s, int c, const std::string& data) {
  size_t done = 0;
  while (done < data.size() && !s.stop) {
    pollfd p{c, POLLOUT, 0};
    if (poll(&p, 1, 50) <= 0) continue;
    ssize_t n = send(c, data.data() + done, data.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return done == data.size();
}

// Waits `ms` milliseconds, or less when the server stops.
void Pause(Server& s, int ms) {
  for (int waited = 0; waited < ms && !s.stop; waited += 50)
    std::this_thread::sleep_for(milliseconds(50));
}

// One request as read: its operation, or -1 when the client went away.
struct Request {
  int op = -1;
  bool expectContinue = false;
};

// Reads bytes from `c` into `buf` until it holds `want` bytes; false when
// the client goes away or the server stops.
bool ReadUpTo(Server& s, int c, std::string& buf, size_t want) {
  char chunk[65536];
  while (buf.size() < want && !s.stop) {
    pollfd p{c, POLLIN, 0};
    if (poll(&p, 1, 50) <= 0) continue;
    ssize_t n = recv(c, chunk, sizeof chunk, 0);
    if (n <= 0) return false;
    buf.append(chunk, static_cast<size_t>(n));
  }
  return buf.size() >= want;
}

// Reads the headers of the next request from `c` (its body's length into
// `bodyLength`); `in` keeps what came after them.
Request ReadHeaders(Server& s, int c, std::string& in, size_t& bodyLength) {
  Request r;
  size_t end;
  while ((end = in.find("\r\n\r\n")) == std::string::npos)
    if (!ReadUpTo(s, c, in, in.size() + 1)) return r;
  std::string head = in.substr(0, end);
  in.erase(0, end + 4);
  size_t at = head.find("Content-Length: ");
  bodyLength = at == std::string::npos ? 0 : std::strtoul(head.c_str() + at + 16, nullptr, 10);
  r.expectContinue = head.find("Expect: 100-continue") != std::string::npos;
  r.op = 0;
  return r;
}

// Reads the body of `length` bytes (the operation is in bytes 2 and 3).
bool ReadBody(Server& s, int c, std::string& in, size_t length, Request& r) {
  if (!ReadUpTo(s, c, in, std::min<size_t>(length, 4))) return false;
  r.op = (static_cast<unsigned char>(in[2]) << 8) | static_cast<unsigned char>(in[3]);
  if (!ReadUpTo(s, c, in, length)) return false;
  in.erase(0, length);
  return true;
}

// Endless IPP attributes, `chunked` or not, until the client goes away.
void SendEndless(Server& s, int c, bool chunked) {
  std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/ipp\r\n";
  head += chunked ? "Transfer-Encoding: chunked\r\n\r\n" : "Content-Length: 1000000000000\r\n\r\n";
  auto wrap = [&](const std::string& data) {
    if (!chunked) return data;
    char size[32];
    std::snprintf(size, sizeof size, "%zx\r\n", data.size());
    return size + data + "\r\n";
  };
  if (!Send(s, c, head + wrap(ReplyStart()))) return;
  for (long n = 0;; ++n) {
    std::string attrs;
    for (int i = 0; i < 64; ++i)
      attrs += Attr('\x41', "x-" + std::to_string(n) + "-" + std::to_string(i), std::string(1000, 'v'));
    if (!Send(s, c, wrap(attrs))) return;
  }
}

// Sends the faulty reply of `s.fault` to request `r`.
void Misbehave(Server& s, int c, const Request& r) {
  if (s.signals > 0) {
    ucred peer{};
    socklen_t len = sizeof peer;
    getsockopt(c, SOL_SOCKET, SO_PEERCRED, &peer, &len);
    s.signalledNs = duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
    for (int i = 0; i < s.signals; ++i) kill(peer.pid, SIGTERM);
  }
  switch (s.fault) {
    case Fault::None: Send(s, c, HttpOk(Reply(r.op, s.raw, s.jobState))); return;
    case Fault::Silent: Pause(s, 60000); return;
    case Fault::EndlessChunks: SendEndless(s, c, true); return;
    case Fault::EndlessAttributes: SendEndless(s, c, false); return;
    case Fault::Trickle:
      for (char b : HttpOk(Reply(r.op, s.raw))) {
        if (!Send(s, c, std::string(1, b))) return;
        Pause(s, 5000);
      }
      return;
    case Fault::EndlessContinue:
      while (Send(s, c, "HTTP/1.1 100 Continue\r\n\r\n")) {
      }
      return;
    case Fault::RedirectToItself:
      Send(s, c, "HTTP/1.1 301 Moved Permanently\r\nLocation: ipp://localhost/printers/q\r\n"
                 "Content-Length: 0\r\n\r\n");
      return;
    case Fault::ShortBody: {
      std::string body = Reply(r.op, s.raw);
      Send(s, c, "HTTP/1.1 200 OK\r\nContent-Type: application/ipp\r\nContent-Length: " +
                     std::to_string(body.size() + 1000) + "\r\n\r\n" + body.substr(0, 12));
      Pause(s, 60000);
      return;
    }
    case Fault::EndlessHeaders:
      if (!Send(s, c, "HTTP/1.1 200 OK\r\n")) return;
      while (Send(s, c, "X-Filler: " + std::string(100, 'h') + "\r\n")) {
      }
      return;
  }
}

// Serves one connection: requests one after another until the client goes
// away or the faulty reply is sent.
void Serve(Server& s, int c) {
  std::string in;
  for (;;) {
    size_t length = 0;
    Request r = ReadHeaders(s, c, in, length);
    if (r.op < 0) return;
    bool faulty = s.step == Step::Lookup;
    if (faulty && s.fault == Fault::EndlessContinue) return Misbehave(s, c, r);
    if (r.expectContinue && !Send(s, c, "HTTP/1.1 100 Continue\r\n\r\n")) return;
    if (!ReadBody(s, c, in, length, r)) return;
    if (r.op == PrintJob) faulty = true;
    if (faulty) return Misbehave(s, c, r);
    if (!Send(s, c, HttpOk(Reply(r.op, s.raw)))) return;
  }
}

void Accept(Server& s) {
  while (!s.stop) {
    pollfd p{s.fd, POLLIN, 0};
    if (poll(&p, 1, 50) <= 0) continue;
    int c = accept4(s.fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (c < 0) continue;
    Serve(s, c);
    close(c);
  }
}

}  // namespace

void Start(Server& s) {
  s.dir = kit::TempDir();
  s.socket = s.dir + "bad.sock";
  s.fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  s.socket.copy(a.sun_path, sizeof a.sun_path - 1);
  ASSERT_EQ(bind(s.fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(listen(s.fd, 8), 0);
  s.thread = std::thread(Accept, std::ref(s));
}

void Stop(Server& s) {
  s.stop = true;
  if (s.thread.joinable()) s.thread.join();
  if (s.fd >= 0) close(s.fd);
  s.fd = -1;
}

}  // namespace badcups
