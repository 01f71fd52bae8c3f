#pragma once
// The workbench window: a strip showing the URL being submitted, and a
// notebook of pages, each a class of its own holding its controls and
// handlers. The pages share the workbench state and talk through signals
// this window connects; the submission run is a widget-free object the
// "Step3 Submit" page draws. Other windows reach the workbench through the
// WorkbenchLink this window implements.

#include <QMainWindow>
#include <QStringList>

#include <functional>
#include <memory>

#include "workbench/workbenchlink.h"

class AboutPage;
class AutoExtractor;
class DatabasePage;
class HelpPage;
class QLabel;
class QTabWidget;
class ResultsPage;
class SessionPage;
class SiteInfoPage;
class SpiderRun;
class StartupFiles;
class SubmissionRun;
class SubmitPage;
class WorkbenchState;

class TOakhorn_FFA : public QMainWindow, public WorkbenchLink {
  Q_OBJECT
 public:
  explicit TOakhorn_FFA(QWidget *parent = nullptr);
  ~TOakhorn_FFA() override;

  // Notebook page indexes.
  enum Page { AboutPage, SiteInfoPage, SessionPage, SubmitPage, ResultsPage, DatabasePage, HelpPage };

  QLabel *Website = nullptr;  // URL of the session being submitted
  QLabel *ClockLabel = nullptr;
  QTabWidget *TabbedNotebook1 = nullptr;

  ::AboutPage *about = nullptr;
  ::SiteInfoPage *siteInfo = nullptr;
  ::SessionPage *sessions = nullptr;
  ::SubmitPage *submit = nullptr;
  ::ResultsPage *results = nullptr;
  ::DatabasePage *database = nullptr;
  ::HelpPage *help = nullptr;

  WorkbenchState *state = nullptr;
  SubmissionRun *submission = nullptr;
  SpiderRun *spider = nullptr;
  AutoExtractor *extractor = nullptr;  // drawn by the "Auto Extractor" sheet
  // Whether the crawler window is crawling, and whether its site list holds
  // sites not saved; app/ wires them up.
  std::function<bool()> crawlerRunning;
  std::function<bool()> crawlerHasUnsavedSites;

  void FormCreate();
  // Puts start-up's site database in place, reading it first or waiting for
  // the read under way: the editor then shows its first site and the pages
  // that use the database ("Step2 Session", "Step3 Submit", "Engine
  // Database"), off until then, come on. Start-up reads it once the window
  // has drawn its first frame and fills it in when it is read; nothing once
  // it is done.
  void fillInSiteDatabase();
  void FormClose();
  void TabbedNotebook1Click();
  // Switches to the "Help" page and loads AppPath + relativePath into it.
  void openHelpPage(const QString &relativePath);

  // WorkbenchLink, for the other windows.
  void showHelpPage(const QString &relativePath) override;
  QString appPath() const override;
  QIcon appIcon() const override;
  const QWidget *mainWindow() const override;
  QString loadedDatabasePath() const override;
  void openCustomDatabase(const QString &path) override;
  void loadAllEngines() override;
  bool submissionActive() const override;
  QString siteEditorField(const QString &objectName) const override;
  void setSiteEditorField(const QString &objectName, const QString &text) override;

 protected:
  void closeEvent(QCloseEvent *event) override;
  void showEvent(QShowEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  void connectPages();
  void enableDatabasePages(bool enabled);
  // What closing now would cut short or lose, one sentence each.
  QStringList unfinishedWork() const;

  bool closed_ = false;
  // Until the site database is filled in.
  std::unique_ptr<StartupFiles> startup_;
};
