// The session editor and the submission queue of the workbench window,
// driven through its controls in a throw-away application directory.

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <memory>
#include <unistd.h>

#include "inifile.h"
#include "mainwindow.h"
#include "scriptedanswerer.h"
#include "sessionindex.h"
#include "sessionrecord.h"
#include "tempappdir.h"

namespace {

// The record's keys in the order a save writes them, as the file shows them.
const QStringList kKeys = {"url",     "title", "email", "description", "catagory", "name",  "last",
                           "company", "address1", "address2", "country", "city", "state", "phone",
                           "fax",     "zip",   "key1",  "key2",  "key3",  "key4",  "key5",  "key6",
                           "key7",    "key8",  "key9",  "key10", "key11", "key12", "key13", "key14",
                           "key15",   "key16"};

const QString kCharWarning = "Char not allowd: Sorry you can not use that char!";
const QString kSpamQuestion =
    "Spam Warning!: Warning!!.\n Submitting large batches can be concidered spaming\n\"Tip: Try spacing out your "
    "submission in smaller batches.\"\n Do you wish to continue adding sessions  ?";
const QString kDuplicateQuestion =
    "Duplicate Session Name: Session name already exists.\n Do you wish to add the same url  ?\n\" Tip  Duplicate "
    "submissions\n will often get rejected.\"";
const QString kModifyQuestion = "Modify Session Name: Session name already exists.\nDo you wish to modify it  ?";

// The window, opened on the directory; the boxes of its start-up are dropped.
std::unique_ptr<TOakhorn_FFA> openWindow(const TempAppDir &dir, ScriptedAnswerer &answers) {
  const QString before = QDir::currentPath();
  QDir::setCurrent(dir.path());
  auto w = std::make_unique<TOakhorn_FFA>();
  QDir::setCurrent(before);
  answers.clear();
  return w;
}

// Saved sessions whose records hold a url and a city derived from the name.
void saveSessions(const TempAppDir &dir, const QStringList &names) {
  TIniFile index(dir.filePath("data/session/session.mvd"));
  sessionindex::write(index, names);
  for (const QString &n : names) {
    SessionRecord record;
    record.name = n;
    record[SessionKey::url] = "http://" + n;
    record[SessionKey::city] = n + " city";
    TIniFile file(SessionRecord::filePath(dir.path(), n));
    record.write(file);
  }
}

QStringList texts(const QListWidget *list) {
  QStringList out;
  for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
  return out;
}

// Each key with the control that shows it; the category is the combo box.
QList<std::pair<QString, QLineEdit *>> keyedEdits(TOakhorn_FFA *w) {
  QList<std::pair<QString, QLineEdit *>> out = {
      {"url", w->urllist},     {"title", w->title},   {"email", w->email},
      {"description", w->Description},                {"name", w->name},
      {"last", w->LastN},      {"company", w->Company}, {"address1", w->Address1},
      {"address2", w->Address2}, {"country", w->Country}, {"city", w->City},
      {"state", w->State},     {"phone", w->Phone},   {"fax", w->Fax},
      {"zip", w->Zip}};
  for (int i = 0; i < 16; ++i) out.append({QString("key%1").arg(i + 1), w->Key[i]});
  return out;
}

QList<QLineEdit *> contactEdits(TOakhorn_FFA *w) {
  return {w->email, w->name,  w->LastN, w->Company, w->Address1, w->Address2,
          w->City,  w->State, w->Phone, w->Fax,     w->Zip,      w->Country};
}

QList<QLineEdit *> pageEdits(TOakhorn_FFA *w) {
  QList<QLineEdit *> out = {w->urllist, w->title, w->Description};
  for (QLineEdit *k : w->Key) out << k;
  return out;
}

void fillEditor(TOakhorn_FFA *w) {
  for (auto &[key, edit] : keyedEdits(w)) edit->setText(key + " value");
  w->catagory->setCurrentText("Typed By Hand");
}

// Selects the rows; the first becomes the current (focused) entry.
void select(QListWidget *list, const QList<int> &rows) {
  list->clearSelection();
  list->setCurrentRow(rows.first(), QItemSelectionModel::Select);
  for (int r : rows) list->item(r)->setSelected(true);
}

}  // namespace

class TestSessionWindow : public QObject {
  Q_OBJECT
 private slots:
  void startupListsSavedSessionsAndBuildsTheEditor() {
    TempAppDir dir;
    saveSessions(dir, {"beta", "alpha", "two words"});
    ScriptedAnswerer answers;
    auto w = openWindow(dir, answers);
    QCOMPARE(texts(w->SesList), QStringList({"beta", "alpha", "two words"}));
    QCOMPARE(texts(w->SesList2), QStringList({"beta", "alpha", "two words"}));
    QCOMPARE(w->SubList->count(), 0);
    QCOMPARE(w->PageControl1->currentWidget(), w->TabSheet1);

    QCOMPARE(w->catagory->count(), 31);
    QCOMPARE(w->catagory->itemText(0), "Miscellaneous");
    QCOMPARE(w->catagory->itemText(17), "Miscellaneous");
    QCOMPARE(w->catagory->itemText(30), "Web_Stuff");
    QVERIFY(w->catagory->isEditable());

    // Limits bind typing only.
    w->title->setFocus();
    QTest::keyClicks(w->title, QString(70, 'x'));
    QCOMPARE(w->title->text().size(), 60);
    QTest::keyClicks(w->Session_Name, QString(200, 'n'));
    QCOMPARE(w->Session_Name->text().size(), 200);
    w->urllist->setText(QString(130, 'u'));
    QCOMPARE(w->urllist->text().size(), 130);
    // Nor does any edit cut a long text set in code.
    for (QLineEdit *edit : {w->Description, w->Key[0], w->Session_Name}) {
      edit->setText(QString(40000, 'd'));
      QCOMPARE(edit->text().size(), 40000);
    }
  }

  void addEditSavesEveryFieldAndSelectionShowsIt() {
    TempAppDir dir;
    ScriptedAnswerer answers;
    auto w = openWindow(dir, answers);
    w->Session_Name->setText("My Site");
    fillEditor(w.get());
    const QString longTitle = "a=b [x] ; \"q\"  " + QString(80, 't') + "  ";
    w->title->setText(longTitle);
    w->SiteAdd->click();
    QCOMPARE(answers.shown(), QStringList());

    const TIniFile file(dir.filePath("data/session/My Site.mvd"));
    QCOMPARE(file.ReadSection("My Site"), kKeys);
    for (const auto &[key, edit] : keyedEdits(w.get())) QCOMPARE(file.ReadString("My Site", key, "?"), edit->text());
    QCOMPARE(file.ReadString("My Site", "title", ""), longTitle);
    QCOMPARE(file.ReadString("My Site", "catagory", ""), "Typed By Hand");
    QCOMPARE(texts(w->SesList), QStringList{"My Site"});
    QCOMPARE(texts(w->SesList2), QStringList{"My Site"});
    QCOMPARE(dir.readFile("data/session/session.mvd"), QByteArray("[Session]\r\nCount=0\r\n[List]\r\n0=My Site\r\n"));

    w->SiteClear->click();
    w->Session_Name->setText("other");
    w->SesList->setCurrentRow(0);
    QCOMPARE(w->PageControl1->currentWidget(), w->TabSheet2);
    QCOMPARE(w->Session_Name->text(), "My Site");
    for (const auto &[key, edit] : keyedEdits(w.get()))
      QCOMPARE(edit->text(), key == "title" ? longTitle : key + " value");
    QCOMPARE(w->catagory->currentText(), "Typed By Hand");
    QCOMPARE(answers.shown(), QStringList());
  }

  void addEditRefusals_data() {
    QTest::addColumn<QString>("sessionName");
    QTest::addColumn<QString>("refusal");
    const QString reserved = "Invalid Session Name: Sorry that name is being used by this program";
    QTest::newRow("list") << "list" << reserved;
    QTest::newRow("Session") << "Session" << reserved;
    QTest::newRow("SESSION") << "SESSION" << reserved;
    QTest::newRow("slash") << "a/b" << kCharWarning;
    QTest::newRow("backslash") << "a\\b" << kCharWarning;
    QTest::newRow("tab") << "a\tb" << kCharWarning;
    QTest::newRow("empty") << "" << "No Session Name: You have no Session_Name to save.";
    QTest::newRow("begins with list") << "Listing" << "";
    QTest::newRow("session and a blank") << "Session " << "";
  }
  void addEditRefusals() {
    QFETCH(QString, sessionName);
    QFETCH(QString, refusal);
    TempAppDir dir;
    ScriptedAnswerer answers;
    auto w = openWindow(dir, answers);
    w->Session_Name->setText(sessionName);
    answers.clear();
    w->SiteAdd->click();
    if (!refusal.isEmpty()) {
      QCOMPARE(answers.shown(), QStringList{refusal});
      QCOMPARE(dir.entries("data/session"), QStringList());
      QCOMPARE(w->SesList->count(), 0);
      return;
    }
    // A save with every field empty writes all 32 keys, each empty.
    QCOMPARE(answers.shown(), QStringList());
    QByteArray expected = "[" + sessionName.toLatin1() + "]\r\n";
    for (const QString &k : kKeys) expected += k.toLatin1() + "=\r\n";
    QCOMPARE(dir.readFile("data/session/" + sessionName + ".mvd"), expected);
    QCOMPARE(texts(w->SesList), QStringList{sessionName});
  }

  void nameChangeWarnsOnEveryChange() {
    TempAppDir dir;
    ScriptedAnswerer answers;
    auto w = openWindow(dir, answers);
    w->Session_Name->setText("a/b");
    w->Session_Name->setText("a/bc");
    w->Session_Name->setText("abc");
    QCOMPARE(answers.shown(), QStringList({kCharWarning, kCharWarning}));
    answers.clear();
    QTest::keyClicks(w->Session_Name, "\\x");
    QCOMPARE(answers.shown(), QStringList({kCharWarning, kCharWarning}));
    QCOMPARE(w->Session_Name->text(), "abc\\x");
  }

  void modifyReplacesInPlaceAndKeepsOrder() {
    TempAppDir dir;
    ScriptedAnswerer answers;
    auto w = openWindow(dir, answers);
    for (const QString n : {"a", "b", "c"}) {
      w->Session_Name->setText(n);
      w->Address2->setText(n + " street");
      w->SiteAdd->click();
    }
    const QByteArray index = dir.readFile("data/session/session.mvd");
    QCOMPARE(index, QByteArray("[Session]\r\nCount=2\r\n[List]\r\n0=a\r\n1=b\r\n2=c\r\n"));
    const QByteArray before = dir.readFile("data/session/b.mvd");

    w->Session_Name->setText("b");
    w->Address2->setText("new street");
    answers.clear();
    answers.answerNo();
    w->SiteAdd->click();
    QCOMPARE(answers.shown(), QStringList{kModifyQuestion});
    QCOMPARE(dir.readFile("data/session/b.mvd"), before);

    answers.clear();
    answers.answerYes();
    w->SiteAdd->click();
    QCOMPARE(answers.shown(), QStringList{kModifyQuestion});
    QByteArray expected = before;
    expected.replace("address2=b street", "address2=new street");
    QCOMPARE(dir.readFile("data/session/b.mvd"), expected);
    QCOMPARE(texts(w->SesList), QStringList({"a", "b", "c"}));
    QCOMPARE(texts(w->SesList2), QStringList({"a", "b", "c"}));
    QCOMPARE(dir.readFile("data/session/session.mvd"), index);

    // Names are compared with case: "B" is a new session.
    answers.clear();
    w->Session_Name->setText("B");
    w->SiteAdd->click();
    QCOMPARE(answers.shown(), QStringList());
    QCOMPARE(texts(w->SesList), QStringList({"a", "b", "c", "B"}));
  }

  // An index that exists but cannot be read is told at start-up and at
  // Add/Edit, and never written over with the one new name.
  void unreadableIndexIsToldAndKept() {
    TempAppDir dir;
    const QString index = dir.filePath("data/session/session.mvd");
    QCOMPARE(::symlink("session.mvd", QFile::encodeName(index).constData()), 0);
    const QString message = "Cannot open file \"" + index + "\". Too many levels of symbolic links";
    const auto texts = [](const ScriptedAnswerer &answers) {
      QStringList out;
      for (const messages::ShownBox &box : answers.boxes()) out << box.text;
      return out;
    };
    ScriptedAnswerer answers;
    const QString before = QDir::currentPath();
    QDir::setCurrent(dir.path());
    auto w = std::make_unique<TOakhorn_FFA>();
    QDir::setCurrent(before);
    QVERIFY(texts(answers).contains(message));
    answers.clear();

    w->Session_Name->setText("x");
    w->SiteAdd->click();
    QCOMPARE(texts(answers), QStringList{message});
    QVERIFY(QFileInfo(index).isSymLink());
    QCOMPARE(dir.entries("data/session"), QStringList{"session.mvd"});
    QCOMPARE(w->SesList->count(), 0);
  }

  void missingSessionFolderListsNothing() {
    TempAppDir dir;
    QVERIFY(QDir(dir.filePath("data/session")).removeRecursively());
    ScriptedAnswerer answers;
    auto w = openWindow(dir, answers);
    w->Session_Name->setText("x");
    w->SiteAdd->click();
    QCOMPARE(answers.boxes().size(), 1);
    QCOMPARE(answers.boxes()[0].kind, messages::BoxKind::Error);
    QCOMPARE(answers.boxes()[0].text,
             "Unable to write to " + dir.path() + "/data/session/x.mvd: No such file or directory");
    QCOMPARE(w->SesList->count(), 0);
    QCOMPARE(w->SesList2->count(), 0);
    QVERIFY(!QDir(dir.filePath("data/session")).exists());
  }

  void deleteSelectsAndShowsTheNeighbour_data() {
    QTest::addColumn<QStringList>("saved");
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<QString>("shown");
    QTest::newRow("last") << QStringList{"a", "b", "c"} << 2 << QStringList{"a", "b"} << "b";
    QTest::newRow("middle") << QStringList{"a", "b", "c"} << 1 << QStringList{"a", "c"} << "c";
    QTest::newRow("only") << QStringList{"a"} << 0 << QStringList{} << "";
  }
  void deleteSelectsAndShowsTheNeighbour() {
    QFETCH(QStringList, saved);
    QFETCH(int, row);
    QFETCH(QStringList, left);
    QFETCH(QString, shown);
    TempAppDir dir;
    saveSessions(dir, saved);
    // Count is no reader's business: an emptied index keeps what it held.
    TIniFile(dir.filePath("data/session/session.mvd")).WriteString("Session", "Count", "7");
    ScriptedAnswerer answers;
    auto w = openWindow(dir, answers);
    const QString deleted = saved.at(row);
    w->SesList->setCurrentRow(row);
    fillEditor(w.get());

    w->SiteDel->click();
    QCOMPARE(answers.shown(), QStringList());
    QVERIFY(!QFile::exists(dir.filePath("data/session/" + deleted + ".mvd")));
    QCOMPARE(texts(w->SesList), left);
    QCOMPARE(texts(w->SesList2), left);
    QCOMPARE(sessionindex::read(TIniFile(dir.filePath("data/session/session.mvd"))), left);
    for (QLineEdit *edit : contactEdits(w.get())) {
      if (edit != w->City) QCOMPARE(edit->text(), QString());
    }
    for (QLineEdit *edit : pageEdits(w.get())) {
      if (edit != w->urllist) QCOMPARE(edit->text(), QString());
    }
    QCOMPARE(w->catagory->currentText(), QString());
    if (left.isEmpty()) {
      QCOMPARE(dir.readFile("data/session/session.mvd"), QByteArray("[Session]\r\nCount=7\r\n"));
      QCOMPARE(w->Session_Name->text(), deleted);
      QCOMPARE(w->City->text(), QString());
      QCOMPARE(w->urllist->text(), QString());
    } else {
      QCOMPARE(w->SesList->currentItem()->text(), shown);
      QVERIFY(w->SesList->currentItem()->isSelected());
      QCOMPARE(w->Session_Name->text(), shown);
      QCOMPARE(w->City->text(), shown + " city");
      QCOMPARE(w->urllist->text(), "http://" + shown);
    }
  }

  void deleteStaysInsideTheSessionFolder() {
    TempAppDir dir;
    dir.writeFile("data/session/session.mvd", "[List]\r\n0=../victim\r\n");
    dir.writeFile("data/victim.mvd", "keep");
    ScriptedAnswerer answers;
    auto w = openWindow(dir, answers);
    w->SesList->setCurrentRow(0);
    w->SiteDel->click();
    QCOMPARE(w->SesList->count(), 0);
    QCOMPARE(dir.readFile("data/victim.mvd"), QByteArray("keep"));
  }

  void nothingSelectedIsRefused() {
    TempAppDir dir;
    saveSessions(dir, {"a"});
    ScriptedAnswerer answers;
    auto w = openWindow(dir, answers);
    w->SubList->addItem("a");
    w->SiteDel->click();
    w->SpeedButton3->click();
    w->SpeedButton4->click();
    QCOMPARE(answers.shown(), QStringList({"No Item: You have not selected an item to Delete",
                                           "No Item: You have not selected an item to Transfer",
                                           "No Item: You have not selected an item to Remove"}));
    QCOMPARE(texts(w->SesList), QStringList{"a"});
    QCOMPARE(texts(w->SubList), QStringList{"a"});
    QVERIFY(QFile::exists(dir.filePath("data/session/a.mvd")));
  }

  void clearKeepsContactFieldsForTheSpider_data() {
    QTest::addColumn<bool>("fromSpider");
    QTest::newRow("Clear button") << false;
    QTest::newRow("spider's Get button") << true;
  }
  void clearKeepsContactFieldsForTheSpider() {
    QFETCH(bool, fromSpider);
    TempAppDir dir;
    ScriptedAnswerer answers;
    auto w = openWindow(dir, answers);
    w->Session_Name->setText("kept");
    fillEditor(w.get());
    if (fromSpider)
      w->SiteClearClick(w->MapButton);
    else
      w->SiteClear->click();
    for (QLineEdit *edit : pageEdits(w.get())) QCOMPARE(edit->text(), QString());
    for (QLineEdit *edit : contactEdits(w.get())) QCOMPARE(edit->text().isEmpty(), !fromSpider);
    QCOMPARE(w->catagory->currentText(), fromSpider ? "Typed By Hand" : "");
    QCOMPARE(w->Session_Name->text(), "kept");
    QCOMPARE(w->MapButton->text(), "Get");
  }

  void queueSpamThresholds_data() {
    QTest::addColumn<int>("queued");
    QTest::addColumn<int>("selected");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<bool>("asks");
    QTest::addColumn<int>("after");
    QTest::newRow("50 queued + 1") << 50 << 1 << false << false << 51;
    QTest::newRow("51 queued + 1, No") << 51 << 1 << false << true << 51;
    QTest::newRow("51 queued + 1, Yes") << 51 << 1 << true << true << 52;
    QTest::newRow("50 selected") << 0 << 50 << false << false << 50;
    QTest::newRow("51 selected, No") << 0 << 51 << false << true << 0;
  }
  void queueSpamThresholds() {
    QFETCH(int, queued);
    QFETCH(int, selected);
    QFETCH(bool, yes);
    QFETCH(bool, asks);
    QFETCH(int, after);
    TempAppDir dir;
    ScriptedAnswerer answers;
    auto w = openWindow(dir, answers);
    for (int i = 0; i < 60; ++i) w->SesList2->addItem(QString("s%1").arg(i));
    for (int i = 0; i < queued; ++i) w->SubList->addItem(QString("q%1").arg(i));
    QList<int> rows;
    for (int i = 0; i < selected; ++i) rows << i;
    select(w->SesList2, rows);
    if (yes) answers.answerYes();
    w->SpeedButton3->click();
    QCOMPARE(answers.shown(), asks ? QStringList{kSpamQuestion} : QStringList());
    QCOMPARE(w->SubList->count(), after);
    if (after > queued) QCOMPARE(w->SubList->item(after - 1)->text(), QString("s%1").arg(selected - 1));
    QCOMPARE(w->SesList2->selectedItems().size(), selected);
  }

  void queueAsksOncePerQueuedCopyAndKeepsListOrder() {
    TempAppDir dir;
    ScriptedAnswerer answers;
    auto w = openWindow(dir, answers);
    w->SesList2->addItems({"a", "b", "c"});
    w->SubList->addItems({"c", "x", "c"});
    // "a" selected first, then "c" clicked: "c" is the entry checked for copies.
    select(w->SesList2, {0});
    w->SesList2->setCurrentRow(2, QItemSelectionModel::Select);

    answers.answerYes();
    answers.answerNo();
    w->SpeedButton3->click();
    QCOMPARE(answers.shown(), QStringList({kDuplicateQuestion, kDuplicateQuestion}));
    QCOMPARE(texts(w->SubList), QStringList({"c", "x", "c"}));

    answers.clear();
    answers.answerYes();
    answers.answerYes();
    w->SpeedButton3->click();
    QCOMPARE(answers.shown(), QStringList({kDuplicateQuestion, kDuplicateQuestion}));
    QCOMPARE(texts(w->SubList), QStringList({"c", "x", "c", "a", "c"}));
  }

  void queueRemovesANonContiguousSelection() {
    TempAppDir dir;
    ScriptedAnswerer answers;
    auto w = openWindow(dir, answers);
    w->SubList->addItems({"a", "b", "c", "d", "a"});
    select(w->SubList, {1, 3, 4});
    w->SpeedButton4->click();
    QCOMPARE(answers.shown(), QStringList());
    QCOMPARE(texts(w->SubList), QStringList({"a", "c"}));
  }

  void openReadsTheSelectedSessionFromTheChosenFile() {
    TempAppDir dir;
    saveSessions(dir, {"a"});
    dir.writeFile("elsewhere/other.mvd", "[other]\r\nurl=wrong\r\n[a]\r\nurl=right\r\ntitle=T\r\n");
    ScriptedAnswerer answers;
    auto w = openWindow(dir, answers);
    w->SiteOpenClick();
    QCOMPARE(answers.boxes().size(), 0);  // nothing selected: no dialog

    w->SesList->setCurrentRow(0);
    w->PageControl1->setCurrentWidget(w->TabSheet1);
    w->Session_Name->setText("typed");
    answers.cancelDialog();
    w->SiteOpenClick();
    QCOMPARE(w->Session_Name->text(), "typed");
    QCOMPARE(w->urllist->text(), "http://a");

    answers.clear();
    answers.chooseFile(dir.filePath("elsewhere/other.mvd"));
    w->SiteOpenClick();
    QCOMPARE(answers.boxes().size(), 1);
    QCOMPARE(answers.boxes()[0].folder, dir.path() + "/data/custom/");
    QCOMPARE(w->Session_Name->text(), "a");
    QCOMPARE(w->urllist->text(), "right");
    QCOMPARE(w->title->text(), "T");
    QCOMPARE(w->City->text(), QString());
    QCOMPARE(w->PageControl1->currentWidget(), w->TabSheet1);
  }
};

QTEST_MAIN(TestSessionWindow)
#include "test_sessionwindow.moc"
