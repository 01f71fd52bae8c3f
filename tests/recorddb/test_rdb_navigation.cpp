/*
 * Qt tests cover TRDB navigation, key filters, position flags, deletion, event order and calls
 * made from inside a progress handler. Each test gets fresh folders from init, and Open puts its
 * keys and then attaches the event log. The log therefore holds only the events of the step under
 * test. Listed reads keys through ListKeys, and Walked reads them by moving with First and Next,
 * so the filter tests can check that both paths agree.
 */
#include <QTest>

#include "recorddb/engine/include/rdb.h"
#include "tests/recorddb/event_log.h"
#include "tests/recorddb/expect_error.h"
#include "tests/recorddb/rdb_fixture.h"

using namespace rdb;
using namespace fixture;

namespace {

// The value is the key's own bytes.
void Put(TRDB &db, const std::string &key) {
  TMemoryStream stream(std::vector<std::uint8_t>(key.begin(), key.end()));
  db.AddItem(stream, key);
}

QStringList Listed(TRDB &db) {
  std::vector<std::string> keys;
  db.ListKeys(keys);
  QStringList list;
  for (const auto &key : keys) list << QString::fromStdString(key);
  return list;
}

// First, then Next until the current item stays where it is.
QStringList Walked(TRDB &db) {
  QStringList keys;
  db.First();
  for (;;) {
    keys << QString::fromStdString(db.Key());
    const std::int32_t at = db.ItemIndex();
    db.Next();
    if (db.ItemIndex() == at) return keys;
  }
}

// Fails the operation its derived class chooses.
class TFailingRDB : public TRDB {
 protected:
  void DoEdit() override { throw ERDBIndexError("edit refused"); }
};

}  // namespace

class TestRdbNavigation : public QObject {
  Q_OBJECT

  std::unique_ptr<Folders> folders_;
  QStringList log_;

  std::string DbPath() const { return Std(folders_->Path("nav.RDB")); }

  void Open(TRDB &db, const QStringList &keys) {
    db.SetFileName(DbPath());
    for (const auto &key : keys) Put(db, Std(key));
    // Cleared and attached only after the keys are put, so the adds leave no entries in log_.
    log_.clear();
    LogEvents(db, log_);
  }

 private slots:
  void init() { folders_ = std::make_unique<Folders>(); }
  void cleanup() { folders_.reset(); }

  void filter_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<bool>("grep");
    QTest::addColumn<QStringList>("passing");
    const QStringList abc{"abc", "abcd", "abcXabc", "xabc"};
    const auto row = [](const char *name, const QString &filter, bool grep, const QStringList &passing) {
      QTest::newRow(name) << filter << grep << passing;
    };
    // Without grep, a plain filter must both begin and end the key. A leading '<' frees the start
    // and a trailing '>' frees the end. A marker alone, "<>", or an empty filter passes every key,
    // and a marker inside the filter is an ordinary character.
    row("begins and ends", "abc", false, {"abc", "abcXabc"});
    row("holds", "<abc>", false, abc);
    row("begins", "abc>", false, {"abc", "abcd", "abcXabc"});
    row("ends", "<abc", false, {"abc", "abcXabc", "xabc"});
    row("case ignored", "ABC", false, {"abc", "abcXabc"});
    row("no filter", "", false, {"a>bz", "abc", "abcd", "abcXabc", "xa<c", "xabc"});
    row("nothing passes", "zzz", false, {});
    row("start marker alone", "<", false, {"a>bz", "abc", "abcd", "abcXabc", "xa<c", "xabc"});
    row("end marker alone", ">", false, {"a>bz", "abc", "abcd", "abcXabc", "xa<c", "xabc"});
    row("both markers", "<>", false, {"a>bz", "abc", "abcd", "abcXabc", "xa<c", "xabc"});
    row("start marker inside", "a<c", false, {"xa<c"});
    row("end marker inside", "a>b", false, {"a>bz"});
    // With grep, the filter is a pattern found anywhere in the key, case ignored. '<' and '>' are
    // literal, and '^' and '$' anchor.
    row("grep: holds", "abc", true, abc);
    row("grep: markers are characters", "<abc>", true, {});
    row("grep: case ignored", "ABC", true, abc);
    row("grep: nothing passes", "zzz", true, {});
    row("grep: start marker", "<", true, {"xa<c"});
    row("grep: end marker", "a>b", true, {"a>bz"});
    row("grep: anchored", "^abc$", true, {"abc"});
  }
  void filter() {
    QFETCH(QString, filter);
    QFETCH(bool, grep);
    QFETCH(QStringList, passing);
    TRDB db;
    Open(db, {"abcXabc", "xabc", "abc", "abcd", "xa<c", "a>bz"});
    db.SetUseGrepMatch(grep);
    db.SetFilter(Std(filter));
    // Any non-empty filter counts as active, even "<", which passes everything.
    QCOMPARE(db.FilterActive(), !filter.isEmpty());
    QCOMPARE(Listed(db), passing);
    // Count ignores the filter.
    QCOMPARE(db.Count(), 6);
    if (passing.isEmpty()) {
      // With no key passing, First throws out of bounds rather than the no-data error.
      QVERIFY_THROWS_TEXT(ERDBOutOfBounds, db.First(), "The list index is out of bounds");
      return;
    }
    QCOMPARE(Walked(db), passing);
  }

  // On an empty database, Next and Prior do nothing and raise no events. First and Last throw
  // ERDBNoData unless a WarnNoData handler is set; then the handler is called instead, once, and
  // nothing throws.
  void flagsOnAnEmptyDatabase() {
    TRDB db;
    Open(db, {});
    db.Next();
    db.Prior();
    QVERIFY(!db.AtFirst());
    QVERIFY(!db.AtLast());
    QCOMPARE(log_, QStringList());
    const QString empty = QString("File %1 is empty").arg(QString::fromStdString(DbPath()));
    QVERIFY_THROWS_TEXT(ERDBNoData, db.First(), empty);
    QVERIFY_THROWS_TEXT(ERDBNoData, db.Last(), empty);
    int warned = 0;
    db.WarnNoData = [&](TRDB &) { ++warned; };
    db.First();
    QCOMPARE(warned, 1);
    QVERIFY(!db.AtFirst());
  }

  void flagsAtBothEnds() {
    TRDB db;
    Open(db, {"a", "b", "c"});
    db.Last();
    QVERIFY(db.AtLast() && !db.AtFirst());
    log_.clear();
    // Next at the last item stays put and logs no navigation.
    db.Next();
    QCOMPARE(db.Key(), std::string("c"));
    QVERIFY(db.AtLast());
    QCOMPARE(log_, QStringList());
    // GoToIndex leaves the flags as they were.
    db.GoToIndex(0);
    QVERIFY(db.AtLast() && !db.AtFirst());
    db.First();
    QVERIFY(db.AtFirst() && !db.AtLast());
    log_.clear();
    db.Prior();
    QCOMPARE(db.Key(), std::string("a"));
    QVERIFY(db.AtFirst());
    QCOMPARE(log_, QStringList());
    db.Next();
    QVERIFY(!db.AtFirst() && !db.AtLast());
  }

  void aggressiveUpdateFindsTheEndsOfAFilteredList_data() {
    QTest::addColumn<bool>("aggressive");
    QTest::newRow("off") << false;
    QTest::newRow("on") << true;
  }
  // Filter "a>" passes a1, a2 and a3. Two Next calls from a1 reach a3, which is flagged AtLast
  // only with aggressive update on; the same holds for AtFirst back at a1.
  void aggressiveUpdateFindsTheEndsOfAFilteredList() {
    QFETCH(bool, aggressive);
    TRDB db;
    Open(db, {"a1", "b1", "a2", "b2", "a3", "b3"});
    db.SetFilter("a>");
    db.SetAggressiveUpdate(aggressive);
    db.First();
    db.Next();
    db.Next();
    QCOMPARE(db.Key(), std::string("a3"));
    QCOMPARE(db.AtLast(), aggressive);
    db.Prior();
    db.Prior();
    QCOMPARE(db.Key(), std::string("a1"));
    QCOMPARE(db.AtFirst(), aggressive);
    QVERIFY(!db.AtLast());
  }

  void deleting_data() {
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<bool>("atFirst");
    QTest::addColumn<bool>("atLast");
    const QStringList abc{"a", "b", "c"};
    // Deleting the only item leaves no current key. Deleting the first moves to the next one
    // without a Navigate event. Deleting any other moves to the previous one with a Navigate
    // event, and the flags follow the new position.
    QTest::newRow("the only item") << QStringList{"a"} << "a"
                                   << "" << QStringList{"Deleted"} << false << false;
    QTest::newRow("the first of several") << abc << "a"
                                          << "b" << QStringList{"Deleted"} << true << false;
    QTest::newRow("a middle one") << abc << "b"
                                  << "a" << QStringList{"Navigate a", "Deleted"} << true << false;
    QTest::newRow("the last one") << abc << "c"
                                  << "b" << QStringList{"Navigate b", "Deleted"} << false << true;
  }
  void deleting() {
    QFETCH(QStringList, keys);
    QFETCH(QString, current);
    QFETCH(QString, after);
    QFETCH(QStringList, events);
    QFETCH(bool, atFirst);
    QFETCH(bool, atLast);
    TRDB db;
    Open(db, keys);
    QVERIFY(db.FindKey(Std(current)));
    log_.clear();
    db.Delete();
    QCOMPARE(log_, QStringList{"BeforeDelete"} + events + QStringList{"AfterDelete"});
    QCOMPARE(db.Count(), keys.size() - 1);
    QCOMPARE(QString::fromStdString(db.Key()), after);
    QCOMPARE(db.AtFirst(), atFirst);
    QCOMPARE(db.AtLast(), atLast);
    QVERIFY(!db.FindKey(Std(current)));
    // Closing and reopening shows that the delete reached the file.
    db.SetFileName("");
    db.SetFileName(DbPath());
    QCOMPARE(db.Count(), keys.size() - 1);
  }

  void deletingOnAReadOnlyDatabaseWarns() {
    TRDB db;
    Open(db, {"a"});
    db.SetReadOnly(true);
    db.WarnReadOnly = [this](TRDB &) { log_ << "WarnReadOnly"; };
    log_.clear();
    db.Delete();
    // On a read-only database, Delete raises its Before and After events around the warning and
    // removes nothing.
    QCOMPARE(log_, (QStringList{"BeforeDelete", "WarnReadOnly", "AfterDelete"}));
    QCOMPARE(db.Count(), 1);
  }

  void aFailedOperationSkipsItsAfterEvent() {
    TFailingRDB db;
    Open(db, {"a"});
    QVERIFY_THROWS_TEXT(ERDBIndexError, db.Edit(), "edit refused");
    // The throw ends Edit before AfterEdit, and the database is not left in edit mode.
    QCOMPARE(log_, QStringList{"BeforeEdit"});
    QVERIFY(!db.Editing());
  }

  // A handler that calls back in the middle of a long operation is refused,
  // and the operation ends as if it had not been called.
  void callsFromALongOperationAreRefused() {
    TRDB db;
    Open(db, {"a", "b", "c"});
    QStringList refused;
    // Runs during the ListKeys below; each reentrant call must throw ERDBBusy and leave the outer
    // listing whole. The handler may fire more than once, hence at least three refusals.
    db.ProgressUpdate = [&](TRDB &d, int, TProgressOrigin) {
      const auto tryCall = [&](const char *name, const std::function<void()> &call) {
        try {
          call();
        } catch (const ERDBBusy &e) {
          refused << QString(name) + ": " + e.what();
        }
      };
      tryCall("add", [&] { Put(d, "intruder"); });
      tryCall("delete", [&] { d.Delete(); });
      tryCall("list", [&] { Listed(d); });
    };
    QCOMPARE(Listed(db), (QStringList{"a", "b", "c"}));
    QVERIFY(refused.size() >= 3);
    QCOMPARE(refused.first(), QString("add: Illegal operation - the database is busy"));
    // With the handler gone, listing and adding work again, showing that the refused calls left no
    // state behind.
    db.ProgressUpdate = nullptr;
    QCOMPARE(Listed(db), (QStringList{"a", "b", "c"}));
    Put(db, "d");
    QCOMPARE(db.Count(), 4);
  }

  void about() {
    QCOMPARE(TRDB::AboutVersion(), std::string("2.11"));
    QVERIFY(!TRDB::AboutAuthor().empty() && TRDB::AboutAuthor().size() <= 40);
  }
};

QTEST_GUILESS_MAIN(TestRdbNavigation)
#include "test_rdb_navigation.moc"
