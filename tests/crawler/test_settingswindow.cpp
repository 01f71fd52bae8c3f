// The crawler settings window with the crawler window, driven through their
// controls in a throw-away application directory: the setting sets in
// "setting.set", byte for byte, and the handlers around them.

#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolButton>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "crawler/window/crawlerwindow.h"
#include "crawler/window/settingswindow.h"
#include "platform/gui/errorsink.h"
#include "recorddb/view/memotext.h"
#include "recorddb/view/rdbview.h"
#include "tests/recorddb/rdb_fixture.h"
#include "tests/support/fakeworkbenchlink.h"
#include "tests/support/scriptedanswerer.h"
#include "tests/support/tempappdir.h"

using fixture::Le32;

namespace {

// The two windows as app/ wires them.
struct Windows {
  // Declared before settings, so it is constructed first; members are built in declaration order,
  // and settings receives this crawler in its constructor.
  TFFA_Crawler crawler;
  TCustomQ settings;

  // The settings window takes the already built crawler, and the crawler is then given the
  // settings window back. The two windows refer to each other before either is shown.
  explicit Windows(FakeWorkbenchLink &link) : crawler(link), settings(link, crawler) {
    crawler.setSettingsLink(&settings);
  }

  // The main window's "Crawler".
  void open() {
    guard([this] { crawler.ShowFromWorkbench(); });
  }

  // Returns the item texts in the combo's own order. Tests compare whole lists, so this also
  // checks the sorting: "beta" saved before "alpha" still comes out as {"alpha", "beta"}.
  QStringList names() const {
    QStringList out;
    for (int i = 0; i < settings.CkeyList->count(); ++i) out << settings.CkeyList->itemText(i);
    return out;
  }

  // New, the name and Load Max Size typed, Save.
  void saveSet(const QString &name, const QString &ckb) {
    // New comes first, so the name box and Load Max Size start empty before they are typed into.
    // The other bound fields keep whatever New left in them.
    settings.Button1->click();
    settings.Ckb->setText(ckb);
    settings.CkeyList->setEditText(name);
    settings.Button2->click();
  }

  // The user picks a name from the list.
  void choose(const QString &name) {
    // Callers pass names that are in the list. The index from findText is used as is.
    const int index = settings.CkeyList->findText(name);
    settings.CkeyList->setCurrentIndex(index);
    // The signal is emitted by hand because setCurrentIndex alone loads nothing. In
    // choosingANameLoadsItsSet, index 1 is set and Ckb still shows "1". Only activation loads the
    // chosen set.
    emit settings.CkeyList->activated(index);
  }
};

// The exact bytes the crawler writes to "setting.set" when it opens a fresh directory;
// savesASetByteForByte compares against them before any set exists.
const QByteArray kEmptyDatabase = QByteArray::fromHex("52444200 00000000 52495800 05000000 00000000 00");

// The length prefix counts the trailing NUL. For example, Text("150") is Le32(4), then "150", then
// '\0', eight bytes in all.
QByteArray Text(const QByteArray &text) { return Le32(text.size() + 1) + text + '\0'; }

// The texts of the nine bound controls, in binding order.
QStringList shownTexts(const TCustomQ &settings) {
  QStringList texts;
  // The line edits come first and the memos after. This differs from the order of the descriptors
  // in the file. Callers only compare two lists built by this same function, so only a fixed order
  // matters.
  for (const QLineEdit *edit : {settings.Ckb, settings.Csec, settings.Cstring}) texts << edit->text();
  for (const QPlainTextEdit *memo :
       {settings.Memo3, settings.Memo1, settings.Bonus2, settings.Bonus1, settings.Terms2, settings.Terms1})
    texts << memoText(*memo);
  return texts;
}

QByteArray readStaged(const QString &relative) {
  QFile file(QStringLiteral(CORVANTI_STAGED_APPDIR "/") + relative);
  // A missing or unreadable staged file gives an empty array. theShippedDefaultSet checks for that
  // before using the result.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Opens a FIFO for writing once it has waited a while with a reader still
// blocked on it, so a program that waits on it lets the test go on and fail
// instead of hanging.
class FifoWatchdog {
 public:
  // The worker thread waits up to five seconds for the destructor to set done_. If the wait ends
  // first, it opens the path for writing once. That open releases a reader blocked opening the
  // FIFO, and rescued records that it happened.
  FifoWatchdog(const QByteArray &path, bool &rescued)
      : thread_([this, path, &rescued] {
          std::unique_lock lock(mutex_);
          // The predicate form returns at once if done_ was set before the wait began, and it
          // ignores spurious wakeups.
          if (ended_.wait_for(lock, std::chrono::seconds(5), [this] { return done_; })) return;
          // With O_NONBLOCK, opening a FIFO for writing fails when no reader has it open, so a
          // descriptor here means something was waiting on it. On a folder, or a link to a missing
          // file without O_CREAT, the open fails and rescued stays false.
          const int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK);
          if (fd < 0) return;
          // This is written on the worker thread. It is read by the test only after the destructor
          // has joined that thread, so the join orders the write before the read.
          rescued = true;
          ::close(fd);
        }) {}
  // Setting done_ under the lock, then notifying, wakes a waiting worker at once. The join makes
  // sure the thread has finished before rescued is read and before the members it captured go
  // away.
  ~FifoWatchdog() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    ended_.notify_all();
    thread_.join();
  }

 private:
  std::mutex mutex_;
  std::condition_variable ended_;
  bool done_ = false;
  // Declared last, so the mutex, the condition variable and done_ are all initialised before the
  // thread starts and uses them.
  std::thread thread_;
};

}  // namespace

class TestSettingsWindow : public QObject {
  Q_OBJECT

  std::unique_ptr<TempAppDir> dir_;
  // Each test points this at its own temporary directory. helpPages collects the help pages the
  // windows ask for.
  FakeWorkbenchLink link_;

 private slots:
  // Qt Test calls this before every test function and every data row, so each case starts with its
  // own application directory.
  void init() {
    dir_ = std::make_unique<TempAppDir>();
    // Reassigning a default-built link drops whatever the previous case recorded, such as help
    // pages, before the new path is set.
    link_ = FakeWorkbenchLink();
    link_.path = dir_->path();
  }
  void cleanup() { dir_.reset(); }

  // On a screen of 800 by 600 pixels the window lies wholly on it.
  void fitsOnASmallScreen() {
    Windows w(link_);
    w.open();
    w.crawler.Customize->click();
    QVERIFY(w.settings.isVisible());
    const QRect area = w.settings.screen()->availableGeometry();
    // This check is on the test environment: the screen offered must be no wider than 800 pixels.
    // On a larger screen the case fails rather than passing without testing anything.
    QVERIFY(area.width() <= 800);
    // Its place is settled once its frame is known.
    QTRY_VERIFY2(area.contains(w.settings.frameGeometry()),
                 qPrintable(QStringLiteral("%1 wide").arg(w.settings.frameGeometry().width())));
  }

  void savesASetByteForByte() {
    // Records every message box shown. Each comparison of shown() with an empty list proves that
    // no box appeared.
    ScriptedAnswerer answers;
    {
      Windows w(link_);
      w.open();
      QVERIFY(w.crawler.isVisible());
      QVERIFY(!w.settings.isVisible());
      QCOMPARE(w.crawler.Pathtxt->text(), dir_->path());
      // Opening a fresh directory already writes the empty database, before any set is saved.
      QCOMPARE(dir_->readFile("setting.set"), kEmptyDatabase);
      QCOMPARE(w.names(), QStringList());
      QCOMPARE(w.settings.CkeyList->currentText(), "CkeyList");
      QCOMPARE(w.settings.Ckb->text(), "200");

      w.crawler.Customize->click();
      QVERIFY(w.settings.isVisible());
      QCOMPARE(w.settings.Label5->text(), "1");

      // New makes Terms1 editable with the normal Base colour. Outside New or Edit it is read-only
      // on silver (192, 192, 192).
      const QColor window = QPalette().color(QPalette::Base);
      const QColor silver(192, 192, 192);
      QCOMPARE(w.settings.Terms1->palette().color(QPalette::Base), silver);
      QVERIFY(w.settings.Terms1->isReadOnly());
      w.settings.Button1->click();
      QCOMPARE(w.settings.Ckb->text(), "");
      QCOMPARE(w.settings.CkeyList->currentText(), "");
      QCOMPARE(w.settings.Terms1->palette().color(QPalette::Base), window);
      QVERIFY(!w.settings.Terms1->isReadOnly());

      w.settings.Ckb->setText("150");
      w.settings.Csec->setText("20");
      w.settings.Memo3->setPlainText("ffa.htm\nlinks.htm");
      w.settings.Memo1->setPlainText(">\n?");
      w.settings.Cstring->setText("2");
      w.settings.Bonus2->setPlainText("d");
      w.settings.Bonus1->setPlainText("c");
      w.settings.Terms2->setPlainText("b");
      w.settings.Terms1->setPlainText("a1\na2");
      w.settings.CkeyList->setEditText("mine");
      w.settings.Button2->click();
      QCOMPARE(answers.shown(), QStringList());

      // The descriptors in the order they are stored in the file. Here Memo3 and Memo1 come before
      // Cstring, unlike in shownTexts.
      const QByteArrayList descriptors = {"\x06.Ckb.TEdit",    "\x06.Csec.TEdit",    "\x06.Memo3.TMemo",
                                          "\x06.Memo1.TMemo",  "\x06.Cstring.TEdit", "\x06.Bonus2.TMemo",
                                          "\x06.Bonus1.TMemo", "\x06.Terms2.TMemo",  "\x06.Terms1.TMemo"};
      QByteArray data;
      QList<qint32> positions;
      // Records each descriptor's offset, counting its NUL. For example, ".Ckb.TEdit" with its
      // leading byte and NUL takes 12 bytes, and the Csec one takes 13, so the first three offsets
      // are 0, 12 and 25.
      for (const QByteArray &d : descriptors) {
        positions << qint32(data.size());
        data += d + '\0';
      }
      // The values follow the descriptor order, each with its length prefix. Lines typed with "\n"
      // are stored with "\r\n", so ">\n?" becomes Text(">\r\n?"), which is Le32(5) followed by 5
      // bytes.
      const QByteArray item = Text("150") + Text("20") + Text("ffa.htm\r\nlinks.htm") + Text(">\r\n?") + Text("2") +
                              Text("d") + Text("c") + Text("b") + Text("a1\r\na2");
      const qint32 itemPosition = qint32(data.size());
      data += item;
      // Ten entries follow: nine RF.000 entries and the set "mine".
      QByteArray index = Le32(10);
      // The descriptor entries are listed from 8 down to 0. Each one holds its NUL-terminated key,
      // its offset, its length including the NUL, and a final Le32(1). The set's entry ends with
      // Le32(0) instead.
      for (int i = 8; i >= 0; --i)
        index +=
            "RF.000" + QByteArray::number(i) + '\0' + Le32(positions[i]) + Le32(descriptors[i].size() + 1) + Le32(1);
      // The explicit size keeps the NUL that ends the key; the char* constructor would stop at it.
      index += QByteArray("mine\0", 5) + Le32(itemPosition) + Le32(item.size()) + Le32(0);
      const QByteArray expected =
          QByteArray("RDB\0", 4) + Le32(data.size()) + data + QByteArray("RIX\0", 4) + Le32(index.size()) + index;
      // This checks the layout arithmetic on its own. The first descriptor must start right after
      // the 4-byte magic and the 4-byte length, and span 12 bytes.
      QCOMPARE(expected.mid(8, 12), QByteArray::fromHex("06 2E 43 6B 62 2E 54 45 64 69 74 00"));
      QCOMPARE(dir_->readFile("setting.set"), expected);

      QCOMPARE(w.settings.Terms1->palette().color(QPalette::Base), silver);
      QVERIFY(w.settings.Terms1->isReadOnly());
      QCOMPARE(w.names(), QStringList{"mine"});
      // The count rises from 1 to 2 because Terms1 now holds two lines, while every other keyword
      // list holds one. The crawler's two panels show the same count.
      QCOMPARE(w.settings.Label5->text(), "2");
      QCOMPARE(w.crawler.Panel10->text(), "2");
      QCOMPARE(w.crawler.Panel13->text(), "2");
    }
    // The first windows were destroyed with their block, so everything checked from here on was
    // read back from the file. Line breaks come back as "\r\n".
    Windows w(link_);
    w.open();
    QCOMPARE(w.names(), QStringList{"mine"});
    QCOMPARE(w.settings.CkeyList->currentText(), "mine");
    QCOMPARE(w.settings.Ckb->text(), "150");
    QCOMPARE(memoText(*w.settings.Terms1), "a1\r\na2");
    QCOMPARE(memoText(*w.settings.Memo3), "ffa.htm\r\nlinks.htm");
    QCOMPARE(answers.shown(), QStringList());
  }

  void saveAsksAndRefuses_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QStringList>("names");
    const QString question =
        "Default Overwrite WARNING!!: You are about to overwrite your default settings.\n Do you wish to continue  ?";
    QTest::newRow("default, No") << "default" << false << QStringList{question} << QStringList{"mine"};
    QTest::newRow("default, Yes") << "default" << true << QStringList{question} << QStringList{"default", "mine"};
    // The check is case-sensitive: "Default" raises no question and is stored as a name of its
    // own.
    QTest::newRow("Default") << "Default" << false << QStringList() << QStringList{"Default", "mine"};
    QTest::newRow("no name") << "" << false
                             << QStringList{"No Custom Name Entered: You have not entered custom name to save in the "
                                            "Custom List Box"}
                             << QStringList{"mine"};
    // Saving over an existing name asks nothing and replaces the set, which is why Ckb later reads
    // 555 for this row only.
    QTest::newRow("an existing name") << "mine" << false << QStringList() << QStringList{"mine"};
    QTest::newRow("a character outside the code page")
        << QString::fromUtf8("mine\u03a9") << false
        << QStringList{QString::fromUtf8(
               "Invalid Text: The text of \"Custom List\" can not hold the character \"\u03a9\".")}
        << QStringList{"mine"};
  }
  void saveAsksAndRefuses() {
    QFETCH(QString, name);
    QFETCH(bool, yes);
    QFETCH(QStringList, boxes);
    QFETCH(QStringList, names);
    ScriptedAnswerer answers;
    Windows w(link_);
    w.open();
    w.saveSet("mine", "100");
    // The answer is queued before the second save. In each row, at most the one question can
    // appear.
    yes ? answers.answerYes() : answers.answerNo();
    w.saveSet(name, "555");
    QCOMPARE(answers.shown(), boxes);
    QCOMPARE(w.names(), names);
    const bool stored = names.contains(name);
    // After a refusal, the window is still inserting; after a stored save it is not. For example,
    // the "no name" row leaves Inserting() true.
    QCOMPARE(w.settings.CRDB1->Inserting(), !stored);
    w.choose("mine");
    QCOMPARE(w.settings.Ckb->text(), name == "mine" ? "555" : "100");
  }

  // On a file without sets, Edit and Save store the values shown as the
  // first set, without an error.
  void theFirstSaveOfAFreshFile() {
    ScriptedAnswerer answers;
    {
      Windows w(link_);
      w.open();
      // Edit with no set loaded keeps the design-time values. That is why Csec reads "30" and
      // Terms1 reads "Terms1" after the reload.
      w.settings.Button3->click();
      w.settings.Ckb->setText("150");
      w.settings.CkeyList->setEditText("mine");
      w.settings.Button2->click();
      QCOMPARE(answers.shown(), QStringList());
      QCOMPARE(w.names(), QStringList{"mine"});
    }
    Windows w(link_);
    w.open();
    QCOMPARE(w.settings.CkeyList->currentText(), "mine");
    QCOMPARE(w.settings.Ckb->text(), "150");
    QCOMPARE(w.settings.Csec->text(), "30");
    QCOMPARE(memoText(*w.settings.Terms1), "Terms1");
  }

  // Names and texts are stored in the program's code page, typed quotes,
  // the euro and the trade mark sign included.
  void textsInTheCodePage() {
    const QString name = QString::fromUtf8("prix \u20ac");
    // The text uses "\r\n" because memoText returns stored line breaks that way, so the reloaded
    // text compares equal.
    const QString words = QString::fromUtf8("\u201cfree\u201d\r\nbrand\u2122");
    ScriptedAnswerer answers;
    {
      Windows w(link_);
      w.open();
      w.settings.Button1->click();
      w.settings.Terms1->setPlainText(words);
      w.settings.CkeyList->setEditText(name);
      w.settings.Button2->click();
      QCOMPARE(answers.shown(), QStringList());
    }
    const QByteArray file = dir_->readFile("setting.set");
    // The length prefix is part of the match: 14 stored bytes, with Le32(15), proves that each of
    // the four characters became a single byte.
    QVERIFY(
        file.contains(Text("\x93"
                           "free\x94\r\nbrand\x99")));
    // The explicit size of 7 includes the NUL that ends the key.
    QVERIFY(file.contains(QByteArray("prix \x80\0", 7)));
    Windows w(link_);
    w.open();
    QCOMPARE(w.names(), QStringList{name});
    w.choose(name);
    QCOMPARE(memoText(*w.settings.Terms1), words);
  }

  // Every Save writes the file; sets saved again and again leave their
  // old versions out once those are the larger part of it.
  void theFileDoesNotGrowWithEverySave() {
    ScriptedAnswerer answers;
    // Each set holds about 4000 characters in Terms1. Ten sets per round therefore make old
    // versions the bulk of the file if they were kept.
    const QString big(4000, u'k');
    qint64 first = 0;
    {
      Windows w(link_);
      w.open();
      for (int round = 0; round < 4; ++round) {
        for (int set = 0; set < 10; ++set) {
          const QString name = "set" + QString::number(set);
          // The first round creates the sets with New. Later rounds choose each set and use Edit,
          // so Save replaces it instead of adding a new one.
          if (round == 0) {
            w.settings.Button1->click();
          } else {
            w.choose(name);
            w.settings.Button3->click();
          }
          w.settings.Terms1->setPlainText(big);
          w.settings.Ckb->setText(QString::number(round));
          w.settings.CkeyList->setEditText(name);
          w.settings.Button2->click();
        }
        const qint64 size = dir_->readFile("setting.set").size();
        if (round == 0) first = size;
        // With four rounds of full re-saves, keeping every old version would push the size towards
        // four times the first round. The bound allows at most twice that size.
        QVERIFY2(size <= 2 * first, QByteArray::number(size) + " after " + QByteArray::number(first));
      }
      QCOMPARE(answers.shown(), QStringList());
    }
    Windows w(link_);
    w.open();
    QCOMPARE(w.names().size(), 10);
    for (const QString &name : w.names()) {
      w.choose(name);
      // Every set must hold the values of the last round, 3, and its full text.
      QCOMPARE(w.settings.Ckb->text(), "3");
      QCOMPARE(memoText(*w.settings.Terms1), big);
    }
  }

  void theCountFollowsTheKeywordLists() {
    Windows w(link_);
    w.open();
    QCOMPARE(w.settings.Label5->text(), "0");
    w.crawler.Customize->click();
    QCOMPARE(w.settings.Label5->text(), "1");
    w.settings.Terms1->setPlainText("a\nb\n");
    w.settings.Bonus2->setPlainText("x\n\ny");
    // The expected numbers agree with the product of the line counts of Terms1, Terms2, Bonus1 and
    // Bonus2. That gives 2 × 3 × 1 × 1 = 6, where the trailing break in Terms1 adds no line but
    // the empty middle line of Bonus2 counts. An empty Terms2 then gives 0.
    QCOMPARE(w.settings.Label5->text(), "6");
    w.settings.Terms2->clear();
    QCOMPARE(w.settings.Label5->text(), "0");
  }

  void choosingANameLoadsItsSet() {
    ScriptedAnswerer answers;
    Windows w(link_);
    w.open();
    w.saveSet("beta", "2");
    w.saveSet("alpha", "1");
    QCOMPARE(w.names(), QStringList({"alpha", "beta"}));
    QCOMPARE(w.settings.Ckb->text(), "1");
    // Neither setting the edit text nor setting the index activates a name, so Ckb still shows
    // alpha's 1.
    w.settings.CkeyList->setEditText("beta");
    w.settings.CkeyList->setCurrentIndex(1);
    QCOMPARE(w.settings.Ckb->text(), "1");
    w.settings.CkeyList->setCurrentIndex(0);

    // Typing a name, even one in the list, and leaving the box chooses nothing.
    w.settings.show();
    w.settings.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w.settings));
    w.settings.CkeyList->setFocus();
    w.settings.CkeyList->lineEdit()->selectAll();
    QTest::keyClicks(w.settings.CkeyList->lineEdit(), "Bet");
    QCOMPARE(w.settings.CkeyList->currentText(), "Bet");
    QTest::keyClicks(w.settings.CkeyList->lineEdit(), "a");
    QTest::keyClick(w.settings.CkeyList->lineEdit(), Qt::Key_Return);
    w.settings.Ckb->setFocus();
    QCOMPARE(w.settings.CkeyList->currentText(), "Beta");
    QCOMPARE(w.settings.Ckb->text(), "1");

    w.settings.CkeyList->setCurrentIndex(0);
    // The Down key on the combo activates the next item, which loads beta's set.
    QTest::keyClick(w.settings.CkeyList, Qt::Key_Down);
    QCOMPARE(w.settings.CkeyList->currentText(), "beta");
    QCOMPARE(w.settings.Ckb->text(), "2");
    QCOMPARE(answers.shown(), QStringList());
  }

  // The crawler opens with the set "default", wherever it stands in the
  // list. Edit and Save under another name renames the set: done to
  // "default", the crawler no longer finds it and opens with the first set
  // of the list, which is in the keys' order, not the order the sets were
  // saved.
  void crawlerShowsTheDefaultSetOrTheFirst() {
    ScriptedAnswerer answers;
    {
      Windows w(link_);
      w.open();
      w.saveSet("zzz", "3");
      // Saving under "default" asks for confirmation even when the set is new; the queued Yes lets
      // it through.
      answers.answerYes();
      w.saveSet("default", "9");
      w.saveSet("bbb", "1");
    }
    {
      Windows w(link_);
      w.open();
      QCOMPARE(w.names(), QStringList({"bbb", "default", "zzz"}));
      QCOMPARE(w.settings.CkeyList->currentText(), "default");
      QCOMPARE(w.settings.Ckb->text(), "9");
      // Edit followed by Save under a new name replaces "default" with "mine" instead of copying
      // it.
      w.settings.Button3->click();
      w.settings.Ckb->setText("5");
      w.settings.CkeyList->setEditText("mine");
      w.settings.Button2->click();
      QCOMPARE(w.names(), QStringList({"bbb", "mine", "zzz"}));
    }
    Windows w(link_);
    w.open();
    QCOMPARE(w.names(), QStringList({"bbb", "mine", "zzz"}));
    QCOMPARE(w.settings.CkeyList->currentText(), "bbb");
    QCOMPARE(w.settings.Ckb->text(), "1");
    w.choose("mine");
    QCOMPARE(w.settings.Ckb->text(), "5");
  }

  void aDeletedSetStaysGone() {
    ScriptedAnswerer answers;
    {
      Windows w(link_);
      w.open();
      w.saveSet("alpha", "1");
      w.saveSet("beta", "2");
      answers.answerYes();
      w.saveSet("default", "3");
      // Forgets the box for the "default" question, so the check below covers only the two
      // deletions.
      answers.clear();
      w.choose("beta");
      w.settings.Button5->click();
      QCOMPARE(w.names(), QStringList({"alpha", "default"}));
      // After a deletion, the window shows "alpha", the first set left in the list.
      QCOMPARE(w.settings.CkeyList->currentText(), "alpha");
      QCOMPARE(w.settings.Ckb->text(), "1");
      w.choose("default");
      w.settings.Button5->click();
      QCOMPARE(w.names(), QStringList{"alpha"});
      QCOMPARE(answers.shown(), QStringList());
    }
    Windows w(link_);
    w.open();
    QCOMPARE(w.names(), QStringList{"alpha"});
    QCOMPARE(w.settings.Ckb->text(), "1");
  }

  void aFileForOtherControlsIsRefused() {
    {
      QWidget panel;
      (new QLineEdit(&panel))->setObjectName("Other");
      // Writes a file whose descriptors name a panel holding only a line edit called "Other". This
      // does not match the settings window's controls.
      rdb::TRDBView other;
      other.SetPanel(&panel);
      other.SetFileName(fixture::Std(dir_->filePath("setting.set")));
      other.OnKey = [](rdb::TRDB &, rdb::TKey &key) { key = "default"; };
      other.Insert();
      other.Post();
    }
    ScriptedAnswerer answers;
    Windows w(link_);
    w.open();
    QCOMPARE(answers.boxes().size(), 1);
    QCOMPARE(answers.boxes()[0].text, "File doesn't match panel");
    QVERIFY(w.crawler.isVisible());
    // The refused file is not kept as the window's file, and the design-time values stay on show.
    QVERIFY(w.settings.CRDB1->FileName().empty());
    QCOMPARE(w.settings.Ckb->text(), "200");
    QCOMPARE(memoText(*w.settings.Terms1), "Terms1");
  }

  // A fresh application directory has the shipped settings file: the
  // crawler opens with its set "default", which holds what the window shows
  // before any set is loaded, stored as the window itself stores it.
  void theShippedDefaultSet() {
    const QByteArray shipped = readStaged("setting.set");
    QVERIFY(!shipped.isEmpty());
    QStringList designTime;
    {
      Windows w(link_);
      // These windows are never opened, so the texts are the design-time values.
      designTime = shownTexts(w.settings);
    }
    dir_->writeFile("setting.set", shipped);
    ScriptedAnswerer answers;
    {
      Windows w(link_);
      w.open();
      QCOMPARE(w.names(), QStringList{"default"});
      QCOMPARE(w.settings.CkeyList->currentText(), "default");
      QCOMPARE(shownTexts(w.settings), designTime);
      w.crawler.Customize->click();
      QCOMPARE(w.settings.Label5->text(), "1");
    }
    QCOMPARE(answers.shown(), QStringList());

    TempAppDir other;
    link_.path = other.path();
    {
      Windows w(link_);
      w.open();
      w.settings.Button3->click();
      w.settings.CkeyList->setEditText("default");
      // Answers the question that saving under "default" raises. The rebuilt file must then equal
      // the shipped one byte for byte.
      answers.answerYes();
      w.settings.Button2->click();
    }
    QCOMPARE(other.readFile("setting.set"), shipped);
  }

  // "New" then "Cancel" shows again the set and the values shown before.
  void cancelAfterNewShowsWhatWasShown_data() {
    QTest::addColumn<bool>("stored");
    QTest::newRow("the window's own values") << false;
    QTest::newRow("a stored set") << true;
  }
  void cancelAfterNewShowsWhatWasShown() {
    QFETCH(bool, stored);
    ScriptedAnswerer answers;
    Windows w(link_);
    w.open();
    if (stored) {
      w.saveSet("beta", "7");
      w.saveSet("alpha", "3");
      w.choose("beta");
    }
    const QString name = w.settings.CkeyList->currentText();
    const QStringList before = shownTexts(w.settings);
    // Saved so that, after Cancel, Label5 is shown to match the count computed for the restored
    // values.
    const QString count = QString::number(w.settings.searchStringCount());
    w.settings.Button1->click();
    QCOMPARE(w.settings.Ckb->text(), "");
    QCOMPARE(w.settings.CkeyList->currentText(), "");
    w.settings.Button6->click();
    QCOMPARE(shownTexts(w.settings), before);
    QCOMPARE(w.settings.CkeyList->currentText(), name);
    QVERIFY(w.settings.Terms1->isReadOnly());
    QCOMPARE(w.settings.Label5->text(), count);
    QCOMPARE(answers.shown(), QStringList());
  }

  // A FIFO, a folder or a link to nothing in the settings file's place is
  // refused, naming the file and why; the program does not wait on it.
  void aSettingsFileThatIsNoFileIsRefused_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("FIFO") << "fifo" << "Not a regular file";
    QTest::newRow("folder") << "folder" << "Not a regular file";
    QTest::newRow("link to nothing") << "link" << "It is a link to a file that does not exist";
  }
  void aSettingsFileThatIsNoFileIsRefused() {
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    const QString path = dir_->filePath("setting.set");
    const QByteArray name = QFile::encodeName(path);
    if (kind == "fifo") QCOMPARE(::mkfifo(name.constData(), 0600), 0);
    if (kind == "folder") QVERIFY(QDir().mkdir(path));
    if (kind == "link") QCOMPARE(::symlink(QFile::encodeName(dir_->filePath("gone.set")).constData(), name.constData()), 0);
    ScriptedAnswerer answers;
    bool rescued = false;
    {
      // Declared before the windows, so it is destroyed after them. Its five-second wait therefore
      // covers the whole open and close.
      FifoWatchdog watchdog(name, rescued);
      Windows w(link_);
      w.open();
      QVERIFY(w.crawler.isVisible());
      QVERIFY(w.settings.CRDB1->FileName().empty());
      QCOMPARE(w.settings.Ckb->text(), "200");
    }
    QVERIFY2(!rescued, "the program waited on the FIFO");
    QCOMPARE(answers.boxes().size(), 1);
    QCOMPARE(answers.boxes()[0].text, "Cannot open file \"" + path + "\". " + reason);
    // Opening must not create the file that the dangling link points to.
    QVERIFY(!QFileInfo::exists(dir_->filePath("gone.set")));
  }

  // Opening the crawler and closing the program with nothing changed
  // leaves the settings file as it was, not even rewritten.
  void anUnchangedFileIsNotWritten() {
    ScriptedAnswerer answers;
    {
      Windows w(link_);
      w.open();
      w.saveSet("mine", "100");
    }
    const QString path = dir_->filePath("setting.set");
    const QByteArray bytes = dir_->readFile("setting.set");
    const QDateTime old = QDateTime::currentDateTime().addDays(-1);
    {
      QFile file(path);
      QVERIFY(file.open(QIODevice::ReadWrite));
      // The file time is set back a day. Any write during the second run would move it.
      QVERIFY(file.setFileTime(old, QFileDevice::FileModificationTime));
    }
    struct stat before;
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &before), 0);
    {
      Windows w(link_);
      w.open();
      w.crawler.Customize->click();
      w.choose("mine");
      w.settings.Button1->click();
      w.settings.Button6->click();
    }
    struct stat after;
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &after), 0);
    // An unchanged inode shows the file was not replaced, for example by writing a new file over
    // it. An unchanged modification time and unchanged bytes show it was not written in place
    // either.
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(QFileInfo(path).lastModified(), old);
    QCOMPARE(dir_->readFile("setting.set"), bytes);
    QCOMPARE(answers.shown(), QStringList());
  }

  // A line typed with Shift+Enter is a line like one typed with Enter: it
  // counts, and it is stored with a line break.
  void shiftEnterStartsALine() {
    ScriptedAnswerer answers;
    Windows w(link_);
    w.open();
    w.settings.Button1->click();
    // The other three lists hold one line each, so the count comes from Terms1 alone.
    for (QPlainTextEdit *memo : {w.settings.Terms2, w.settings.Bonus1, w.settings.Bonus2}) memo->setPlainText("k");
    QTest::keyClicks(w.settings.Terms1, "free");
    // In a QPlainTextEdit, Shift+Return inserts U+2028 rather than a paragraph break; the next
    // check confirms that.
    QTest::keyClick(w.settings.Terms1, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(w.settings.Terms1, "cheap");
    QVERIFY(w.settings.Terms1->document()->toRawText().contains(QChar::LineSeparator));
    QCOMPARE(w.settings.Label5->text(), "2");
    QCOMPARE(w.settings.crawlerSettings().keywords.Terms1, (QStringList{"free", "cheap"}));
    w.settings.CkeyList->setEditText("mine");
    w.settings.Button2->click();
    QCOMPARE(answers.shown(), QStringList());
    QVERIFY(dir_->readFile("setting.set").contains(Text("free\r\ncheap")));
  }

  void helpButtonsOpenTheirPages() {
    Windows w(link_);
    // No window is opened first. Each button asks the link for its page, and the pages are
    // recorded in click order.
    w.settings.Button4->click();
    w.crawler.SiteHelp->click();
    QCOMPARE(link_.helpPages, QStringList({"/help/settings.htm", "/help/crawler.htm"}));
  }
};

QTEST_MAIN(TestSettingsWindow)
#include "test_settingswindow.moc"
