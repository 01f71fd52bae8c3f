#pragma once
// The workbench window. Its controls carry the names the rest of the program
// (and the tests) use; handlers stay thin and call the widget-free modules
// of this folder.

#include <QFrame>
#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <array>
#include <chrono>
#include <memory>
#include <vector>

#include "liverequest.h"
#include "sessionrecord.h"
#include "sitedatabase.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTimer;
class QTreeWidget;
class THttpCli;
enum class THttpError;
enum class THttpRequest;
class TIniFile;
class ThtmlLite;
struct SessionRecord;

// The submission lamp: red while idle, green while a run is active, yellow
// while it is paused.
class TLamp : public QFrame {
  Q_OBJECT
 public:
  enum Color { Red, Yellow, Green };
  explicit TLamp(QWidget *parent = nullptr);
  void setColor(Color color);
  Color color() const { return color_; }

 private:
  Color color_ = Red;
};

class TOakhorn_FFA : public QMainWindow {
  Q_OBJECT
 public:
  explicit TOakhorn_FFA(QWidget *parent = nullptr);
  ~TOakhorn_FFA() override;

  // Notebook page indexes.
  enum Page { AboutPage, SiteInfoPage, SessionPage, SubmitPage, ResultsPage, DatabasePage, HelpPage };

  // --- Strip above the notebook ---
  QLabel *Website = nullptr;  // URL of the session being submitted
  QLabel *ClockLabel = nullptr;

  QTabWidget *TabbedNotebook1 = nullptr;

  // --- Page 0 "About" ---
  QLabel *RichView1 = nullptr;  // the logo, stretched
  QPlainTextEdit *Memo6 = nullptr;
  QPlainTextEdit *Memo8 = nullptr;

  // --- Page 1 "Step1 Site Info" ---
  QTabWidget *PageControl1 = nullptr;
  QWidget *TabSheet1 = nullptr;
  QWidget *TabSheet2 = nullptr;
  QWidget *TabSheet6 = nullptr;
  QListWidget *SesList = nullptr;
  QPushButton *SiteAdd = nullptr;
  QPushButton *SiteClear = nullptr;
  QPushButton *SiteDel = nullptr;
  QPushButton *Meta = nullptr;
  QPushButton *SiteOpen = nullptr;
  QPushButton *SiteHelp = nullptr;

  // --- Session editor on page 1 ("Step1 Site Info") ---
  QLineEdit *Session_Name = nullptr;
  QLineEdit *name = nullptr;
  QLineEdit *LastN = nullptr;
  QLineEdit *email = nullptr;
  QLineEdit *Company = nullptr;
  QLineEdit *Address1 = nullptr;
  QLineEdit *Address2 = nullptr;
  QLineEdit *City = nullptr;
  QLineEdit *Country = nullptr;
  QLineEdit *State = nullptr;
  QLineEdit *Zip = nullptr;
  QLineEdit *Phone = nullptr;
  QLineEdit *Fax = nullptr;
  QLineEdit *urllist = nullptr;
  QLineEdit *title = nullptr;
  QComboBox *catagory = nullptr;
  QLineEdit *Description = nullptr;
  std::array<QLineEdit *, 16> Key{};  // Key1 .. Key16
  QPushButton *MapButton = nullptr;   // the spider's "Get"; its sender identity matters to Clear

  // --- Session handlers (editor and queue) ---
  void SiteAddClick();
  void SiteDelClick();
  void SesListClick();
  void SiteClearClick(QObject *Sender);
  void Session_NameChange();
  void SiteOpenClick();
  void SpeedButton3Click();
  void SpeedButton4Click();

  // --- Page 2 "Step2 Session" ---
  QListWidget *SesList2 = nullptr;
  QListWidget *SubList = nullptr;
  QPushButton *SpeedButton3 = nullptr;
  QPushButton *SpeedButton4 = nullptr;
  QRadioButton *Oakhorn = nullptr;
  QRadioButton *Custom = nullptr;
  QRadioButton *EngineCk = nullptr;
  QRadioButton *RadioButton1 = nullptr;
  QCheckBox *Batch = nullptr;
  QCheckBox *GenReport = nullptr;
  QListWidget *ListBox2 = nullptr;  // database viewer
  QListWidget *ListBox3 = nullptr;  // batch list
  QLabel *Bcount = nullptr;
  QPushButton *SessionHelp = nullptr;

  // --- Page 3 "Step3 Submit" ---
  QComboBox *Speed = nullptr;
  QLabel *Panel21 = nullptr;
  QPushButton *Slower = nullptr;
  QPushButton *Faster = nullptr;
  QPushButton *SubStart = nullptr;
  QPushButton *SubPause = nullptr;
  QPushButton *SubStop = nullptr;
  QPushButton *SubHelp = nullptr;
  QLabel *Posting_to = nullptr;
  QLabel *Submitted = nullptr;
  QLabel *Successfull = nullptr;
  QLabel *Failed = nullptr;
  QProgressBar *Bar1 = nullptr;
  QProgressBar *Bar2 = nullptr;
  QProgressBar *Bar3 = nullptr;
  QProgressBar *Bar4 = nullptr;
  TLamp *SubInd = nullptr;
  QListWidget *ListBox4 = nullptr;  // site numbers of the live requests
  QListWidget *ListBox5 = nullptr;  // their start ticks
  QPlainTextEdit *Memo3 = nullptr;  // the submission log

  // --- Page 4 "Submit Results" ---
  ThtmlLite *Lite1 = nullptr;
  QListWidget *reports = nullptr;  // files of the reports folder
  QPushButton *BackButton = nullptr;
  QPushButton *FarwardButton = nullptr;
  QLabel *Label20 = nullptr;
  QPushButton *ResHelp = nullptr;
  QPlainTextEdit *Memo2 = nullptr;  // scratch for the form analyser

  // --- Page 5 "Engine Database" ---
  QListWidget *KeyList = nullptr;
  QLabel *Loaded = nullptr;
  QListWidget *Cat_List = nullptr;
  QTabWidget *PageControl2 = nullptr;
  QWidget *DescriptionSheet = nullptr;
  QWidget *ContactSheet = nullptr;
  QWidget *KeywordsSheet = nullptr;
  QWidget *ExtractorSheet = nullptr;
  QLineEdit *Site_Name = nullptr;
  QRadioButton *Get = nullptr;
  QRadioButton *Post = nullptr;
  QLineEdit *Site_Url = nullptr;
  QLineEdit *cgi_url = nullptr;
  QLineEdit *Title_Name = nullptr;
  QLineEdit *Url_Name = nullptr;
  QLineEdit *Desc_Name = nullptr;
  QLineEdit *Catagory_Name = nullptr;
  QComboBox *Cat_Type = nullptr;
  QLineEdit *Hidden = nullptr;
  QLineEdit *Email_Name = nullptr;
  QLineEdit *Your_Name = nullptr;
  QLineEdit *Last_name = nullptr;
  QLineEdit *Company_Name = nullptr;
  QLineEdit *Address1_name = nullptr;
  QLineEdit *Address2_Name = nullptr;
  QLineEdit *City_Name = nullptr;
  QLineEdit *State_Name = nullptr;
  QLineEdit *Zip_Name = nullptr;
  QLineEdit *Phone_Name = nullptr;
  QLineEdit *Fax_Name = nullptr;
  QLineEdit *Country_Name = nullptr;
  std::array<QLineEdit *, 16> KeyName{};  // Key1_Name .. Key16_Name
  QTreeWidget *ListView1 = nullptr;       // the form variable table
  QPushButton *BaseHelp = nullptr;
  QPushButton *BaseAdd = nullptr;
  QPushButton *BaseClear = nullptr;
  QPushButton *BaseDelete = nullptr;
  QPushButton *BitBtn4 = nullptr;       // "Save"
  QPushButton *VSource = nullptr;       // "Source"
  QPushButton *BitBtn2 = nullptr;       // "Crawler"
  QPushButton *UpdateButton = nullptr;  // "DB Update"

  // --- Page 6 "Help" ---
  ThtmlLite *Help1 = nullptr;

  // --- Non-visual members ---
  QTimer *Timer1 = nullptr;

  // --- Handlers ---
  void FormCreate();
  void FormClose();
  void TabbedNotebook1Click();
  void SiteHelpClick();
  void SessionHelpClick();
  void SubHelpClick();
  void ResHelpClick();
  void BaseHelpClick();
  void Help1HotSpotClick(const QString &url, bool &Handled);

  // --- Submission engine ---
  // The template client: every submission request takes its event handlers.
  THttpCli *HttpCli1 = nullptr;
  // The requests in flight, in launch order; row i of ListBox4 and ListBox5
  // belongs to entry i.
  std::vector<std::unique_ptr<LiveRequest>> LiveClients;
  SessionRecord CurrentSession;
  // Launches are paced one per this many milliseconds.
  int LaunchInterval = 35;

  void SubStartClick();
  void Submit();
  void SubmitRequestDone(THttpCli *Sender, THttpRequest RqType, THttpError Error);
  void HttpCli1HeaderEnd(THttpCli *Sender);
  void HttpCli1HeaderData(THttpCli *Sender);
  void HttpCli1DocData(THttpCli *Sender, const char *Buffer, qsizetype Len);
  void Timer1Timer();
  void SubPauseClick();
  void SubStopClick();
  void SlowerClick();
  void FasterClick();
  void ListBox4DblClick();
  void Memo3Change();

  // --- State shared by the workbench's parts ---
  QString AppPath;
  int WindowLow = 0;
  int WindowHigh = 0;
  int Ticks = 0;
  int LastStatus = 0;
  bool Paused = false;
  int BatchCount = 0;
  int BatchPages = 0;
  std::unique_ptr<TIniFile> CategoryMap;

  // --- Site databases and the site-definition editor ---
  // The loaded database; KeyList and ListBox2 list its names entry for entry.
  ::SiteDatabase SiteDatabase;

  // The four database choices and "Save".
  void OakhornClick();   // also the click of Custom
  void CustomMouseUp();  // a mouse button released over Custom
  void EngineCkClick();
  void RadioButton1Click();
  void BitBtn4Click();

  // The editor. AddSiteRecord returns the index of the new line (-1 when an
  // equal line is held); ReplaceSiteRecord the index the line ends up at.
  void ShowSiteRecord(const QString &name);
  void ShowSelectedSite();
  void ClearSiteEditor();
  qsizetype AddSiteRecord();
  qsizetype ReplaceSiteRecord(qsizetype index);
  void KeyListClick();
  void BaseAddClick();
  void BaseDeleteClick();
  void BaseClearClick();
  void Cat_TypeClick(int index);

 private:
  enum class DatabaseKind { Packed, Plain };

  void bindSiteHandlers();
  void bindEditorHandlers();
  void loadSiteDatabase(const QString &path, DatabaseKind kind);
  void fillNameLists();
  void showFirstSite();
  void selectSite(qsizetype row);
  qsizetype selectedSite() const;
  void refreshCategoryLists();
  void fillCategoryList(const QString &type);
  void refreshFormVariableTable();
  SiteDefinition editorDefinition() const;
  std::array<QLineEdit *, SiteDefinition::FieldCount> fieldEdits() const;

  // Packed databases came with the program and are never written.
  DatabaseKind loadedKind_ = DatabaseKind::Packed;

 public:
  // --- Submission reports and batch submissions ---
  QStringList ReportLines;    // the report of the session being submitted
  THttpCli *HTTP1 = nullptr;  // holds the batch site's address; sends nothing
  THttpCli *HTTP2 = nullptr;  // the batch POST
  void BackButtonClick(QObject *Sender);
  void BatchClick();
  void SubmitBatches();
  void HTTP2HeaderEnd(THttpCli *Sender);

 private:
  void setUpReportsAndBatches();
  void CountBatchPages(const QString &Name);
  bool batchSucceeded() const;
  // Report writing, for the submission engine; each does nothing while
  // "Generate Reports" is cleared.
  void reportLine(const QString &line);
  void reportHeader();
  void reportSessionLine(const QString &session, const QString &url);
  void reportRequestLine(int site, const QString &result);
  void reportSessionEnd(const QString &session);
  void showLastReport(const QString &session);
  bool batchRunning_ = false;     // the batch step is on the stack
  bool reportSaveFailed_ = false;  // the last session's report could not be saved

 protected:
  void closeEvent(QCloseEvent *event) override;

 private:
  void buildAboutPage(QWidget *page);
  void buildSiteInfoPage(QWidget *page);
  void buildSessionPage(QWidget *page);
  void buildSubmitPage(QWidget *page);
  void buildResultsPage(QWidget *page);
  void buildDatabasePage(QWidget *page);
  void buildHelpPage(QWidget *page);
  void bindHandlers();
  void buildSessionEditor();
  void bindSessionHandlers();
  void listSavedSessions();
  void copySavedSessions();
  QString sessionIndexPath() const;
  SessionRecord editorRecord() const;
  void showSessionRecord(const SessionRecord &record);
  void showHelpPage(const QString &relativePath);
  void listReports();

  bool closed_ = false;

  // --- Submission engine ---
  enum class RunState { Idle, Running, BatchStep, Paused, Stopping };
  void bindSubmitHandlers();
  void setRunState(RunState state);
  void LoadSubmitSession();
  void beginSession();
  void submitSession();
  void launchPass();
  void launchSite();
  LiveRequest *liveRequest(const THttpCli *client) const;
  void abortRequest(LiveRequest &request);
  void abortAll(const QString &result);
  void cancelForClose();
  void endSession();
  void logLine(const QString &line);
  static void countUp(QLabel *counter);

  RunState runState_ = RunState::Idle;
  QTimer *launchTimer_ = nullptr;  // wakes the launch pass when the next launch is due
  std::chrono::steady_clock::time_point nextLaunch_;  // no launch before this
};

// Set as soon as the window object exists, before its creation handler runs.
extern TOakhorn_FFA *Oakhorn_FFA;
