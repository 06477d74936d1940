// A buffered line reader over a text file that can report the byte offset
// of the next character and return to it later: TFilePos and TSeek.
// Failures never stop the run; they only set the file's I/O result.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace textloc {

constexpr int BufSize = 65536;
constexpr int NotOpenForInput = 104;  // I/O result of a file not open for reading
constexpr int NotOpen = 103;          // I/O result of closing a file not open

// A text file open for reading through a buffer.
struct TextFile {
  std::string Name;
  int Fd = -1;
  std::array<char, BufSize> Buf{};
  int BufPos = 0;       // next unread byte of Buf
  int BufEnd = 0;       // bytes held in Buf
  int64_t FileOff = 0;  // file offset just after the last byte in Buf
  int IoResult = 0;     // 0, NotOpenForInput, NotOpen, or the errno of a failed call
  long Seeks = 0;       // system seeks TSeek made (for tests)
};

// Opens `name` for reading without waiting on it: the descriptor, or -1
// with errno set. Only a regular file is opened: a directory fails with
// EISDIR, a FIFO, device or socket with ESPIPE (it cannot be read at an
// offset).
int OpenRegular(const std::string& name);
// Opens `name` with OpenRegular; on failure sets IoResult and leaves f
// closed.
void Open(TextFile& f, const std::string& name);
// Closes the file.
void Close(TextFile& f);
// Reads the next line (CR LF or LF ended) into `line`, cut to 255
// characters with the rest of the line skipped; empty at the end of file.
void ReadLine(TextFile& f, std::string& line);
// Skips the next line as ReadLine would read it, and returns the length
// ReadLine would have given it (at most 255).
int SkipLine(TextFile& f);
// True when no character is left to read (or the file is not open).
bool Eof(TextFile& f);
// Byte offset of the next character a read returns.
int32_t TFilePos(TextFile& f);
// Makes the next read return the character at byte offset `seekLoc`:
// inside the buffer only the buffer position moves; outside, one system
// seek and an empty buffer.
void TSeek(TextFile& f, int32_t seekLoc);

}  // namespace textloc
