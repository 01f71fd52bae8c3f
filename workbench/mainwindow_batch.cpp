// Batch submissions: before a session goes to the database's sites, one POST
// to each batch site counts for every page of that batch. Also the "Batch
// List" and "Engine Count" of the "Step2 Session" page.

#include <QBuffer>
#include <QCheckBox>
#include <QDateTime>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>

#include "batchfile.h"
#include "errorsink.h"
#include "httpcli.h"
#include "mainwindow.h"
#include "report.h"
#include "text.h"

void TOakhorn_FFA::setUpReportsAndBatches() {
  connectGuarded(BackButton, &QPushButton::clicked, this, [this] { BackButtonClick(BackButton); });
  connectGuarded(FarwardButton, &QPushButton::clicked, this, [this] { BackButtonClick(FarwardButton); });
  connectGuarded(Batch, &QCheckBox::clicked, this, &TOakhorn_FFA::BatchClick);
  HTTP1 = new THttpCli(this);
  HTTP2 = new THttpCli(this);
  HTTP2->OnHeaderEnd = [this](THttpCli *sender) { guard([&] { HTTP2HeaderEnd(sender); }); };
}

void TOakhorn_FFA::BatchClick() {
  const BatchFile file(AppPath);
  ListBox3->clear();
  ListBox3->addItems(file.batchList());
  const int sites = KeyList->count();
  Bcount->setText(QString::number(Batch->isChecked() ? sites + file.count() : sites));
}

// The status is all the step keeps of the answer; the body is never read.
void TOakhorn_FFA::HTTP2HeaderEnd(THttpCli *Sender) {
  LastStatus = Sender->ResponseCode();
  Sender->CancelRequest();
}

// Runs with "Start", "Pause" and "Stop" all disabled. The blocking POST's own
// loop is the only place other events run; nothing may start the step again
// from there.
void TOakhorn_FFA::SubmitBatches() {
  if (batchRunning_) return;
  batchRunning_ = true;
  struct Reset {
    bool &flag;
    ~Reset() { flag = false; }
  } reset{batchRunning_};

  setRunState(RunState::BatchStep);
  logLine(QStringLiteral("Getting batch info."));
  reportLine(QStringLiteral("<b><font color=\"#0000FF\">Starting Batch Submission</font></b>"));

  const BatchFile file(AppPath);
  const QStringList sites = file.batchSites();
  BatchCount = 0;
  for (const QString &name : sites) {
    if (closed_) return;
    BatchPages = 0;
    const BatchSite site = file.site(name);
    QString proto, user, pass, host, port, path;
    THttpCli::SplitUrl(site.site, proto, user, pass, host, port, path);
    const QString shownHost = report::escape(host);
    HTTP1->URL = site.site;

    QBuffer body;
    body.setData(text::toBytes(batchBody(site, CurrentSession, *CategoryMap)));
    body.open(QIODevice::ReadOnly);
    HTTP2->URL = site.cgiur;
    HTTP2->PostStream = &body;
    logLine(QStringLiteral("Contacting: ") + host);
    reportLine(QStringLiteral("<hr><font color=\"#008000\"><b> Contacting </b></font>") + shownHost +
               QStringLiteral("<br>"));
    // A batch that got no answer at all must not pass for the one before it.
    LastStatus = 0;
    // The header event aborts the request, so the POST raises whenever an
    // answer came; what decides the batch is the status it recorded.
    try {
      HTTP2->FetchPost();
    } catch (...) {
    }
    HTTP2->PostStream = nullptr;

    logLine(QStringLiteral(" "));
    logLine(QStringLiteral("Getting current batch information from : ") + host);
    logLine(QStringLiteral(" "));
    reportLine(QStringLiteral("<center><b>Getting current batch information from : </b><font color=\"#0000FF\">") +
               shownHost + QStringLiteral("</font></center><br>"));
    // A missing or refused page list counts no page; the step goes on.
    try {
      CountBatchPages(name);
    } catch (...) {
    }

    if (batchSucceeded()) {
      logLine(QStringLiteral("Submission to all ") + host + QStringLiteral(" pages succeeded."));
      reportLine(QStringLiteral("<br><br>Submission to all <font color=\"#0000FF\">") + shownHost +
                 QStringLiteral("</font> pages <font color=\"#0000FF\">succeeded.</font>"));
    } else {
      logLine(QStringLiteral("Submission to all ") + host + QStringLiteral(" pages failed."));
      logLine(host + QStringLiteral(" Server may be busy or down for maintenance."));
      reportLine(QStringLiteral("<br><br>Submission to all ") + shownHost +
                 QStringLiteral(" pages <font color=\"#FF0000\"> failed.</font>"));
      reportLine(QStringLiteral("<br><font color=\"#0000FF\">") + shownHost +
                 QStringLiteral("</font> Server may be busy or down for maintenance."));
    }
    reportLine(QStringLiteral("<br>Time of submission was: ") + report::timeStamp(QDateTime::currentDateTime()));
    const QString pages = QString::number(BatchPages);
    logLine(QStringLiteral("There are currently ") + pages + QStringLiteral(" sites submitted in this batch"));
    reportLine(QStringLiteral("<br>There are currently ") + pages + QStringLiteral(" sites submitted in this batch"));
  }

  logLine(QStringLiteral(" "));
  logLine(QStringLiteral("Finnished batch submissions"));
  reportLine(QStringLiteral("<br><b><center>Finnished batch submissions</b></center>"));
  const QString total = QString::number(BatchCount);
  logLine(QStringLiteral("There are currently ") + total + QStringLiteral(" sites submitted to in all batches"));
  reportLine(QStringLiteral("<br>There are currently ") + total + QStringLiteral(" sites submitted to in all batches"));
  logLine(QStringLiteral(" "));
  logLine(QStringLiteral("Starting database submissions"));
  reportLine(
      QStringLiteral("<hr><br><b><center><font color=\"#0000FF\"> Starting database submissions</font></center></b>"));
  setRunState(RunState::Running);
  LastStatus = 0;
}

// Every page of the batch takes the result of the batch's one POST.
void TOakhorn_FFA::CountBatchPages(const QString &Name) {
  const QStringList pages = loadBatchPages(AppPath, Name);
  const bool succeeded = batchSucceeded();
  for (const QString &page : pages) {
    ++BatchCount;
    ++BatchPages;
    Submitted->setText(QString::number(BatchCount));
    countUp(Posting_to);
    if (succeeded) {
      countUp(Successfull);
      Bar3->setValue(Successfull->text().toInt());
    } else {
      countUp(Failed);
      Bar4->setValue(Failed->text().toInt());
    }
    logLine(page);
    Bar1->setValue(BatchCount);
    Bar2->setValue(BatchCount);
  }
}

// No answer at all fails, and so does any refusal (400 and above), not only
// "not found" and worse.
bool TOakhorn_FFA::batchSucceeded() const { return LastStatus > 0 && LastStatus < 400; }
