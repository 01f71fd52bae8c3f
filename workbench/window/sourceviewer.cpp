/*
 * A top-level window that fetches the page named by the site editor's Site_Url, shows its source
 * in a colouring memo, and copies selected text into editor fields through popup submenus. The
 * constructor builds the controls, then the popup menu, which needs SourceBox. It then creates the
 * SourceFetch, whose three signals only rewrite the second status panel. VSourceClick shows the
 * window and calls GetSource, which blocks in Fetch->fetch() and then fills SourceBox. Errors from
 * either end up in one box, placed over the viewer if it is still visible. Abort is enabled only
 * while GetSource is fetching.
 */
#include "workbench/window/sourceviewer.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include <optional>

#include "platform/catcherrors.h"
#include "platform/errors.h"
#include "platform/gui/colormemo.h"
#include "platform/gui/errorsink.h"
#include "platform/gui/onscreen.h"
#include "platform/text.h"
#include "workbench/pagesource/sourcefetch.h"
#include "workbench/workbenchlink.h"

namespace {

// One popup entry: caption is the menu text, and field is passed unchanged to CopySelectionTo.
struct CopyItem {
  QString caption;
  QString field;  // object name of the editor field
};

struct CopyMenu {
  QString title;
  QList<CopyItem> items;
};

// Three submenus in this order: 16 keyword items, 11 contact items and 5 description items. Field
// strings are used exactly as written, so their case and spelling must match the editor's object
// names.
QList<CopyMenu> copyMenus() {
  CopyMenu keywords{QStringLiteral("Copy to Keyword Variables"), {}};
  // For example, n = 3 gives the caption "Copy to Keyword3: Var" and the field "Key3_Name".
  for (int n = 1; n <= 16; ++n)
    keywords.items.append({QStringLiteral("Copy to Keyword%1: Var").arg(n), QStringLiteral("Key%1_Name").arg(n)});
  const CopyMenu contact{QStringLiteral("Copy to Contact Variables"),
                         {{QStringLiteral("Copy to First Name: Var"), QStringLiteral("Your_Name")},
                          {QStringLiteral("Copy to Last Name: Var"), QStringLiteral("Last_name")},
                          {QStringLiteral("Copy to Email: Var"), QStringLiteral("Email_Name")},
                          {QStringLiteral("Copy to Company: Var"), QStringLiteral("Company_Name")},
                          {QStringLiteral("Copy to Address1: Var"), QStringLiteral("Address1_name")},
                          {QStringLiteral("Copy to Address2: Var"), QStringLiteral("Address2_Name")},
                          {QStringLiteral("Copy to City: Var"), QStringLiteral("City_Name")},
                          {QStringLiteral("Copy to State: Var"), QStringLiteral("State_Name")},
                          {QStringLiteral("Copy to Zip: Var"), QStringLiteral("Zip_Name")},
                          {QStringLiteral("Copy to Phone: Var"), QStringLiteral("Phone_Name")},
                          {QStringLiteral("Copy to Fax: Var"), QStringLiteral("Fax_Name")}}};
  const CopyMenu description{QStringLiteral("Copy to Description Variables"),
                             {{QStringLiteral("Copy to Cgi_Url"), QStringLiteral("cgi_url")},
                              {QStringLiteral("Copy to Title: Var"), QStringLiteral("Title_Name")},
                              {QStringLiteral("Copy to Url: Var"), QStringLiteral("Url_Name")},
                              {QStringLiteral("Copy to Description: Var"), QStringLiteral("Desc_Name")},
                              {QStringLiteral("Copy to Category: Var"), QStringLiteral("Catagory_Name")}}};
  return {keywords, contact, description};
}

// The form tags, in upper and lower case, with their closing tags, and the
// attribute words that name a form's variables and target.
QList<ColorRule> sourceColours() {
  const QColor formColour(Qt::blue);
  const QColor fieldColour(Qt::red);
  QList<ColorRule> rules;
  // Each tag adds four rules; "form" gives "<FORM", "</FORM>", "<form" and "</form>". The opening
  // word has no closing bracket, so it still matches when attributes follow. Mixed spellings such
  // as "<Form" match no rule.
  const auto tag = [&rules](const QString &name, const QColor &colour) {
    for (const QString &cased : {name.toUpper(), name.toLower()}) {
      rules << ColorRule::word(u'<' + cased, colour);
      rules << ColorRule::word(QStringLiteral("</") + cased + u'>', colour);
    }
  };
  // 5 tags at 4 rules each, plus the 2 HIDDEN words and the 4 attribute words, give 26 rules in
  // all.
  for (const char *name : {"form", "select", "option"}) tag(QString::fromLatin1(name), formColour);
  for (const char *name : {"input", "textarea"}) tag(QString::fromLatin1(name), fieldColour);
  rules << ColorRule::word(QStringLiteral("HIDDEN"), fieldColour)
        << ColorRule::word(QStringLiteral("hidden"), fieldColour);
  for (const char *word : {"name=", "value=", "action=", "method="})
    rules << ColorRule::word(QString::fromLatin1(word), formColour);
  return rules;
}

// The body as the memo shows it: up to a NUL byte, lines split at CR LF,
// lone CR or lone LF.
QString sourceText(QByteArray body) {
  // The body is taken by value, so truncating it leaves the caller's outcome untouched; "ab\0cd"
  // shows as "ab".
  const qsizetype nul = body.indexOf('\0');
  if (nul >= 0) body.truncate(nul);
  // For example, "a\r\nb\rc" becomes "a\nb\nc".
  return text::splitLines(text::fromBytes(body)).join(u'\n');
}

}  // namespace

// Qt::Window makes the viewer a separate top-level window even when it has a parent.
TSource::TSource(WorkbenchLink &link, QWidget *parent) : QWidget(parent, Qt::Window), link_(link) {
  setObjectName(QStringLiteral("Source"));
  setWindowTitle(QStringLiteral("Source"));
  buildControls();
  buildPopupMenu();

  // Fetch is a child of the viewer, so it is deleted with the viewer.
  Fetch = new SourceFetch(this);
  connectGuarded(Fetch, &SourceFetch::commandSent, this, &TSource::HttpGetCommand);
  connectGuarded(Fetch, &SourceFetch::documentData, this, &TSource::HttpGetDocData);
  connectGuarded(Fetch, &SourceFetch::requestDone, this, &TSource::HttpGetRequestDone);
  FormCreate();
}

void TSource::buildControls() {
  SourceBox = new TColorMemo(this);
  SourceBox->setObjectName(QStringLiteral("SourceBox"));
  // With no wrapping, each line of source stays on one row; long lines are reached with the
  // horizontal scroll bar.
  SourceBox->setLineWrapMode(QPlainTextEdit::NoWrap);
  SourceBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  SourceBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  SourceBox->setRules(sourceColours());

  Panel1 = new QFrame(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Label2 = new QLabel(Panel1);
  Label2->setObjectName(QStringLiteral("Label2"));
  Button1 = new QPushButton(QStringLiteral("Close"), Panel1);
  Button1->setObjectName(QStringLiteral("Button1"));
  Abort = new QPushButton(QStringLiteral("Abort"), Panel1);
  Abort->setObjectName(QStringLiteral("Abort"));
  // Disabled until GetSource starts a fetch, and disabled again when the fetch returns.
  Abort->setEnabled(false);
  auto *panelRow = new QHBoxLayout(Panel1);
  panelRow->addWidget(Label2, 1);
  panelRow->addWidget(Button1);
  panelRow->addWidget(Abort);

  StatusBar1 = new QStatusBar(this);
  StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
  StatusBar1->setSizeGripEnabled(false);
  // Panel 0 is a fixed caption. Panel 1 has stretch 1 and holds the text that showProgress
  // overwrites.
  for (QLabel *&panel : StatusPanels) panel = new QLabel(StatusBar1);
  StatusPanels[0]->setText(QStringLiteral("Status:"));
  StatusBar1->addWidget(StatusPanels[0]);
  StatusBar1->addWidget(StatusPanels[1], 1);

  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(SourceBox, 1);
  column->addWidget(Panel1);
  column->addWidget(StatusBar1);

  connectGuarded(Button1, &QPushButton::clicked, this, &TSource::Button1Click);
  connectGuarded(Abort, &QPushButton::clicked, this, &TSource::AbortClick);
}

void TSource::buildPopupMenu() {
  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  connectGuarded(PopupMenu1->addAction(QStringLiteral("Select All")), &QAction::triggered, this,
                 &TSource::SelectAll1Click);
  connectGuarded(PopupMenu1->addAction(QStringLiteral("Copy")), &QAction::triggered, this, &TSource::Copy1Click);
  connectGuarded(PopupMenu1->addAction(QStringLiteral("Paste")), &QAction::triggered, this, &TSource::Paste1Click);
  // Each lambda captures its field string by value, so the items do not depend on the temporary
  // list returned by copyMenus.
  for (const CopyMenu &menu : copyMenus()) {
    QMenu *sub = PopupMenu1->addMenu(menu.title);
    for (const CopyItem &item : menu.items)
      connectGuarded(sub->addAction(item.caption), &QAction::triggered, this,
                     [this, field = item.field] { CopySelectionTo(field); });
  }
  // The memo's built-in menu is replaced. The request position is in viewport coordinates, so it
  // is mapped through viewport() before popup.
  SourceBox->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(SourceBox, &QWidget::customContextMenuRequested, this,
          [this](const QPoint &at) { PopupMenu1->popup(SourceBox->viewport()->mapToGlobal(at)); });
}

void TSource::FormCreate() { setWindowIcon(link_.appIcon()); }

// The error box belongs to the viewer while it is shown: over the main
// window, the window manager would raise that window and bury the viewer.
void TSource::VSourceClick() {
  // The viewer is shown before anything can fail, so the visibility check at the end normally
  // finds it shown.
  showOnScreen(this, QSize(640, 480), link_.mainWindow());
  // The work below can run other handlers during the fetch, and the viewer may be deleted
  // meanwhile. In that case self is null and the error box gets no parent.
  const QPointer<TSource> self(this);
  const std::optional<QString> error = catchErrors([this] {
    // This must come before clear(): a click during a fetch then throws before the box or the
    // label is touched.
    Fetch->refuseWhenBusy();
    SourceBox->clear();
    const QString site = link_.siteEditorField(QStringLiteral("Site_Name"));
    Label2->setText(site);
    // GetSource reads this URL back from HttpGet->URL.
    Fetch->setUrl(link_.siteEditorField(QStringLiteral("Site_Url")));
    showProgress(QStringLiteral("Contacting.. ") + site);
    GetSource();
  });
  if (error) reportErrorOver(self && self->isVisible() ? self.data() : nullptr, *error);
}

void TSource::GetSource() {
  // Checked again because GetSource is public and can be called without VSourceClick.
  Fetch->refuseWhenBusy();
  Abort->setEnabled(true);
  // Copied before the fetch: afterwards `this`, and Fetch with it, may be gone, while the error
  // message still needs the URL.
  const QString url = Fetch->HttpGet->URL;
  const QPointer<TSource> self(this);
  const SourceFetch::Outcome outcome = Fetch->fetch();
  // The window may have gone while the fetch let other handlers run.
  if (self) {
    SourceBox->setPlainText(sourceText(outcome.body));
    Abort->setEnabled(false);
    // For example, cutAt = 1000 shows "Source cut at 1000 bytes". When cutAt is zero, the last
    // fetch message stays in the panel.
    if (outcome.cutAt > 0) showProgress(QStringLiteral("Source cut at %1 bytes").arg(outcome.cutAt));
  }
  // The reason alone does not say which page failed.
  try {
    // This runs even when the viewer is gone. Only AppError is rewrapped to "Could not fetch
    // <url>: <reason>"; any other exception passes through unchanged.
    outcome.raiseFailure();
  } catch (const AppError &e) {
    throw AppError(QStringLiteral("Could not fetch %1: %2").arg(url, e.message()));
  }
}

// Hidden, not closed: the window and its fetch stay for the next VSourceClick.
void TSource::Button1Click() { hide(); }

// Reachable only while a fetch runs, because Abort is disabled at all other times.
void TSource::AbortClick() { Fetch->abort(); }

void TSource::SelectAll1Click() { SourceBox->selectAll(); }

void TSource::Copy1Click() { SourceBox->copy(); }

void TSource::Paste1Click() { SourceBox->paste(); }

// selectedText marks line breaks as U+2029, so these removals turn "Key\nName" into "KeyName". An
// empty selection sets the field to an empty string.
void TSource::CopySelectionTo(const QString &fieldName) {
  QString selection = SourceBox->textCursor().selectedText();
  selection.remove(QChar::ParagraphSeparator);
  selection.remove(QChar::LineSeparator);
  selection.remove(u'\r');
  selection.remove(u'\n');
  link_.setSiteEditorField(fieldName, selection);
}

void TSource::HttpGetCommand() { showProgress(QStringLiteral("Connected...")); }

// For example, 2048 received bytes show "Loading Source (2048)".
void TSource::HttpGetDocData(qint64 receivedBytes) {
  showProgress(QStringLiteral("Loading Source (%1)").arg(receivedBytes));
}

void TSource::HttpGetRequestDone(const QString &responseText) { showProgress(QStringLiteral("Done..") + responseText); }

void TSource::showProgress(const QString &text) { StatusPanels[1]->setText(text); }
