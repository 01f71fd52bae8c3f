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

#include "rdb_errors.h"

namespace rdb {

class TBFStream;
class TCacheList;
class TFileStream;
class TIndexList;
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
  // nothing. Any failure leaves FileName empty and passes on.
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
  void SetPassword(const TPassword& password) { password_ = password.substr(0, 255); }

  // Writes the in-memory index to the index temporary file when it changed.
  void SaveIndex();

  // Byte budget of the item cache; setting it empties the cache.
  std::int32_t CacheSize() const;
  void SetCacheSize(std::int32_t size);
  // Hit percentage of the item cache; any write resets its counters.
  int CacheFrequency() const;
  void SetCacheFrequency(int ignored);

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

  TNotifyEvent OnFileAssigned;
  TPasswordEvent OnDemandPassword;
  // Asked before a database file that changed since it was opened is
  // replaced; without a yes the packed file goes beside it as "1." + name.
  TConfirmEvent BeforeOverWrite;
  TProgressEvent ProgressUpdate;

 protected:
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
  void NotifyFileAssigned();
  void UpdateNavState();
  [[noreturn]] void RaiseFileError(int number, const char* format) const;
  [[noreturn]] void RaiseOsError(int error, const std::string& path) const;
  [[noreturn]] void RaiseIndexError(const char* format) const;

  void ProgressStart(std::int32_t count, TProgressOrigin kind);
  void ProgressStep(std::int32_t position);
  void ProgressEnd();
  void ReportProgress(int percent, TProgressOrigin kind);

  std::string fileName_;
  bool expandedFileNames_ = true;
  bool saveOnClose_ = true;
  bool readOnly_ = false;
  bool fileAssigned_ = false;
  TPassword password_;
  std::string dataTempName_;
  std::string indexTempName_;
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
  bool atFirst_ = false;
  bool atLast_ = false;
  TProgressOrigin progressKind_ = poLoading;
  std::int32_t progressStepSize_ = 1;

 private:
  void MakeTempFiles();
  void WriteIndex(TBFStream& out);
  std::unique_ptr<TFileStream> OpenStream(const std::string& name, TFileMode mode) const;
  void WritePart(TFileStream& out, const std::string& name, const std::array<std::uint8_t, 20>* scrambleKey);
  void ReadCaseRule();
  void SortItemsWhenOutOfOrder();
  // Forgets an open or half-open file after a failure: temporary files
  // deleted, lists emptied, no file assigned, no password.
  void AbandonFile() noexcept;
};

}  // namespace rdb
