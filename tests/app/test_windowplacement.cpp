// Under a window manager, as on a desktop: every window the program opens
// comes up centred on the main window's screen, at the size it is meant to
// have (as far as the screen allows) and with its frame, title bar
// included, wholly on the screen; what it draws reaches the screen without
// the user doing anything; its buttons, memos and tab labels are all in
// view, and an error box stays with the window it belongs to. Run once per
// screen size; the size is the first argument ("1280x1024" when none is
// given).

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

#include <cstdlib>
#include <functional>

#include "app/windows.h"
#include "crawler/window/crawlerwindow.h"
#include "crawler/window/settingswindow.h"
#include "metatags/window/metacreator.h"
#include "sites/packedlist.h"
#include "sites/sitedefinition.h"
#include "tests/app/windowof.h"
#include "tests/support/fakeserver.h"
#include "tests/support/scriptedanswerer.h"
#include "tests/support/tempappdir.h"
#include "tests/support/xsession.h"
#include "workbench/window/databasepage.h"
#include "workbench/window/mainwindow.h"
#include "workbench/window/siteinfopage.h"
#include "workbench/window/sourceviewer.h"
#include "workbench/window/updatebox.h"

namespace {

// Long enough for the window manager to map and frame the update box while
// its download waits.
constexpr int kUpdateAnswerDelayMs = 2000;
// How long a window manager on a busy machine may take to frame a window.
constexpr int kSettleMs = 15000;
// How long a window that looks settled is watched before it counts as such.
constexpr int kSettledMs = 300;
// The share of a window's area that the screen must show as the window drew
// it; the rest allows for what changes between two readings (a text cursor,
// the clock).
constexpr double kDrawnShare = 0.98;

QString describe(const QWidget *window) {
  const QRect f = window->frameGeometry();
  const QRect g = window->geometry();
  const QRect a = window->screen()->availableGeometry();
  return QStringLiteral("%1: frame %2,%3 %4x%5, window %6,%7 %8x%9, screen %10x%11")
      .arg(window->objectName())
      .arg(f.x())
      .arg(f.y())
      .arg(f.width())
      .arg(f.height())
      .arg(g.x())
      .arg(g.y())
      .arg(g.width())
      .arg(g.height())
      .arg(a.width())
      .arg(a.height());
}

// What xprop prints for these arguments; nothing when it does not answer in
// time.
QByteArray xprop(const QStringList &arguments) {
  QProcess process;
  process.start(QStringLiteral("xprop"), arguments);
  if (!process.waitForFinished(5000)) return {};
  return process.readAllStandardOutput();
}

// A window by its object name, a message box by its class.
QString windowName(const QWidget *window) {
  return window->objectName().isEmpty() ? window->metaObject()->className() : window->objectName();
}

// The frame the window manager drew around the window, from its
// _NET_FRAME_EXTENTS; the window alone while it has drawn none.
QRect drawnFrame(const QWidget *window) {
  const QByteArray out =
      xprop({QStringLiteral("-id"), QString::number(window->winId()), QStringLiteral("_NET_FRAME_EXTENTS")});
  const qsizetype eq = out.indexOf('=');
  const QList<QByteArray> e = eq < 0 ? QList<QByteArray>() : out.mid(eq + 1).split(',');
  if (e.size() != 4) return window->geometry();
  return window->geometry().adjusted(-e[0].trimmed().toInt(), -e[2].trimmed().toInt(), e[1].trimmed().toInt(),
                                     e[3].trimmed().toInt());
}

bool hasTitleBar(const QWidget *window) { return window->frameGeometry().top() < window->geometry().top(); }

// A window's own area as the screen shows it, against the window's own
// drawing of it; where a window stands over it, that window's frame is left
// out.
struct Shown {
  double same = 0;   // share of pixels the screen shows as the window drew them
  double black = 0;  // share black on the screen where the window drew otherwise
  QString describe(const QWidget *window) const {
    return QStringLiteral("%1: the screen shows %2% of it as drawn and %3% black where it drew otherwise")
        .arg(windowName(window))
        .arg(qRound(same * 100))
        .arg(qRound(black * 100));
  }
};

// The pixels are read from the screen (the root window with what lies on
// it), as a user sees them, not through a window: the X server answers a
// reading of a window with black where another covers it. A screenshot tool
// that reads window by window is misled by that: xwd reads the area of
// windows with a colormap of their own, as Qt's are, through one of them,
// and shows black a window that lies wholly over another of the program's
// windows while the screen shows it drawn.
Shown shownOnScreen(QWidget *window, const QWidget *over = nullptr) {
  const QPoint global = window->mapToGlobal(QPoint());
  const QRect covered = over ? over->frameGeometry().translated(-global) : QRect();
  const QPoint at = global - window->screen()->geometry().topLeft();
  const QImage screen = window->screen()
                            ->grabWindow(0, at.x(), at.y(), window->width(), window->height())
                            .toImage()
                            .convertToFormat(QImage::Format_RGB32);
  const QImage own = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
  if (own.isNull() || screen.size() != own.size()) return {};
  qint64 same = 0;
  qint64 black = 0;
  qint64 area = 0;
  for (int y = 0; y < own.height(); ++y) {
    const auto *s = reinterpret_cast<const QRgb *>(screen.constScanLine(y));
    const auto *o = reinterpret_cast<const QRgb *>(own.constScanLine(y));
    for (int x = 0; x < own.width(); ++x) {
      if (covered.contains(x, y)) continue;
      ++area;
      const QRgb onScreen = s[x] & RGB_MASK;
      if (onScreen == (o[x] & RGB_MASK))
        ++same;
      else if (onScreen == 0)
        ++black;
    }
  }
  if (area == 0) return {};
  return {double(same) / area, double(black) / area};
}

// The windows among these that the window manager lists, bottom to top, by
// object name (a message box by its class).
QStringList stackingOrder(const QList<const QWidget *> &windows) {
  const QByteArray out = xprop({QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
  QStringList order;
  for (const QByteArray &id : out.mid(out.indexOf('#') + 1).split(','))
    for (const QWidget *window : windows)
      if (window->winId() == id.trimmed().toULongLong(nullptr, 16)) order << windowName(window);
  return order;
}

QString nameOf(const QWidget *w) {
  QString name = w->objectName();
  if (const auto *button = qobject_cast<const QAbstractButton *>(w)) name += " \"" + button->text() + '"';
  if (const auto *box = qobject_cast<const QGroupBox *>(w->parentWidget())) name += " in \"" + box->title() + '"';
  return QString::fromLatin1(w->metaObject()->className()) + ' ' + name;
}

// The buttons, memos and tab labels of a window as it stands: what a user
// sees whole, and what not (a control cut by its window, by a scroll area
// or by the screen; a tab label not whole; a window that scrolls its
// controls).
struct View {
  QStringList whole;  // object names of controls, texts of tabs
  QStringList notWhole;
};

View viewOf(QWidget *window) {
  View view;
  const QRect screen = window->screen()->availableGeometry();
  for (QWidget *w : window->findChildren<QWidget *>()) {
    if (!w->isVisible()) continue;
    if (const auto *scroll = qobject_cast<QScrollArea *>(w)) {
      if (scroll->verticalScrollBar()->isVisible() || scroll->horizontalScrollBar()->isVisible())
        view.notWhole << "scrolls: " + nameOf(w);
      continue;
    }
    const QRect at(w->mapTo(window, QPoint()), w->size());
    bool whole = window->rect().contains(at) && screen.contains(QRect(w->mapToGlobal(QPoint()), w->size()));
    for (QWidget *p = w->parentWidget(); whole && p != window; p = p->parentWidget())
      whole = QRect(p->mapTo(window, QPoint()), p->size()).contains(at);
    if (const auto *bar = qobject_cast<QTabBar *>(w)) {
      for (int i = 0; i < bar->count(); ++i) {
        const bool tabWhole = whole && bar->rect().contains(bar->tabRect(i)) && bar->elideMode() == Qt::ElideNone;
        (tabWhole ? view.whole : view.notWhole) << (tabWhole ? QString() : "tab not whole: ") + bar->tabText(i);
      }
      continue;
    }
    const bool button = qobject_cast<QAbstractButton *>(w) && !qobject_cast<QTabBar *>(w->parentWidget());
    if (!button && !qobject_cast<QPlainTextEdit *>(w) && !qobject_cast<QTextEdit *>(w)) continue;
    if (whole)
      view.whole << w->objectName();
    else
      view.notWhole << "cut: " + nameOf(w);
  }
  return view;
}

// Brings the page of a tab widget to the front, with the pages of the tab
// widgets around it.
void showPage(QTabWidget *tabs, int index) {
  for (QWidget *w = tabs; w; w = w->parentWidget())
    if (auto *outer = qobject_cast<QTabWidget *>(w->parentWidget() ? w->parentWidget()->parentWidget() : nullptr))
      if (outer->indexOf(w) >= 0) outer->setCurrentWidget(w);
  tabs->setCurrentIndex(index);
}

// Framed by the window manager, wholly on the screen, centred on it and as
// large as meant, or as the screen allows.
bool placedWell(const QWidget *window, QSize meant) {
  if (!window->isVisible() || !hasTitleBar(window)) return false;
  const QRect area = window->screen()->availableGeometry();
  const QRect frame = window->frameGeometry();
  const QSize margins = frame.size() - window->size();
  const QSize size = meant.expandedTo(window->sizeHint()).boundedTo(area.size() - margins);
  const QPoint offCentre = frame.center() - area.center();
  return area.contains(frame) && window->size() == size && qAbs(offCentre.x()) <= 1 && qAbs(offCentre.y()) <= 1;
}

class Launched {
 public:
  Launched() {
    server.listen();
    // The site the source viewer fetches, and an update server that makes
    // the update box wait and then has no update.
    server.route("GET", "/page", fake::Reply::text(200, "OK", "<html><body>page</body></html>"));
    fake::Reply noUpdate = fake::Reply::text(404, "Not Found", {});
    noUpdate.delayMs = kUpdateAnswerDelayMs;
    server.route("GET", "/morvane/ultrane.mvc", noUpdate);

    SiteDefinition site;
    site.name = QStringLiteral("Demo");
    site[SiteField::Site_Url] = server.url("/page");
    app.writeFile("data/data.mvc", packedlist::pack(site.format().toLatin1() + "\r\n"));
    app.writeFile("help/help.htm", "<html><body>help</body></html>");
    app.writeFile("corvanti.ini", "[Settings]\r\nUpdateServer=" + server.url().toLatin1() + "\r\n");
    for (const char *folder : {"data/session", "data/custom", "data/meta", "reports"})
      app.writeFile(QString(folder) + "/.keep", {});
    QDir::setCurrent(app.path());
    windows = openWindows();
    main = windowOf<TOakhorn_FFA>(windows);
    showMainWindow(main);
  }
  ~Launched() {
    for (const auto &window : windows) window->hide();
    windows.clear();
    QDir::setCurrent(QDir::tempPath());
  }

  // The program's window of this object name.
  QWidget *window(const QString &name) const {
    for (const auto &w : windows)
      if (w->objectName() == name) return w.get();
    return nullptr;
  }
  // Opens the window of this object name as a user does; the main window
  // is open already.
  void open(const QString &name) {
    if (name == "Source") main->database->VSource->click();
    if (name == "UpdateBox") main->database->UpdateButton->click();
    if (name == "FFA_Crawler" || name == "CustomQ") main->database->BitBtn2->click();
    if (name == "CustomQ") windowOf<TFFA_Crawler>(windows)->Customize->click();
    if (name == "Meta_Creator") main->siteInfo->Meta->click();
  }

  fake::FakeServer server;
  TempAppDir app;
  // Answers the boxes; a test that looks at a real box lets it go.
  std::unique_ptr<ScriptedAnswerer> answers = std::make_unique<ScriptedAnswerer>();
  std::vector<std::unique_ptr<QWidget>> windows;
  TOakhorn_FFA *main = nullptr;
};

}  // namespace

class TestWindowPlacement : public QObject {
  Q_OBJECT
 public:
  explicit TestWindowPlacement(XSession &x) : x_(x) {}

 private slots:
  void initTestCase() {
    const QString failure = x_.ready();
    if (!failure.isEmpty()) QSKIP(qPrintable(QStringLiteral("No window manager to test under: ") + failure));
  }

  // Each row: how the window is opened, and the size it is meant to open at
  // when its controls ask for less.
  void everyWindowOpensCentredWholeAndDrawn_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QSize>("meant");
    QTest::newRow("main window") << "Oakhorn_FFA" << QSize(900, 640);
    QTest::newRow("Source") << "Source" << QSize(640, 480);
    QTest::newRow("Database Update") << "UpdateBox" << QSize(360, 140);
    QTest::newRow("Crawler") << "FFA_Crawler" << QSize(900, 700);
    QTest::newRow("Crawler settings") << "CustomQ" << QSize(860, 520);
    QTest::newRow("Meta_Creator") << "Meta_Creator" << QSize(760, 560);
  }
  void everyWindowOpensCentredWholeAndDrawn() {
    QFETCH(QString, window);
    QFETCH(QSize, meant);
    Launched program;
    QTRY_VERIFY2_WITH_TIMEOUT(hasTitleBar(program.main), qPrintable(describe(program.main)), kSettleMs);
    QWidget *opened = program.window(window);
    QVERIFY(opened);

    // The update box shows only while its click waits for the download, so
    // it is looked at meanwhile. Once the window stands where it belongs,
    // the screen must come to show what it draws, with no key pressed and
    // no mouse moved.
    bool seenWell = false;
    Shown shown;
    QTimer look;
    connect(&look, &QTimer::timeout, this, [&] {
      if (!placedWell(opened, meant)) return;
      seenWell = true;
      if (shown.same < kDrawnShare) shown = shownOnScreen(opened);
    });
    look.start(20);
    program.open(window);
    QTRY_VERIFY2_WITH_TIMEOUT(seenWell, qPrintable(describe(opened)), kSettleMs);
    // Waited for without QTRY's further wait on failure, so that a program
    // whose windows all stay black fails each row in time.
    const bool drawn = QTest::qWaitFor([&] { return shown.same >= kDrawnShare; }, kSettleMs);
    QVERIFY2(drawn, qPrintable(shown.describe(opened)));
  }

  // On every page of every window each button and memo lies whole in view,
  // with nothing to scroll, and every tab shows its whole label: on the
  // smallest screen served (800 by 600) as on a larger one. Each row names
  // controls that were once out of view there, which must have been seen.
  void everyControlInView_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QStringList>("named");
    QTest::newRow("main window") << "Oakhorn_FFA" << QStringList{"VSource",       "BitBtn2",
                                                                 "UpdateButton",  "BaseHelp",
                                                                 "MapStat",       "BackButton",
                                                                 "FarwardButton", "(Option) Deep Promote Spider"};
    QTest::newRow("Source") << "Source" << QStringList{"Button1", "Abort", "SourceBox"};
    QTest::newRow("Crawler") << "FFA_Crawler" << QStringList{"SubStop", "SiteHelp"};
    QTest::newRow("Crawler settings") << "CustomQ" << QStringList{"Button4", "Bonus2"};
    QTest::newRow("Meta_Creator") << "Meta_Creator" << QStringList{"Step3   Meta tag Creation"};
  }
  void everyControlInView() {
    QFETCH(QString, window);
    QFETCH(QStringList, named);
    Launched program;
    QTRY_VERIFY2_WITH_TIMEOUT(hasTitleBar(program.main), qPrintable(describe(program.main)), kSettleMs);
    QWidget *opened = program.window(window);
    QVERIFY(opened);
    program.open(window);
    QTRY_VERIFY2_WITH_TIMEOUT(opened->isVisible() && hasTitleBar(opened), qPrintable(describe(opened)), kSettleMs);

    QList<std::pair<QTabWidget *, int>> pages{{nullptr, 0}};
    for (QTabWidget *tabs : opened->findChildren<QTabWidget *>())
      for (int i = 0; i < tabs->count(); ++i) pages.append({tabs, i});
    QStringList seen;
    for (const auto &[tabs, index] : pages) {
      if (tabs) showPage(tabs, index);
      const QString where = tabs ? tabs->objectName() + ": " + tabs->tabText(index) : QStringLiteral("as opened");
      const auto message = [&] { return where + ", " + describe(opened) + ": " + viewOf(opened).notWhole.join("; "); };
      // Looked at until the window manager and the layouts have settled,
      // and once more a moment later, so that a state that only passes by
      // does not count.
      QTRY_VERIFY2_WITH_TIMEOUT(viewOf(opened).notWhole.isEmpty(), qPrintable(message()), kSettleMs);
      QTest::qWait(kSettledMs);
      const View view = viewOf(opened);
      QVERIFY2(view.notWhole.isEmpty(), qPrintable(message()));
      seen << view.whole;
    }
    for (const QString &control : named) QVERIFY2(seen.contains(control), qPrintable(control));
  }

  // A Source fetch that fails at once: its error box, naming the address,
  // stands over the viewer, and the viewer stays over the main window where
  // "Source" was pressed.
  void theSourceErrorBoxStaysOverTheViewer() {
    Launched program;
    program.answers.reset();
    QTRY_VERIFY2_WITH_TIMEOUT(hasTitleBar(program.main), qPrintable(describe(program.main)), kSettleMs);
    QString refused;
    {
      fake::FakeServer gone;
      QVERIFY(gone.listen());
      refused = gone.url("/page");
    }
    program.main->database->Site_Url->setText(refused);
    TSource *source = windowOf<TSource>(program.windows);

    // The box is looked at while it waits for the user, once the window
    // manager has framed and stacked it and the screen shows the box and
    // the viewer around it; then it is closed as a user would.
    const QStringList expected{"Oakhorn_FFA", "Source", "QMessageBox"};
    QString text;
    QStringList order;
    Shown boxShown;
    Shown sourceShown;
    QString boxName;
    int looks = 0;
    QTimer look;
    look.setInterval(50);
    connect(&look, &QTimer::timeout, this, [&] {
      auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
      if (!box || !hasTitleBar(box)) return;
      order = stackingOrder({program.main, source, box});
      boxShown = shownOnScreen(box);
      sourceShown = shownOnScreen(source, box);
      const bool drawn = boxShown.same >= kDrawnShare && sourceShown.same >= kDrawnShare;
      if ((order != expected || !drawn) && ++looks < kSettleMs / 50) return;
      text = box->text();
      boxName = boxShown.describe(box);
      look.stop();
      box->button(QMessageBox::Ok)->click();
    });
    look.start();
    program.main->database->VSource->click();
    QCOMPARE(text, "Could not fetch " + refused + ": Connection refused");
    QCOMPARE(order, expected);
    QVERIFY(source->isVisible());
    QVERIFY2(boxShown.same >= kDrawnShare, qPrintable(boxName));
    QVERIFY2(sourceShown.same >= kDrawnShare, qPrintable(sourceShown.describe(source)));
  }

  // Opened again, a window comes back where the user left it, but wholly on
  // the screen.
  void aWindowOpenedAgainIsPulledBackOnTheScreen() {
    Launched program;
    TSource *source = windowOf<TSource>(program.windows);
    program.main->database->VSource->click();
    QTRY_VERIFY2_WITH_TIMEOUT(placedWell(source, QSize(640, 480)), qPrintable(describe(source)), kSettleMs);
    const QRect area = source->screen()->availableGeometry();
    source->move(area.right() - 100, area.bottom() - 100);
    QTRY_VERIFY2_WITH_TIMEOUT(source->frameGeometry().right() > area.right(), qPrintable(describe(source)), kSettleMs);
    source->Button1->click();
    QTRY_VERIFY(!source->isVisible());
    // As a user would, the window is opened again a while later, once the
    // window manager has let it go.
    QTest::qWait(1000);
    program.main->database->VSource->click();
    // Qt does not always learn the frame of a window shown again, so the
    // frame is the one the window manager says it drew.
    QRect frame;
    QTRY_VERIFY2_WITH_TIMEOUT(source->isVisible() && (frame = drawnFrame(source)).top() < source->geometry().top() &&
                                  area.contains(frame) && frame.right() == area.right(),
                              qPrintable(describe(source)), kSettleMs);
  }

 private:
  XSession &x_;
};

int main(int argc, char **argv) {
  QSize screen(1280, 1024);
  if (argc > 1 && argv[1][0] != '-') {
    const QList<QByteArray> size = QByteArray(argv[1]).split('x');
    if (size.size() == 2) screen = QSize(size[0].toInt(), size[1].toInt());
    for (int i = 1; i < argc; ++i) argv[i] = argv[i + 1];
    --argc;
  }
  XSession x(screen);
  QApplication app(argc, argv);
  TestWindowPlacement test(x);
  return QTest::qExec(&test, argc, argv);
}

#include "test_windowplacement.moc"
