// The document the tag block goes into: choosing where it comes from,
// fetching or opening it, putting the block into its head and saving it.
// The document is held as the lines of SourceBox, each character standing
// for one byte of the file, so a document loaded and saved changes only
// where the block went in and in its line ends.

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

#include "metatags/core/documentfetch.h"
#include "metatags/core/injection.h"
#include "metatags/window/metacreator.h"
#include "platform/atomicfile.h"
#include "platform/gui/colormemo.h"
#include "platform/gui/memolines.h"
#include "platform/gui/messages.h"
#include "platform/text.h"
#include "sites/linefile.h"

namespace {

const QString kDocumentFilter =
    QStringLiteral("HTML Documents (html,htm)|*.htm*|(shtml,shtm)|*.shtm*|All files (*.*)|*.*");
const QString kNotice = QStringLiteral("Information");

// An exclusive radio button can only be cleared with its group rule off;
// its handler does not run for that.
void uncheck(QRadioButton *button) {
  const QSignalBlocker quiet(button);
  button->setAutoExclusive(false);
  button->setChecked(false);
  button->setAutoExclusive(true);
}

}  // namespace

void TMeta_Creator::SelectDocClick(bool checked) {
  uncheck(OnlineDoc);
  uncheck(LoadDoc);
  OnlineDoc->setEnabled(checked);
  LoadDoc->setEnabled(checked);
  if (!checked) {
    urllist->setEnabled(false);
    FileDoc->setEnabled(false);
  }
}

void TMeta_Creator::OnlineDocClick() {
  urllist->setEnabled(true);
  FileDoc->setEnabled(false);
}

void TMeta_Creator::LoadDocClick() {
  urllist->setEnabled(false);
  FileDoc->setEnabled(true);
}

void TMeta_Creator::showDocument(const QByteArray &bytes) { setMemoLines(SourceBox, documentLines(bytes)); }

void TMeta_Creator::FileDocClick() {
  const QString file =
      messages::openFileName(QStringLiteral("Open"), Path2->text() + QStringLiteral("/data/html"), kDocumentFilter);
  if (file.isEmpty()) return;
  showDocument(readWholeFile(file));
}

// A refused start leaves a running fetch alone, so the buttons show that
// fetch again.
void TMeta_Creator::GetUrl() {
  Abort->setEnabled(true);
  FileSave->setEnabled(false);
  try {
    Fetch->start(urllist->text());
  } catch (const EHttpException &e) {
    InfoLabel->setText(QStringLiteral("Status: Failed : ") + QString::number(e.status()) + u' ' + e.message());
    showFetchState();
    return;
  }
  InfoLabel->setText(QStringLiteral("Status: Received ") + QString::number(Fetch->receivedBytes()) +
                     QStringLiteral(" bytes"));
}

void TMeta_Creator::showFetchState() {
  Abort->setEnabled(Fetch->running());
  FileSave->setEnabled(!Fetch->running());
}

// Whatever arrived, an error page too, is shown and gets the block; the
// status line says how the fetch ended.
void TMeta_Creator::documentFetched(const QByteArray &body, const QString &status) {
  Label11->setText(status);
  showDocument(body);
  showFetchState();
  Buildtags();
}

void TMeta_Creator::AbortClick() { Fetch->abort(); }

void TMeta_Creator::Buildtags() {
  const QStringList block = memoLines(Memo2);
  if (block.isEmpty()) {
    messages::information(QStringLiteral("You need to make some meta tags First."), kNotice);
    return;
  }
  const std::optional<QStringList> injected = injectTagBlock(memoLines(SourceBox), block, LanguageCk->isChecked());
  if (!injected) {
    messages::information(QStringLiteral("You must have a missing or incorrect <head> or </head> Tag."), kNotice);
    return;
  }
  setMemoLines(SourceBox, *injected);
}

void TMeta_Creator::FileSaveClick() {
  const QStringList lines = memoLines(SourceBox);
  if (const QString c = text::firstUnencodable(lines.join(u'\n')); !c.isEmpty()) {
    messages::warning(QStringLiteral("The document can not hold the character \"%1\".").arg(c),
                      QStringLiteral("Invalid Text"));
    return;
  }
  const QString file = messages::saveFileName(QStringLiteral("Save As"), Path2->text() + QStringLiteral("/data/html"),
                                              kDocumentFilter, QString(), QStringLiteral("htm"));
  if (file.isEmpty()) return;
  writeFileAtomically(file, documentBytes(lines));
}
