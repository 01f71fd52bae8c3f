#pragma once
// The auto extractor without its sheet: checks a typed FFA page URL, fetches
// the page, analyses its first form that has a URL variable into a site
// definition and says how the result stands. The sheet shows what the
// signals report; nothing here touches a control, and the analysis is a
// value handed over once the fetch has ended, so nothing the user does in the
// window meanwhile can mix into it.
//
// The fetch follows redirects to the page behind them; the site keeps the
// typed URL, and the form's action is joined to the address the page came
// from. It stops early once a form holding a URL input has ended (read as
// the analysis reads it, so a "</form>" in a comment or a script is none),
// and keeps at most PageCap bytes of the page; either way what arrived is
// analysed.

#include <QBuffer>
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include "platform/httpcli.h"
#include "sites/formanalyser.h"
#include "sites/programsettings.h"
#include "sites/sitedatabase.h"

class AutoExtractor : public QObject {
  Q_OBJECT
 public:
  // The cap every page read of the program has.
  static constexpr qint64 PageCap = THttpCli::PageBodyCap;

  struct Input {
    QString url;                // the typed URL
    QStringList batchList;      // the pages the batch submissions cover
    SiteDatabase sites;         // the loaded site database
    QStringList categoryTypes;  // the category map's "CatType" keys, in order
    QList<HostRewrite> actionHostRewrites;
  };

  // How an analysed page stands.
  enum class Outcome {
    RequirementsNotMet,   // no form with a URL variable
    MeetsRequirements,    // a URL variable, and no category select or one whose type was told
    CategoryTypeUnknown,  // a category select whose options match no category set
  };
  Q_ENUM(Outcome)

  static const QString InvalidUrlText, InvalidUrlCaption;
  static const QString BatchPageText, BatchPageCaption;
  static const QString SiteExistsText, SiteExistsCaption;
  static const QString RequirementsNotMetText, RequirementsNotMetCaption;
  static const QString ConfirmAddText, ConfirmAddCaption;

  explicit AutoExtractor(QObject *parent = nullptr);
  ~AutoExtractor() override;

  // From a start that fetches until its outcome has been reported.
  bool running() const { return running_; }

  // Checks the URL and starts the fetch; true when it started. A refusal
  // is reported (refused or siteExists) before this returns false; so is
  // fetching before it returns true. Does nothing while running.
  bool start(const Input &input);
  // Ends the fetch; what arrived is analysed.
  void abort();

  // The page client, exposed for the sheet's tests of its request.
  THttpCli *HTTP9 = nullptr;

 signals:
  // The URL is too short, has no ".", or lies in a batch; nothing started.
  void refused(const QString &text, const QString &caption);
  // A site of the candidate names has the page's host and path; nothing
  // started. siteName is that site's name as the site database has it.
  void siteExists(const QString &siteName, const QString &text, const QString &caption);
  // The checks passed and the page is being fetched.
  void fetching();
  // The page arrived (whole, cut short, or with an error status).
  void analysed(AutoExtractor::Outcome outcome, const formanalyser::WorkbenchAnalysis &analysis);
  // The request failed without an answer to analyse in full: partial is the
  // analysis of what had arrived, message the failure's own text.
  void failed(const formanalyser::WorkbenchAnalysis &partial, const QString &message);
  // An error that ended the handling of the page's answer.
  void errorRaised(const QString &text);

 private:
  QString existingSite(const Input &input) const;
  void docData();
  void requestDone(THttpError error);

  bool running_ = false;
  Input input_;
  QByteArray page_;
  QBuffer pageBuffer_;
  formanalyser::FormEndWatch formEnd_{formanalyser::Variant::Workbench};
  qsizetype fed_ = 0;  // bytes of page_ the watch has read
  bool stopping_ = false;
};

Q_DECLARE_METATYPE(formanalyser::WorkbenchAnalysis)
