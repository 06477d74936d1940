// Renders a print file as a PDF in process, as the program does: the
// benchmark's PDF case, and the child that the PDF tests signal, starve of
// disk space or of the font.
// Usage: pdfrender SOURCE TARGET [PAGELENGTH [PAGEWIDTH]]
// Exit status: 0, or the failure code of the render (its message on
// standard error); a signal ends it as the program ends.
#include <cstdio>
#include <cstdlib>

#include "base/failure.h"
#include "pdf/pdf.h"
#include "units/interrupt.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: pdfrender SOURCE TARGET [PAGELENGTH [PAGEWIDTH]]\n");
    return 2;
  }
  interrupt::Install();
  pdf::PageSetup setup;
  if (argc > 3) setup.pageLength = std::atoi(argv[3]);
  if (argc > 4) setup.pageWidth = std::atoi(argv[4]);
  try {
    failure::Status r = pdf::Render(argv[1], argv[2], setup);
    if (r.code != 0) std::fprintf(stderr, "pdfrender: failure %d %s\n", r.code, r.message.c_str());
    return r.code;
  } catch (const failure::Failure&) {
    if (interrupt::Pending() != 0) interrupt::Die(interrupt::Pending());
    throw;
  }
}
