// PDFs of real calendar runs, checked with poppler's tools, and renders
// that fail or are cut short.
#include "pdf/pdf.h"

#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <thread>
#include <utility>

#include <gtest/gtest.h>

#include "base/failure.h"
#include "pdf/pdfpage.h"
#include "tests/kit.h"
#include "units/pagekit.h"

namespace {

namespace fs = std::filesystem;
using kit::ReadFile;

const int PageLength = 66;
// DejaVu Sans Mono: advance in ems; lines are an em apart.
constexpr double Advance = 1233.0 / 2048, Pitch = 1;
const std::string Check = "\xE2\x88\x9A";
const std::string Data =
    "Date:D,Text:A40\n"
    "1994-01-03,Dentist\n1994-01-04,Lunch with Anna\n1994-01-05,Board meeting\n"
    "1994-01-12,Call the bank\n1994-02-14,Flowers\n";

// A poppler tool's standard output; fails the test when the tool fails.
std::string Poppler(const std::vector<std::string>& argv) {
  kit::RunResult r = kit::Run(argv);
  EXPECT_EQ(r.status, 0) << argv[0] << ": " << r.err;
  return r.out;
}

// Page count, size (points), title and creator from pdfinfo.
struct Info {
  int pages = 0;
  double width = 0, height = 0;
  std::string title, creator;
};

// The value of a "Name:   value" line of pdfinfo.
std::string InfoValue(const std::string& line) {
  std::size_t at = line.find_first_not_of(' ', line.find(':') + 1);
  return at == std::string::npos ? "" : line.substr(at);
}
Info PdfInfo(const std::string& pdf) {
  std::istringstream in(Poppler({"/usr/bin/pdfinfo", pdf}));
  Info info;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("Pages:", 0) == 0) info.pages = std::atoi(line.c_str() + 6);
    if (line.rfind("Page size:", 0) == 0) std::sscanf(line.c_str() + 10, "%lf x %lf", &info.width, &info.height);
    if (line.rfind("Title:", 0) == 0) info.title = InfoValue(line);
    if (line.rfind("Creator:", 0) == 0) info.creator = InfoValue(line);
  }
  return info;
}

// The fonts pdffonts lists, without their subset tags, each with whether
// it is embedded.
std::map<std::string, bool> PdfFonts(const std::string& pdf) {
  std::istringstream in(Poppler({"/usr/bin/pdffonts", pdf}));
  std::map<std::string, bool> fonts;
  std::string line;
  std::getline(in, line);
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string s; words >> s;) w.push_back(s);
    if (w.size() < 6) continue;
    std::string name = w[0].substr(w[0].find('+') + 1);
    fonts[name] = fonts[name] || w[w.size() - 5] == "yes";
  }
  return fonts;
}

// `line` with runs of blanks squeezed to one and no blanks at the ends.
std::string Squeezed(const std::string& line) {
  std::string out;
  for (char c : line) {
    if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
    out += c;
  }
  if (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// The lines of `lines` that are not blank, squeezed.
std::vector<std::string> Text(const std::vector<std::string>& lines) {
  std::vector<std::string> text;
  for (const auto& l : lines) {
    std::string s = Squeezed(l);
    if (!s.empty()) text.push_back(s);
  }
  return text;
}

// The text of every page of `pdf`, as code page 437.
std::vector<std::vector<std::string>> PdfText(const std::string& pdf) {
  std::string all = Poppler({"/usr/bin/pdftotext", "-layout", pdf, "-"});
  std::vector<std::vector<std::string>> pages;
  std::istringstream in(all);
  for (std::string page; std::getline(in, page, '\f');) {
    std::vector<std::string> lines;
    std::istringstream pl(page);
    for (std::string l; std::getline(pl, l);) lines.push_back(kit::Cp437(l));
    pages.push_back(Text(lines));
  }
  if (!pages.empty() && pages.back().empty()) pages.pop_back();  // after the last form feed
  return pages;
}

// The left and right edges in points of the words of page `page` (the
// first by default), from pdftotext's word boxes.
struct Span {
  double xMin = 0, xMax = 0;
  std::string text;
  double yMin = 0;  // its top
};
std::vector<Span> WordSpans(const std::string& pdf, int page = 1) {
  std::string p = std::to_string(page);
  std::string boxes = Poppler({"/usr/bin/pdftotext", "-bbox", "-f", p, "-l", p, pdf, "-"});
  std::vector<Span> spans;
  Span w;
  for (std::size_t at = boxes.find("<word "); at != std::string::npos; at = boxes.find("<word ", at + 1)) {
    if (std::sscanf(boxes.c_str() + at, "<word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\"", &w.xMin, &w.yMin, &w.xMax) != 3)
      continue;
    std::size_t text = boxes.find('>', at) + 1;
    w.text = boxes.substr(text, boxes.find('<', text) - text);
    spans.push_back(w);
  }
  return spans;
}

// The width in points of the first word of the first page.
double FirstWordWidth(const std::string& pdf) {
  std::vector<Span> spans = WordSpans(pdf);
  if (spans.empty()) {
    ADD_FAILURE() << "no word on the first page";
    return 0;
  }
  return spans[0].xMax - spans[0].xMin;
}

// A grey image from pdftoppm.
struct Image {
  int width = 0, height = 0;
  std::string pixels;
  int At(int x, int y) const { return static_cast<unsigned char>(pixels[static_cast<size_t>(y) * width + x]); }
};
Image FirstPage(const std::string& pdf, int dpi) {
  std::string base = kit::TempDir() + "page";
  Poppler({"/usr/bin/pdftoppm", "-gray", "-r", std::to_string(dpi), "-f", "1", "-l", "1", "-singlefile", pdf, base});
  std::string pgm = ReadFile(base + ".pgm");
  Image img;
  int max = 0, used = 0;
  std::sscanf(pgm.c_str(), "P5 %d %d %d%n", &img.width, &img.height, &max, &used);
  img.pixels = pgm.substr(static_cast<size_t>(used) + 1);
  EXPECT_EQ(img.pixels.size(), static_cast<size_t>(img.width) * img.height);
  return img;
}

// The longest vertical frame line of a page: its column, first line and
// number of lines.
struct Vertical {
  int column = -1, line = 0, lines = 0;
};
Vertical LongestVertical(const std::vector<std::string>& page) {
  Vertical best;
  for (int c = 0; c < 255; ++c) {
    for (int l = 0; l < static_cast<int>(page.size());) {
      auto vertical = [&](int i) {
        return i < static_cast<int>(page.size()) && c < static_cast<int>(page[i].size()) &&
               (page[i][c] == pagekit::Vertical || page[i][c] == pagekit::DoubleVertical);
      };
      int n = 0;
      while (vertical(l + n)) ++n;
      if (n > best.lines) best = {c, l, n};
      l += n + 1;
    }
  }
  return best;
}

// Makes a calendar run of `spec` in a new directory and runs it.
std::string RunCalendar(const kit::SpecTable& spec) {
  std::string dir = kit::TempDir();
  kit::MakeRun(dir, spec, {Data});
  kit::RunResult r = kit::Calendar(dir);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(kit::Exists(dir + "xxxxkve.sc")) << ReadFile(dir + "xxxxkve.sc");
  return dir;
}

TEST(Pdf, CalendarsPrintAsTheirPages) {
  struct Case {
    std::string kind;  // the check-mark field
    std::string begin, end;
    int width;
    std::string printer, font, setup, paper;
    double titleCell;  // width of a title character, in body cells
  } cases[] = {
      {"Calendar-Month", "1994-01-01", "1994-02-28", 80, "HPLaserjet", "Normal", "\\027E", "a4", 1},
      {"Calendar-Month", "1994-01-01", "1994-01-31", 132, "HPLaserjet", "Compressed", "\\027E\\027(s16.66H", "a4",
       16.66 / 10},
      {"Calendar-Week", "1994-01-03", "1994-01-16", 80, "Epson", "", "\\027@", "letter", 2},
      {"Calendar-Week", "1994-01-03", "1994-01-16", 132, "", "", "", "a4", 1},
      {"Calendar-Spec", "1994-01-01", "1994-01-31", 80, "HPLaserjet", "Compressed", "", "a4", 16.66 / 10},
      {"Calendar-Spec", "1994-01-01", "1994-01-31", 132, "Epson", "", "\\027M", "a4", 2},
      {"Calendar-Day", "1994-01-03", "1994-01-05", 80, "", "", "", "a4", 1},
      {"Calendar-Day", "1994-01-03", "1994-01-05", 132, "HPLaserjet", "Normal", "", "letter", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind + " " + std::to_string(c.width) + " " + c.printer + " " + c.font + " " + c.paper);
    kit::SpecTable spec;
    spec.Set("Calendar-Month", "").Set(c.kind, Check).Set("BeginDate", c.begin).Set("EndDate", c.end);
    spec.Set("PageWidth", std::to_string(c.width)).Set("Printer", c.printer).Set("Font", c.font);
    spec.Set("SetupString", c.setup).Set("Margin Top", "1").Set("Margin Left", "2");
    std::string dir = RunCalendar(spec);
    std::vector<std::string> lines = kit::Lines(ReadFile(dir + "xxkvent1.sc"));
    std::string print = ReadFile(dir + "xxkvent2.sc");
    setenv("PAPERSIZE", c.paper.c_str(), 1);
    failure::Status r = pdf::Render(dir + "xxkvent2.sc", dir + "cal.pdf", {PageLength, c.width});
    unsetenv("PAPERSIZE");
    ASSERT_EQ(r.code, 0) << r.message;

    Info info = PdfInfo(dir + "cal.pdf");
    ASSERT_GT(lines.size(), 0u);
    EXPECT_EQ(info.pages * PageLength, static_cast<int>(lines.size()));
    pdfpage::Paper paper = c.paper == "letter" ? pdfpage::Paper{612, 792} : pdfpage::Paper{595.276, 841.89};
    pdfpage::Layout layout = pdfpage::Fit(paper, c.width, PageLength, Advance, Pitch);
    EXPECT_NEAR(info.width, layout.width, 0.5);
    EXPECT_NEAR(info.height, layout.height, 0.5);
    EXPECT_EQ(info.width > info.height, c.width == 132);
    EXPECT_EQ(info.title, "Kalvento calendar");
    EXPECT_EQ(info.creator, "Kalvento");

    std::map<std::string, bool> fonts = PdfFonts(dir + "cal.pdf");
    bool bold = print.find("\x1B(s3B") != std::string::npos || print.find("\x1BG") != std::string::npos;
    EXPECT_EQ(fonts.count("DejaVuSansMono-Bold"), bold ? 1u : 0u);
    EXPECT_EQ(fonts.count("DejaVuSansMono"), 1u);
    for (const auto& [name, embedded] : fonts) {
      EXPECT_TRUE(name == "DejaVuSansMono" || name == "DejaVuSansMono-Bold") << name;
      EXPECT_TRUE(embedded) << name;
    }

    // Each page's text is the calendar file's; the title and the caption,
    // which the print file centres and letter-spaces over the title width,
    // compare without blanks.
    std::vector<std::vector<std::string>> text = PdfText(dir + "cal.pdf");
    ASSERT_EQ(static_cast<int>(text.size()), info.pages);
    for (int p = 0; p < info.pages; ++p) {
      std::vector<std::string> want, got = text[p];
      for (int i = p * PageLength; i < (p + 1) * PageLength; ++i) {
        std::string line = Squeezed(lines[i]);
        if (line.empty()) continue;
        if (want.size() < 2) {
          std::erase(line, ' ');
          if (want.size() < got.size()) std::erase(got[want.size()], ' ');
        }
        want.push_back(line);
      }
      size_t same = 0;
      while (same < got.size() && same < want.size() && got[same] == want[same]) ++same;
      EXPECT_EQ(got.size(), want.size()) << "page " << p + 1;
      if (same < std::max(got.size(), want.size())) {
        ADD_FAILURE() << "page " << p + 1 << ", line " << same + 1 << " of the text:\n  "
                      << (same < got.size() ? got[same] : "(none)") << "\nshould be\n  "
                      << (same < want.size() ? want[same] : "(none)");
        break;
      }
    }

    // The title's characters (its first word) are as wide as the print asks.
    double cell = Advance * layout.fontSize;
    EXPECT_NEAR(FirstWordWidth(dir + "cal.pdf"), c.titleCell * cell, 0.01);

    // A vertical frame line is dark over its whole height.
    const int dpi = 150;
    const double px = dpi / 72.0, pitch = Pitch * layout.fontSize;
    Vertical v = LongestVertical({lines.begin(), lines.begin() + PageLength});
    ASSERT_GE(v.lines, 2);
    Image img = FirstPage(dir + "cal.pdf", dpi);
    int x = static_cast<int>((layout.left + (v.column + 0.5) * Advance * layout.fontSize) * px);
    int top = static_cast<int>(std::ceil((layout.top + v.line * pitch) * px));
    int bottom = static_cast<int>((layout.top + (v.line + v.lines) * pitch) * px);
    int firstLight = -1;
    for (int y = top; y < bottom && firstLight < 0; ++y) {
      int darkest = 255;
      for (int dx = -2; dx <= 2; ++dx) darkest = std::min(darkest, img.At(x + dx, y));
      if (darkest > 100) firstLight = y;
    }
    EXPECT_EQ(firstLight, -1) << "column " << v.column << ", lines " << v.line << " to " << v.line + v.lines
                              << ": light at pixel row " << firstLight << " of " << top << " to " << bottom;
  }
}

TEST(Pdf, PagesByLineCountAndFormFeed) {
  struct Case {
    std::string what, text;
    int pageLength, pages;
  } cases[] = {
      {"empty file", "", 3, 1},
      {"one full page", "a\r\nb\r\nc\r\n", 3, 1},
      {"a line more", "a\r\nb\r\nc\r\nd\r\n", 3, 2},
      {"last line without its end", "a\r\nb\r\nc\r\nd", 3, 2},
      {"form feed within a page", "a\r\n\fb\r\n", 3, 2},
      {"form feed after a full page", "a\r\nb\r\nc\r\n\fd\r\n", 3, 2},
      {"form feed first", "\fa\r\n", 3, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string dir = kit::TempDir();
    kit::WriteFile(dir + "text", c.text);
    ASSERT_EQ(pdf::Render(dir + "text", dir + "cal.pdf", {c.pageLength, 80}).code, 0);
    EXPECT_EQ(PdfInfo(dir + "cal.pdf").pages, c.pages);
  }
}

TEST(Pdf, ALineInWidePrintWiderThanThePageWidthStaysOnThePage) {
  // 60 title characters at 10 pitch over a body at 16.66 are 99.96 body
  // cells on a page 80 wide; the blanks after them do not count.
  std::string dir = kit::TempDir();
  kit::WriteFile(dir + "text", "\x1B(s16.66H\r\n\x1B(s10H" + std::string(60, 'T') + "   \x1B(s16.66H   \r\n" +
                                   std::string(80, 'x') + "\r\n");
  setenv("PAPERSIZE", "a4", 1);
  ASSERT_EQ(pdf::Render(dir + "text", dir + "cal.pdf", {PageLength, 80}).code, 0);
  unsetenv("PAPERSIZE");
  pdfpage::Layout layout = pdfpage::Fit({595.276, 841.89}, 100, PageLength, Advance, Pitch);
  std::vector<Span> spans = WordSpans(dir + "cal.pdf");
  ASSERT_EQ(spans.size(), 2u);
  EXPECT_LE(spans[0].xMax, PdfInfo(dir + "cal.pdf").width - pdfpage::MarginPt + 0.01);
  EXPECT_NEAR(spans[1].xMax - spans[1].xMin, 80 * Advance * layout.fontSize, 0.5);
}

// A print file of two monthly pages, made once by a real run.
const std::string& PrintFile() {
  static const std::string path = [] {
    kit::SpecTable spec;
    spec.Set("EndDate", "1994-02-28").Set("Printer", "HPLaserjet").Set("SetupString", "\\027E");
    return RunCalendar(spec) + "xxkvent2.sc";
  }();
  return path;
}

// Limits for a child process (0: none).
struct Limits {
  rlim_t fileSize = 0, addressSpace = 0;
};

// Runs `argv` in `cwd` under `limits`, with SIGXFSZ at its default (the
// program itself must ignore it); its exit status, or 128 + the signal that
// ended it.
int RunLimited(const std::vector<std::string>& args, const std::string& cwd, Limits limits) {
  pid_t pid = fork();
  if (pid == 0) {
    signal(SIGXFSZ, SIG_DFL);
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
    for (auto [resource, limit] : {std::pair{RLIMIT_FSIZE, limits.fileSize}, {RLIMIT_AS, limits.addressSpace}}) {
      struct rlimit rl = {limit, limit};
      if (limit != 0) setrlimit(resource, &rl);
    }
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Runs the render driver on `args` with files limited to `limit` bytes.
int RenderWithFileLimit(const std::vector<std::string>& args, rlim_t limit) {
  std::vector<std::string> argv{PDFRENDER_BIN};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunLimited(argv, "", {limit, 0});
}

TEST(Pdf, ATargetInAMissingDirectoryIsPathNotFound) {
  std::string dir = kit::TempDir();
  failure::Status r = pdf::Render(PrintFile(), dir + "nosuch/cal.pdf", {});
  EXPECT_EQ(r.code, failure::PathNotFound);
  EXPECT_TRUE(kit::Entries(dir).empty());
}

TEST(Pdf, AFullDiskLeavesTheOldFile) {
  // A small tmpfs where the system allows one, else a limit on file sizes.
  std::string disk = kit::TempDir();
  bool tmpfs = mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=16k") == 0;
  kit::WriteFile(disk + "cal.pdf", "old");
  int code = tmpfs ? pdf::Render(PrintFile(), disk + "cal.pdf", {}).code
                   : RenderWithFileLimit({PrintFile(), disk + "cal.pdf"}, 16384);
  EXPECT_EQ(code, failure::DiskFull) << (tmpfs ? "on a tmpfs" : "with a file size limit");
  EXPECT_EQ(kit::Entries(disk), std::set<std::string>{"cal.pdf"});
  EXPECT_EQ(ReadFile(disk + "cal.pdf"), "old");
  if (tmpfs) umount2(disk.c_str(), MNT_DETACH);
}

// Starts the renderer on a large print file in `dir`, in place of an old
// cal.pdf; returns once the render has begun writing its temporary file.
pid_t StartLargeRender(const std::string& dir) {
  std::string big, print = ReadFile(PrintFile());
  for (int i = 0; i < 2000; ++i) big += print;
  kit::WriteFile(dir + "big.sc", big);
  kit::WriteFile(dir + "cal.pdf", "old");
  pid_t pid = fork();
  if (pid == 0) {
    execl(PDFRENDER_BIN, PDFRENDER_BIN, (dir + "big.sc").c_str(), (dir + "cal.pdf").c_str(), nullptr);
    _exit(127);
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (kit::Entries(dir).size() < 3 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return pid;
}

TEST(Pdf, ASignalLeavesTheOldFile) {
  std::string dir = kit::TempDir();
  pid_t pid = StartLargeRender(dir);
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_EQ(kit::Entries(dir), (std::set<std::string>{"big.sc", "cal.pdf"}));
  EXPECT_EQ(ReadFile(dir + "cal.pdf"), "old");
  // A render that completes replaces the old file.
  ASSERT_EQ(pdf::Render(PrintFile(), dir + "cal.pdf", {}).code, 0);
  EXPECT_EQ(ReadFile(dir + "cal.pdf").substr(0, 5), "%PDF-");
  EXPECT_EQ(kit::Entries(dir), (std::set<std::string>{"big.sc", "cal.pdf"}));
}

TEST(Pdf, WithoutTheFontThePrintFailsWithAMessage) {
  // fontconfig that knows DejaVu Sans alone, which it would offer instead.
  std::string dir = kit::TempDir();
  fs::create_directory(dir + "fonts");
  fs::create_symlink("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", dir + "fonts/DejaVuSans.ttf");
  kit::WriteFile(dir + "fonts.conf", "<?xml version=\"1.0\"?>\n<fontconfig><dir>" + dir +
                                              "fonts</dir><cachedir>" + dir + "cache</cachedir></fontconfig>\n");
  setenv("FONTCONFIG_FILE", (dir + "fonts.conf").c_str(), 1);
  kit::RunResult r = kit::Run({PDFRENDER_BIN, PrintFile(), dir + "cal.pdf"});
  unsetenv("FONTCONFIG_FILE");
  EXPECT_EQ(r.status, failure::PrinterNotReady);
  EXPECT_NE(r.err.find("DejaVu Sans Mono not found"), std::string::npos) << r.err;
  EXPECT_FALSE(kit::Exists(dir + "cal.pdf"));
}

// Hand-made print files that a printer prints as it does: the type as large
// as the paper allows and centred, a long line that widens only its own
// page, a tab to the next multiple of eight columns.
TEST(Pdf, PagesFillThePaper) {
  setenv("PAPERSIZE", "a4", 1);
  std::string dir = kit::TempDir();
  // 132 columns by 66 lines: at least 8 pt, centred across the page.
  kit::WriteFile(dir + "wide", std::string(132, 'x') + "\r\n");
  ASSERT_EQ(pdf::Render(dir + "wide", dir + "wide.pdf", {66, 132}).code, 0);
  std::vector<Span> wide = WordSpans(dir + "wide.pdf");
  ASSERT_EQ(wide.size(), 1u);
  EXPECT_GE((wide[0].xMax - wide[0].xMin) / 132 / Advance, 8.0);
  // (poppler takes the advance in thousandths of an em)
  EXPECT_NEAR(wide[0].xMin, PdfInfo(dir + "wide.pdf").width - wide[0].xMax, 0.1);

  // Three pages, the second with a line of 400 characters: only it is set smaller.
  std::string text;
  for (int page = 1; page <= 3; ++page) {
    text += "abc\r\n" + (page == 2 ? std::string(400, 'w') + "\r\n" : std::string()) + "\f";
  }
  kit::WriteFile(dir + "long", text);
  ASSERT_EQ(pdf::Render(dir + "long", dir + "long.pdf", {66, 80}).code, 0);
  ASSERT_EQ(PdfInfo(dir + "long.pdf").pages, 3);
  double cell[3];
  for (int page = 1; page <= 3; ++page) {
    std::vector<Span> spans = WordSpans(dir + "long.pdf", page);
    ASSERT_GE(spans.size(), 1u) << "page " << page;
    cell[page - 1] = (spans[0].xMax - spans[0].xMin) / 3;
  }
  pdfpage::Layout normal = pdfpage::Fit({595.276, 841.89}, 80, 66, Advance, Pitch);
  pdfpage::Layout widened = pdfpage::Fit({595.276, 841.89}, 400, 66, Advance, Pitch);
  EXPECT_NEAR(cell[0], Advance * normal.fontSize, 0.01);
  EXPECT_NEAR(cell[1], Advance * widened.fontSize, 0.01);
  EXPECT_NEAR(cell[2], cell[0], 1e-6);

  // A tab goes to the next multiple of eight columns, and prints nothing.
  kit::WriteFile(dir + "tab", "a\tb\r\n12345678\tc\r\n1234567\t\td\r\n");
  ASSERT_EQ(pdf::Render(dir + "tab", dir + "tab.pdf", {66, 80}).code, 0);
  std::map<std::string, double> at;
  for (const Span& w : WordSpans(dir + "tab.pdf")) at[w.text] = w.xMin;
  ASSERT_EQ(at.size(), 6u);
  double column = Advance * normal.fontSize;
  EXPECT_NEAR(at["b"] - at["a"], 8 * column, 0.01);
  EXPECT_NEAR(at["c"] - at["12345678"], 16 * column, 0.01);
  EXPECT_NEAR(at["d"] - at["1234567"], 16 * column, 0.01);
  EXPECT_EQ(PdfText(dir + "tab.pdf")[0], (std::vector<std::string>{"a b", "12345678 c", "1234567 d"}));

  // Epson's condensed print on and off (SI, DC2) print nothing: a set-up
  // string of reset and condensed print before the first line.
  kit::WriteFile(dir + "epson", "\x1B@\x0F\r\na\x12" "b\x0F\r\n");
  ASSERT_EQ(pdf::Render(dir + "epson", dir + "epson.pdf", {66, 80}).code, 0);
  EXPECT_EQ(PdfText(dir + "epson.pdf")[0], (std::vector<std::string>{"ab"}));
  unsetenv("PAPERSIZE");
}

// The names in `dir` of files that are not `keep`.
std::set<std::string> Others(const std::string& dir, const std::set<std::string>& keep) {
  std::set<std::string> others;
  for (const std::string& name : kit::Entries(dir)) {
    if (keep.count(name) == 0) others.insert(name);
  }
  return others;
}

// Print files that would make the renderer run long, grow without bound,
// lose text or overflow: each renders whole or fails with its code, and a
// failure leaves the old PDF and no temporary file.
TEST(Pdf, HostilePrintFiles) {
  std::string crossings;
  for (int line = 0; line < 66; ++line) {
    crossings += std::string(500, '\xC5') + "\r\n";
  }
  std::string pitches;
  for (int i = 1; i <= 20000; ++i) {
    char seq[32];
    std::snprintf(seq, sizeof seq, "\x1B(s%.6fHx", 10 + i / 1e6);
    pitches += seq;
    if (i % 1000 == 0) pitches += "\r\n";
  }
  struct Case {
    std::string what, text;
    off_t sparse;        // else a file of this many NUL bytes, without a line end
    rlim_t addressSpace;
    int code;
    std::string message;  // on standard error, '@' for the print file
    std::size_t glyphs;   // in the PDF's text
  } cases[] = {
      {"a line longer than the memory", "", off_t{300} << 20, rlim_t{256} << 20, failure::HeapOverflow,
       "cannot read @: cannot allocate memory", 0},
      {"a pitch too small for the paper", "\x1B(s0.000001H" + std::string(2000, 'x') + "\r\n", 0, 0,
       failure::RangeCheck, "Page 1 of the print file has a line 2000 columns wide: too wide for the paper", 0},
      {"a pitch for each character", pitches, 0, 0, 0, "", 20000},
      {"many frame crossings", crossings, 0, 0, 0, "", 66 * 500},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string dir = kit::TempDir();
    if (c.sparse > 0) {
      kit::WriteFile(dir + "in.sc", "");
      ASSERT_EQ(truncate((dir + "in.sc").c_str(), c.sparse), 0);
    } else {
      kit::WriteFile(dir + "in.sc", c.text);
    }
    kit::WriteFile(dir + "cal.pdf", "old");
    std::string err = dir + "err";
    int status = RunLimited({"/bin/sh", "-c", "exec \"$0\" \"$@\" 2> err", PDFRENDER_BIN, dir + "in.sc", dir + "cal.pdf"},
                            dir, {0, c.addressSpace});
    EXPECT_EQ(status, c.code) << ReadFile(err);
    EXPECT_EQ(Others(dir, {"in.sc", "cal.pdf", "err"}), std::set<std::string>{});
    if (c.code != 0) {
      EXPECT_EQ(ReadFile(dir + "cal.pdf"), "old");
      std::string message = c.message;
      if (std::size_t at = message.find('@'); at != std::string::npos) message.replace(at, 1, dir + "in.sc");
      EXPECT_EQ(ReadFile(err), "pdfrender: failure " + std::to_string(c.code) + " " + message + "\n");
      continue;
    }
    std::string all = Poppler({"/usr/bin/pdftotext", dir + "cal.pdf", "-"});
    std::size_t glyphs = 0;
    for (char ch : all) glyphs += ch == 'x' || ch == '\xBC';  // x, or the last byte of U+253C
    EXPECT_GE(glyphs, c.glyphs);
  }
}

// Under a limit on file sizes the program ignores SIGXFSZ: a write past the
// limit ends the run as a full disk does, with the disk code in the error
// file, the old PDF kept and no temporary file left; so also for the
// calendar files and the overflow table of a calendar run.
TEST(Pdf, AFileSizeLimitEndsAsAFullDisk) {
  // A render without the limit first, so that a font cache this user's
  // fontconfig may still have to write is written now, not under the limit.
  std::string warm = kit::TempDir();
  ASSERT_EQ(RunLimited({PDFRENDER_BIN, PrintFile(), warm + "warm.pdf"}, "", {}), 0);
  // More entries on one day than its box holds: they go to the overflow table.
  std::string crowded = "Date:D,Text:A40\n";
  for (int i = 0; i < 40; ++i) crowded += "1994-01-05,Entry " + std::to_string(i) + " " + std::string(30, 'y') + "\n";
  struct Case {
    std::string what;
    bool print;       // call type P to a PDF, else a calendar run
    std::string data; // of the run
    rlim_t limit;
    std::string errorFile;
    std::string cause = "";  // standard error's line, '@' for the private directory; unchecked when empty
  } cases[] = {
      {"a PDF through call type P", true, Data, 4096, "101 Disk full\r\n",
       "kalvento: cannot write @cal.pdf: file too large\n"},
      {"the calendar files", false, Data, 4096, "101 Disk full\r\n"},
      // The table engine's own report of a full disk.
      {"the overflow table", false, crowded, 8192, "Not enough disk space to complete operation\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string dir = kit::TempDir();
    kit::SpecTable spec;
    spec.Set("Port", "PDF:" + dir + "cal.pdf").Set("EndDate", "1994-01-31");
    kit::MakeRun(dir, spec, {c.data});
    std::set<std::string> before = kit::Entries(dir);
    if (c.print) kit::WriteFile(dir + "xxkvent2.sc", ReadFile(PrintFile()));
    kit::WriteFile(dir + "cal.pdf", "old");
    std::string err = kit::TempDir() + "err";
    std::vector<std::string> argv{"/bin/sh", "-c", "exec \"$0\" \"$@\" 2> " + err, kit::KalventoBin(),
                                  c.print ? "P" : "C", dir, "Color", "ascii", c.print ? "" : "4"};
    EXPECT_EQ(RunLimited(argv, dir, {c.limit, 0}), 0);
    EXPECT_EQ(ReadFile(dir + "xxxxkve.sc"), c.errorFile);
    std::string cause = c.cause;
    if (std::size_t at = cause.find('@'); at != std::string::npos) cause.replace(at, 1, dir);
    if (!cause.empty()) {
      EXPECT_EQ(ReadFile(err), cause);
    }
    EXPECT_EQ(ReadFile(dir + "cal.pdf"), "old");
    std::set<std::string> made = Others(dir, before);
    made.erase("xxxxkve.sc");
    made.erase("cal.pdf");
    if (c.print) made.erase("xxkvent2.sc");
    for (const std::string& name : made) EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
  }
}

// Two signals at once during a render: the second ends the process at
// once, and still no temporary file is left and the old PDF stays.
TEST(Pdf, TwoSignalsAtOnceLeaveNoTemporary) {
  std::string dir = kit::TempDir();
  pid_t pid = StartLargeRender(dir);
  kill(pid, SIGTERM);
  kill(pid, SIGINT);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(kit::Entries(dir), (std::set<std::string>{"big.sc", "cal.pdf"}));
  EXPECT_EQ(ReadFile(dir + "cal.pdf"), "old");
}

// The shipped example, made from examples/*.csv, prints its titles in
// the LaserJet's wide print centred over the calendar, as a LaserJet
// prints them: the title line's middle within a column of the frame's.
TEST(Pdf, TheShippedExampleCentresItsTitleOverTheCalendar) {
  std::string dir = kit::TempDir();
  for (const auto& e : fs::directory_iterator(kit::SourceDir() + "/examples"))
    kit::MakeTable(dir + e.path().stem().string(), ReadFile(e.path().string()));
  kit::RunResult r = kit::Calendar(dir);
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(pdf::Render(dir + "xxkvent2.sc", dir + "cal.pdf", {66, 132}).code, 0);
  std::vector<Span> spans = WordSpans(dir + "cal.pdf");
  ASSERT_FALSE(spans.empty());
  double titleY = spans[0].yMin, left = spans[0].xMin, right = spans[0].xMax;
  const Span* frame = nullptr;
  for (const Span& w : spans) {
    if (w.yMin == titleY) {
      left = std::min(left, w.xMin);
      right = std::max(right, w.xMax);
    }
    if (!frame && w.text.rfind("\u2554", 0) == 0) frame = &w;  // the frame's top left corner
  }
  ASSERT_NE(frame, nullptr);
  double column = (frame->xMax - frame->xMin) / 127;  // seven boxes of 17 and their 8 rules
  EXPECT_NEAR((left + right) / 2, (frame->xMin + frame->xMax) / 2, column)
      << "title " << left << " to " << right << ", frame " << frame->xMin << " to " << frame->xMax;
}

}  // namespace
