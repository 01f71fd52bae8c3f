// The session editor ("Step1 Site Info") and the submission queue with its
// batch list and engine count ("Step2 Session"), driven through their
// controls in a throw-away application directory.

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <unistd.h>
#include <memory>

#include "platform/inifile.h"
#include "sites/sessionindex.h"
#include "tests/support/listtexts.h"
#include "tests/workbench/workbenchwindow.h"

namespace {

// The record's keys in the order a save writes them, as the file shows them.
const QStringList kKeys = {"url",      "title",    "email",   "description", "catagory", "name",  "last",  "company",
                           "address1", "address2", "country", "city",        "state",    "phone", "fax",   "zip",
                           "key1",     "key2",     "key3",    "key4",        "key5",     "key6",  "key7",  "key8",
                           "key9",     "key10",    "key11",   "key12",       "key13",    "key14", "key15", "key16"};

// This is the exact text shown when the session name holds a bad character, spelling included.
const QString kCharWarning = "Char not allowd: Sorry you can not use that char!";
// The rows below show this question with 51 sessions already queued or 51 selected, and never with
// 50 of either.
const QString kSpamQuestion =
    "Spam Warning!: Warning!!.\n Submitting large batches can be concidered spaming\n\"Tip: Try spacing out your "
    "submission in smaller batches.\"\n Do you wish to continue adding sessions  ?";
// This question is asked once for each copy of the name already in the queue.
const QString kDuplicateQuestion =
    "Duplicate Session Name: Session name already exists.\n Do you wish to add the same url  ?\n\" Tip  Duplicate "
    "submissions\n will often get rejected.\"";
// The batch file holds count=40 and two batch-list entries. With three sites this gives the engine
// count 43.
const QByteArray kBatchFile =
    "[count]\r\ncount=40\r\n[batchlist]\r\nhttp://pages.example/=\r\nlinkhub=\r\n[batchsites]\r\n";

const QString kModifyQuestion = "Modify Session Name: Session name already exists.\nDo you wish to modify it  ?";

// Saved sessions whose records hold a url and a city derived from the name.
void saveSessions(const TempAppDir &dir, const QStringList &names) {
  // The index is written first and then each record. The records' url and city let later checks
  // tell which record the editor shows.
  TIniFile index(dir.filePath("data/session/session.mvd"));
  sessionindex::write(index, NameList(names));
  for (const QString &n : names) {
    SessionRecord record;
    record.name = n;
    record[SessionKey::url] = "http://" + n;
    record[SessionKey::city] = n + " city";
    TIniFile file(SessionRecord::filePath(dir.path(), n));
    record.write(file);
  }
}

// Each key with the control that shows it; the category is the combo box.
QList<std::pair<QString, QLineEdit *>> keyedEdits(TOakhorn_FFA *w) {
  // The category is left out because it is a combo box, not a line edit.
  QList<std::pair<QString, QLineEdit *>> out = {{"url", w->siteInfo->urllist},
                                                {"title", w->siteInfo->title},
                                                {"email", w->siteInfo->email},
                                                {"description", w->siteInfo->Description},
                                                {"name", w->siteInfo->name},
                                                {"last", w->siteInfo->LastN},
                                                {"company", w->siteInfo->Company},
                                                {"address1", w->siteInfo->Address1},
                                                {"address2", w->siteInfo->Address2},
                                                {"country", w->siteInfo->Country},
                                                {"city", w->siteInfo->City},
                                                {"state", w->siteInfo->State},
                                                {"phone", w->siteInfo->Phone},
                                                {"fax", w->siteInfo->Fax},
                                                {"zip", w->siteInfo->Zip}};
  // Key[0] to Key[15] show key1 to key16.
  for (int i = 0; i < 16; ++i) out.append({QString("key%1").arg(i + 1), w->siteInfo->Key[i]});
  return out;
}

// These are the fields that the spider's Get button keeps and the Clear button empties.
QList<QLineEdit *> contactEdits(TOakhorn_FFA *w) {
  return {w->siteInfo->email,    w->siteInfo->name,     w->siteInfo->LastN, w->siteInfo->Company,
          w->siteInfo->Address1, w->siteInfo->Address2, w->siteInfo->City,  w->siteInfo->State,
          w->siteInfo->Phone,    w->siteInfo->Fax,      w->siteInfo->Zip,   w->siteInfo->Country};
}

// These are the fields that both kinds of clear empty: url, title, description and the 16
// keywords.
QList<QLineEdit *> pageEdits(TOakhorn_FFA *w) {
  QList<QLineEdit *> out = {w->siteInfo->urllist, w->siteInfo->title, w->siteInfo->Description};
  for (QLineEdit *k : w->siteInfo->Key) out << k;
  return out;
}

// Each edit shows "<key> value", e.g. City shows "city value".
void fillEditor(TOakhorn_FFA *w) {
  for (auto &[key, edit] : keyedEdits(w)) edit->setText(key + " value");
  w->siteInfo->catagory->setCurrentText("Typed By Hand");
}

// Selects the rows; the first becomes the current (focused) entry.
void select(QAbstractItemView *list, const QList<int> &rows) {
  // The selection is cleared first so that an earlier one does not count. setCurrentIndex with
  // Select makes the first row both current and selected.
  list->clearSelection();
  list->selectionModel()->setCurrentIndex(list->model()->index(rows.first(), 0), QItemSelectionModel::Select);
  for (int r : rows) list->selectionModel()->select(list->model()->index(r, 0), QItemSelectionModel::Select);
}

}  // namespace

class TestSessionWindow : public QObject {
  Q_OBJECT
 private slots:
  // The sessions are listed in index order, not sorted: "beta" comes before "alpha".
  void startupListsSavedSessionsAndBuildsTheEditor() {
    WorkbenchWindow bench;
    TempAppDir &dir = bench.app;
    saveSessions(dir, {"beta", "alpha", "two words"});
    TOakhorn_FFA *w = &bench.open();
    QCOMPARE(listTexts(w->siteInfo->SesList), QStringList({"beta", "alpha", "two words"}));
    QCOMPARE(listTexts(w->sessions->SesList2), QStringList({"beta", "alpha", "two words"}));
    QCOMPARE(w->sessions->SubList->count(), 0);
    QCOMPARE(w->siteInfo->PageControl1->currentWidget(), w->siteInfo->TabSheet1);

    // The box has 31 entries, and "Miscellaneous" appears both first and eighteenth.
    QCOMPARE(w->siteInfo->catagory->count(), 31);
    QCOMPARE(w->siteInfo->catagory->itemText(0), "Miscellaneous");
    QCOMPARE(w->siteInfo->catagory->itemText(17), "Miscellaneous");
    QCOMPARE(w->siteInfo->catagory->itemText(30), "Web_Stuff");
    QVERIFY(w->siteInfo->catagory->isEditable());

    // Limits bind typing only.
    w->siteInfo->title->setFocus();
    // Typing 70 characters leaves 60, so the title's limit holds for typing.
    QTest::keyClicks(w->siteInfo->title, QString(70, 'x'));
    QCOMPARE(w->siteInfo->title->text().size(), 60);
    QTest::keyClicks(w->siteInfo->Session_Name, QString(200, 'n'));
    QCOMPARE(w->siteInfo->Session_Name->text().size(), 200);
    // Text set in code keeps all 130 characters.
    w->siteInfo->urllist->setText(QString(130, 'u'));
    QCOMPARE(w->siteInfo->urllist->text().size(), 130);
    // Nor does any edit cut a long text set in code.
    for (QLineEdit *edit : {w->siteInfo->Description, w->siteInfo->Key[0], w->siteInfo->Session_Name}) {
      edit->setText(QString(40000, 'd'));
      QCOMPARE(edit->text().size(), 40000);
    }
  }

  void addEditSavesEveryFieldAndSelectionShowsIt() {
    WorkbenchWindow bench;
    TempAppDir &dir = bench.app;
    ScriptedAnswerer &answers = bench.answers;
    TOakhorn_FFA *w = &bench.open();
    w->siteInfo->Session_Name->setText("My Site");
    fillEditor(w);
    // The title holds INI-special characters, 80 't's and blanks at both ends. It is set in code,
    // so it may be longer than 60.
    const QString longTitle = "a=b [x] ; \"q\"  " + QString(80, 't') + "  ";
    w->siteInfo->title->setText(longTitle);
    w->siteInfo->SiteAdd->click();
    // Saving a new name asks nothing.
    QCOMPARE(answers.shown(), QStringList());

    const TIniFile file(dir.filePath("data/session/My Site.mvd"));
    // The keys come out in the order of kKeys.
    QCOMPARE(file.ReadSection("My Site"), kKeys);
    for (const auto &[key, edit] : keyedEdits(w)) QCOMPARE(file.ReadString("My Site", key, "?"), edit->text());
    QCOMPARE(file.ReadString("My Site", "title", ""), longTitle);
    QCOMPARE(file.ReadString("My Site", "catagory", ""), "Typed By Hand");
    QCOMPARE(listTexts(w->siteInfo->SesList), QStringList{"My Site"});
    QCOMPARE(listTexts(w->sessions->SesList2), QStringList{"My Site"});
    // With a single name Count is 0.
    QCOMPARE(dir.readFile("data/session/session.mvd"), QByteArray("[Session]\r\nCount=0\r\n[List]\r\n0=My Site\r\n"));

    // The editor is cleared and a name typed, so that selecting the row must replace both.
    w->siteInfo->SiteClear->click();
    w->siteInfo->Session_Name->setText("other");
    w->siteInfo->SesList->setCurrentRow(0);
    // Selecting a session switches the editor to TabSheet2.
    QCOMPARE(w->siteInfo->PageControl1->currentWidget(), w->siteInfo->TabSheet2);
    QCOMPARE(w->siteInfo->Session_Name->text(), "My Site");
    for (const auto &[key, edit] : keyedEdits(w)) QCOMPARE(edit->text(), key == "title" ? longTitle : key + " value");
    QCOMPARE(w->siteInfo->catagory->currentText(), "Typed By Hand");
    QCOMPARE(answers.shown(), QStringList());
  }

  // An empty refusal means the name is accepted and saved.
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
    QTest::newRow("empty") << ""
                           << "No Session Name: You have no Session_Name to save.";
    QTest::newRow("begins with list") << "Listing"
                                      << "";
    QTest::newRow("session and a blank") << "Session "
                                         << "";
  }
  void addEditRefusals() {
    QFETCH(QString, sessionName);
    QFETCH(QString, refusal);
    WorkbenchWindow bench;
    TempAppDir &dir = bench.app;
    ScriptedAnswerer &answers = bench.answers;
    TOakhorn_FFA *w = &bench.open();
    w->siteInfo->Session_Name->setText(sessionName);
    answers.clear();
    w->siteInfo->SiteAdd->click();
    // A refused name writes no file and adds nothing to the list.
    if (!refusal.isEmpty()) {
      QCOMPARE(answers.shown(), QStringList{refusal});
      QCOMPARE(dir.entries("data/session"), QStringList());
      QCOMPARE(w->siteInfo->SesList->count(), 0);
      return;
    }
    // A save with every field empty writes all 32 keys, each empty.
    QCOMPARE(answers.shown(), QStringList());
    // The expected bytes are the section header followed by every key with an empty value.
    QByteArray expected = "[" + sessionName.toLatin1() + "]\r\n";
    for (const QString &k : kKeys) expected += k.toLatin1() + "=\r\n";
    QCOMPARE(dir.readFile("data/session/" + sessionName + ".mvd"), expected);
    QCOMPARE(listTexts(w->siteInfo->SesList), QStringList{sessionName});
  }

  // A value the record file cannot hold as typed is refused, naming its
  // field, with nothing written: a line break or NUL would cut it (and every
  // key after it) short, a character outside the code page would turn into
  // "?".
  void addEditRefusesTextTheFileCannotHold_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("refusal");
    const QString caption = "Invalid Character: ";
    QTest::newRow("line feed in the description")
        << "Description"
        << "Great shoes\n[Special offer] this week" << caption + "The Description can not hold a line break.";
    QTest::newRow("CR in the url") << "urllist"
                                   << "http://my.example/\r" << caption + "The Site_Url can not hold a line break.";
    QTest::newRow("NUL in keyword 16") << "Key16" << QString("a") + QChar(0) + "b"
                                       << caption + "The Keyword 16 can not hold a NUL character.";
    QTest::newRow("line feed in the category") << "catagory"
                                               << "Busi\nness" << caption + "The Category can not hold a line break.";
    QTest::newRow("outside the code page in the title")
        << "title" << QString::fromUtf8("\u201cSmart\u201d \u03a9")
        << caption + QString::fromUtf8("The Title can not hold the character \"\u03a9\" (U+03A9).");
    QTest::newRow("emoji in the postal code")
        << "Zip" << QString::fromUtf8("12\U0001F600")
        << caption + QString::fromUtf8("The Postal Code can not hold the character \"\U0001F600\" (U+1F600).");
    QTest::newRow("outside the code page in the name")
        << "Session_Name" << QString::fromUtf8("\u03a9mega site")
        << caption + QString::fromUtf8("The Session Name can not hold the character \"\u03a9\" (U+03A9).");
    // Quotes, dashes and the euro sign have bytes of their own.
    QTest::newRow("all in the code page") << "title" << QString::fromUtf8("\u201cSmart\u201d \u2014 5 \u20ac") << "";
  }
  void addEditRefusesTextTheFileCannotHold() {
    QFETCH(QString, control);
    QFETCH(QString, value);
    QFETCH(QString, refusal);
    WorkbenchWindow bench;
    TOakhorn_FFA *w = &bench.open();
    w->siteInfo->Session_Name->setText("My Site");
    // Controls are found by object name. The category is the only combo box; the others are line
    // edits.
    if (auto *box = w->siteInfo->findChild<QComboBox *>(control))
      box->setCurrentText(value);
    else
      w->siteInfo->findChild<QLineEdit *>(control)->setText(value);
    bench.answers.clear();
    w->siteInfo->SiteAdd->click();
    if (refusal.isEmpty()) {
      QCOMPARE(bench.answers.shown(), QStringList());
      // Each quote, the dash and the euro sign is stored as a single byte.
      QVERIFY(bench.app.readFile("data/session/My Site.mvd").contains("\r\ntitle=\x93Smart\x94 \x97 5 \x80\r\n"));
      return;
    }
    QCOMPARE(bench.answers.shown(), QStringList{refusal});
    // Refusals come up as warnings.
    QCOMPARE(bench.answers.boxes()[0].kind, messages::BoxKind::Warning);
    QCOMPARE(bench.app.entries("data/session"), QStringList());
    QCOMPARE(w->siteInfo->SesList->count(), 0);
  }

  // Every single-line edit of the window turns a pasted line break into a
  // space, so a value holding one is never typed in the first place.
  void pastedLineBreaksBecomeSpaces() {
    WorkbenchWindow bench;
    TOakhorn_FFA *w = &bench.open();
    // The clipboard text holds both CRLF and a lone LF.
    QApplication::clipboard()->setText("Great shoes\r\n[Special offer]\nthis week");
    int pasted = 0;
    for (QLineEdit *edit : w->findChildren<QLineEdit *>()) {
      // Read-only edits are skipped because pasting into them changes nothing.
      if (edit->isReadOnly()) continue;
      edit->clear();
      edit->paste();
      QVERIFY2(!edit->text().contains('\n') && !edit->text().contains('\r'), qPrintable(edit->objectName()));
      // The bool adds 1 for each edit that received the text with spaces exactly. The line edits
      // inside editable combo boxes are among the children counted.
      pasted += edit->text() == "Great shoes [Special offer] this week";
    }
    QCOMPARE(w->siteInfo->Description->text(), "Great shoes [Special offer] this week");
    QCOMPARE(w->siteInfo->catagory->currentText(), "Great shoes [Special offer] this week");
    QCOMPARE(w->database->Cat_Type->currentText(), "Great shoes [Special offer] this week");
    QVERIFY(pasted > 60);
  }

  // Every change that leaves a bad character in the name warns again. "a/b" and "a/bc" warn, while
  // "abc" does not.
  void nameChangeWarnsOnEveryChange() {
    WorkbenchWindow bench;
    ScriptedAnswerer &answers = bench.answers;
    TOakhorn_FFA *w = &bench.open();
    w->siteInfo->Session_Name->setText("a/b");
    w->siteInfo->Session_Name->setText("a/bc");
    w->siteInfo->Session_Name->setText("abc");
    QCOMPARE(answers.shown(), QStringList({kCharWarning, kCharWarning}));
    answers.clear();
    // Typing gives "abc\\" and then "abc\\x", which warn once each. The text is kept as typed.
    QTest::keyClicks(w->siteInfo->Session_Name, "\\x");
    QCOMPARE(answers.shown(), QStringList({kCharWarning, kCharWarning}));
    QCOMPARE(w->siteInfo->Session_Name->text(), "abc\\x");
  }

  void modifyReplacesInPlaceAndKeepsOrder() {
    WorkbenchWindow bench;
    TempAppDir &dir = bench.app;
    ScriptedAnswerer &answers = bench.answers;
    TOakhorn_FFA *w = &bench.open();
    for (const QString n : {"a", "b", "c"}) {
      w->siteInfo->Session_Name->setText(n);
      w->siteInfo->Address2->setText(n + " street");
      w->siteInfo->SiteAdd->click();
    }
    const QByteArray index = dir.readFile("data/session/session.mvd");
    // Three names give Count=2.
    QCOMPARE(index, QByteArray("[Session]\r\nCount=2\r\n[List]\r\n0=a\r\n1=b\r\n2=c\r\n"));
    const QByteArray before = dir.readFile("data/session/b.mvd");

    w->siteInfo->Session_Name->setText("b");
    w->siteInfo->Address2->setText("new street");
    answers.clear();
    // Answering No leaves the record file byte for byte as it was.
    answers.answerNo();
    w->siteInfo->SiteAdd->click();
    QCOMPARE(answers.shown(), QStringList{kModifyQuestion});
    QCOMPARE(dir.readFile("data/session/b.mvd"), before);

    answers.clear();
    // Answering Yes rewrites only the address2 line in place.
    answers.answerYes();
    w->siteInfo->SiteAdd->click();
    QCOMPARE(answers.shown(), QStringList{kModifyQuestion});
    QByteArray expected = before;
    expected.replace("address2=b street", "address2=new street");
    QCOMPARE(dir.readFile("data/session/b.mvd"), expected);
    QCOMPARE(listTexts(w->siteInfo->SesList), QStringList({"a", "b", "c"}));
    QCOMPARE(listTexts(w->sessions->SesList2), QStringList({"a", "b", "c"}));
    // The name was already listed, so the index is not changed.
    QCOMPARE(dir.readFile("data/session/session.mvd"), index);

    // Names are compared with case: "B" is a new session.
    answers.clear();
    // "B" differs from "b" only in case, yet it is added as a new session without any question.
    w->siteInfo->Session_Name->setText("B");
    w->siteInfo->SiteAdd->click();
    QCOMPARE(answers.shown(), QStringList());
    QCOMPARE(listTexts(w->siteInfo->SesList), QStringList({"a", "b", "c", "B"}));
  }

  // An index that exists but cannot be read is told at start-up and at
  // Add/Edit, and never written over with the one new name.
  void unreadableIndexIsToldAndKept() {
    WorkbenchWindow bench;
    const QString index = bench.app.filePath("data/session/session.mvd");
    // The link points to its own name, so opening it fails with too many levels of symbolic links.
    QCOMPARE(::symlink("session.mvd", QFile::encodeName(index).constData()), 0);
    const QString message = "Cannot open file \"" + index + "\". Too many levels of symbolic links";
    const auto texts = [](const ScriptedAnswerer &answers) {
      QStringList out;
      for (const messages::ShownBox &box : answers.boxes()) out << box.text;
      return out;
    };
    // Opened by hand: open() drops what start-up told.
    QDir::setCurrent(bench.app.path());
    // The current folder is set to the app folder just before the window is built.
    bench.window = std::make_unique<TOakhorn_FFA>();
    TOakhorn_FFA *w = bench.window.get();
    QVERIFY(texts(bench.answers).contains(message));
    bench.answers.clear();

    w->siteInfo->Session_Name->setText("x");
    // Add/Edit shows the same message again. It writes no record and keeps the link.
    w->siteInfo->SiteAdd->click();
    QCOMPARE(texts(bench.answers), QStringList{message});
    QVERIFY(QFileInfo(index).isSymLink());
    QCOMPARE(bench.app.entries("data/session"), QStringList{"session.mvd"});
    QCOMPARE(w->siteInfo->SesList->count(), 0);
  }

  void missingSessionFolderListsNothing() {
    WorkbenchWindow bench;
    TempAppDir &dir = bench.app;
    QVERIFY(QDir(dir.filePath("data/session")).removeRecursively());
    ScriptedAnswerer &answers = bench.answers;
    TOakhorn_FFA *w = &bench.open();
    w->siteInfo->Session_Name->setText("x");
    // Saving with the folder missing gives a single error box. No folder is created and nothing is
    // listed.
    w->siteInfo->SiteAdd->click();
    QCOMPARE(answers.boxes().size(), 1);
    QCOMPARE(answers.boxes()[0].kind, messages::BoxKind::Error);
    QCOMPARE(answers.boxes()[0].text,
             "Unable to write to " + dir.path() + "/data/session/x.mvd: No such file or directory");
    QCOMPARE(w->siteInfo->SesList->count(), 0);
    QCOMPARE(w->sessions->SesList2->count(), 0);
    QVERIFY(!QDir(dir.filePath("data/session")).exists());
  }

  void deleteSelectsAndShowsTheNeighbour_data() {
    QTest::addColumn<QStringList>("saved");
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<QString>("shown");
    // Deleting the last row shows the one before it, a middle row shows the one after it, and
    // deleting the only row leaves nothing.
    QTest::newRow("last") << QStringList{"a", "b", "c"} << 2 << QStringList{"a", "b"} << "b";
    QTest::newRow("middle") << QStringList{"a", "b", "c"} << 1 << QStringList{"a", "c"} << "c";
    QTest::newRow("only") << QStringList{"a"} << 0 << QStringList{} << "";
  }
  void deleteSelectsAndShowsTheNeighbour() {
    QFETCH(QStringList, saved);
    QFETCH(int, row);
    QFETCH(QStringList, left);
    QFETCH(QString, shown);
    WorkbenchWindow bench;
    TempAppDir &dir = bench.app;
    saveSessions(dir, saved);
    // Count is no reader's business: an emptied index keeps what it held.
    TIniFile(dir.filePath("data/session/session.mvd")).WriteString("Session", "Count", "7");
    ScriptedAnswerer &answers = bench.answers;
    TOakhorn_FFA *w = &bench.open();
    const QString deleted = saved.at(row);
    w->siteInfo->SesList->setCurrentRow(row);
    // Filling the editor after the selection shows which fields the delete clears.
    fillEditor(w);

    w->siteInfo->SiteDel->click();
    QCOMPARE(answers.shown(), QStringList());
    QVERIFY(!QFile::exists(dir.filePath("data/session/" + deleted + ".mvd")));
    QCOMPARE(listTexts(w->siteInfo->SesList), left);
    QCOMPARE(listTexts(w->sessions->SesList2), left);
    QCOMPARE(sessionindex::read(TIniFile(dir.filePath("data/session/session.mvd"))), left);
    // City and urllist are checked below for each case.
    for (QLineEdit *edit : contactEdits(w)) {
      if (edit != w->siteInfo->City) QCOMPARE(edit->text(), QString());
    }
    for (QLineEdit *edit : pageEdits(w)) {
      if (edit != w->siteInfo->urllist) QCOMPARE(edit->text(), QString());
    }
    QCOMPARE(w->siteInfo->catagory->currentText(), QString());
    if (left.isEmpty()) {
      QCOMPARE(dir.readFile("data/session/session.mvd"), QByteArray("[Session]\r\nCount=7\r\n"));
      // With no session left, the name field keeps the deleted name, and City and urllist are
      // empty.
      QCOMPARE(w->siteInfo->Session_Name->text(), deleted);
      QCOMPARE(w->siteInfo->City->text(), QString());
      QCOMPARE(w->siteInfo->urllist->text(), QString());
    } else {
      QCOMPARE(w->siteInfo->SesList->text(w->siteInfo->SesList->currentRow()), shown);
      QCOMPARE(w->siteInfo->SesList->selectedRow(), w->siteInfo->SesList->currentRow());
      QCOMPARE(w->siteInfo->Session_Name->text(), shown);
      QCOMPARE(w->siteInfo->City->text(), shown + " city");
      QCOMPARE(w->siteInfo->urllist->text(), "http://" + shown);
    }
  }

  void deleteStaysInsideTheSessionFolder() {
    WorkbenchWindow bench;
    TempAppDir &dir = bench.app;
    // The index lists one name that leads out of the session folder and one hidden name.
    dir.writeFile("data/session/session.mvd", "[List]\r\n0=../victim\r\n1=.hidden\r\n");
    dir.writeFile("data/victim.mvd", "keep");
    dir.writeFile("data/session/.hidden.mvd", "keep");
    TOakhorn_FFA *w = &bench.open();
    // Row 0 is deleted twice. Each time the entry leaves the list, but neither file outside the
    // reach of a usable name is removed.
    for (int n = 2; n > 0; --n) {
      w->siteInfo->SesList->setCurrentRow(0);
      w->siteInfo->SiteDel->click();
      QCOMPARE(w->siteInfo->SesList->count(), n - 1);
    }
    QCOMPARE(dir.readFile("data/victim.mvd"), QByteArray("keep"));
    QCOMPARE(dir.readFile("data/session/.hidden.mvd"), QByteArray("keep"));
  }

  // A name from the index is checked before it names a file, and a record is
  // read only up to 1 MB: selecting such an entry is an error the user is
  // shown, and the editor shows nothing of the file it would have reached.
  void selectionReadsOnlyUsableRecords_data() {
    QTest::addColumn<QString>("listed");
    QTest::addColumn<QString>("file");  // what the name would reach as a path
    QTest::addColumn<QString>("error");
    QTest::newRow("up and out") << "../../x"
                                << "x.mvd"
                                << "The session name \"../../x\" cannot name a file";
    QTest::newRow("hidden") << ".x"
                            << "data/session/.x.mvd"
                            << "The session name \".x\" cannot name a file";
    QTest::newRow("record over 1 MB")
        << "big"
        << "data/session/big.mvd"
        << "Cannot read file \"%1/data/session/big.mvd\". The file is larger than 1 MB, the most read here";
  }
  void selectionReadsOnlyUsableRecords() {
    QFETCH(QString, listed);
    QFETCH(QString, file);
    QFETCH(QString, error);
    WorkbenchWindow bench;
    bench.app.writeFile("data/session/session.mvd", "[List]\r\n0=" + listed.toLatin1() + "\r\n");
    // For "big", MaxFileBytes blanks follow the header, which takes the file past the limit.
    bench.app.writeFile(file, "[" + listed.toLatin1() + "]\r\nurl=http://read.example/\r\n" +
                                  QByteArray(listed == "big" ? SessionRecord::MaxFileBytes : 0, ' '));
    TOakhorn_FFA *w = &bench.open();
    QCOMPARE(listTexts(w->siteInfo->SesList), QStringList{listed});
    w->siteInfo->SesList->setCurrentRow(0);
    // The url stays empty because nothing of the file was read.
    QCOMPARE(w->siteInfo->urllist->text(), QString());
    QStringList errors;
    for (const messages::ShownBox &box : bench.answers.boxes())
      if (box.kind == messages::BoxKind::Error) errors << box.text;
    // replace changes error in place, so the later compare uses the text with the app path filled
    // in.
    QCOMPARE(errors, QStringList{error.replace("%1", bench.app.path())});
    if (listed != "big") return;
    // Nor is such a record read to be written over.
    const QByteArray before = bench.app.readFile(file);
    bench.answers.clear();
    // A Yes is queued before Add/Edit. Two boxes then come up, the second being the same read
    // error, and the file stays unchanged.
    bench.answers.answerYes();
    w->siteInfo->SiteAdd->click();
    QCOMPARE(bench.answers.boxes().size(), 2);
    QCOMPARE(bench.answers.boxes()[1].text, error);
    QCOMPARE(bench.app.readFile(file), before);
  }

  void nothingSelectedIsRefused() {
    WorkbenchWindow bench;
    TempAppDir &dir = bench.app;
    saveSessions(dir, {"a"});
    ScriptedAnswerer &answers = bench.answers;
    TOakhorn_FFA *w = &bench.open();
    // The queue has an item, but none is selected, so Remove has nothing to act on.
    w->sessions->SubList->addItem("a");
    w->siteInfo->SiteDel->click();
    w->sessions->SpeedButton3->click();
    w->sessions->SpeedButton4->click();
    // Delete, Transfer and Remove each refuse once, in the order clicked, and nothing changes.
    QCOMPARE(answers.shown(), QStringList({"No Item: You have not selected an item to Delete",
                                           "No Item: You have not selected an item to Transfer",
                                           "No Item: You have not selected an item to Remove"}));
    QCOMPARE(listTexts(w->siteInfo->SesList), QStringList{"a"});
    QCOMPARE(listTexts(w->sessions->SubList), QStringList{"a"});
    QVERIFY(QFile::exists(dir.filePath("data/session/a.mvd")));
  }

  void clearKeepsContactFieldsForTheSpider_data() {
    QTest::addColumn<bool>("fromSpider");
    QTest::newRow("Clear button") << false;
    QTest::newRow("spider's Get button") << true;
  }
  void clearKeepsContactFieldsForTheSpider() {
    QFETCH(bool, fromSpider);
    WorkbenchWindow bench;
    TOakhorn_FFA *w = &bench.open();
    w->siteInfo->Session_Name->setText("kept");
    fillEditor(w);
    if (fromSpider)
      w->siteInfo->SiteClearClick(w->siteInfo->TabSheet6->MapButton);
    else
      w->siteInfo->SiteClear->click();
    for (QLineEdit *edit : pageEdits(w)) QCOMPARE(edit->text(), QString());
    for (QLineEdit *edit : contactEdits(w)) QCOMPARE(edit->text().isEmpty(), !fromSpider);
    QCOMPARE(w->siteInfo->catagory->currentText(), fromSpider ? "Typed By Hand" : "");
    QCOMPARE(w->siteInfo->Session_Name->text(), "kept");
    // Either way, the spider's button reads "Get" afterwards.
    QCOMPARE(w->siteInfo->TabSheet6->MapButton->text(), "Get");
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
    WorkbenchWindow bench;
    ScriptedAnswerer &answers = bench.answers;
    QStringList saved;
    // Sixty saved sessions are enough for 51 to be selected.
    for (int i = 0; i < 60; ++i) saved << QString("s%1").arg(i);
    saveSessions(bench.app, saved);
    TOakhorn_FFA *w = &bench.open();
    // Queued items are named "q…" so none of them matches a selected "s…" session.
    for (int i = 0; i < queued; ++i) w->sessions->SubList->addItem(QString("q%1").arg(i));
    QList<int> rows;
    for (int i = 0; i < selected; ++i) rows << i;
    select(w->sessions->SesList2, rows);
    if (yes) answers.answerYes();
    w->sessions->SpeedButton3->click();
    QCOMPARE(answers.shown(), asks ? QStringList{kSpamQuestion} : QStringList());
    QCOMPARE(w->sessions->SubList->count(), after);
    // The last item added is the last selected session, so the selection order is kept.
    if (after > queued) QCOMPARE(w->sessions->SubList->item(after - 1)->text(), QString("s%1").arg(selected - 1));
    // The selection in SesList2 stays after the transfer.
    QCOMPARE(w->sessions->SesList2->selectedRows().size(), selected);
  }

  void queueAsksOncePerQueuedCopyAndKeepsListOrder() {
    WorkbenchWindow bench;
    ScriptedAnswerer &answers = bench.answers;
    saveSessions(bench.app, {"a", "b", "c"});
    TOakhorn_FFA *w = &bench.open();
    // "c" is queued twice, so transferring it asks two times.
    w->sessions->SubList->addItems({"c", "x", "c"});
    // "a" selected first, then "c" clicked: "c" is the entry checked for copies.
    select(w->sessions->SesList2, {0});
    w->sessions->SesList2->setCurrentRow(2, QItemSelectionModel::Select);

    answers.answerYes();
    // Answers are used in order. One No refuses the whole transfer, so neither "a" nor "c" is
    // added.
    answers.answerNo();
    w->sessions->SpeedButton3->click();
    QCOMPARE(answers.shown(), QStringList({kDuplicateQuestion, kDuplicateQuestion}));
    QCOMPARE(listTexts(w->sessions->SubList), QStringList({"c", "x", "c"}));

    answers.clear();
    answers.answerYes();
    answers.answerYes();
    w->sessions->SpeedButton3->click();
    QCOMPARE(answers.shown(), QStringList({kDuplicateQuestion, kDuplicateQuestion}));
    // Both sessions are added in list order, "a" before "c", even though "c" is the current entry.
    QCOMPARE(listTexts(w->sessions->SubList), QStringList({"c", "x", "c", "a", "c"}));
  }

  void queueRemovesANonContiguousSelection() {
    WorkbenchWindow bench;
    ScriptedAnswerer &answers = bench.answers;
    TOakhorn_FFA *w = &bench.open();
    w->sessions->SubList->addItems({"a", "b", "c", "d", "a"});
    // Rows 1, 3 and 4 are removed. The first "a" stays, so removal goes by row, not by text.
    select(w->sessions->SubList, {1, 3, 4});
    w->sessions->SpeedButton4->click();
    QCOMPARE(answers.shown(), QStringList());
    QCOMPARE(listTexts(w->sessions->SubList), QStringList({"a", "c"}));
  }

  void openReadsTheSelectedSessionFromTheChosenFile() {
    WorkbenchWindow bench;
    TempAppDir &dir = bench.app;
    saveSessions(dir, {"a"});
    dir.writeFile("elsewhere/other.mvd", "[other]\r\nurl=wrong\r\n[a]\r\nurl=right\r\ntitle=T\r\n");
    ScriptedAnswerer &answers = bench.answers;
    TOakhorn_FFA *w = &bench.open();
    // With no session selected, no file dialog opens.
    w->siteInfo->SiteOpenClick();
    QCOMPARE(answers.boxes().size(), 0);  // nothing selected: no dialog

    w->siteInfo->SesList->setCurrentRow(0);
    w->siteInfo->PageControl1->setCurrentWidget(w->siteInfo->TabSheet1);
    w->siteInfo->Session_Name->setText("typed");
    // The dialog is cancelled. The typed name stays and the fields show session "a" from the
    // selection.
    answers.cancelDialog();
    w->siteInfo->SiteOpenClick();
    QCOMPARE(w->siteInfo->Session_Name->text(), "typed");
    QCOMPARE(w->siteInfo->urllist->text(), "http://a");

    answers.clear();
    answers.chooseFile(dir.filePath("elsewhere/other.mvd"));
    w->siteInfo->SiteOpenClick();
    QCOMPARE(answers.boxes().size(), 1);
    // The dialog opens in data/custom/.
    QCOMPARE(answers.boxes()[0].folder, dir.path() + "/data/custom/");
    QCOMPARE(w->siteInfo->Session_Name->text(), "a");
    QCOMPARE(w->siteInfo->urllist->text(), "right");
    QCOMPARE(w->siteInfo->title->text(), "T");
    // The [a] section of the chosen file has no city, so City is emptied rather than kept from the
    // saved record.
    QCOMPARE(w->siteInfo->City->text(), QString());
    // Opening a file leaves the editor on the page it was on.
    QCOMPARE(w->siteInfo->PageControl1->currentWidget(), w->siteInfo->TabSheet1);
  }

  // The "Batch List" and the "Engine Count" of "Step2 Session".
  void batchListAndEngineCount_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("batch");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QStringList>("list");
    const QStringList two{"http://pages.example/", "linkhub"};
    // Three sites plus the batch count 40 give 43.
    QTest::newRow("batches included") << kBatchFile << true << "43" << two;
    QTest::newRow("batches left out") << kBatchFile << false << "3" << two;
    QTest::newRow("no batch file") << QByteArray() << true << "3" << QStringList{};
    // A count that is no number adds nothing and lists no batches.
    QTest::newRow("count not a number") << QByteArray("[count]\r\ncount=lots\r\n") << true << "3" << QStringList{};
  }
  void batchListAndEngineCount() {
    QFETCH(QByteArray, file);
    QFETCH(bool, batch);
    QFETCH(QString, count);
    QFETCH(QStringList, list);
    WorkbenchWindow bench;
    bench.writeSites(3);
    if (!file.isNull()) bench.app.writeFile("data/batch.mvd", file);
    TOakhorn_FFA &w = bench.open();
    // The old list entry shows that BatchClick replaces the list rather than adding to it.
    w.sessions->ListBox3->addItem("stale");
    w.sessions->Batch->setChecked(batch);
    w.sessions->BatchClick();
    QCOMPARE(w.sessions->Bcount->text(), count);
    QCOMPARE(listTexts(w.sessions->ListBox3), list);
    // The window state holds the same batch list as the box.
    QCOMPARE(w.state->BatchList, list);
    QCOMPARE(bench.answers.shown(), QStringList{});
  }

  // Start-up, every database choice and the batch box refresh the count.
  void engineCountFollowsTheDatabase() {
    WorkbenchWindow bench;
    bench.writeSites(2);
    SiteDefinition engine;
    engine.name = "Engine";
    bench.app.writeFile("data/engines.mvc", packedlist::pack(text::toBytes(engine.format())));
    bench.app.writeFile("data/batch.mvd", kBatchFile);
    TOakhorn_FFA &w = bench.open();
    SessionPage *page = w.sessions;
    // At start-up, the two sites plus the batch count 40 give 42.
    QCOMPARE(page->Bcount->text(), "42");
    QCOMPARE(page->ListBox3->count(), 2);
    page->EngineCkClick();
    QCOMPARE(page->Bcount->text(), "1");
    page->RadioButton1Click();
    // The two sites, the one engine and the 40 batches give 43.
    QCOMPARE(page->Bcount->text(), "43");
    page->Batch->click();
    QCOMPARE(page->Bcount->text(), "3");
    page->OakhornClick();
    QCOMPARE(page->Bcount->text(), "42");
    // None of these choices shows a message.
    QCOMPARE(bench.answers.shown(), QStringList{});
  }
};

QTEST_MAIN(TestSessionWindow)
#include "test_sessionwindow.moc"
