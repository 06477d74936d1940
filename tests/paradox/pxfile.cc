// Paradox table and blob files written byte by byte.
#include "tests/paradox/kit.h"

#include <algorithm>
#include <cstring>

namespace pxfile {

namespace {

// Stores the low 16 bits of `v` low byte first, over bytes that must already exist; higher bits
// are dropped.
void Put16(std::string& s, size_t at, unsigned v) {
  s[at] = char(v & 0xFF);
  s[at + 1] = char(v >> 8 & 0xFF);
}

void Put32(std::string& s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; i++) s[at + i] = char(v >> (8 * i) & 0xFF);
}

// Big-endian bytes of `v`, `n` of them.
std::string BigEndian(uint64_t v, int n) {
  std::string s(n, '\0');
  for (int i = 0; i < n; i++) s[i] = char(v >> (8 * (n - 1 - i)) & 0xFF);
  return s;
}

// The width in the record of a field description.
int Width(const Field& f) {
  // Types with a fixed width ignore the size byte; it counts only for the types left to the
  // default.
  switch (f.type) {
    case 0x02: case 0x04: case 0x14: case 0x16: return 4;
    case 0x03: return 2;
    case 0x05: case 0x06: case 0x15: return 8;
    case 0x09: return 1;
    case 0x17: return 17;
    default: return f.size;
  }
}

// The header: common part, data header (versions 5 to 12), field
// descriptions, name pointers, table name and field names.
std::string Header(const Table& t, int recordSize, int blocks, int first, int last) {
  bool dataHeader = t.version >= 5 && t.version <= 12;
  std::string h(0x58 + (dataHeader ? 0x20 : 0), '\0');
  Put16(h, 0x00, recordSize);
  h[0x04] = 2;  // not indexed
  h[0x05] = char(t.blockKb);
  Put32(h, 0x06, uint32_t(t.records.size()));
  Put16(h, 0x0A, blocks);
  Put16(h, 0x0C, blocks);
  Put16(h, 0x0E, first);
  Put16(h, 0x10, last);
  Put16(h, 0x21, unsigned(t.fields.size()));
  h[0x29] = 0x62;
  h[0x39] = char(t.version);
  Put32(h, 0x49, uint32_t(t.autoIncrement));
  Put16(h, 0x3A, blocks);
  if (dataHeader) {
    Put32(h, 0x25, 0xFF00FF00u);
    Put16(h, 0x6A, t.codePage);
  }
  for (const Field& f : t.fields) h += std::string{char(f.type), char(f.size)};
  h += std::string(4 + 4 * t.fields.size(), '\0');
  std::string name = "table";
  h += name + std::string((t.version == 12 ? 261 : 79) - name.size(), '\0');
  for (const Field& f : t.fields) h += f.name + '\0';
  h += std::string(2 * t.fields.size(), '\0') + t.sortOrder + std::string(8, '\0');
  // The size rounds up to whole 0x800-byte units and leaves at least one byte of padding: 0x7FF
  // bytes give 0x800, but 0x800 give 0x1000.
  size_t size = (h.size() / 0x800 + 1) * 0x800;
  Put16(h, 0x02, unsigned(size));
  h.resize(size, '\0');
  return h;
}

}  // namespace

std::string Db(const Table& t) {
  int recordSize = 0;
  for (const Field& f : t.fields) recordSize += Width(f);
  int blockSize = t.blockKb * 1024;
  // Six bytes of each block are its own header. With 100-byte records a 2 KB block holds 2042 /
  // 100 = 20, so 41 records take 3 blocks. The fields must add up to a nonzero width.
  size_t capacity = (blockSize - 6) / recordSize;
  int blocks = int((t.records.size() + capacity - 1) / capacity);
  std::vector<int> order = t.order;
  // Positions not given default to file order. The completed list must name each block from 1 to
  // `blocks` once, since it places the blocks as well as linking them.
  for (int i = int(order.size()); i < blocks; i++) order.push_back(i + 1);
  std::string head = Header(t, recordSize, blocks, blocks ? order[0] : 0,
                            blocks ? order[blocks - 1] : 0);
  std::string body(size_t(blocks) * blockSize, '\0');
  size_t end = 0;
  for (int i = 0; i < blocks; i++) {
    size_t at = size_t(order[i] - 1) * blockSize;
    size_t from = i * capacity, n = std::min(capacity, t.records.size() - from);
    Put16(body, at, i + 1 < blocks ? order[i + 1] : 0);
    Put16(body, at + 2, i > 0 ? order[i - 1] : 0);
    // This is the offset of the block's last record, not the end of its data: 20 records of 100
    // bytes give 1900.
    Put16(body, at + 4, unsigned((n - 1) * recordSize));
    for (size_t r = 0; r < n; r++) body.replace(at + 6 + r * recordSize, recordSize, t.records[from + r]);
    // The cut belongs to the block that is physically last in the file, which need not be the last
    // of the chain.
    if (order[i] == blocks) end = at + 6 + n * recordSize;
  }
  if (t.cutLast) body.resize(end);
  return head + body;
}

std::string Alpha(const std::string& text, int width) {
  std::string s = text;
  s.resize(width, '\0');
  return s;
}

// Flipping the sign bit makes the bytes sort like the numbers: -1 is 7F FF FF FF, 0 is 80 00 00
// 00. Zero thus differs from a blank field.
std::string Long(int32_t value) { return BigEndian(uint32_t(value) ^ 0x80000000u, 4); }

std::string Short(int16_t value) { return BigEndian(uint16_t(value) ^ 0x8000u, 2); }

std::string Double(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, 8);
  // Negative values have all bits inverted, so that larger magnitudes sort lower: 1.0 begins BF
  // F0, -1.0 begins 40 0F.
  return BigEndian(value >= 0 ? bits | 0x8000000000000000u : ~bits, 8);
}

std::string Logical(bool value) { return std::string(1, char(0x80 | (value ? 1 : 0))); }

std::string Bcd(bool negative, int decimals, const std::string& digits) {
  std::string s(17, '\0');
  s[0] = char((negative ? 0 : 0x80) | decimals);
  for (int i = 0; i < 32; i++) {
    int nibble = (digits[i] - '0') ^ (negative ? 0x0F : 0);
    // Digits start in byte 1, high nibble first: digits 0 and 1 share byte 1, digit 31 ends byte
    // 16.
    int at = (i + 2) / 2;
    s[at] = char(s[at] | ((i + 2) % 2 ? nibble : nibble << 4));
  }
  return s;
}

std::string Blank(int width) { return std::string(width, '\0'); }

std::string Blob(Blobs& mb, const std::string& value, int leader, bool small) {
  std::string field = Alpha(value.substr(0, leader), leader) + std::string(10, '\0');
  Put32(field, leader + 4, uint32_t(value.size()));
  Put16(field, leader + 8, 1);
  if (value.size() <= size_t(leader)) return field;
  // `bytes` grows by whole 4096-byte blocks, so the low byte of this offset is zero and free for
  // the index.
  size_t block = mb.bytes.size();
  if (small) {  // one value in a block of small values, after the 64 pointers
    std::string b(4096, '\0');
    b[0] = 3;
    Put16(b, 1, 1);
    // A 40-byte value takes 3 units of 16 bytes, the last holding 8. Values over 3760 bytes would
    // outgrow the block.
    size_t units = (value.size() + 15) / 16;
    b[12] = 21;  // data from byte 336
    b[13] = char(units);
    Put16(b, 14, 1);
    b[16] = char(value.size() - (units - 1) * 16);
    b.replace(336, value.size(), value);
    mb.bytes += b;
    Put32(field, leader, uint32_t(block));  // index 0
  } else {
    // Nine header bytes precede the value, so 4087 bytes fit one chunk and 4088 need two.
    size_t chunks = (9 + value.size() + 4095) / 4096;
    std::string b(chunks * 4096, '\0');
    b[0] = 2;
    Put16(b, 1, unsigned(chunks));
    Put32(b, 3, uint32_t(value.size()));
    Put16(b, 7, 1);
    b.replace(9, value.size(), value);
    mb.bytes += b;
    Put32(field, leader, uint32_t(block | 0xFF));
  }
  return field;
}

}  // namespace pxfile
