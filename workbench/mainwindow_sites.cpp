// The workbench window's site databases: the four database choices on the
// "Step2 Session" page, "Save" on the "Engine Database" page, and the lists
// that mirror the loaded database.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>

#include "afterinput.h"
#include "categorymap.h"
#include "customdatabase.h"
#include "errorsink.h"
#include "inifile.h"
#include "mainwindow.h"
#include "messages.h"
#include "packedlist.h"

namespace {

const QString kFfaDatabase = QStringLiteral("/data/data.mvc");
const QString kEngineDatabase = QStringLiteral("/data/engines.mvc");

QStringList readPackedLines(const QString &path) {
  QStringList lines;
  LoadPackedList(path, lines, packedlist::StartKey);
  return lines;
}

}  // namespace

void TOakhorn_FFA::bindSiteHandlers() {
  // A radio button loads only when it becomes the chosen one; clicking the
  // chosen one again reloads nothing.
  const auto whenChosen = [this](void (TOakhorn_FFA::*load)()) {
    return [this, load](bool chosen) {
      if (chosen) (this->*load)();
    };
  };
  connectGuarded(Oakhorn, &QRadioButton::toggled, this, whenChosen(&TOakhorn_FFA::OakhornClick));
  connectGuarded(Custom, &QRadioButton::toggled, this, whenChosen(&TOakhorn_FFA::OakhornClick));
  connectGuarded(EngineCk, &QRadioButton::toggled, this, whenChosen(&TOakhorn_FFA::EngineCkClick));
  connectGuarded(RadioButton1, &QRadioButton::toggled, this, whenChosen(&TOakhorn_FFA::RadioButton1Click));
  // The release toggles the button first (the FFA load), then the dialog
  // opens; a release over the chosen button opens it too.
  afterInput(Custom, QEvent::MouseButtonRelease, [this](QEvent *event) -> std::function<void()> {
    if (!Custom->rect().contains(static_cast<QMouseEvent *>(event)->position().toPoint())) return {};
    return [this] { guard([&] { CustomMouseUp(); }); };
  });
  connectGuarded(BitBtn4, &QPushButton::clicked, this, &TOakhorn_FFA::BitBtn4Click);
}

// The database, its path and its kind change together and only once the file
// was read whole, so "Save" never writes to a file other than the one shown.
void TOakhorn_FFA::loadSiteDatabase(const QString &path, DatabaseKind kind) {
  const QStringList lines = kind == DatabaseKind::Packed ? readPackedLines(path) : readCustomDatabase(path);
  SiteDatabase.assign(lines);
  loadedKind_ = kind;
  Loaded->setText(path);
  fillNameLists();
}

void TOakhorn_FFA::fillNameLists() {
  const QStringList names = SiteDatabase.names();
  KeyList->clear();
  ListBox2->clear();
  KeyList->addItems(names);
  ListBox2->addItems(names);
}

void TOakhorn_FFA::showFirstSite() {
  ClearSiteEditor();
  if (KeyList->count() == 0) return;
  selectSite(0);
  ShowSelectedSite();
}

// The box keeps the text it shows while its list is replaced.
void TOakhorn_FFA::refreshCategoryLists() {
  const QString shown = Cat_Type->currentText();
  Cat_Type->clear();
  Cat_Type->addItems(categorymap::categoryTypes(*CategoryMap));
  Cat_Type->setEditText(shown);
  fillCategoryList(shown);
}

void TOakhorn_FFA::fillCategoryList(const QString &type) {
  Cat_List->clear();
  Cat_List->addItems(categorymap::typeCategories(*CategoryMap, type));
}

void TOakhorn_FFA::BatchClick() { Bcount->setText(QString::number(KeyList->count())); }

void TOakhorn_FFA::OakhornClick() {
  Batch->setChecked(true);
  loadSiteDatabase(AppPath + kFfaDatabase, DatabaseKind::Packed);
  showFirstSite();
  refreshCategoryLists();
  BatchClick();
}

void TOakhorn_FFA::CustomMouseUp() {
  const QString path = messages::openFileName(QStringLiteral("Open"), AppPath + QStringLiteral("/data/custom/"),
                                              QStringLiteral("Database files (*.MVD)|*.MVD"),
                                              QStringLiteral("custom.mvd"));
  if (path.isEmpty()) return;
  loadSiteDatabase(path, DatabaseKind::Plain);
  showFirstSite();
  Batch->setChecked(false);
  refreshCategoryLists();
  BatchClick();
}

void TOakhorn_FFA::EngineCkClick() {
  loadSiteDatabase(AppPath + kEngineDatabase, DatabaseKind::Packed);
  Batch->setChecked(false);
  BatchClick();
}

// Both files are read before anything changes; where they hold the same line
// the search engines' copy is kept. `Loaded` keeps naming the file before.
void TOakhorn_FFA::RadioButton1Click() {
  const QStringList engines = readPackedLines(AppPath + kEngineDatabase);
  const QStringList ffa = readPackedLines(AppPath + kFfaDatabase);
  SiteDatabase.assign(engines + ffa);
  loadedKind_ = DatabaseKind::Packed;
  fillNameLists();
  Batch->setChecked(true);
  BatchClick();
}

void TOakhorn_FFA::BitBtn4Click() {
  const QString caption = QStringLiteral("Overwrite not allowed");
  if (RadioButton1->isChecked()) {
    messages::warning(QStringLiteral("Sorry you can not Save while All Engines are selected"), caption);
    return;
  }
  if (loadedKind_ == DatabaseKind::Packed) {
    messages::warning(QStringLiteral("Sorry this database is read only and can not be saved"), caption);
    return;
  }
  writeCustomDatabase(Loaded->text(), SiteDatabase.lines());
}
