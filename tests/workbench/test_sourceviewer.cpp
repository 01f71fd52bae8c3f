// The page source viewer with a stand-in for the workbench: the copy menu
// and its targets, the fetched source as shown, failed, aborted, capped and
// doubled fetches, the colours of the form tags.

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>

#include <functional>

#include "platform/gui/colormemo.h"
#include "platform/gui/errorsink.h"
#include "tests/support/fakeserver.h"
#include "tests/support/fakeworkbenchlink.h"
#include "tests/support/scriptedanswerer.h"
#include "workbench/pagesource/sourcefetch.h"
#include "workbench/window/sourceviewer.h"

namespace {

// One copy item as the menu shows it: the submenu's title, the item's caption, and the workbench
// field the item writes.
struct CopyRow {
  QString menu;
  QString caption;
  QString field;
};

// Rows come in menu order: 16 keyword items, 11 contact items, then Cgi_Url ahead of the 4
// description items, so 16 + 11 + 1 + 4 = 32 rows. menuOrder compares this order item for item,
// and untouchedFields relies on the count of 32.
QList<CopyRow> copyTable() {
  QList<CopyRow> rows;
  for (int n = 1; n <= 16; ++n)
    rows.append({"Copy to Keyword Variables", QString("Copy to Keyword%1: Var").arg(n), QString("Key%1_Name").arg(n)});
  const char *contact[][2] = {{"First Name", "Your_Name"},
                              {"Last Name", "Last_name"},
                              {"Email", "Email_Name"},
                              {"Company", "Company_Name"},
                              {"Address1", "Address1_name"},
                              {"Address2", "Address2_Name"},
                              {"City", "City_Name"},
                              {"State", "State_Name"},
                              {"Zip", "Zip_Name"},
                              {"Phone", "Phone_Name"},
                              {"Fax", "Fax_Name"}};
  for (const auto &c : contact) rows.append({"Copy to Contact Variables", QString("Copy to %1: Var").arg(c[0]), c[1]});
  rows.append({"Copy to Description Variables", "Copy to Cgi_Url", "cgi_url"});
  const char *description[][2] = {
      {"Title", "Title_Name"}, {"Url", "Url_Name"}, {"Description", "Desc_Name"}, {"Category", "Catagory_Name"}};
  for (const auto &d : description)
    rows.append({"Copy to Description Variables", QString("Copy to %1: Var").arg(d[0]), d[1]});
  return rows;
}

// Searches only one level deep: a top-level action with a submenu whose text equals `menu`, then
// an item in that submenu whose text equals `caption`. Returns nullptr when either is missing.
QAction *copyItem(const TSource &source, const QString &menu, const QString &caption) {
  for (QAction *top : source.PopupMenu1->actions())
    if (top->menu() && top->text() == menu)
      for (QAction *item : top->menu()->actions())
        if (item->text() == caption) return item;
  return nullptr;
}

// The anchor goes to `from` and the position to `to`, so the selection covers document positions
// from..to; equal values give an empty selection. For example, 13..18 in `<input name="email"
// size=20>` covers `email`.
void select(TColorMemo *memo, int from, int to) {
  QTextCursor cursor = memo->textCursor();
  cursor.setPosition(from);
  cursor.setPosition(to, QTextCursor::KeepAnchor);
  memo->setTextCursor(cursor);
}

// Reads only the format ranges stored on the first block's layout. A column that no range covers
// yields an invalid QColor, which formTagsColoured prints as '.'.
QColor colorAt(const TColorMemo &memo, int column) {
  const QTextBlock block = memo.document()->firstBlock();
  for (const QTextLayout::FormatRange &range : block.layout()->formats())
    if (column >= range.start && column < range.start + range.length) return range.format.foreground().color();
  return {};
}

}  // namespace

class TestSourceViewer : public QObject {
  Q_OBJECT

  // A viewer whose editor holds the site "Site A" at `path` of a local
  // server; "Source" is pressed as the main window's button does it.
  struct Viewer {
    // Members are built in declaration order, so `link` exists before `source` is constructed from
    // it, and `source` is destroyed before `link` and `server`. errors() and the parent checks
    // read the boxes recorded in `answers`.
    ScriptedAnswerer answers;
    fake::FakeServer server;
    FakeWorkbenchLink link;
    TSource source{link};

    // The two fields set here are what a press of "Source" reads: the name shown in Label2 and the
    // URL that is fetched.
    explicit Viewer(const QString &path = "/form.htm") {
      server.listen();
      link.fields["Site_Name"] = "Site A";
      link.fields["Site_Url"] = server.url(path);
    }
    // The page sends its first line, then nothing more.
    void stallAfterFirstLine() {
      // "<form action=x>" plus CRLF is 17 bytes, so the first chunk ends exactly at the line
      // break. The 60-second chunk delay then holds the rest back longer than any test runs, which
      // keeps the fetch open until something aborts it.
      fake::Reply half = fake::Reply::text(200, "OK", "<form action=x>\r\n<input name=a>");
      half.chunks = {17};
      half.chunkDelayMs = 60000;
      server.route("GET", "/form.htm", half);
    }
    // The 17 matches the first chunk of stallAfterFirstLine, so this turns true once that whole
    // line has been received.
    bool firstLineArrived() const { return source.Fetch->HttpGet->ReceivedBytes() >= 17; }
    void pressSource() {
      // The assertions after a press read the finished state, and the timers set up by during()
      // fire inside this call. The fetch therefore runs to its end, with the event loop turning,
      // before the call returns.
      guard([&] { source.VSourceClick(); });
    }
    // Runs `step` from the event loop every few milliseconds while a fetch
    // runs, until it returns true.
    void during(std::function<bool()> step) {
      // Parenting the timer to the viewer means it dies with the viewer if `step` never returns
      // true, as happens in fetchShowsTheSource.
      auto *timer = new QTimer(&source);
      // `step` is captured by value because the callback outlives this call. The timer itself is
      // the connection's context, so the connection ends when the timer is deleted.
      QObject::connect(timer, &QTimer::timeout, timer, [timer, step] {
        if (step()) timer->deleteLater();
      });
      timer->start(5);
    }
    // Keeps only error boxes, in the order they were shown, and leaves out any other kind of box.
    QStringList errors() const {
      QStringList out;
      for (const messages::ShownBox &box : answers.boxes())
        if (box.kind == messages::BoxKind::Error) out << box.text;
      return out;
    }
  };

 private slots:
  // Checks the six top-level entries, then every submenu item as a (submenu, caption) pair against
  // copyTable. This pins both the grouping of the items and their order.
  void menuOrder() {
    FakeWorkbenchLink link;
    TSource source(link);
    QStringList top;
    for (QAction *a : source.PopupMenu1->actions()) top << a->text();
    QCOMPARE(top, QStringList({"Select All", "Copy", "Paste", "Copy to Keyword Variables", "Copy to Contact Variables",
                               "Copy to Description Variables"}));
    QList<QStringList> items;
    for (QAction *a : source.PopupMenu1->actions())
      if (a->menu())
        for (QAction *item : a->menu()->actions()) items.append({a->text(), item->text()});
    QList<QStringList> expected;
    for (const CopyRow &row : copyTable()) expected.append({row.menu, row.caption});
    QCOMPARE(items, expected);
  }

  void copyItems_data() {
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("field");
    // Each data row is named by its caption; all 32 captions differ.
    for (const CopyRow &row : copyTable())
      QTest::newRow(qPrintable(row.caption)) << row.menu << row.caption << row.field;
  }
  void copyItems() {
    QFETCH(QString, menu);
    QFETCH(QString, caption);
    QFETCH(QString, field);
    FakeWorkbenchLink link;
    TSource source(link);
    source.SourceBox->setPlainText("<input name=\"email\" size=20>");
    select(source.SourceBox, 13, 18);
    QAction *item = copyItem(source, menu, caption);
    QVERIFY(item);
    item->trigger();
    // The item writes exactly one field, with the selected text "email".
    QCOMPARE(link.written, QStringList{field});
    QCOMPARE(link.fields.value(field), "email");
  }

  // All 32 items together reach 32 distinct fields and never the site's
  // name, URL, category type, hidden values or country.
  void untouchedFields() {
    FakeWorkbenchLink link;
    TSource source(link);
    for (const CopyRow &row : copyTable()) copyItem(source, row.menu, row.caption)->trigger();
    // Duplicates collapse in the set, so a size of 32 shows that every item reaches its own field.
    QCOMPARE(QSet<QString>(link.written.begin(), link.written.end()).size(), 32);
    for (const char *name : {"Site_Name", "Site_Url", "Cat_Type", "Hidden", "Country_Name"})
      QVERIFY2(!link.written.contains(name), name);
  }

  void copiedSelection_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("copied");
    // An empty selection still writes, replacing "old" with "".
    QTest::newRow("nothing selected") << "<input name=x>" << 3 << 3 << "";
    // Block separators count as one position each: "first" is 6..10, then 11 is a separator,
    // "second\"" is 12..18, 19 is a separator, and "third" ends at 25. The copied text keeps the
    // characters but drops the line breaks.
    QTest::newRow("across lines") << "name=\"first\nsecond\"\nthird" << 6 << 25 << "firstsecond\"third";
  }
  void copiedSelection() {
    QFETCH(QString, text);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, copied);
    FakeWorkbenchLink link;
    link.fields["Title_Name"] = "old";
    TSource source(link);
    source.SourceBox->setPlainText(text);
    select(source.SourceBox, from, to);
    copyItem(source, "Copy to Description Variables", "Copy to Title: Var")->trigger();
    QCOMPARE(link.fields["Title_Name"], copied);
  }

  void fetchShowsTheSource() {
    Viewer v;
    // `v.source` was built before the icon was set, so a fresh viewer is needed to show that the
    // icon is taken from the link at construction.
    v.link.icon = QIcon(QPixmap(8, 8));
    // The body mixes CRLF, a lone CR and a lone LF, and ends with an embedded NUL before "five".
    // `sizeof body - 1` drops only the terminating NUL, so the body is 26 bytes. The expected text
    // shows each break as a single newline and nothing from the NUL onward.
    const char body[] = "one\r\ntwo\rthree\nfour\r\n\0five";
    fake::Reply reply = fake::Reply::text(200, "OK", QByteArray(body, sizeof body - 1));
    reply.delayMs = 40;
    // Two 4-byte chunks, 40 ms apart, give the status panel running totals of 4 and 8 bytes. The
    // 40 ms gaps also give the 5 ms sampler time to see each total and "Connected...".
    reply.chunks = {4, 4};
    reply.chunkDelayMs = 40;
    v.server.route("GET", "/form.htm", reply);
    TSource fresh(v.link);
    QVERIFY(!fresh.windowIcon().isNull());

    QStringList progress;
    bool abortEnabled = true;
    // Records each change of the status text and ANDs Abort's enabled state over every sample. It
    // returns false, so it samples until the fetch is over.
    v.during([&] {
      const QString now = v.source.StatusPanels[1]->text();
      if (progress.isEmpty() || progress.last() != now) progress << now;
      abortEnabled = abortEnabled && v.source.Abort->isEnabled();
      return false;
    });
    v.pressSource();

    QVERIFY(v.source.isVisible());
    QCOMPARE(v.source.SourceBox->toPlainText(), "one\ntwo\nthree\nfour");
    QCOMPARE(v.source.Label2->text(), "Site A");
    QCOMPARE(v.source.StatusPanels[0]->text(), "Status:");
    QCOMPARE(v.source.StatusPanels[1]->text(), "Done..OK");
    QVERIFY(abortEnabled);
    QVERIFY(!v.source.Abort->isEnabled());
    QVERIFY(v.errors().isEmpty());
    // One press sends exactly one request, to the path taken from Site_Url.
    QCOMPARE(v.server.requests().size(), 1);
    QCOMPARE(v.server.requests()[0].target, "/form.htm");
    QVERIFY2(progress.contains("Connected..."), qPrintable(progress.join('|')));
    QVERIFY2(progress.contains("Loading Source (4)"), qPrintable(progress.join('|')));
    QVERIFY2(progress.contains("Loading Source (8)"), qPrintable(progress.join('|')));

    // "Close" only hides; "Source" again empties the viewer and fetches the
    // site the editor shows now.
    v.source.Button1->click();
    QVERIFY(!v.source.isVisible());
    // The second press reads the editor's fields again, so both the name and the URL of the new
    // site take effect.
    v.link.fields["Site_Name"] = "Site B";
    v.link.fields["Site_Url"] = v.server.url("/other.htm");
    v.server.route("GET", "/other.htm", fake::Reply::text(200, "OK", "<form>"));
    v.pressSource();
    QVERIFY(v.source.isVisible());
    QCOMPARE(v.source.Label2->text(), "Site B");
    QCOMPARE(v.source.SourceBox->toPlainText(), "<form>");
  }

  // What arrived is shown, then the failure reaches the error sink.
  void errorStatusShowsItsBody() {
    Viewer v;
    v.server.route("GET", "/form.htm", fake::Reply::text(404, "Gone Away", "<html>sorry</html>"));
    v.pressSource();
    QCOMPARE(v.source.SourceBox->toPlainText(), "<html>sorry</html>");
    // The message has the form "Could not fetch <url>: <reason phrase>", with the reason phrase
    // taken from the response's status line. The body received with the error status is still
    // shown.
    QCOMPARE(v.errors(), QStringList{"Could not fetch " + v.server.url("/form.htm") + ": Gone Away"});
    QCOMPARE(v.source.StatusPanels[1]->text(), "Done..Gone Away");
    QVERIFY(!v.source.Abort->isEnabled());
  }

  // A fetch that fails at once, or with an error status: the box names the
  // page and belongs to the viewer, so the window manager keeps the viewer
  // in front. Once the viewer is closed its box goes to the active window.
  void failuresAreToldOverTheViewer_data() {
    QTest::addColumn<bool>("refused");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<QString>("reason");
    QTest::newRow("connection refused") << true << false << "Connection refused";
    QTest::newRow("error status") << false << false << "Not Found";
    QTest::newRow("closed during the fetch") << false << true << "Not Found";
  }
  void failuresAreToldOverTheViewer() {
    QFETCH(bool, refused);
    QFETCH(bool, closed);
    QFETCH(QString, reason);
    Viewer v;
    fake::Reply missing = fake::Reply::text(404, "Not Found", {});
    // The 100 ms delay keeps the request open, so in the "closed" row the first 5 ms tick clicks
    // Close while the fetch is still running.
    missing.delayMs = 100;
    v.server.route("GET", "/form.htm", missing);
    if (refused) {
      // `gone` goes out of scope at the end of this block, so the URL names a server that is no
      // longer listening, and the fetch is refused.
      fake::FakeServer gone;
      QVERIFY(gone.listen());
      v.link.fields["Site_Url"] = gone.url("/form.htm");
    }
    // The URL is read after any swap, so the expected message names the page that was actually
    // requested.
    const QString url = v.link.fields["Site_Url"];
    if (closed)
      v.during([&] {
        v.source.Button1->click();
        return true;
      });
    v.pressSource();
    QCOMPARE(v.errors(), QStringList{"Could not fetch " + url + ": " + reason});
    // An open viewer is the box's parent; after Close the box has no parent.
    QCOMPARE(v.answers.boxes().last().parent, closed ? nullptr : static_cast<QWidget *>(&v.source));
    QCOMPARE(v.source.isVisible(), !closed);
  }

  void abortHalfway() {
    Viewer v;
    v.stallAfterFirstLine();
    v.during([&] {
      if (!v.firstLineArrived()) return false;
      v.source.Abort->click();
      return true;
    });
    v.pressSource();
    // Only the first line, which did arrive, is shown; the held-back rest never appears.
    QCOMPARE(v.source.SourceBox->toPlainText(), "<form action=x>");
    QCOMPARE(v.errors(),
             QStringList{"Could not fetch " + v.server.url("/form.htm") + ": Connection aborted on request"});
    QVERIFY(!v.source.Abort->isEnabled());
  }

  // "Source" during a fetch reports the busy client and changes nothing.
  void sourceAgainDuringAFetch() {
    Viewer v;
    v.stallAfterFirstLine();
    const QString firstUrl = v.link.fields["Site_Url"];
    QStringList after;
    v.during([&] {
      if (!v.firstLineArrived()) return false;
      v.link.fields["Site_Name"] = "Site B";
      v.link.fields["Site_Url"] = v.server.url("/other.htm");
      v.source.SourceBox->setPlainText("typed meanwhile");
      v.pressSource();
      // This captures the state right after the inner press: the label, the URL in the HTTP
      // client, the typed text and the Abort state, to show that the second press changed none of
      // them.
      after << v.source.Label2->text() << v.source.Fetch->HttpGet->URL << v.source.SourceBox->toPlainText()
            << (v.source.Abort->isEnabled() ? "enabled" : "disabled");
      v.source.Abort->click();
      return true;
    });
    v.pressSource();
    QCOMPARE(after, QStringList({"Site A", firstUrl, "typed meanwhile", "enabled"}));
    QCOMPARE(v.errors(), QStringList({"HTTP client is busy with another request",
                                      "Could not fetch " + firstUrl + ": Connection aborted on request"}));
    // The refused press sent nothing, so only the first fetch reached the server.
    QCOMPARE(v.server.requests().size(), 1);
    QCOMPARE(v.source.SourceBox->toPlainText(), "<form action=x>");
  }

  // The page behind redirects is shown; a loop shows nothing and says why.
  void redirects() {
    Viewer v;
    v.server.route("GET", "/form.htm", fake::Reply::redirect("/moved/form.htm", 301, "Moved Permanently"));
    v.server.route("GET", "/moved/form.htm", fake::Reply::text(200, "OK", "<form action=add.cgi>"));
    v.pressSource();
    QCOMPARE(v.source.SourceBox->toPlainText(), "<form action=add.cgi>");
    QCOMPARE(v.source.StatusPanels[1]->text(), "Done..OK");
    QVERIFY(v.errors().isEmpty());

    // The path now redirects to itself. Because each press empties the viewer first, the earlier
    // "<form action=add.cgi>" is gone and the box stays empty.
    v.server.route("GET", "/form.htm", fake::Reply::redirect("/form.htm"));
    v.pressSource();
    QCOMPARE(v.source.SourceBox->toPlainText(), "");
    QCOMPARE(v.errors().size(), 1);
    QVERIFY2(v.errors().first().contains("Redirect loop"), qPrintable(v.errors().first()));
  }

  // At the cap the fetch stops; what came is shown and the status says so.
  void bodyCap() {
    Viewer v;
    // The cap equals the 16-byte prefix, so exactly "0123456789abcdef" is kept and the 1000 'z'
    // bytes are dropped. This is reported in the status panel, not as an error.
    v.source.Fetch->HttpGet->MaxBodyBytes = 16;
    v.server.route("GET", "/form.htm", fake::Reply::text(200, "OK", "0123456789abcdef" + QByteArray(1000, 'z')));
    v.pressSource();
    QCOMPARE(v.source.SourceBox->toPlainText(), "0123456789abcdef");
    QCOMPARE(v.source.StatusPanels[1]->text(), "Source cut at 16 bytes");
    QVERIFY(v.errors().isEmpty());
    QVERIFY(!v.source.Abort->isEnabled());
  }

  void formTagsColoured() {
    FakeWorkbenchLink link;
    TSource source(link);
    const QString line = "<FORM action=x><select name=s></SELECT><input type=hidden></form><Input>";
    source.SourceBox->setPlainText(line);
    QString paint;
    for (int i = 0; i < line.size(); ++i) {
      const QColor c = colorAt(*source.SourceBox, i);
      paint += !c.isValid() ? u'.' : c == QColor(Qt::blue) ? u'B' : c == QColor(Qt::red) ? u'R' : u'?';
    }
    // Column by column: "<FORM" and "action=" are blue while "x>" is plain; "<select", "name=" and
    // "</SELECT>" are blue; "<input" and "hidden" are red while " type=" and ">" are plain;
    // "</form>" is blue; and "<Input>" stays plain.
    QCOMPARE(paint, QString("BBBBB.BBBBBBB..BBBBBBB.BBBBB..BBBBBBBBBRRRRRR......RRRRRR.BBBBBBB......."));
  }
};

QTEST_MAIN(TestSourceViewer)
#include "test_sourceviewer.moc"
