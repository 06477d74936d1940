// Table access in the manner of the Paradox Engine, over pxlib.
//
// Every operation returns a result code from the engine's message table
// (0 on success) and never prints. A table name has no extension: "name"
// opens name.db, matched case-insensitively in its directory. Handles are
// small positive numbers; a field's position (from 1) is its handle.
//
// Threads: each open table, with its record buffers, is used by one thread
// at a time, and tables are opened and closed by one thread at a time;
// beside that, different tables may be read and written side by side.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace paradox {

using TableHandle = int16_t;
using RecordHandle = int16_t;
using FieldHandle = int16_t;
using TDate = int32_t;
using PXCode = int16_t;

// Engine result codes, every one the layer produces.
constexpr PXCode PXSUCCESS = 0;
constexpr PXCode PXERR_DIRNOTFOUND = 2;
constexpr PXCode PXERR_FILENOTFOUND = 5;
constexpr PXCode PXERR_TABLECORRUPT = 6;
constexpr PXCode PXERR_DIRNOACCESS = 12;
constexpr PXCode PXERR_INSUFRIGHTS = 21;
constexpr PXCode PXERR_TABLEWRITEPRO = 22;
constexpr PXCode PXERR_TYPEMISMATCH = 30;
constexpr PXCode PXERR_OUTOFRANGE = 31;
constexpr PXCode PXERR_INVALIDARG = 33;
constexpr PXCode PXERR_OUTOFMEM = 40;
constexpr PXCode PXERR_OUTOFDISK = 41;
constexpr PXCode PXERR_BLOBCORRUPT = 56;
constexpr PXCode PXERR_NOMORETBLS = 72;
constexpr PXCode PXERR_INVALIDDATE = 73;
constexpr PXCode PXERR_INVALIDFLDNAME = 74;
constexpr PXCode PXERR_INVALIDFLDHANDLE = 75;
constexpr PXCode PXERR_INVALIDTBLHANDLE = 76;
constexpr PXCode PXERR_ENGINENOTINIT = 78;
constexpr PXCode PXERR_ALREADYINIT = 82;
constexpr PXCode PXERR_ENDOFTABLE = 101;
constexpr PXCode PXERR_NOMORERECHDLS = 103;
constexpr PXCode PXERR_INVALIDRECHANDLE = 104;
constexpr PXCode PXERR_TABLEEMPTY = 105;
constexpr PXCode PXERR_INVALIDFILENAME = 108;
constexpr PXCode PXERR_TABLELOCKED = 119;
constexpr PXCode PXERR_TABLENOTFOUND = 120;
constexpr PXCode PXERR_GENERALSYS = 126;
constexpr PXCode PXERR_TABLEFULL = 128;
// Codes 200..250 are engine internal errors.
constexpr int PXERR_INTERNALFIRST = 200;
constexpr int PXERR_INTERNALLAST = 250;

// Sort orders accepted by PXSetDefaults (ignored by this layer).
constexpr char SortOrderAscii = 'a';
constexpr char SortOrderIntl = 'i';
constexpr char SortOrderNorDan = 'n';
constexpr char SortOrderSwedFin = 's';
constexpr int PXDEFAULT = 0;

// Engine start-up settings; accepted and ignored.
PXCode PXSetDefaults(int swapSize, int maxTables, int maxRecBufs, int maxLocks,
                     int maxFiles, char sortTable);
// Starts the engine; a second PXInit without PXExit answers 82. The other
// calls do not require it.
PXCode PXInit();
// Stops the engine, closing every open table.
PXCode PXExit();

// Opens table `name` (directory prefix included, no extension), locked
// for reading (see PXTblOpenLocked); 119 at once when another process is
// replacing it.
PXCode PXTblOpen(const std::string& name, TableHandle& table, int indexId,
                 bool saveEveryChange);

// What the lock of an open table keeps other processes from doing to it.
// Every table is open under an advisory lock on its file, which the
// system drops when the table is closed or the process ends, however it
// ends; processes that do not ask for the locks are not kept from anything.
enum class TableLock {
  Read,     // replacing the file; any number of processes read it at once
  Write,    // that, and opening it for writing (Read where it may not be written)
  Replace,  // having it open at all: for renaming a new file over it
};
// Opens table `name` as PXTblOpen does, under lock `lock`: 119 when
// another process's lock is in the way, at once, or when `wait` once the
// lock is free; 21 for a Replace lock on a file that may not be written.
// A table replaced while the lock was awaited is opened anew.
PXCode PXTblOpenLocked(const std::string& name, TableHandle& table, TableLock lock, bool wait);

// The Replace lock of a file that is not open as a table, for a command
// that renames a new table over whatever the path holds.
struct FileLock {
  int fd = -1;  // the locked file; -1 for none
};
// Takes the Replace lock of file `path` into `lock`, as PXTblOpenLocked
// would; no lock (and success) when there is no file or it is not a
// regular file, which is never replaced. 21 when the file may not be
// written (errno says why).
PXCode PXFileLock(const std::string& path, bool wait, FileLock& lock);
// Drops the lock.
void PXFileUnlock(FileLock& lock);
// Closes a table and every record buffer opened on it.
PXCode PXTblClose(TableHandle table);
// Number of records of an open table.
PXCode PXTblNRecs(TableHandle table, int32_t& count);
// The files that hold table `name` as PXTblOpen finds them: its .db file
// and its .mb blob file, those that exist.
std::vector<std::string> TableFiles(const std::string& name);

// What the header of an open table says about the file.
struct TableInfo {
  int fileVersion = 0;  // version byte: 3 (3.0), 4 (3.5), 5-9 (4.x), 10-11 (5.x), 12 (7)
  int codePage = 0;     // DOS code page of its text; 0 when the header names none
  int sortOrder = 0;    // sort order byte
  std::string sortOrderName;  // as the header names it ("intl"); empty when it names none
  int32_t autoIncrement = 0;  // the last value an autoincrement field was given
  int blockSize = 0;    // bytes per data block
  bool writeProtected = false;
  int keyFields = 0;    // the leading fields that key the records; 0 when not keyed
};
PXCode PXTblInfo(TableHandle table, TableInfo& info);
// Sets the header's autoincrement counter of an open table, the last value
// handed out, so that the next record numbered gets `value` + 1.
PXCode PXTblSetAutoInc(TableHandle table, int32_t value);
// Field count of an open table.
PXCode PXRecNFlds(TableHandle table, int& count);

// One field of a table to be created: name and Paradox type text
// ("A40", "D", "S", "N", "$", "I", "L", "T", "@", "+").
struct FieldDef {
  std::string name;
  std::string type;
};
// Creates (replaces) table `name` with the given fields and no records; its
// header names `codePage` as the code page of its text.
PXCode PXTblCreate(const std::string& name, const std::vector<FieldDef>& fields,
                   int codePage = 437);

// Opens a record buffer for the table; all fields blank.
PXCode PXRecBufOpen(TableHandle table, RecordHandle& record);
// Moves to the first / last record; 105 on an empty table.
PXCode PXRecFirst(TableHandle table);
PXCode PXRecLast(TableHandle table);
// Moves to the next record; 101 past the last one.
PXCode PXRecNext(TableHandle table);
// Copies the current record into the buffer.
PXCode PXRecGet(TableHandle table, RecordHandle record);
// Where the dates of a field first fall out of ascending order: record
// `record` (from 1) is dated `date`, before `beforeDate` of record `before`,
// the last dated record ahead of it. `record` is 0 when the dates are in order.
struct DateBreak {
  int32_t record = 0;
  TDate date = 0;
  int32_t before = 0;
  TDate beforeDate = 0;
};
// Reads the date field `field` of every record of `table` in table order,
// straight from its blocks, and stops at the first record dated before a
// record ahead of it (blank dates are passed over), into `found`. 30 for a
// field that is not a date, 75 for one outside the table. The current
// record stays as it was.
PXCode PXFieldOrdered(TableHandle table, FieldHandle field, DateBreak& found);
// Blanks every field of the buffer.
PXCode PXRecBufEmpty(RecordHandle record);
// Appends the buffer as a new last record, which becomes the current one.
// Appended records reach the file in batches, before the table is next
// read, and when the table is closed (forced to the disk then), the engine
// stopped, PXSave called or the process ends. However the process ends,
// the file holds the records it held before and a prefix of the appended
// ones, in order.
PXCode PXRecAppend(TableHandle table, RecordHandle record);
// Replaces the current record with the buffer: its bytes reach the file at
// once, in one write, and the disk when the table is closed; the header and
// every other record stay as they were. 22 for a table that may not be
// written, 105 when there is no current record.
PXCode PXRecUpdate(TableHandle table, RecordHandle record);
// Writes the appended records of every open table and forces them to the
// disk; the first failure's code, after trying every table.
PXCode PXSave();

// Field handle of a field name, compared case-insensitively; 74 if absent.
PXCode PXFldHandle(TableHandle table, const std::string& name, FieldHandle& field);
// Type text of a field: "A" and the length, "N", "$", "S", "D", "I", "L",
// "T", "@", "+", "#" and its decimals, "Y" and its length, and "M", "F",
// "B", "O", "G" with the length of the part held in the record.
PXCode PXFldType(TableHandle table, FieldHandle field, std::string& type);
// Bytes the field takes in a record.
PXCode PXFldWidth(TableHandle table, FieldHandle field, int& width);
// Name of a field as stored in the table.
PXCode PXFldName(TableHandle table, FieldHandle field, std::string& name);

// Field access on a record buffer. Reading a field as the wrong type is 30;
// a handle outside the table's fields is 75. Blank fields read as the
// blank markers below (empty text for alphanumeric fields).
//
// Text in code page 437, converted from the table's own code page; a
// character without a code page 437 form reads as '?'.
PXCode PXGetAlpha(RecordHandle record, FieldHandle field, std::string& value);
// Text as stored, in the table's own code page.
PXCode PXGetAlphaRaw(RecordHandle record, FieldHandle field, std::string& value);
// Stores the bytes as given (code page 437 in the program's own tables);
// a value longer than the field is refused with 31, never cut.
PXCode PXPutAlpha(RecordHandle record, FieldHandle field, const std::string& value);
PXCode PXGetShort(RecordHandle record, FieldHandle field, int16_t& value);
PXCode PXPutShort(RecordHandle record, FieldHandle field, int16_t value);
PXCode PXGetDoub(RecordHandle record, FieldHandle field, double& value);
PXCode PXPutDoub(RecordHandle record, FieldHandle field, double value);
PXCode PXGetDate(RecordHandle record, FieldHandle field, TDate& value);
PXCode PXPutDate(RecordHandle record, FieldHandle field, TDate value);
// Long integer and autoincrement fields; blank INT32_MIN.
PXCode PXGetLong(RecordHandle record, FieldHandle field, int32_t& value);
PXCode PXPutLong(RecordHandle record, FieldHandle field, int32_t value);
// Logical fields: 1 true, 0 false, blank as the blank short.
PXCode PXGetLogical(RecordHandle record, FieldHandle field, int16_t& value);
PXCode PXPutLogical(RecordHandle record, FieldHandle field, int16_t value);
// Time fields: milliseconds since midnight; blank INT32_MIN.
PXCode PXGetTime(RecordHandle record, FieldHandle field, int32_t& value);
PXCode PXPutTime(RecordHandle record, FieldHandle field, int32_t value);
// Timestamp fields: milliseconds since the start of day number 0 (so a
// day number times 86400000 is that day's midnight); blank as the blank double.
PXCode PXGetTimestamp(RecordHandle record, FieldHandle field, double& value);
PXCode PXPutTimestamp(RecordHandle record, FieldHandle field, double value);
// BCD fields as decimal text with the field's decimals ("-12.50"); empty
// when blank. A value ends at its first nibble above 9 ("0.123" of a
// field of 32 decimals whose writer stored three).
PXCode PXGetBCD(RecordHandle record, FieldHandle field, std::string& value);
// Bytes fields: the stored bytes; empty when blank (all zero).
PXCode PXGetBytes(RecordHandle record, FieldHandle field, std::string& value);
// Memo and binary fields (M, F, B, O, G): the whole value, from the record
// when it fits there, else from the table's blob file (the .mb file beside
// it, found in any case); empty when blank. A graphic value is the image
// file without the 8 bytes (a marker and the length) stored before it.
// 5 when the blob file is missing, 56 when it is not a regular file or
// does not hold the value the record points to.
PXCode PXGetBlob(RecordHandle record, FieldHandle field, std::string& value);

// Paradox day numbers (1 January of year 1 is day 1); 73 for a date that
// does not exist or lies outside years 1 to 9999.
PXCode PXDateEncode(int16_t month, int16_t day, int16_t year, TDate& date);
PXCode PXDateDecode(TDate date, int16_t& month, int16_t& day, int16_t& year);

// The engine's message for a result code; empty for a code it does not know.
std::string PXErrMsg(PXCode code);

// Blank markers: short -32768, date INT32_MIN, double with all bits set.
bool IsBlankShort(int16_t value);
bool IsBlankDouble(double value);
bool IsBlankDate(TDate value);
// The blank double (all 64 bits set).
double BlankDouble();

}  // namespace paradox
