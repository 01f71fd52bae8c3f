#pragma once
// What the other windows (crawler, source viewer, update box, meta tag
// creator) may ask of the workbench. They get a pointer to this from app/,
// never the main window itself, so each can be built and tested with a
// small fake in its place.

#include <QIcon>
#include <QString>

class QWidget;

class WorkbenchLink {
 public:
  virtual ~WorkbenchLink() = default;

  // The application directory every data path is built on.
  virtual QString appPath() const = 0;
  // The program's icon, for windows that show it.
  virtual QIcon appIcon() const = 0;
  // The main window, on whose screen the other windows open; nullptr when
  // there is none.
  virtual const QWidget *mainWindow() const = 0;

  // Shows the main window's "Help" page with AppPath + relativePath
  // ("/help/crawler.htm"), bringing the main window to the front.
  virtual void showHelpPage(const QString &relativePath) = 0;

  // The file of the loaded site database, empty while a database that came
  // with the program is loaded.
  virtual QString loadedDatabasePath() const = 0;
  // Opens a custom site database file as the workbench's loaded database.
  virtual void openCustomDatabase(const QString &path) = 0;
  // Loads what a database update installed: "All Engines" (FFA pages,
  // classifieds and search engines), as the choice on "Step2 Session" does,
  // also when it is already chosen. As the update replaced those files, the
  // page "Engine Database" then names them and shows the first site.
  virtual void loadAllEngines() = 0;
  // A submission run is going: running, in its batch step or stopping (not
  // paused), as long as "Start" is off.
  virtual bool submissionActive() const = 0;

  // A field of the site-definition editor by its object name ("Site_Name",
  // "Site_Url", "Title_Name", "Key1_Name", ...). Unknown names read as empty
  // and are not written.
  virtual QString siteEditorField(const QString &objectName) const = 0;
  virtual void setSiteEditorField(const QString &objectName, const QString &text) = 0;
};
