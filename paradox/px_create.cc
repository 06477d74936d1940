// Creating an empty non-indexed table with pxlib.
#include <strings.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "paradox/pxlib.h"

#include "paradox/px_internal.h"

namespace paradox {

using namespace detail;

namespace {

constexpr size_t MaxFieldName = 25;

// pxlib type and width of a type text: "A1".."A255", "D", "S", "N", "$",
// "I", "L", "T", "@", "+"; false for anything else.
bool ParseType(const std::string& text, pxfield_t& f) {
  static const struct { const char* text; char type; int len; } fixed[] = {
      {"D", pxfDate, 4},     {"S", pxfShort, 2},     {"N", pxfNumber, 8},
      {"$", pxfCurrency, 8}, {"I", pxfLong, 4},      {"L", pxfLogical, 1},
      {"T", pxfTime, 4},     {"@", pxfTimestamp, 8}, {"+", pxfAutoInc, 4}};
  for (auto& t : fixed) {
    if (text != t.text) continue;
    f.px_ftype = t.type;
    f.px_flen = t.len;
    return true;
  }
  if (text.size() < 2 || text.size() > 4 || text[0] != 'A' || text[1] == '0') return false;
  int len = 0;
  for (size_t i = 1; i < text.size(); i++) {
    if (text[i] < '0' || text[i] > '9') return false;
    len = len * 10 + (text[i] - '0');
  }
  if (len < 1 || len > 255) return false;
  f.px_ftype = pxfAlpha;
  f.px_flen = len;
  return true;
}

// Checks the field list: 33 for a bad count or type, 74 for a name that is
// empty, too long or given twice.
PXCode CheckFields(const std::vector<FieldDef>& fields) {
  if (fields.empty() || fields.size() > 255) return PXERR_INVALIDARG;
  int recordSize = 0;
  for (size_t i = 0; i < fields.size(); i++) {
    pxfield_t f{};
    if (!ParseType(fields[i].type, f)) return PXERR_INVALIDARG;
    recordSize += f.px_flen;
    const std::string& name = fields[i].name;
    if (name.empty() || name.size() > MaxFieldName || name.find('\0') != std::string::npos)
      return PXERR_INVALIDFLDNAME;
    for (size_t j = 0; j < i; j++)
      if (strcasecmp(fields[j].name.c_str(), name.c_str()) == 0) return PXERR_INVALIDFLDNAME;
  }
  return recordSize > 4000 ? PXERR_INVALIDARG : PXSUCCESS;
}

// The result code for a file that could not be created (errno `err`).
PXCode CreateFailure(int err) {
  switch (err) {
    case ENOENT: case ENOTDIR: return PXERR_DIRNOTFOUND;
    case EACCES: case EPERM: case EROFS: return PXERR_DIRNOACCESS;
    case ENOSPC: case EDQUOT: return PXERR_OUTOFDISK;
    default: return PXERR_GENERALSYS;
  }
}

// pxlib's error handler: drops the message instead of printing it; the
// caller reports the failure by its result code.
void DropError(pxdoc_t*, int, const char*, void*) {}

// A new pxlib document whose errors are never printed.
pxdoc_t* NewDoc() { return PX_new2(DropError, nullptr, nullptr, nullptr); }

// Writes the header of the new table to `fp` with pxlib.
PXCode WriteEmptyTable(const std::vector<FieldDef>& fields, const std::string& tableName,
                       int codePage, std::FILE* fp) {
  pxdoc_t* doc = NewDoc();
  if (!doc) return PXERR_OUTOFMEM;
  auto* pf = static_cast<pxfield_t*>(doc->malloc(doc, fields.size() * sizeof(pxfield_t), "fields"));
  if (!pf) {
    PX_delete(doc);
    return PXERR_OUTOFMEM;
  }
  for (size_t i = 0; i < fields.size(); i++) {
    ParseType(fields[i].type, pf[i]);
    pf[i].px_fname = PX_strdup(doc, fields[i].name.c_str());
    pf[i].px_fdc = 0;
  }
  PXCode rc = PXSUCCESS;
  if (PX_create_fp(doc, pf, int(fields.size()), fp, pxfFileTypNonIndexDB) < 0) {
    doc->free(doc, pf);  // pxlib took no ownership
    rc = PXERR_GENERALSYS;
  } else {
    doc->px_head->px_doscodepage = codePage;
    if (PX_set_parameter(doc, "tablename", tableName.c_str()) < 0) rc = PXERR_OUTOFDISK;
  }
  PX_delete(doc);
  return rc;
}

}  // namespace

PXCode PXTblCreate(const std::string& name, const std::vector<FieldDef>& fields, int codePage) {
  if (PXCode rc = CheckFields(fields)) return rc;
  if (codePage < 1 || codePage > 65535) return PXERR_INVALIDARG;
  std::string path = TableFilePath(name);
  size_t slash = path.rfind('/');
  std::string base = path.substr(slash == std::string::npos ? 0 : slash + 1);
  if (base.size() <= 3) return PXERR_INVALIDFILENAME;
  std::FILE* fp = std::fopen(path.c_str(), "w+b");
  if (!fp) return CreateFailure(errno);
  PXCode rc = WriteEmptyTable(fields, base.substr(0, base.size() - 3), codePage, fp);
  if (std::fclose(fp) != 0 && rc == PXSUCCESS) rc = PXERR_OUTOFDISK;
  if (rc != PXSUCCESS) std::remove(path.c_str());
  return rc;
}

}  // namespace paradox
