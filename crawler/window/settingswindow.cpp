#include "crawler/window/settingswindow.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "platform/gui/errorsink.h"
#include "platform/gui/memolines.h"
#include "platform/gui/messages.h"
#include "platform/gui/onscreen.h"
#include "platform/regularfile.h"
#include "platform/text.h"
#include "recorddb/view/memotext.h"
#include "recorddb/view/rdbview.h"
#include "workbench/workbenchlink.h"

namespace {

const QString kDefaultSet = QStringLiteral("default");

}  // namespace

TCustomQ::TCustomQ(WorkbenchLink &link, CrawlerWindowLink &crawler, QWidget *parent)
    : QWidget(parent, Qt::Window), link_(link), crawler_(crawler) {
  setObjectName(QStringLiteral("CustomQ"));
  setWindowTitle(QStringLiteral("Crawler/Search Engine Custom Settings"));
  CRDB1 = new rdb::TRDBView(this);
  CRDB1->setObjectName(QStringLiteral("CRDB1"));
  createControls();
  // The file on disk changes only at Save and Delete, which write it at once.
  CRDB1->SetSaveOnClose(false);
  // Every Save closes the file, and a changed set is appended to it: the
  // sets' old versions are left out once they are the larger part.
  CRDB1->SetCompactOnClose(true);
  CRDB1->OnKey = [this](rdb::TRDB &, rdb::TKey &key) { CRDB1Key(key); };
  CRDB1->SetPanel(Panel2);

  connectGuarded(Button1, &QPushButton::clicked, this, &TCustomQ::Button1Click);
  connectGuarded(Button3, &QPushButton::clicked, this, &TCustomQ::Button3Click);
  connectGuarded(Button2, &QPushButton::clicked, this, &TCustomQ::Button2Click);
  connectGuarded(Button6, &QPushButton::clicked, this, &TCustomQ::Button6Click);
  connectGuarded(Button5, &QPushButton::clicked, this, &TCustomQ::Button5Click);
  connectGuarded(Button4, &QPushButton::clicked, this, &TCustomQ::Button4Click);
  // Only a name the user chooses loads a set, not one typed or set here.
  connectGuarded(CkeyList, &QComboBox::activated, this, &TCustomQ::CkeyListClick);
  connectGuarded(Terms1, &QPlainTextEdit::textChanged, this, &TCustomQ::Terms1Change);
  connectGuarded(Terms2, &QPlainTextEdit::textChanged, this, &TCustomQ::Terms2Change);
  connectGuarded(Bonus1, &QPlainTextEdit::textChanged, this, &TCustomQ::Bonus1Change);
  connectGuarded(Bonus2, &QPlainTextEdit::textChanged, this, &TCustomQ::Bonus2Change);
  FormCreate();
}

void TCustomQ::FormCreate() { setWindowIcon(link_.appIcon()); }

KeywordLists TCustomQ::keywordLists() const {
  return {memoLines(Terms1), memoLines(Terms2), memoLines(Bonus1), memoLines(Bonus2)};
}

qint64 TCustomQ::searchStringCount() const { return ::searchStringCount(keywordLists()); }

void TCustomQ::showStringCount() { Label5->setText(QString::number(searchStringCount())); }

rdb::TKey TCustomQ::typedKey() const { return text::toBytes(CkeyList->currentText().left(255)).toStdString(); }

void TCustomQ::listNames() {
  std::vector<std::string> keys;
  CRDB1->ListKeys(keys);
  const QString text = CkeyList->currentText();
  CkeyList->clear();
  for (const std::string &key : keys) CkeyList->addItem(text::fromBytes(QByteArray::fromStdString(key)));
  CkeyList->setCurrentIndex(-1);
  CkeyList->setEditText(text);
}

// Selecting an index Qt has no entry for would empty the text.
void TCustomQ::selectCurrentSet() {
  if (CRDB1->ItemIndex() < CkeyList->count()) CkeyList->setCurrentIndex(CRDB1->ItemIndex());
}

// The engine writes its file only when it closes it; closing and opening
// again puts the saved index on disk.
void TCustomQ::saveFile() {
  unwritten_ = true;
  CRDB1->SaveIndex();
  const std::string fileName = CRDB1->FileName();
  CRDB1->SetFileName(std::string());
  CRDB1->SetFileName(fileName);
  unwritten_ = false;
}

// The engine writes the whole file again whenever it closes it. Save and
// Delete have written every change already, so the file is closed as it
// is; only changes whose write failed are tried once more.
TCustomQ::~TCustomQ() {
  if (!CRDB1->FileAssigned() || unwritten_) return;
  try {
    CRDB1->SetReadOnly(true);
  } catch (const std::exception &) {
    // Busy: the close writes the file as it always did.
  }
}

QString TCustomQ::unstorableText() const {
  const std::pair<const char *, QString> texts[] = {
      {"Custom List", CkeyList->currentText()},
      {"Load Max Size: Kb", Ckb->text()},
      {"Time out: sec", Csec->text()},
      {"Extract Urls Containing", memoText(*Memo3)},
      {"Ignore Urls Containing", memoText(*Memo1)},
      {"String #:", Cstring->text()},
      {"And 3 Keywords", memoText(*Bonus2)},
      {"And 2 Keywords", memoText(*Bonus1)},
      {"And 1 Keywords", memoText(*Terms2)},
      {"Boolean Keywords Main", memoText(*Terms1)},
  };
  for (const auto &[label, value] : texts) {
    if (value.contains(QChar(u'\0')))
      return QStringLiteral("The text of \"%1\" can not hold a NUL character.").arg(QLatin1String(label));
    if (const QString c = text::firstUnencodable(value); !c.isEmpty())
      return QStringLiteral("The text of \"%1\" can not hold the character \"%2\".").arg(QLatin1String(label), c);
  }
  return {};
}

// --- Handlers ---

void TCustomQ::openSettingsFile(const QString &fileName) {
  // Only a regular file is opened: the engine would wait for ever on a FIFO
  // and fail to create a file through a link to nothing.
  checkRegularOrMissing(fileName);
  CRDB1->SetFileName(QFile::encodeName(fileName).toStdString());
  if (CRDB1->FindKey(kDefaultSet.toStdString())) CRDB1->Refresh();
  listNames();
  selectCurrentSet();
}

void TCustomQ::showSettings() {
  showOnScreen(this, QSize(860, 520), link_.mainWindow());
  showStringCount();
  Label5->repaint();
}

CrawlerSettings TCustomQ::crawlerSettings() const {
  CrawlerSettings settings;
  settings.keywords = keywordLists();
  settings.extract = memoLines(Memo3);
  settings.ignore = memoLines(Memo1);
  settings.Ckb = Ckb->text();
  settings.Csec = Csec->text();
  settings.Cstring = Cstring->text();
  return settings;
}

void TCustomQ::CRDB1Key(rdb::TKey &key) { key = typedKey(); }

// What the panel showed is kept, so Cancel can show it again.
void TCustomQ::Button1Click() {
  beforeNew_ = shownValues();
  CRDB1->Insert();
  CkeyList->clearEditText();
}

TCustomQ::ShownValues TCustomQ::shownValues() const {
  ShownValues shown{CkeyList->currentText(), {}};
  for (const QLineEdit *edit : {Ckb, Csec, Cstring}) shown.texts << edit->text();
  for (const QPlainTextEdit *memo : {Memo3, Memo1, Bonus2, Bonus1, Terms2, Terms1}) shown.texts << memoText(*memo);
  return shown;
}

void TCustomQ::showValues(const ShownValues &shown) {
  QStringList texts = shown.texts;
  for (QLineEdit *edit : {Ckb, Csec, Cstring}) edit->setText(texts.takeFirst());
  for (QPlainTextEdit *memo : {Memo3, Memo1, Bonus2, Bonus1, Terms2, Terms1}) setMemoText(*memo, texts.takeFirst());
  CkeyList->setEditText(shown.name);
}

// A file without sets has nothing to edit: the values shown become a new
// set, which Save then adds.
void TCustomQ::Button3Click() {
  if (CRDB1->Count() > 0) {
    CRDB1->Edit();
    return;
  }
  const ShownValues shown = shownValues();
  beforeNew_ = shown;
  CRDB1->Insert();
  showValues(shown);
}

// Cancel after New shows again what New emptied; after Edit the engine
// shows the stored set.
void TCustomQ::Button6Click() {
  const bool inserting = CRDB1->Inserting();
  CRDB1->Cancel();
  if (inserting && beforeNew_) showValues(*beforeNew_);
  beforeNew_.reset();
}

// A deletion is written at once, so the set does not come back with the
// next start.
void TCustomQ::Button5Click() {
  CRDB1->Delete();
  const rdb::TKey current = CRDB1->Key();
  saveFile();
  if (!current.empty() && CRDB1->FindKey(current)) CRDB1->Refresh();
  listNames();
  selectCurrentSet();
}

void TCustomQ::Button2Click() {
  const QString name = CkeyList->currentText();
  if (name == kDefaultSet &&
      !messages::question(
          QStringLiteral("You are about to overwrite your default settings.\n Do you wish to continue  ?"),
          QStringLiteral("Default Overwrite WARNING!!")))
    return;
  if (name.isEmpty()) {
    messages::warning(QStringLiteral("You have not entered custom name to save in the Custom List Box"),
                      QStringLiteral("No Custom Name Entered"));
    return;
  }
  if (CRDB1->EditLook()) {
    if (const QString refusal = unstorableText(); !refusal.isEmpty()) {
      messages::warning(refusal, QStringLiteral("Invalid Text"));
      return;
    }
  }
  CRDB1->Post();
  saveFile();
  listNames();
  if (CRDB1->FindKey(typedKey())) CRDB1->Refresh();
  crawler_.setStringCounters(Cstring->text(), Label5->text());
}

void TCustomQ::Button4Click() { link_.showHelpPage(QStringLiteral("/help/settings.htm")); }

void TCustomQ::CkeyListClick() {
  if (CRDB1->FindKey(typedKey())) CRDB1->Refresh();
  showStringCount();
  Label5->repaint();
}

void TCustomQ::Terms1Change() { showStringCount(); }
void TCustomQ::Terms2Change() { showStringCount(); }
void TCustomQ::Bonus1Change() { showStringCount(); }
void TCustomQ::Bonus2Change() { showStringCount(); }
