/*
 * Checks guard and connectGuarded. guard runs a callable and reports any exception it throws as
 * one error box, whose text starts with the application display name and ": ", then returns false.
 * connectGuarded wraps a slot in the same way, whether the signal comes directly from a button or
 * from the event loop. ScriptedAnswerer collects the boxes and their texts, which the tests then
 * inspect.
 */
#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <stdexcept>

#include "platform/gui/errorsink.h"
#include "tests/support/scriptedanswerer.h"

namespace {

// A subclass of AppError, used to show that a derived type is reported with its own message.
class DerivedError : public AppError {
 public:
  using AppError::AppError;
};

class Window : public QObject {
  Q_OBJECT
 public:
  QStringList seen;
  void SubStartClick() {
    seen << "start";
    // The call is recorded before the throw, so the test can see that the handler ran even though
    // it failed.
    throw AppError("You have no sessions to submit");
  }
  void Toggled(bool on) { seen << (on ? "on" : "off"); }
};

}  // namespace

class TestErrorSink : public QObject {
  Q_OBJECT
 private slots:
  // The display name is set once for every row, and each expected message begins with it.
  void initTestCase() { QApplication::setApplicationDisplayName("Corvanti"); }

  void guardReportsEveryKindOfException_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::newRow("AppError") << 0 << "Can't locate file: /x/help.htm";
    QTest::newRow("derived from AppError") << 1 << "The file a.set is not a valid RDB file";
    QTest::newRow("std::exception") << 2 << "Stream read error";
    QTest::newRow("anything else") << 3 << "Unknown error";
  }
  void guardReportsEveryKindOfException() {
    QFETCH(int, kind);
    QFETCH(QString, text);
    ScriptedAnswerer answerer;
    bool after = false;
    const bool completed = guard([&] {
      if (kind == 0) throw AppError(text);
      if (kind == 1) throw DerivedError(text);
      if (kind == 2) throw std::runtime_error(text.toStdString());
      // An int is not an exception class, so it takes the catch-all path and reports the fixed
      // text "Unknown error".
      throw 42;
      // Never reached: `after` staying false shows that guard does not resume the callable after a
      // throw.
      after = true;
    });
    QVERIFY(!completed);
    QVERIFY(!after);
    QCOMPARE(answerer.boxes().size(), 1);
    QCOMPARE(answerer.boxes()[0].kind, messages::BoxKind::Error);
    QCOMPARE(answerer.shown(), QStringList{"Corvanti: " + text});
  }

  void guardWithoutErrorShowsNothing() {
    ScriptedAnswerer answerer;
    int runs = 0;
    // guard returns true when the callable finishes, and it runs the callable exactly once.
    QVERIFY(guard([&] { ++runs; }));
    QCOMPARE(runs, 1);
    QVERIFY(answerer.boxes().isEmpty());
  }

  void connectedHandlersNeverLetAnExceptionThrough() {
    ScriptedAnswerer answerer;
    Window window;
    QPushButton button;
    button.setCheckable(true);
    connectGuarded(&button, &QPushButton::clicked, &window, &Window::SubStartClick);
    connectGuarded(&button, &QPushButton::toggled, &window, &Window::Toggled);
    int clicks = 0;
    connectGuarded(&button, &QPushButton::clicked, &window, [&](bool checked) {
      ++clicks;
      throw std::runtime_error(checked ? "checked" : "unchecked");
    });

    button.click();
    button.click();
    // The expected order shows that toggled reaches its handler before the clicked handlers, and
    // that a throw in one clicked handler does not stop the next connected one.
    QCOMPARE(window.seen, QStringList({"on", "start", "off", "start"}));
    QCOMPARE(clicks, 2);
    // One box appears for each throw, in order. The lambda sees checked as true on the first click
    // and false on the second.
    QCOMPARE(answerer.shown(), QStringList({"Corvanti: You have no sessions to submit", "Corvanti: checked",
                                            "Corvanti: You have no sessions to submit", "Corvanti: unchecked"}));

    // A handler run from the event loop itself: the loop goes on.
    answerer.clear();
    QTimer timer;
    timer.setSingleShot(true);
    // The timeout is delivered by the event loop rather than by a direct call, so here the wrapper
    // has to keep the exception out of the loop.
    connectGuarded(&timer, &QTimer::timeout, &window, [] { throw AppError("from the loop"); });
    timer.start(0);
    // QTRY_COMPARE keeps spinning the event loop until the box appears or it times out.
    QTRY_COMPARE(answerer.shown(), QStringList{"Corvanti: from the loop"});
  }
};

QTEST_MAIN(TestErrorSink)
#include "test_errorsink.moc"
