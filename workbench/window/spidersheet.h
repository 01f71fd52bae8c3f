#pragma once
// The session editor's sheet "(Option) Deep Promote Spider": the start URL,
// "Get" and "Abort", the lamp, the URLs found and the newest status line.
// The walk itself is a SpiderRun; this sheet checks what the user entered
// before it starts one, draws what the run reports, and lends the run the
// session editor: each page is shown there while it is fetched and saved
// from there through Add/Edit, with the contact details and category the
// user entered.

#include <QList>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <optional>
#include <utility>

class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class SiteInfoPage;
class SpiderRun;
class TLamp;
struct SpiderPage;

class SpiderSheet : public QWidget {
  Q_OBJECT
 public:
  SpiderSheet(SiteInfoPage &editor, SpiderRun &run, QWidget *parent = nullptr);

  QLineEdit *SiteUrl = nullptr;
  QPushButton *MapButton = nullptr;  // "Get"; Clear keeps the user's entries when it is the sender
  QPushButton *MapAbort = nullptr;
  TLamp *Panel36 = nullptr;           // red while idle, green while a run goes
  QListWidget *SiteList = nullptr;    // "Urls Found", in the run's order
  QListWidget *SiteToCr = nullptr;    // the URLs still to fetch; never shown
  QPlainTextEdit *MapStat = nullptr;  // the newest status line only

  void MapButtonClick();
  void MapAbortClick();

  // How long what a run reports may wait before it is drawn.
  static constexpr int ShowInterval = 50;  // ms

 private:
  void connectRun();
  void showRunning(bool running);
  void showPageFields(const SpiderPage &page);
  bool savePage(const SpiderPage &page);
  bool contactComplete() const;

  void showSoon();
  void showPending();

  SiteInfoPage &editor_;
  SpiderRun &run_;
  QTimer showTimer_;
  std::optional<QString> pendingStatus_;
  QList<std::pair<QString, qsizetype>> pendingFound_;  // URL and row, in the order found
};
