#pragma once
// Page "Step1 Site Info": the saved sessions and the session editor. The
// record and index formats live in sessionrecord.h and sessionindex.h; these
// handlers move texts between them and the controls.

#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <array>
#include <memory>

#include "platform/gui/listbox.h"
#include "sites/sessionrecord.h"
#include "sites/sessionstore.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class SpiderRun;
class SpiderSheet;
class WorkbenchState;

class SiteInfoPage : public QWidget {
  Q_OBJECT
 public:
  // The spider's sheet runs `spider`, saving its pages through this editor.
  SiteInfoPage(const WorkbenchState &state, SpiderRun &spider, QWidget *parent = nullptr);

  RowsListBox *SesList = nullptr;
  QPushButton *SiteAdd = nullptr;
  QPushButton *SiteClear = nullptr;
  QPushButton *SiteDel = nullptr;
  QPushButton *Meta = nullptr;  // "MetaTags": opens the meta tag creator
  QPushButton *SiteOpen = nullptr;
  QPushButton *SiteHelp = nullptr;

  QTabWidget *PageControl1 = nullptr;
  QWidget *TabSheet1 = nullptr;
  QWidget *TabSheet2 = nullptr;
  SpiderSheet *TabSheet6 = nullptr;

  // The session editor.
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

  // The names of the session index into "Saved Sessions".
  void listSavedSessions();
  const NameList &savedSessions() const;

  // While held, the names Add/Edit saves join the index at once but the
  // lists together, at most every ListingInterval: a spider saves many a
  // second, and drawing the list for each cost more than saving. Releasing
  // lists what waits; so does any handler that works on the list's rows.
  void holdListing(bool hold);
  static constexpr int ListingInterval = 50;  // ms

  // True when the session was saved; false when a check refused it (the
  // refusal shown) or the user kept the saved one.
  bool SiteAddClick();
  void SiteDelClick();
  void SesListClick();
  void SiteClearClick(QObject *Sender);
  void Session_NameChange();
  void SiteOpenClick();
  void SiteHelpClick();

 signals:
  // The saved sessions as read from the index (none: nullptr), and each
  // change to them: names listed at the end, so that the lists now show
  // `rows`, and a name taken out at its row. The names stay where they are
  // until the next sessionsChanged.
  void sessionsChanged(const NameList *names);
  void sessionsAppended(int rows);
  void sessionRemoved(int row);
  void helpRequested(const QString &relativePath);

 private:
  void buildSessionEditor();
  SessionStore &sessionStore();
  std::array<QLineEdit *, SessionRecord::KeyCount> sessionEdits() const;
  SessionRecord editorRecord() const;
  QString unstorableText() const;
  void showSessionRecord(const SessionRecord &record);

  void listWaitingNames();

  const WorkbenchState &state_;
  bool holdListing_ = false;
  QTimer listingTimer_;
  // Read at start-up, or at the first Add/Edit when it could not be read
  // then; the lists show its names.
  std::unique_ptr<SessionStore> store_;
};
