#pragma once
// What the pages of the main window share, without any control: the
// application directory, the loaded site database with its file and kind,
// the category map, the batch list and the engine count. Every change of the
// database goes through here and is announced, so the lists that mirror its
// names (on "Step2 Session" and "Engine Database") stay aligned entry for
// entry.

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

#include "platform/inifile.h"
#include "sites/sitedatabase.h"

class WorkbenchState : public QObject {
  Q_OBJECT
 public:
  // Packed databases came with the program and are never written.
  enum class DatabaseKind { Packed, Plain };

  explicit WorkbenchState(QObject *parent = nullptr);

  // The application directory every data path is built on.
  QString AppPath;
  // The category map, open from start-up on.
  std::unique_ptr<TIniFile> CategoryMap;
  // The "Batch List": patterns of pages a batch already covers.
  QStringList BatchList;
  // The "Engine Count": sites of the database, and the pages of all batches
  // while batches are included; the maximum of the submission bars.
  int EngineCount = 0;
  const ::SiteDatabase &siteDatabase() const { return database_; }
  // The file last loaded by loadSiteDatabase; the kind of what is loaded.
  const QString &loadedPath() const { return loadedPath_; }
  DatabaseKind loadedKind() const { return loadedKind_; }
  // The search engines and the FFA database together are loaded; such a
  // mix cannot be saved.
  bool allEnginesLoaded() const { return allEngines_; }
  // The editor changed the database since it was loaded or saved.
  bool unsavedChanges() const { return unsaved_; }
  // Only a custom database is ever written back.
  bool saveable() const { return loadedKind_ == DatabaseKind::Plain && !allEngines_; }
  void markSaved() { unsaved_ = false; }

  static QString ffaDatabasePath(const QString &appPath);
  static QString engineDatabasePath(const QString &appPath);
  // The files the load of "All Engines" reads, in the order it reads them.
  static QStringList allEnginesFiles(const QString &appPath);

  // The database, its path and its kind change together and only once the
  // file was read whole, so "Save" never writes to a file other than the one
  // shown. AppError when it cannot be read.
  void loadSiteDatabase(const QString &path, DatabaseKind kind);
  // The two halves of loadSiteDatabase: reading the file touches nothing
  // else and may run on another thread (start-up reads the database while
  // the window builds its pages); the read database then takes the place of
  // the loaded one.
  static ::SiteDatabase readSiteDatabase(const QString &path, DatabaseKind kind);
  void setSiteDatabase(::SiteDatabase database, const QString &path, DatabaseKind kind);
  // The search engines and the FFA database together; where both hold the
  // same line the search engines' copy is kept. Both files are read before
  // anything changes; the loaded path stays as it was.
  void loadAllEngines();

  // The editor's changes; each is announced with the rows it moves.
  std::optional<qsizetype> addSite(const QString &line);
  qsizetype replaceSite(qsizetype row, const QString &line);
  void removeSite(qsizetype row);

 signals:
  void databaseFileLoaded(const QString &path);
  void sitesReset();
  void siteInserted(qsizetype row, const QString &name);
  // The entry at `from` now stands at `to` under this name.
  void siteMoved(qsizetype from, qsizetype to, const QString &name);
  void siteRemoved(qsizetype row);

 private:
  ::SiteDatabase database_;
  QString loadedPath_;
  DatabaseKind loadedKind_ = DatabaseKind::Packed;
  bool allEngines_ = false;
  bool unsaved_ = false;
};
