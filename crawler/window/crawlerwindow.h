#pragma once
// The crawler window: it finds FFA pages by querying the search engine with
// the keyword combinations of the settings, crawls the pages the answers
// list and the links found on them, and saves each FFA submission form it
// recognises as a site of the open site list, which the workbench opens as
// a custom database. The run, the list and the form recognition work
// without widgets; this window shows them and passes the user's choices in.

#include <QWidget>

#include "crawler/core/crawlerrun.h"
#include "crawler/core/crawlersitelist.h"
#include "crawler/core/ffaformrecognition.h"
#include "crawler/window/crawlerlinks.h"
#include "platform/gui/pathlabel.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QToolButton;
class QTreeWidget;
class RowsListBox;
class StatusPanels;
class WorkbenchLink;

class TFFA_Crawler : public QWidget, public CrawlerWindowLink {
  Q_OBJECT
 public:
  explicit TFFA_Crawler(WorkbenchLink &link, QWidget *parent = nullptr);

  // app/ hands over the settings window once it exists.
  void setSettingsLink(SettingsWindowLink *settings) { settings_ = settings; }

  QLineEdit *Pathtxt = nullptr;  // hidden: the application directory

  // The top bar.
  QToolButton *FileNew = nullptr;   // "Create New Database"
  QToolButton *OpenPro = nullptr;   // "Open database"
  QToolButton *FileSave = nullptr;  // "Save current database"
  QToolButton *SubStart = nullptr;  // "Start Crawler"
  QToolButton *SubStop = nullptr;   // "Stop Crawler"
  QPushButton *SiteHelp = nullptr;
  PathLabel *Loaded = nullptr;  // the open list's file

  RowsListBox *KeyList = nullptr;    // "Saved FFA List"
  QTreeWidget *ListView1 = nullptr;  // "Form Variables": 38 rows of name and value
  QListWidget *FoundUrls = nullptr;  // "Links Found and to be crawled"

  // "Crawler Number Status".
  QLabel *Bcount = nullptr;   // "Links to Crawl"
  QLabel *Panel6 = nullptr;   // "Engine Queries"
  QLabel *Panel14 = nullptr;  // "Quries left"
  QLabel *Panel10 = nullptr;  // "Current String"
  QLabel *Panel13 = nullptr;  // "String Count"
  QLabel *Panel5 = nullptr;   // "Crawled"
  QLabel *Panel11 = nullptr;  // "Links Saved"
  QLabel *Panel12 = nullptr;  // "Rejected"
  QToolButton *Customize = nullptr;
  QCheckBox *EngContact = nullptr;  // "Contact Engine only when needed"
  QCheckBox *ExOn_Off = nullptr;    // "Extractor ON/OFF"

  // "Parsing Status".
  QProgressBar *Extractor = nullptr;  // "Link Extractor"
  QProgressBar *Parsing = nullptr;    // "Form Parser"

  QLineEdit *UrlAddr = nullptr;        // "Crawling Url:"
  StatusPanels *StatusBar1 = nullptr;  // "Crawler Status"
  StatusPanels *StatusBar2 = nullptr;  // "Engine Status"

  // The main window's "Crawler": takes the application directory, shows
  // this window and opens the settings file with its "default" set.
  void ShowFromWorkbench();
  void CustomizeClick();
  void SiteHelpClick();
  void SubStartClick();
  void SubStopClick();
  void OpenProClick();
  void FileNewClick();
  void FileSaveClick();
  void KeyListClick();

  void setStringCounters(const QString &currentString, const QString &stringCount) override;

  // The run, the open list and the form recognition behind the window.
  CrawlerRun &crawlerRun() { return run_; }
  CrawlerSiteList &siteList() { return list_; }

 private:
  void FormCreate();
  void createControls();
  void connectControls();
  void showRunning(bool running);
  CrawlerSettings currentSettings() const;
  // "Start", "Open database" and "Create New Database" go no further when
  // one of the three numbers is not a whole number in its range: one warning
  // names it.
  bool numbersRefused();
  // What opening or creating a list takes of the settings.
  void takeStringSettings();

  WorkbenchLink &link_;
  SettingsWindowLink *settings_ = nullptr;
  // The run goes first when the window goes: its form recognition uses the
  // list.
  CrawlerSiteList list_;
  FfaFormRecognition forms_{list_};
  CrawlerRun run_;
};
