#pragma once

// The record database engine: a keyed flat-file database.
//
// A database file holds items, byte strings under unique keys kept in key
// order, and hidden entries, metadata under keys of their own that
// navigation never shows. TRDB binds one file at a time. While it is open
// the engine works on two temporary copies of it (its data and its index)
// and keeps the index in memory; the database file is read when it is
// opened and replaced, in one step, when it is closed. Items can be stored
// compressed and a file can be protected by a password. The bytes of the
// file are described in recorddb/FORMAT.md.
//
// Keys are 8-bit text of at most 255 bytes; a longer key is cut there, and
// at its first zero byte. Item keys are compared with case ignored unless
// the file's hidden entry "RDBCaseSensitive" holds the single byte 1;
// hidden keys always ignore case. The order is the collation of en_US, the
// same on every machine.
//
// Errors: every failure is an exception of the ERDBError family below, with
// one exception: TRDBItem raises EReadError "Stream read error" for a
// damaged item. Three conditions (a change to a read-only database, an
// operation that needs items on an empty one, an index out of range) call
// the Warn events when they are assigned, and the operation then does
// nothing more; otherwise they raise. Messages with %s name the database
// file (ERDBBadKey names the key).
//
// Handlers: the events run inside the calls that fire them. During a long
// operation (opening, closing, SaveIndex, ListKeys) the handlers it calls
// (ProgressUpdate, OnDemandPassword, BeforeOverWrite) must not call back
// into the database: any such call raises ERDBBusy. One TRDB belongs to one
// thread.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rdb {

// ---------------------------------------------------------------- errors

// The root of the engine's errors; never raised itself.
class ERDBError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
// A key list that cannot grow (capacity or memory) or a duplicate key.
class ERDBListError : public ERDBError {
 public:
  using ERDBError::ERDBError;
};
// A file that cannot be created, opened, read as a database or written:
// "Could not find the file %s", "The drive you are trying to access is not
// ready", "No more file handles are available", "The file %s seems to be in
// use by another program", "The drive is full", "Unidentified problem -  %s"
// (the system's error number), "The file %s is not a valid RDB file",
// "Unable to extend the file %s".
class ERDBFileError : public ERDBError {
 public:
  using ERDBError::ERDBError;
};
// Failures of the index: "Duplicate keys are not allowed", "Not enough
// memory to extend the index to %s", "The file %s is not a valid RDB file",
// "Unable to extend the file %s", "Could not create a necessary temporary
// file".
class ERDBIndexError : public ERDBError {
 public:
  using ERDBError::ERDBError;
};
// "The password you have provided is invalid".
class ERDBInvalidPW : public ERDBError {
 public:
  using ERDBError::ERDBError;
};
// "Insufficient memory to compress or expand": the item is neither written
// nor read.
class ERDBNoCompress : public ERDBError {
 public:
  ERDBNoCompress() : ERDBError("Insufficient memory to compress or expand") {}
};
// "The key '%s' does not exist", for a hidden key.
class ERDBBadKey : public ERDBError {
 public:
  using ERDBError::ERDBError;
};
// "The list index is out of bounds".
class ERDBOutOfBounds : public ERDBIndexError {
 public:
  using ERDBIndexError::ERDBIndexError;
};
// "File %s is empty".
class ERDBNoData : public ERDBIndexError {
 public:
  using ERDBIndexError::ERDBIndexError;
};
// "%s is marked as read-only".
class ERDBReadOnly : public ERDBIndexError {
 public:
  using ERDBIndexError::ERDBIndexError;
};
// "Illegal operation - no file assigned".
class ERDBNoFile : public ERDBIndexError {
 public:
  using ERDBIndexError::ERDBIndexError;
};
// "Illegal operation - the database is busy": a call from a handler during
// a long operation.
class ERDBBusy : public ERDBIndexError {
 public:
  ERDBBusy() : ERDBIndexError("Illegal operation - the database is busy") {}
};
// Failures of the data-bound item; ERDBItemError is never raised itself.
class ERDBItemError : public ERDBError {
 public:
  using ERDBError::ERDBError;
};
// "Cannot store data unless an OnKey handler is assigned".
class ERDBKeyError : public ERDBItemError {
 public:
  ERDBKeyError() : ERDBItemError("Cannot store data unless an OnKey handler is assigned") {}
};

// --------------------------------------------------------------- streams

// A stream could not deliver or take the bytes asked of it. Outside the
// ERDBError family: the stream's own failure.
class EStreamError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
// "Stream read error".
class EReadError : public EStreamError {
 public:
  EReadError() : EStreamError("Stream read error") {}
};

enum class SeekOrigin { Begin, Current, End };

// A positioned sequence of bytes, through which items are stored and read.
// Read and Write work at the position and advance it; Write past the end
// grows the stream. Read returns fewer bytes than asked only at the end,
// Write only when the medium fails. Positions and sizes are never negative.
class TStream {
 public:
  virtual ~TStream() = default;

  virtual std::size_t Read(void *buffer, std::size_t n) = 0;
  virtual std::size_t Write(const void *buffer, std::size_t n) = 0;
  // Moves the position and returns it; before the start: EStreamError.
  virtual std::int64_t Seek(std::int64_t offset, SeekOrigin origin) = 0;
  virtual std::int64_t Size() = 0;
  // Cuts or extends (with zero bytes) the stream; a position past the new
  // end moves to it.
  virtual void SetSize(std::int64_t size) = 0;

  std::int64_t Position() { return Seek(0, SeekOrigin::Current); }
  void SetPosition(std::int64_t position) { Seek(position, SeekOrigin::Begin); }

  // All or nothing: EReadError, or EStreamError "Stream write error".
  void ReadBuffer(void *buffer, std::size_t n);
  void WriteBuffer(const void *buffer, std::size_t n);
};

class TMemoryStream final : public TStream {
 public:
  TMemoryStream() = default;
  explicit TMemoryStream(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}

  std::size_t Read(void *buffer, std::size_t n) override;
  std::size_t Write(const void *buffer, std::size_t n) override;
  std::int64_t Seek(std::int64_t offset, SeekOrigin origin) override;
  std::int64_t Size() override { return static_cast<std::int64_t>(bytes_.size()); }
  void SetSize(std::int64_t size) override;

  // Empties the stream and rewinds it.
  void Clear();
  const std::vector<std::uint8_t> &Bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
  std::size_t position_ = 0;
};

// ------------------------------------------------------- types, settings

using TKey = std::string;
using TPassword = std::string;

// The long operations that report progress.
enum TProgressOrigin { poLoading = 0, poClosing = 1, poSaving = 2, poUnused = 3, poListing = 4 };

class TRDB;
using TNotifyEvent = std::function<void(TRDB &sender)>;
using TConfirmEvent = std::function<void(TRDB &sender, bool &ok)>;
using TPasswordEvent = std::function<void(TRDB &sender, TPassword &password)>;
// About ten times per operation with a rising percentage, then 0 at its end.
using TProgressEvent = std::function<void(TRDB &sender, int percent, TProgressOrigin kind)>;
// Supplies the key a data-bound item is stored under; it starts empty.
using TKeyEvent = std::function<void(TRDB &sender, TKey &key)>;

// The folder for the engine's temporary files, one setting for the whole
// program; empty (or not an existing folder) means the system's.
std::string &TempDirectory();

// Whether the pattern occurs in the text (cut at its first zero byte).
//   c        an ordinary character matches itself
//   .        any character except LF and CR
//   [set]    one character of the set; [^set] one outside it. The set holds
//            characters and ranges a-z; "\\c" puts c in it; a "-" first,
//            last or after a range is a member; reversed bounds hold
//            nothing; ^ $ % & are members there.
//   :a :d :n a letter a-z; a digit; a character that is not a letter a-z
//   ": "     a character other than space whose code is at most 0x40
//   \\c      the character c (a trailing "\\" is one backslash); a single
//            backslash is a backslash
//   ^ / %    first: the match starts the text / starts it or follows a space
//            or a character whose code is at most 0x40
//   $ / &    last: the match ends the text / ends it or stands before a
//            space or a character below 0x40
// ^ % $ & anywhere else, ":" followed by anything else, or "[" without "]"
// make the pattern invalid, and an invalid pattern lets every text pass. An
// empty text or a pattern with no character test matches nothing. Without
// case sensitivity only A-Z fold to a-z. With wholeWord the match must not
// stand between letters a-z. Never raises, never reads outside the text.
bool GrepMatchText(std::string_view text, std::string_view pattern, bool caseSensitive, bool wholeWord);

// ------------------------------------------------------------------ TRDB

class TBFStream;
class TCacheList;
class TDataFile;
class TFileStream;
class TIndexList;
class TTempLock;
struct TIndex;
struct TRDBInternals;
enum class TFileMode;

class TRDB {
 public:
  TRDB();
  // Closes an open file; a close that fails then drops the changes and the
  // temporary files and leaves the database file as it was.
  virtual ~TRDB();
  TRDB(const TRDB &) = delete;
  TRDB &operator=(const TRDB &) = delete;

  // ---- The file

  // Binds a file: the current one is closed (written back) and the new one
  // opened, created as an empty database when missing; a name without an
  // extension gets ".RDB"; the empty name only closes. A name that expands
  // to the bound one changes nothing. Fires OnFileAssigned after a change.
  // A failed close raises and keeps the database open and bound with its
  // changes, so that the caller can try again; a failed open raises and
  // leaves no file bound. Raises ERDBFileError (see its messages; a damaged
  // file is "The file %s is not a valid RDB file"), ERDBIndexError,
  // ERDBInvalidPW for a protected file whose password OnDemandPassword does
  // not supply, ERDBBusy.
  //
  // Closing writes the database to a new file beside it and renames that
  // over it. When the file was changed by someone else since it was opened,
  // BeforeOverWrite is asked; without a yes the database is written beside
  // it as "1." + name (then "1.1." + name, ...), which FileName then holds.
  const std::string &FileName() const { return fileName_; }
  virtual void SetFileName(const std::string &name);
  bool FileAssigned() const { return fileAssigned_; }

  // A name is made absolute before it is stored (default true).
  bool ExpandedFileNames() const { return expandedFileNames_; }
  void SetExpandedFileNames(bool expand) { expandedFileNames_ = expand; }
  // Closing writes the index as it is (default true). When false, the file
  // keeps the index of the last SaveIndex (or of the open) and every change
  // since is dropped.
  bool SaveOnClose() const { return saveOnClose_; }
  void SetSaveOnClose(bool save) { saveOnClose_ = save; }
  // Closing leaves out the data no entry of the written index refers to,
  // once that is more than half of the data part (default false).
  bool CompactOnClose() const { return compactOnClose_; }
  void SetCompactOnClose(bool compact) { compactOnClose_ = compact; }
  // Nothing is written back and changes are refused. Opening a file that
  // nobody may write sets it; the engine never clears it. ERDBBusy.
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool readOnly);
  // The open file's password; setting it (empty for none) decides how the
  // next close writes the file. Forgotten on close. ERDBBusy.
  const TPassword &Password() const { return password_; }
  void SetPassword(const TPassword &password);

  // Writes the in-memory index to the index temporary file when it changed
  // (not on a read-only database): the point SaveOnClose false returns to.
  // Raises ERDBNoFile, ERDBFileError, ERDBIndexError, ERDBBusy.
  void SaveIndex();
  // The index differs from what SaveIndex last wrote.
  bool Modified() const { return modified_; }

  // ---- Items

  std::int32_t Count() const { return count_; }
  // The current item and its key (empty when there are no items).
  std::int32_t ItemIndex() const { return itemIndex_; }
  const TKey &Key() const { return key_; }

  // Makes item index current (OnNavigate); the navigation flags stay. No
  // items: WarnNoData or ERDBNoData; index outside 0 .. Count-1:
  // WarnOutOfBounds or ERDBOutOfBounds. ERDBBusy.
  void GoToIndex(std::int32_t index);
  // The key of item index, or empty after a violation as GoToIndex's.
  TKey GetKey(std::int32_t index);
  // Whether item index is stored compressed; violations as GoToIndex's.
  bool IsCompressed(std::int32_t index);
  // Looks the key up by the item keys' case rule; when found the item
  // becomes current (OnNavigate, then OnFound). ERDBBusy.
  bool FindKey(const TKey &key);
  bool IsCaseSensitive() const;

  // Items written while this is set are stored compressed (default false).
  bool Compression() const { return compression_; }
  void SetCompression(bool compression) { compression_ = compression; }

  // Stores the stream's whole content as a new item under key and makes it
  // current: OnAdded, then OnNavigate. Raises ERDBNoFile; read-only:
  // WarnReadOnly or ERDBReadOnly; ERDBIndexError "Duplicate keys are not
  // allowed" (case variants too, unless keys are compared with case);
  // ERDBFileError "Unable to extend the file %s"; ERDBNoCompress; ERDBBusy.
  // After a failure the database is as it was. The stream is rewound.
  void AddItem(TStream &stream, const TKey &key);
  // Replaces the current item's data with the stream's whole content
  // (OnChanged). Raises as AddItem; no items: WarnNoData or ERDBNoData.
  void ChangeItem(TStream &stream);
  // Replaces the stream's content with the current item's data, rewound.
  // Raises ERDBNoFile; no items: WarnNoData or ERDBNoData, the stream
  // untouched; ERDBIndexError "The file %s is not a valid RDB file" for
  // damaged data; ERDBNoCompress; ERDBBusy.
  void ReadItem(TStream &stream);

  // Bytes of recently read or written items kept in memory (default 65536);
  // setting it empties the cache. ERDBBusy.
  std::int32_t CacheSize() const;
  void SetCacheSize(std::int32_t size);
  // The cache's hits per look-up in percent; any write resets the counters.
  int CacheFrequency() const;
  void SetCacheFrequency(int ignored);

  // ---- Hidden entries (always compared with case ignored; never
  // compressed, cached, filtered or navigated). The current hidden entry is
  // the one last found, added or changed.

  // Stores size bytes under a new hidden key, which becomes current. Raises
  // ERDBNoFile; WarnReadOnly or ERDBReadOnly; ERDBIndexError "Duplicate keys
  // are not allowed" or "Unable to extend the file %s"; ERDBBusy. After a
  // failure nothing is stored.
  void AddHiddenEntry(const void *buffer, std::size_t size, const TKey &key);
  // Replaces the current hidden entry's bytes. Raises ERDBNoFile; no hidden
  // entries: WarnNoData or ERDBNoData; WarnReadOnly or ERDBReadOnly;
  // ERDBFileError "Unable to extend the file %s"; ERDBBusy.
  void ChangeHiddenEntry(const void *buffer, std::size_t size);
  // Stores text and a zero byte under key, changing the entry when it exists.
  void WriteHiddenString(const TKey &key, const std::string &text);
  // Deletes one hidden entry. Raises ERDBNoFile; WarnReadOnly or
  // ERDBReadOnly; ERDBBadKey "The key '%s' does not exist"; ERDBBusy.
  void DeleteHiddenEntry(const TKey &key);
  // Deletes the hidden entries whose keys begin with prefix (with case), as
  // DeleteHiddenEntry each. The empty prefix empties the hidden list at once,
  // without the tests for a file or read-only state.
  void ClearHiddenEntries(const TKey &prefix);
  // Whether the hidden key exists; when it does it becomes current.
  bool FindHiddenEntry(const TKey &key);
  bool HiddenEntryExists(const TKey &key) { return FindHiddenEntry(key); }
  std::int32_t HiddenIndex() const { return hiddenIndex_; }
  // True when the entry holds exactly the byte 1. ERDBBadKey when absent.
  bool HiddenEntryAsBoolean(const TKey &key);
  // The entry's bytes up to its first zero byte. ERDBBadKey when absent.
  std::string HiddenEntryAsString(const TKey &key);
  // The current hidden entry's bytes. Raises ERDBNoFile; none: WarnNoData or
  // ERDBNoData; ERDBIndexError "The file %s is not a valid RDB file".
  std::vector<std::uint8_t> ReadHiddenEntry();
  // The current hidden entry's size; none: WarnNoData (0) or ERDBNoData.
  std::int32_t HiddenEntrySize();
  // Fills list with the hidden keys that begin with prefix (with case), in
  // key order, and returns their number. ERDBBusy.
  std::int32_t ListHiddenKeys(std::vector<std::string> &list, const TKey &prefix) const;

  // ---- Navigation and the filter

  // Move through the items in key order, through only those whose keys pass
  // the filter when one is set. First and Last report what GoToIndex
  // reports on an empty database or when no key passes; Next and Prior at
  // either end only set AtLast or AtFirst. Each ends with UpdateNavState.
  // ERDBBusy.
  virtual void First();
  virtual void Last();
  virtual void Next();
  virtual void Prior();
  // Reloads what a derived class shows of the current item; nothing here.
  virtual void Refresh() {}
  bool AtFirst() const { return atFirst_; }
  bool AtLast() const { return atLast_; }
  // Recomputes AtFirst and AtLast. With a filter they stay as the last
  // navigation set them, unless AggressiveUpdate (default false) scans for
  // passing items before and after the current one.
  void UpdateNavState();
  bool AggressiveUpdate() const { return aggressiveUpdate_; }
  void SetAggressiveUpdate(bool aggressive) { aggressiveUpdate_ = aggressive; }

  // The filter of navigation and ListKeys (GoToIndex, FindKey and the item
  // operations ignore it); empty for none, cut at 255 bytes. The wildcard
  // test (default) folds a-z when keys ignore case and takes the filter as
  // text with two markers: "abc" passes keys that begin and end with abc
  // ("abc", "abcXabc"), "abc>" keys that begin with it, "<abc" keys that end
  // with it, "<abc>" keys that hold it. A marker elsewhere is an ordinary
  // character, and a '<' anywhere frees the key's start ("a<c" passes keys
  // that end with a<c). With UseGrepMatch the filter is a GrepMatchText
  // pattern. ERDBBusy.
  const TKey &Filter() const { return filter_; }
  void SetFilter(const TKey &filter);
  bool FilterActive() const { return !filter_.empty(); }
  bool UseGrepMatch() const { return useGrepMatch_; }
  void SetUseGrepMatch(bool use);
  bool WildcardMatch(const TKey &key, const TKey &filter) const;
  bool GrepMatch(const TKey &key, const TKey &filter) const;
  static constexpr char FilterStartMarker = '<';
  static constexpr char FilterEndMarker = '>';
  // The grep test's whole-word switch, which nothing sets.
  static constexpr bool GrepWholeWords = false;

  // Fills list with the item keys in key order, only those that pass the
  // filter when one is set; reports progress as poListing. ERDBBusy.
  void ListKeys(std::vector<std::string> &list);

  // ---- Edit states

  // Each fires its Before event, runs its virtual DoX, then its After event;
  // an exception skips the After event (a violation taken by a Warn event
  // does not). Here Insert and Edit set Inserting and Editing, Post and
  // Cancel clear them (Editing stays while AutoEdit is set). Delete deletes
  // the current item: the one before it becomes current (OnNavigate), or,
  // when the first was deleted, the new first; then OnDeleted. Delete raises
  // ERDBNoFile; WarnReadOnly or ERDBReadOnly; WarnNoData or ERDBNoData.
  // All raise ERDBBusy.
  void Insert();
  void Edit();
  void Post();
  void Cancel();
  void Delete();
  bool Editing() const { return editing_; }
  bool Inserting() const { return inserting_; }

  static std::string AboutAuthor() { return "TRDB keyed record database component"; }
  static std::string AboutVersion() { return "2.11"; }

  // ---- Events

  // Called in place of raising ERDBReadOnly, ERDBNoData or ERDBOutOfBounds.
  TNotifyEvent WarnReadOnly;
  TNotifyEvent WarnNoData;
  TNotifyEvent WarnOutOfBounds;
  // After an item was added, changed, deleted, found by FindKey; after the
  // current item changed.
  TNotifyEvent OnAdded;
  TNotifyEvent OnChanged;
  TNotifyEvent OnDeleted;
  TNotifyEvent OnFound;
  TNotifyEvent OnNavigate;
  TNotifyEvent BeforeInsert, AfterInsert;
  TNotifyEvent BeforeEdit, AfterEdit;
  TNotifyEvent BeforePost, AfterPost;
  TNotifyEvent BeforeCancel, AfterCancel;
  TNotifyEvent BeforeDelete, AfterDelete;
  // After the bound file changed (also to none).
  TNotifyEvent OnFileAssigned;
  // Asked for the password of a protected file being opened.
  TPasswordEvent OnDemandPassword;
  // Asked, with ok false, before a file someone else changed is replaced.
  TConfirmEvent BeforeOverWrite;
  TProgressEvent ProgressUpdate;

 protected:
  // The edit operations, which a derived class extends.
  virtual void DoInsert();
  virtual void DoEdit();
  virtual void DoPost();
  virtual void DoCancel();
  virtual void DoDelete();
  // Stores the stream under a new key in place of the current item, which
  // goes: OnDeleted, OnAdded, OnNavigate; Editing ends unless AutoEdit,
  // Inserting ends. The new bytes and key are filed before the old entry is
  // removed, so after a failure the old item is as it was. On an empty
  // database the violation of a deletion comes first; when WarnNoData takes
  // it, the item is added. Raises as AddItem.
  void RenameItem(TStream &stream, const TKey &newKey);
  // ERDBBusy during a long operation.
  void CheckIdle() const;

  bool autoEdit_ = false;

 private:
  friend struct TRDBInternals;

  // Marks a long operation: until it ends, CheckIdle refuses.
  class LongOperation {
   public:
    explicit LongOperation(TRDB &db);
    ~LongOperation() { db_.busy_ = false; }
    LongOperation(const LongOperation &) = delete;
    LongOperation &operator=(const LongOperation &) = delete;

   private:
    TRDB &db_;
  };

  // Opening, saving and closing.
  void OpenFile();
  void CreateEmptyFile();
  void UnpackFile();
  void AskPassword();
  void MakeTempFiles();
  void LoadIndex();
  void ReadCaseRule();
  void SortItemsWhenOutOfOrder();
  void WriteIndex(TBFStream &out);
  void CloseFile();
  void WriteBack();
  void PackFile();
  // Copies a temporary file into the packed file as one part: its length,
  // then its bytes. A data part gives its length, the index part -1 (the
  // whole file).
  void WritePart(TFileStream &out, const std::string &name, std::int64_t length,
                 const std::array<std::uint8_t, 20> *scrambleKey);
  // Copies of the data and index temporary files without the data no index
  // entry refers to, when that is more than half of it; false when no copies
  // were made.
  bool CompactParts(TTempLock &data, TTempLock &index, std::int64_t &dataLength);
  void RemoveTempFiles() noexcept;
  // Forgets an open or half-open file after a failure: temporary files
  // deleted, lists emptied, no file assigned, no password.
  void AbandonFile() noexcept;
  std::unique_ptr<TFileStream> OpenStream(const std::string &name, TFileMode mode) const;
  // Runs file work and turns the failures of the streams under it into the
  // engine's file errors.
  template <class Work>
  void WithFileErrors(Work work);
  void AskOverWrite(bool &ok);
  void SetFileAssigned(bool assigned);
  void StoreReadOnly(bool readOnly);
  void NotifyFileAssigned();
  [[noreturn]] void RaiseFileError(int number, const char *format) const;
  [[noreturn]] void RaiseOsError(int error, const std::string &path) const;
  [[noreturn]] void RaiseIndexError(const char *format) const;
  void ProgressStart(std::int32_t count, TProgressOrigin kind);
  void ProgressStep(std::int32_t position);
  void ProgressEnd();
  void ReportProgress(int percent, TProgressOrigin kind);

  // Storing and reading entries.
  // The bytes an entry stores: the stream's content, compressed when asked.
  // A memory stream's own bytes serve as they are; others are copied into
  // held.
  std::span<const std::uint8_t> StoredBytes(TStream &stream, bool compress, std::vector<std::uint8_t> &held) const;
  // Appends to the data temporary file and returns the bytes' position. A
  // failed write leaves the data part as it was and raises "Unable to extend
  // the file %s" (ERDBIndexError when indexError, else ERDBFileError).
  std::int32_t AppendData(std::span<const std::uint8_t> bytes, bool indexError);
  // Appends the bytes and files them under key at index, the place a search
  // of the list found for it. On a failure nothing is left.
  void AddEntry(TIndexList &list, std::int32_t index, const std::string &key, std::span<const std::uint8_t> bytes,
                std::uint32_t flags);
  // Cuts the data temporary file back to length after a failed change.
  void CutData(std::int64_t length) noexcept;
  // Puts new bytes in place of the entry's at index: over the old ones when
  // they are long enough and no saved index refers to them, else appended.
  // The entry's record changes only when the write succeeded.
  void ReplaceData(TIndexList &list, std::int32_t index, std::span<const std::uint8_t> bytes, bool compressed);
  // An entry's stored bytes, refused when they lie outside the data part.
  std::vector<std::uint8_t> ReadData(const TIndex &record);
  void ExpandItem(const TIndex &record, TStream &stream);

  // Each reports through its Warn event when one is assigned and returns;
  // otherwise raises.
  void ReadOnlyViolation();
  void NoDataViolation();
  void OutOfBoundsViolation();
  void Notify(const TNotifyEvent &event);
  void LeaveEditStates();
  // Whether item index passes the filter (every item without one).
  bool Passes(std::int32_t index) const;
  // The first index from index on, moving by step, whose key passes; -1 or
  // Count when none does.
  std::int32_t PassingFrom(std::int32_t index, std::int32_t step) const;

  std::string fileName_;
  bool expandedFileNames_ = true;
  bool saveOnClose_ = true;
  bool compactOnClose_ = false;
  bool readOnly_ = false;
  bool fileAssigned_ = false;
  TPassword password_;
  std::string dataTempName_;
  std::string indexTempName_;
  // The database's mark in its temporary files' names, and the lock that
  // tells a sweep its data file is in use.
  std::string tag_;
  std::unique_ptr<TTempLock> dataLock_;
  std::unique_ptr<TDataFile> dataFile_;
  // Modification time of the database file when opened or last packed, in
  // nanoseconds; 0 before the first open.
  std::int64_t fileAgeAtOpen_ = 0;
  std::unique_ptr<TIndexList> itemList_;
  std::unique_ptr<TIndexList> hiddenList_;
  std::unique_ptr<TCacheList> cache_;
  std::int32_t itemIndex_ = 0;
  std::int32_t count_ = 0;
  TKey key_;
  std::int32_t hiddenIndex_ = 0;
  bool modified_ = false;
  bool compression_ = false;
  // The data part's length when the index temporary file was last written:
  // bytes below it may be referred to by the saved index and are never
  // overwritten.
  std::int64_t savedDataLength_ = 0;
  bool atFirst_ = false;
  bool atLast_ = false;
  bool aggressiveUpdate_ = false;
  TKey filter_;
  bool useGrepMatch_ = false;
  bool (TRDB::*matchMethod_)(const TKey &key, const TKey &filter) const = &TRDB::WildcardMatch;
  bool editing_ = false;
  bool inserting_ = false;
  bool busy_ = false;
  TProgressOrigin progressKind_ = poLoading;
  std::int32_t progressStepSize_ = 1;
};

// -------------------------------------------------------------- TRDBItem

struct TFieldInfo {
  TMemoryStream TheData;
  // The kind of control the field belongs to, given by the panel that shows
  // the fields; nothing here reads it.
  std::uint8_t TypeCode = 0;
};

struct TField {
  std::string Name;
  TFieldInfo Info;
};

// The current item seen as a record of fields. The item's bytes are its
// fields in the order they were added, each a 32-bit little-endian length
// and that many bytes, with no names and no count: an item must be read
// with the fields it was written with.
class TRDBItem : public TRDB {
 public:
  TRDBItem() = default;

  // Appends a field with no bytes. Names need not be unique.
  void AddField(const std::string &name, std::uint8_t typeCode);
  std::int32_t FieldCount() const { return static_cast<std::int32_t>(fields_.size()); }
  // ERDBOutOfBounds "The list index is out of bounds" outside the fields.
  TField &Field(std::int32_t index);

  // Empties every field.
  virtual void ClearFields();
  // Loads the current item into the fields; nothing without items. An item
  // too short for the fields, or a length beyond its bytes, leaves every
  // field as it was and raises EReadError "Stream read error"; bytes after
  // the last field are ignored. Errors of ReadItem pass on.
  virtual void FetchFields();
  // Stores the fields as one item under the key OnKey supplies (cut like
  // every key). An existing key's item becomes current and is changed;
  // otherwise an insert adds the item and an edit renames the current one
  // (RenameItem). Raises ERDBKeyError without OnKey (nothing stored); an
  // edit on a database without items: ERDBNoData, nothing stored, or, with
  // WarnNoData, the item is added. Errors of FindKey, ChangeItem, AddItem
  // and RenameItem pass on.
  virtual void StoreFields();

  TKeyEvent OnKey;
  // Post, Cancel and Delete keep the Editing state while this is set.
  bool AutoEdit() const { return autoEdit_; }
  void SetAutoEdit(bool autoEdit) { autoEdit_ = autoEdit; }
  // Kept for a panel that formats values; nothing here uses them.
  std::string DateTimeFormatStr = "c";
  std::string RealFormatStr;

  // When a file is open, navigation loads the new current item's fields;
  // otherwise nothing happens. Raises what TRDB's navigation and
  // FetchFields raise.
  void First() override;
  void Last() override;
  void Next() override;
  void Prior() override;
  void Refresh() override;

 protected:
  // Insert empties the fields; Post, while inserting or editing with a file
  // open, stores them (StoreFields) before leaving the state; Cancel reloads
  // them; Delete (nothing without a file) reloads the new current item, or
  // empties the fields when none is left.
  void DoInsert() override;
  void DoPost() override;
  void DoCancel() override;
  void DoDelete() override;

  // Fills the fields from an item's bytes, all or nothing.
  void LoadFields(const std::vector<std::uint8_t> &item);
  // Removes every field, for a caller that lays its fields out anew.
  void RemoveFields() { fields_.clear(); }

  // The joined item while it is fetched or stored.
  TMemoryStream ItemStream;

 private:
  std::vector<std::unique_ptr<TField>> fields_;
};

}  // namespace rdb
