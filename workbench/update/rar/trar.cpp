/*
 * Runs one walk over a RAR archive through a RarLibrary. Extract and Test differ only in the Walk
 * they pass to run. run opens the archive and hands its comment to OnComment. It then reads each
 * header, skips entries outside the sorted key list, and calls the before and after handlers
 * around processing each entry. The running_ flag and ActiveArchive are static and shared by every
 * instance; the static callbacks reach the handlers only through ActiveArchive. OpenedArchive
 * closes the handle on each return.
 */
#include "workbench/update/rar/trar.h"

#include <algorithm>
#include <stdexcept>

#include "workbench/update/rar/libarchiverar.h"

TRAR *TRAR::ActiveArchive = nullptr;
bool TRAR::running_ = false;

namespace {

// Backslashes become slashes and case is folded, so "Data\A.DB" and "data/a.db" give the same key.
QString entryKey(QString name) { return name.replace(u'\\', u'/').toCaseFolded(); }

// The names to process, sorted for a binary search.
QStringList entryKeys(const QStringList &names) {
  QStringList keys;
  for (const QString &name : names) keys << entryKey(name);
  // Sorted so run can use std::binary_search; duplicate names stay and do no harm to the search.
  std::sort(keys.begin(), keys.end());
  return keys;
}

// Closes the archive on every way out, an exception from a handler included.
class OpenedArchive {
 public:
  OpenedArchive(rar::RarLibrary &library, rar::Handle handle) : library_(library), handle_(handle) {}
  ~OpenedArchive() { close(); }
  OpenedArchive(const OpenedArchive &) = delete;
  OpenedArchive &operator=(const OpenedArchive &) = delete;

  void close() {
    // open_ keeps the handle from closing twice: run closes early on a failed open, and the
    // destructor calls close() again.
    if (open_) library_.RARCloseArchive(handle_);
    open_ = false;
  }

 private:
  rar::RarLibrary &library_;
  rar::Handle handle_;
  bool open_ = true;
};

}  // namespace

// What sets a test apart from an unpacking.
struct TRAR::Walk {
  bool extract;
  // These are references to the component's own members; a Walk lives only for one run call.
  const QStringList &files;
  const std::function<void(TRAR *, const rar::RARHeaderData &)> &before;
  const std::function<void(TRAR *, const rar::RARHeaderData &, bool)> &after;
};

TRAR::TRAR(QObject *owner, rar::RarLibrary *library)
    : QObject(owner), library_(library ? *library : rar::defaultLibrary()) {}

TRAR::~TRAR() {
  // The static callbacks dereference ActiveArchive unchecked, so a destroyed component must not
  // stay there.
  if (ActiveArchive == this) ActiveArchive = nullptr;
}

bool TRAR::Extract() { return run({true, FilesToExtract, OnExtracting, OnExtract}); }

bool TRAR::Test() { return run({false, FilesToTest, OnTesting, OnTested}); }

void TRAR::error(int code) {
  if (OnError) OnError(this, code);
}

bool TRAR::run(const Walk &walk) {
  // running_ is static, so a second Extract or Test throws. This holds on any component, including
  // one called from a handler inside a run.
  if (running_) throw std::logic_error("Another archive operation is running");
  if (ArchiveName.isEmpty()) {
    error(NoArchiveName);
    return false;
  }
  running_ = true;
  // Its destructor clears running_ on every exit from here on, a handler's exception included.
  const struct Running {
    ~Running() { running_ = false; }
  } runningUntilReturn;
  ActiveArchive = this;

  const QString target = walk.extract ? TargetDir : QString();
  const QStringList keys = entryKeys(walk.files);
  rar::RAROpenArchiveData open;
  open.ArcName = ArchiveName;
  open.OpenMode = rar::OpenExtract;
  open.CmtBuf = comment_.Comment.data();
  open.CmtBufSize = CommentBufferSize;
  const rar::Handle handle = library_.RAROpenArchive(open);
  OpenedArchive closeOnReturn(library_, handle);
  if (open.OpenResult != rar::Success) {
    closeOnReturn.close();
    error(int(open.OpenResult));
    return false;
  }
  // Len is set from CmtSize only when CmtState is 1 and a handler exists.
  if (open.CmtState == 1 && OnComment) {
    comment_.Len = int(open.CmtSize);
    OnComment(this, comment_);
  }
  // Registered only when a handler exists, because the callbacks call it unchecked; data blocks
  // are reported only when unpacking.
  if (OnVolumeChange) library_.RARSetChangeVolProc(handle, VolumeChangeCallback);
  rar::RARHeaderData header;
  // Headers share comment_'s buffer, so a header comment overwrites the archive comment already
  // shown to OnComment.
  header.CmtBuf = comment_.Comment.data();
  header.CmtBufSize = CommentBufferSize;
  if (walk.extract && OnProcessData) library_.RARSetProcessDataProc(handle, ProcessDataCallback);

  bool result = true;
  while (true) {
    int code = library_.RARReadHeader(handle, header);
    // EndArchive returns result, which is already false if an earlier entry failed.
    if (code != rar::Success) {
      // Only the end of the archive ends the walk quietly.
      if (code != rar::EndArchive) {
        error(code);
        result = false;
      }
      return result;
    }
    // The entry just read is neither processed nor skipped; Stop is reset so the next operation
    // runs.
    if (Stop) {
      Stop = false;
      return result;
    }
    // An empty list matches every entry; a failed skip ends the walk with false.
    if (!keys.isEmpty() && !std::binary_search(keys.begin(), keys.end(), entryKey(header.FileName))) {
      code = library_.RARProcessFile(handle, rar::Skip, target);
      if (code == rar::Success) continue;
      error(code);
      return false;
    }
    if (walk.before) walk.before(this, header);
    // Restarts per entry; blocks of 100 and 50 bytes report positions 100 and 150.
    if (walk.extract) entryPosition_ = 0;
    if ((header.Flags & rar::EntryEncrypted) && OnReqPassword) {
      QString password;
      OnReqPassword(this, header, password);
      // An empty answer sets no password.
      if (!password.isEmpty()) library_.RARSetPassword(handle, password);
    }
    code = library_.RARProcessFile(handle, walk.extract ? rar::Extract : rar::Test, target);
    if (walk.after) walk.after(this, header, code == rar::Success);
    if (code == rar::Success) continue;
    result = false;
    error(code);
    // CreateFailed and BadData fail only this entry and the walk goes on; any other code ends it.
    if (code != rar::CreateFailed && code != rar::BadData) return result;
  }
}

int TRAR::VolumeChangeCallback(char *ArcName, int Mode) {
  return ActiveArchive->OnVolumeChange(ActiveArchive, ArcName, Mode);
}

int TRAR::ProcessDataCallback(unsigned char *Addr, int Size) {
  ActiveArchive->entryPosition_ += Size;
  return ActiveArchive->OnProcessData(ActiveArchive, reinterpret_cast<const char *>(Addr), Size,
                                      ActiveArchive->entryPosition_);
}
