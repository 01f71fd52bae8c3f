#pragma once

// TRDB: a keyed database file. Items are byte strings under unique keys;
// hidden entries are metadata kept beside them. While a file is open the
// engine works on two temporary copies (data and index) and keeps the index
// in memory; closing packs the copies into a new file that replaces the old
// one in one step.
//
// Failures are exceptions of the ERDBError family (rdb_errors.h).

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "rdb_errors.h"
#include "rdb_stream.h"

namespace rdb {

class TBFStream;
class TCacheList;
class TFileStream;
class TIndexList;
class TTempLock;
struct TIndex;
enum class TFileMode;

// At most 255 bytes.
using TKey = std::string;
using TPassword = std::string;

// The long operations that report progress.
enum TProgressOrigin { poLoading = 0, poClosing = 1, poSaving = 2, poUnused = 3, poListing = 4 };

class TRDB;
using TNotifyEvent = std::function<void(TRDB& sender)>;
using TConfirmEvent = std::function<void(TRDB& sender, bool& ok)>;
using TPasswordEvent = std::function<void(TRDB& sender, TPassword& password)>;
// Called about ten times per operation, and with 0 at its end.
using TProgressEvent = std::function<void(TRDB& sender, int percent, TProgressOrigin kind)>;

class TRDB {
 public:
  TRDB();
  virtual ~TRDB();
  TRDB(const TRDB&) = delete;
  TRDB& operator=(const TRDB&) = delete;

  // Binding a file: the current one is closed (packed back) and the new one
  // opened, created as an empty database when missing; a name without
  // extension gets ".RDB". A name that expands to the bound one changes
  // nothing. A failed close keeps the database open and bound, with its
  // changes; a failed open leaves FileName empty. Raises ERDBFileError,
  // ERDBIndexError or ERDBInvalidPW.
  const std::string& FileName() const { return fileName_; }
  virtual void SetFileName(const std::string& name);

  // Names are made absolute before they are stored (default true).
  bool ExpandedFileNames() const { return expandedFileNames_; }
  void SetExpandedFileNames(bool expand) { expandedFileNames_ = expand; }
  // Closing writes the in-memory index before packing (default true). When
  // false the packed file holds the index of the last SaveIndex.
  bool SaveOnClose() const { return saveOnClose_; }
  void SetSaveOnClose(bool save) { saveOnClose_ = save; }
  // Nothing is written back. Opening a file nobody may write sets it; the
  // engine never clears it.
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool readOnly);
  // The password of the open protected file; setting one on an open file
  // makes the next pack write it protected. Forgotten on close.
  const TPassword& Password() const { return password_; }
  void SetPassword(const TPassword& password) {
    CheckIdle();
    password_ = password.substr(0, 255);
  }

  // Writes the in-memory index to the index temporary file when it changed.
  void SaveIndex();

  // Byte budget of the item cache; setting it empties the cache.
  std::int32_t CacheSize() const;
  void SetCacheSize(std::int32_t size);
  // Hit percentage of the item cache; any write resets its counters.
  int CacheFrequency() const;
  void SetCacheFrequency(int ignored);

  // Items are stored compressed while this is set (default false); reading
  // expands them whatever it was when they were written.
  bool Compression() const { return compression_; }
  void SetCompression(bool compression) { compression_ = compression; }

  // The current item. GoToIndex makes item index current (OnNavigate);
  // no items: WarnNoData or ERDBNoData "File %s is empty"; index outside
  // 0 .. Count-1: WarnOutOfBounds or ERDBOutOfBounds "The list index is out of
  // bounds". The navigation flags are left as they were.
  void GoToIndex(std::int32_t index);
  // The key of item index; with no items or an index out of range the
  // violation above is reported and the key is empty.
  TKey GetKey(std::int32_t index);
  // Looks the key up by the item list's case rule; when found the item
  // becomes current (OnNavigate, then OnFound). An absent key changes nothing.
  bool FindKey(const TKey& key);
  // Whether item index is stored compressed; violations as GetKey.
  bool IsCompressed(std::int32_t index);
  // Item keys are compared with case unless the file's hidden entry
  // "RDBCaseSensitive" holds the single byte 1 (read when the file opens).
  bool IsCaseSensitive() const;

  // Stores the stream's whole content as a new item under key (cut at 255
  // bytes and at its first zero byte) and makes it current: OnAdded, then
  // OnNavigate. Raises ERDBNoFile "Illegal operation - no file assigned";
  // read-only: WarnReadOnly or ERDBReadOnly "%s is marked as read-only";
  // ERDBIndexError "Duplicate keys are not allowed" for a key already present
  // by the case rule; ERDBFileError "Unable to extend the file %s" when the
  // data cannot be written; ERDBNoCompress when compressing runs out of
  // memory. After any failure the database is as it was. The stream is
  // rewound.
  void AddItem(TStream& stream, const TKey& key);
  // Replaces the current item's data with the stream's whole content
  // (OnChanged). Raises as AddItem; no items: WarnNoData or ERDBNoData.
  void ChangeItem(TStream& stream);
  // Replaces the stream's content with the current item's data and rewinds
  // it. Raises ERDBNoFile; no items: WarnNoData or ERDBNoData (the stream is
  // untouched); ERDBIndexError "The file %s is not a valid RDB file" for data
  // that lies outside the data part or cannot be expanded; ERDBNoCompress.
  void ReadItem(TStream& stream);

  // Hidden entries: metadata under keys of their own (always compared with
  // case ignored), never compressed, cached, filtered or navigated. The
  // current hidden entry is the one last found, added or changed.
  //
  // Stores the bytes under a new hidden key. Raises ERDBNoFile; WarnReadOnly
  // or ERDBReadOnly; ERDBIndexError "Duplicate keys are not allowed" or
  // "Unable to extend the file %s". After a failure nothing is stored.
  void AddHiddenEntry(const void* buffer, std::size_t size, const TKey& key);
  // Replaces the current hidden entry's bytes. Raises ERDBNoFile; no hidden
  // entries: WarnNoData or ERDBNoData; WarnReadOnly or ERDBReadOnly;
  // ERDBFileError "Unable to extend the file %s".
  void ChangeHiddenEntry(const void* buffer, std::size_t size);
  // Deletes the hidden entries whose keys begin with prefix (with case), one
  // by one as DeleteHiddenEntry. An empty prefix empties the hidden list at
  // once, with no test of file or read-only state.
  void ClearHiddenEntries(const TKey& prefix);
  // Raises ERDBNoFile; WarnReadOnly or ERDBReadOnly; ERDBBadKey "The key '%s'
  // does not exist" naming the key.
  void DeleteHiddenEntry(const TKey& key);
  // Whether the hidden key exists; when it does it becomes current.
  bool FindHiddenEntry(const TKey& key);
  bool HiddenEntryExists(const TKey& key) { return FindHiddenEntry(key); }
  // True when the entry holds exactly the byte 1. ERDBBadKey when absent.
  bool HiddenEntryAsBoolean(const TKey& key);
  // The entry's bytes up to its first zero byte. ERDBBadKey when absent.
  std::string HiddenEntryAsString(const TKey& key);
  // The current hidden entry's bytes. Raises ERDBNoFile; no hidden entries:
  // WarnNoData or ERDBNoData; ERDBIndexError "The file %s is not a valid RDB
  // file" for bytes outside the data part.
  std::vector<std::uint8_t> ReadHiddenEntry();
  // Stored size of the current hidden entry; none: WarnNoData or ERDBNoData, 0.
  std::int32_t HiddenEntrySize();
  // Fills list with the hidden keys that begin with prefix (with case), in
  // key order; returns their number.
  std::int32_t ListHiddenKeys(std::vector<std::string>& list, const TKey& prefix) const;
  // Stores text and a zero byte under key, changing the entry when it exists.
  void WriteHiddenString(const TKey& key, const std::string& text);

  // Navigation in key order. With a filter set, only the items whose keys
  // pass it are visited. First and Last raise (or warn) as GoToIndex on an
  // empty database or when no key passes; Next and Prior at either end only
  // set AtLast or AtFirst. Each recomputes the flags.
  virtual void First();
  virtual void Last();
  virtual void Next();
  virtual void Prior();
  // Reloads what a derived class shows of the current item; nothing here.
  virtual void Refresh() {}
  // Recomputes AtFirst and AtLast. With a filter they are left as the last
  // navigation set them, unless AggressiveUpdate scans for passing items.
  void UpdateNavState();
  bool AggressiveUpdate() const { return aggressiveUpdate_; }
  void SetAggressiveUpdate(bool aggressive) { aggressiveUpdate_ = aggressive; }

  // The filter of navigation and ListKeys (not of GoToIndex, FindKey or the
  // item operations); empty for none. The wildcard test takes '<' at its
  // start to free the key's start and '>' at its end to free the key's end:
  // "abc" passes keys that begin and end with abc, "abc>" keys that begin
  // with it, "<abc" keys that end with it, "<abc>" keys that hold it. With
  // UseGrepMatch the filter is a grep pattern instead (GrepMatchText).
  const TKey& Filter() const { return filter_; }
  void SetFilter(const TKey& filter);
  bool FilterActive() const { return !filter_.empty(); }
  bool UseGrepMatch() const { return useGrepMatch_; }
  void SetUseGrepMatch(bool use);
  bool WildcardMatch(const TKey& key, const TKey& filter) const;
  static constexpr char kFilterStartMarker = '<';
  static constexpr char kFilterEndMarker = '>';
  // The grep test's whole-word switch, which nothing sets.
  static constexpr bool kGrepWholeWords = false;
  bool GrepMatch(const TKey& key, const TKey& filter) const;

  // Fills list with the item keys in key order, only those passing the
  // filter when one is set; reports progress as poListing.
  void ListKeys(std::vector<std::string>& list);

  // Edit states. Each fires its Before event, runs its virtual DoX, then its
  // After event; an exception from DoX skips the After event. Here Insert
  // and Edit only set Inserting and Editing, and Post and Cancel clear them
  // (Editing stays while AutoEdit is set). Delete deletes the current item:
  // the previous one becomes current (OnNavigate), or the new first one when
  // the first was deleted; then OnDeleted. Raises ERDBNoFile; read-only:
  // WarnReadOnly or ERDBReadOnly; no items: WarnNoData or ERDBNoData.
  void Insert();
  void Edit();
  void Post();
  void Cancel();
  void Delete();
  bool Editing() const { return editing_; }
  bool Inserting() const { return inserting_; }

  // A fixed credit line of the component and its version.
  static std::string AboutAuthor() { return "TRDB keyed record database component"; }
  static std::string AboutVersion() { return "2.11"; }

  bool FileAssigned() const { return fileAssigned_; }
  std::int32_t ItemIndex() const { return itemIndex_; }
  std::int32_t Count() const { return count_; }
  const TKey& Key() const { return key_; }
  std::int32_t HiddenIndex() const { return hiddenIndex_; }
  bool Modified() const { return modified_; }
  bool AtFirst() const { return atFirst_; }
  bool AtLast() const { return atLast_; }
  const TIndexList& ItemList() const { return *itemList_; }
  const TIndexList& HiddenList() const { return *hiddenList_; }

  // When assigned, called in place of raising ERDBReadOnly, ERDBNoData or
  // ERDBOutOfBounds; the operation then does nothing more.
  TNotifyEvent WarnReadOnly;
  TNotifyEvent WarnNoData;
  TNotifyEvent WarnOutOfBounds;
  // After an item was added, changed, found by FindKey; after the current
  // item changed.
  TNotifyEvent OnAdded;
  TNotifyEvent OnChanged;
  TNotifyEvent OnFound;
  TNotifyEvent OnNavigate;
  TNotifyEvent OnDeleted;
  TNotifyEvent BeforeInsert, AfterInsert;
  TNotifyEvent BeforeEdit, AfterEdit;
  TNotifyEvent BeforePost, AfterPost;
  TNotifyEvent BeforeCancel, AfterCancel;
  TNotifyEvent BeforeDelete, AfterDelete;
  TNotifyEvent OnFileAssigned;
  TPasswordEvent OnDemandPassword;
  // Asked before a database file that changed since it was opened is
  // replaced; without a yes the packed file goes beside it as "1." + name.
  TConfirmEvent BeforeOverWrite;
  TProgressEvent ProgressUpdate;

 protected:
  virtual void DoInsert();
  virtual void DoEdit();
  virtual void DoPost();
  virtual void DoCancel();
  virtual void DoDelete();
  // Stores the stream under a new key in place of the current item, which
  // goes: OnDeleted, OnAdded, OnNavigate. The new bytes and the new key are
  // filed before the old entry is removed, so a failure leaves the old item
  // as it was. On an empty database the violation of a deletion is reported
  // first; when a Warn event takes it, the item is added.
  void RenameItem(TStream& stream, const TKey& newKey);
  // Editing ends unless AutoEdit is set; Inserting ends.
  void LeaveEditStates();

  // Whether item index passes the filter (every item without one).
  bool Passes(std::int32_t index) const;
  // The first index from index on, moving by step, whose key passes; -1 or
  // Count when none does.
  std::int32_t PassingFrom(std::int32_t index, std::int32_t step) const;

  // Raises ERDBBusy while a long operation (open, close, save, listing) runs:
  // its handlers must not call back into the database.
  void CheckIdle() const;
  class LongOperation {
   public:
    explicit LongOperation(TRDB& db);
    ~LongOperation() { db_.busy_ = false; }
    LongOperation(const LongOperation&) = delete;
    LongOperation& operator=(const LongOperation&) = delete;

   private:
    TRDB& db_;
  };

  void OpenFile();
  void CreateEmptyFile();
  void UnpackFile();
  void AskPassword();
  void LoadIndex();
  void CloseFile();
  void WriteBack();
  void PackFile();
  void AskOverWrite(bool& ok);
  void SetFileAssigned(bool assigned);
  void StoreReadOnly(bool readOnly);
  void NotifyFileAssigned();
  [[noreturn]] void RaiseFileError(int number, const char* format) const;
  [[noreturn]] void RaiseOsError(int error, const std::string& path) const;
  [[noreturn]] void RaiseIndexError(const char* format) const;

  void ProgressStart(std::int32_t count, TProgressOrigin kind);
  void ProgressStep(std::int32_t position);
  void ProgressEnd();
  void ReportProgress(int percent, TProgressOrigin kind);

  // Each reports through its Warn event when one is assigned and returns;
  // otherwise raises.
  void ReadOnlyViolation();
  void NoDataViolation();
  void OutOfBoundsViolation();
  void Notify(const TNotifyEvent& event);

  std::string fileName_;
  bool expandedFileNames_ = true;
  bool saveOnClose_ = true;
  bool readOnly_ = false;
  bool fileAssigned_ = false;
  TPassword password_;
  std::string dataTempName_;
  std::string indexTempName_;
  // The database's mark in its temporary files' names, and the lock that
  // tells a sweep its data file is in use.
  std::string tag_;
  std::unique_ptr<TTempLock> dataLock_;
  std::unique_ptr<TFileStream> dataStream_;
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
  // Length of the data temporary file, and its length when the index
  // temporary file was last written: bytes below that may be referred to by
  // the saved index and are never overwritten.
  std::int64_t dataLength_ = 0;
  std::int64_t savedDataLength_ = 0;
  bool atFirst_ = false;
  bool atLast_ = false;
  bool aggressiveUpdate_ = false;
  TKey filter_;
  bool useGrepMatch_ = false;
  bool (TRDB::*matchMethod_)(const TKey& key, const TKey& filter) const = &TRDB::WildcardMatch;
  bool editing_ = false;
  bool inserting_ = false;
  bool autoEdit_ = false;
  bool busy_ = false;
  TProgressOrigin progressKind_ = poLoading;
  std::int32_t progressStepSize_ = 1;

 private:
  void MakeTempFiles();
  void WriteIndex(TBFStream& out);
  std::unique_ptr<TFileStream> OpenStream(const std::string& name, TFileMode mode) const;
  // Copies a temporary file into the packed file as one part: its length,
  // then its bytes. A data part gives its length, the index part -1 (the
  // whole file).
  void WritePart(TFileStream& out, const std::string& name, std::int64_t length,
                 const std::array<std::uint8_t, 20>* scrambleKey);
  // Runs file work and turns the failures of the streams under it into the
  // engine's file errors.
  template <class Work>
  void WithFileErrors(Work work);
  void RemoveTempFiles() noexcept;
  void ReadCaseRule();
  void SortItemsWhenOutOfOrder();
  // The bytes an entry stores: the stream's content, compressed when asked.
  std::vector<std::uint8_t> StoredBytes(TStream& stream, bool compress) const;
  // Appends to the data temporary file and returns the bytes' position. A
  // failed write cuts the file back and raises "Unable to extend the file %s"
  // (ERDBIndexError when indexError, else ERDBFileError).
  std::int32_t AppendData(const std::vector<std::uint8_t>& bytes, bool indexError);
  // Appends the bytes and files them under key, which the list does not hold
  // yet; returns the new entry's index. On a failure nothing is left.
  std::int32_t AddEntry(TIndexList& list, const std::string& key, const std::vector<std::uint8_t>& bytes,
                        std::uint32_t flags);
  // Cuts the data temporary file back to length after a failed change.
  void CutData(std::int64_t length) noexcept;
  // Puts new bytes in place of an entry's: over the old ones when they are
  // long enough and no saved index refers to them, else appended. The record
  // changes only after the write succeeded.
  void ReplaceData(TIndex& record, const std::vector<std::uint8_t>& bytes, bool compressed);
  // An entry's stored bytes, refused when they lie outside the data part.
  std::vector<std::uint8_t> ReadData(const TIndex& record);
  void ExpandItem(const TIndex& record, TStream& stream);
  // Forgets an open or half-open file after a failure: temporary files
  // deleted, lists emptied, no file assigned, no password.
  void AbandonFile() noexcept;
};

}  // namespace rdb
