// The meta tag creator window, driven through its controls in a throw-away
// application directory, with a fake workbench and scripted message boxes.

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include "metatags/window/metacreator.h"
#include "platform/gui/colormemo.h"
#include "platform/gui/htmllite.h"
#include "platform/gui/listbox.h"
#include "platform/inifile.h"
#include "sites/sessionindex.h"
#include "sites/sessionrecord.h"
#include "tests/support/fakeserver.h"
#include "tests/support/fakeworkbenchlink.h"
#include "tests/support/filesizelimit.h"
#include "tests/support/listtexts.h"
#include "tests/support/scriptedanswerer.h"
#include "tests/support/tempappdir.h"

using fake::FakeServer;
using fake::Reply;

namespace {

// Drives the TMeta_Creator window through its controls. Creator builds it in a TempAppDir with a
// FakeWorkbenchLink carrying the path and icon, optionally writes a help page and saved tag sets
// with their index, then opens it. Boxes and file dialogs go to a ScriptedAnswerer, whose answers
// are queued before the click that raises them and whose shown() records each box as title, colon
// and text. Saves, deletes and imports are checked against the tag files and meta.mvd on disk,
// builds against Memo2 and SourceBox, and fetches against a FakeServer. kNoHead is the notice for
// a document with no head span to replace.
const QString kNoHead = "Information: You must have a missing or incorrect <head> or </head> Tag.";

// Splits on "\n" only, so a memo's lines compare as one entry per block.
QStringList lines(const QPlainTextEdit *memo) { return memo->toPlainText().split('\n'); }

// The window on a throw-away directory, opened as "MetaTags" opens it.
struct Creator {
  TempAppDir dir;
  FakeWorkbenchLink link;
  ScriptedAnswerer answers;
  // Members are built in declaration order, so w is built after the link it takes.
  TMeta_Creator w{link};

  // comcount holds the index of the last comment line, so 0 means the one line "comment0" and -1
  // means none, as saveAndLoad shows.
  explicit Creator(const QStringList &saved = {}, bool withHelp = true) {
    link.path = dir.path();
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::darkCyan);
    link.icon = QIcon(pixmap);
    if (withHelp) dir.writeFile("help/meta.htm", "<html><body><p>Meta help</p></body></html>");
    if (!saved.isEmpty()) {
      TIniFile index(dir.filePath("data/meta/meta.mvd"));
      sessionindex::write(index, NameList(saved));
      for (const QString &name : saved)
        dir.writeFile("data/meta/" + name + ".tag", "[" + name.toLatin1() + "]\r\ntitle=" + name.toLatin1() +
                                                        " title\r\ncomment0=" + name.toLatin1() + "\r\ncomcount=0\r\n");
    }
    // Opening comes last, once the path, icon, help page and index it reads are in place.
    w.MetaClick();
  }

  // Names come back in stored order, not sorted.
  QStringList index() const { return sessionindex::read(TIniFile(dir.filePath("data/meta/meta.mvd"))); }
  // Selecting a row is what loads that tag set into the editors.
  void select(const QString &name) { w.SesList->setCurrentRow(listTexts(w.SesList).indexOf(name)); }
  // Saving goes through the SiteAdd button, so the name checks and the modify question run as they
  // would for a user.
  void save(const QString &name) {
    w.Session_Name->setText(name);
    w.SiteAdd->click();
  }
  // FileDoc only takes effect once "select document" and "load document" are checked; the path is
  // queued before FileDoc so the open dialog returns it.
  void chooseDocument(const QString &path) {
    w.SelectDoc->setChecked(true);
    w.LoadDoc->click();
    answers.chooseFile(path);
    w.FileDoc->click();
  }
};

}  // namespace

class TestMetaCreator : public QObject {
  Q_OBJECT
 private slots:
  void opening() {
    Creator c({"b", "a"});
    TMeta_Creator &w = c.w;
    QVERIFY(w.isVisible());
    QCOMPARE(w.windowTitle(), QString("Meta_Creator"));
    QCOMPARE(w.windowIcon().cacheKey(), c.link.icon.cacheKey());
    QCOMPARE(w.Path2->text(), c.dir.path());
    QVERIFY(!w.Path2->isVisible());
    // The list keeps the index order, "b" before "a".
    QCOMPARE(listTexts(w.SesList), (QStringList{"b", "a"}));
    QCOMPARE(w.Help1->CurrentFile(), c.dir.path() + "/help/meta.htm");
    QCOMPARE(w.Notebook->tabText(0), QString("Meta tag creation"));
    QCOMPARE(w.Notebook->tabText(1), QString("Meta tag Viewer"));
    QCOMPARE(w.Notebook->tabText(2), QString("Help"));
    QCOMPARE(w.Sheets->tabText(0), QString("Step1   Common Tags"));
    QCOMPARE(w.Sheets->tabText(2), QString("Step3   Meta tag Creation"));
    QCOMPARE(w.urllist->text(), QString("http://"));
    QCOMPARE(w.EDay->currentText(), QString());
    QCOMPARE(w.Charset->count(), 22);
    QCOMPARE(w.SiteOpen->text(), QString("Import  Session"));

    // A second press refills the list; the editors keep their texts.
    w.title->setText("kept");
    w.MetaClick();
    QCOMPARE(listTexts(w.SesList), (QStringList{"b", "a"}));
    QCOMPARE(w.title->text(), QString("kept"));

    // The first save after opening keeps every earlier name in the index.
    c.save("c");
    QCOMPARE(c.index(), (QStringList{"b", "a", "c"}));
    QCOMPARE(c.answers.shown(), QStringList{});
  }

  // Without the page the window still opens, shows the path it looked for and raises no box.
  void missingHelpPage() {
    Creator c({}, false);
    QVERIFY(c.w.isVisible());
    QCOMPARE(c.w.Help1->toPlainText(), "Can't locate file: " + c.dir.path() + "/help/meta.htm");
    QCOMPARE(c.answers.shown(), QStringList{});
  }

  void refusedNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("box");
    // Names the program uses itself are refused in any letter case.
    QTest::newRow("list") << "list"
                          << "Invalid Tag Name: Sorry that name is being used by this program";
    QTest::newRow("SeSsIoN") << "SeSsIoN"
                             << "Invalid Tag Name: Sorry that name is being used by this program";
    QTest::newRow("empty") << ""
                           << "No Tag Name: You have no Tag to save.";
    // A path separator, "..", or a control character can not be part of a file name, so each is
    // refused.
    QTest::newRow("slash") << "a/b"
                           << "Invalid Tag Name: Sorry you can not use that char!";
    QTest::newRow("dots") << ".."
                          << "Invalid Tag Name: Sorry you can not use that char!";
    QTest::newRow("control character") << "a\x02"
                                       << "Invalid Tag Name: Sorry you can not use that char!";
    // A character the tag file can not store is named in the box.
    QTest::newRow("outside the code page") << QString::fromUtf8("\xce\xa9mega")
                                           << QString::fromUtf8(
                                                  "Invalid Text: The text of \"Tag Name:\" can not "
                                                  "hold the character \"\xce\xa9\".");
  }
  void refusedNames() {
    QFETCH(QString, name);
    QFETCH(QString, box);
    Creator c;
    c.save(name);
    // A refused name shows one box and writes nothing: no tag file, no index and no list entry.
    QCOMPARE(c.answers.shown(), QStringList{box});
    QCOMPARE(c.dir.entries("data/meta"), QStringList{});
    QCOMPARE(c.w.SesList->count(), 0);
  }

  void refusedValues() {
    Creator c;
    // The first save fails on the line break in Owner. With Owner cleared, the second fails on
    // Comment, which may hold line breaks but not that character.
    c.w.Owner->setText("a\nb");
    c.save("t");
    c.w.Owner->clear();
    c.w.Comment->setPlainText(QString::fromUtf8("ok\n\xce\xa9mega"));
    c.save("t");
    QCOMPARE(c.answers.shown(),
             (QStringList{"Invalid Text: The text of \"Owner (email):\" can not hold a line break or a NUL character.",
                          QString::fromUtf8("Invalid Text: The text of \"Comments:\" can not hold the character "
                                            "\"\xce\xa9\".")}));
    QCOMPARE(c.dir.entries("data/meta"), QStringList{});
  }

  void longerNameIsANewTag() {
    Creator c({"LIST1"});
    // Neither "LISTS" nor "list1" matches "LIST1", so both are added without the modify question,
    // and "list1" is not refused like "list", since that check needs the whole name.
    c.save("LISTS");
    c.save("list1");
    QCOMPARE(c.answers.shown(), QStringList{});
    QCOMPARE(listTexts(c.w.SesList), (QStringList{"LIST1", "LISTS", "list1"}));
    QCOMPARE(c.index(), (QStringList{"LIST1", "LISTS", "list1"}));
    QVERIFY(!c.dir.readFile("data/meta/LISTS.tag").isNull());
  }

  void existingName() {
    Creator c({"a", "b"});
    const QByteArray before = c.dir.readFile("data/meta/a.tag");
    const QByteArray indexBefore = c.dir.readFile("data/meta/meta.mvd");
    c.w.title->setText("changed");
    // No leaves the tag file and the index unchanged to the byte.
    c.answers.answerNo();
    c.save("a");
    QCOMPARE(c.answers.shown(),
             QStringList{"Modify Session Tag Name: Tag name already exists.\nDo you wish to modify it  ?"});
    QCOMPARE(c.dir.readFile("data/meta/a.tag"), before);
    QCOMPARE(c.dir.readFile("data/meta/meta.mvd"), indexBefore);

    // Yes rewrites only the tag file; the name is already listed, so the index bytes and the list
    // stay as they were.
    c.answers.answerYes();
    c.save("a");
    QCOMPARE(TIniFile(c.dir.filePath("data/meta/a.tag")).ReadString("a", "title", ""), QString("changed"));
    QCOMPARE(listTexts(c.w.SesList), (QStringList{"a", "b"}));
    QCOMPARE(c.dir.readFile("data/meta/meta.mvd"), indexBefore);
  }

  // Every entry is saved as typed and comes back when the name is clicked.
  void saveAndLoad() {
    Creator c({"other"});
    TMeta_Creator &w = c.w;
    w.urllist->setText("http://shop.example/");
    w.title->setText(QString(70, 'T'));  // longer than the typing limit
    w.Description->setText(" lead, \"quoted\", trail ");
    w.Key1->setText("a,b, c");
    w.Author->setText("Ann");
    w.Creator->setText("Bob");
    w.Copyright->setText("(c) Ann");
    w.Publisher->setText("Press");
    w.Owner->setText("ann@example.com");
    // The third day entry is stored under its own text, read back below as "Wen".
    w.EDay->setCurrentIndex(2);
    w.EDate->setCurrentText("31");
    w.EMonth->setEditText("Dec");
    w.EYear->setEditText("2031");
    w.Distribution->setEditText("Local");
    w.Rating->setEditText("my own rating");
    w.Revisit->setEditText("1 Day");
    w.Robots->setEditText("NoFollow");
    w.Language->setEditText("fr");
    w.Charset->setEditText(QString::fromLatin1("caf\xe9"));
    // The empty middle line is kept: three lines are stored as comment0 to comment2 with comcount
    // 2.
    w.Comment->setPlainText("first\n\nthird");
    c.save("shop");

    QCOMPARE(listTexts(w.SesList), (QStringList{"other", "shop"}));
    const TIniFile file(c.dir.filePath("data/meta/shop.tag"));
    QCOMPARE(file.ReadString("shop", "comcount", ""), QString("2"));
    QCOMPARE(file.ReadString("shop", "day", ""), QString("Wen"));

    QList<QString> shown;
    // Reads every editor the tag file holds, so a reload can be compared entry by entry with what
    // was typed, including the over-long title and the blanks and quotes of the description.
    const auto snapshot = [&] {
      return QStringList{w.urllist->text(),        w.title->text(),
                         w.Description->text(),    w.Key1->text(),
                         w.Author->text(),         w.Creator->text(),
                         w.Copyright->text(),      w.Publisher->text(),
                         w.Owner->text(),          w.EDay->currentText(),
                         w.EDate->currentText(),   w.EMonth->currentText(),
                         w.EYear->currentText(),   w.Distribution->currentText(),
                         w.Rating->currentText(),  w.Revisit->currentText(),
                         w.Robots->currentText(),  w.Language->currentText(),
                         w.Charset->currentText(), w.Comment->toPlainText()};
    };
    const QStringList saved = snapshot();
    // Loading another set overwrites every editor; its url comes back empty because its file holds
    // none.
    c.select("other");
    QCOMPARE(w.Session_Name->text(), QString("other"));
    QCOMPARE(w.title->text(), QString("other title"));
    QCOMPARE(w.urllist->text(), QString());
    QCOMPARE(w.Comment->toPlainText(), QString("other"));
    c.select("shop");
    QCOMPARE(w.Session_Name->text(), QString("shop"));
    QCOMPARE(snapshot(), saved);

    // An empty comment is stored as none.
    w.Comment->clear();
    c.answers.answerYes();
    c.save("shop");
    QCOMPARE(file.FileName(), c.dir.filePath("data/meta/shop.tag"));
    // -1 is one below the 0 that stands for a single comment line.
    QCOMPARE(TIniFile(file.FileName()).ReadString("shop", "comcount", ""), QString("-1"));
    c.select("other");
    c.select("shop");
    QCOMPARE(w.Comment->toPlainText(), QString());
  }

  void clear() {
    Creator c({"a"});
    c.select("a");
    c.w.EYear->setEditText("2001");
    c.w.Owner->setText("x@y");
    c.w.KeywordsCk->setChecked(true);
    // SiteClear empties every entry but keeps the tag name and leaves the check boxes as set.
    c.w.SiteClear->click();
    QCOMPARE(c.w.Session_Name->text(), QString("a"));
    QCOMPARE(c.w.urllist->text(), QString());
    QCOMPARE(c.w.title->text(), QString());
    QCOMPARE(c.w.EYear->currentText(), QString());
    QCOMPARE(c.w.Owner->text(), QString());
    QCOMPARE(c.w.Comment->toPlainText(), QString());
    QVERIFY(c.w.KeywordsCk->isChecked());
  }

  void deleting() {
    Creator c({"a", "b", "c"});
    // With no row selected nothing is deleted and a box says so.
    c.w.SiteDel->click();
    QCOMPARE(c.answers.shown(), QStringList{"No Item: You have not selected an item to Delete"});

    c.select("b");
    c.w.SiteDel->click();
    QCOMPARE(listTexts(c.w.SesList), (QStringList{"a", "c"}));
    QCOMPARE(c.index(), (QStringList{"a", "c"}));
    QCOMPARE(c.dir.entries("data/meta"), (QStringList{"a.tag", "c.tag", "meta.mvd"}));
    // After a delete the next row is selected and loaded, so the name and title now show "c".
    QCOMPARE(c.w.Session_Name->text(), QString("c"));
    QCOMPARE(c.w.title->text(), QString("c title"));

    // Deleting the last row selects the row before it.
    c.w.SiteDel->click();
    QCOMPARE(listTexts(c.w.SesList), QStringList{"a"});
    QCOMPARE(c.w.Session_Name->text(), QString("a"));
    c.w.SiteDel->click();
    QCOMPARE(c.index(), QStringList{});
    // Deleting the only row leaves an empty index file rather than none.
    QCOMPARE(c.dir.entries("data/meta"), QStringList{"meta.mvd"});
  }

  // The index is written before the file goes: when it cannot be written
  // the tag set stays whole, listed and on disk, and the error is told.
  void deletingWhenTheIndexCannotBeWritten() {
    Creator c({"a", "b"});
    const QByteArray index = c.dir.readFile("data/meta/meta.mvd");
    c.select("a");
    {
      // While full lives, writes beyond 16 bytes fail, which the box reports as "File too large";
      // the block ends the limit before the checks.
      FileSizeLimit full(16);
      c.w.SiteDel->click();
    }
    QCOMPARE(c.answers.shown(), QStringList{QGuiApplication::applicationDisplayName() + ": Unable to write to " +
                                            c.dir.filePath("data/meta/meta.mvd") + ": File too large"});
    QCOMPARE(c.dir.readFile("data/meta/meta.mvd"), index);
    QCOMPARE(listTexts(c.w.SesList), (QStringList{"a", "b"}));
    QCOMPARE(c.dir.entries("data/meta"), (QStringList{"a.tag", "b.tag", "meta.mvd"}));

    // Once it can, the delete goes through.
    c.answers.clear();
    c.w.SiteDel->click();
    QCOMPARE(c.answers.shown(), QStringList{});
    QCOMPARE(c.index(), QStringList{"b"});
    QCOMPARE(c.dir.entries("data/meta"), (QStringList{"b.tag", "meta.mvd"}));
  }

  void importSession() {
    Creator c;
    SessionRecord s;
    s.name = "my.site";
    s[SessionKey::url] = "http://my.site/";
    s[SessionKey::title] = "My Site";
    s[SessionKey::email] = "me@my.site";
    s[SessionKey::name] = "Ann";
    s[SessionKey::last] = "Smith";
    s[SessionKey::company] = "Smith Ltd";
    s[SessionKey::key1] = "shoes";
    s[SessionKey::key16] = "boots";
    // The session file sits where SessionRecord::filePath puts it under the app directory, which
    // is the folder the import dialog opens.
    TIniFile session(SessionRecord::filePath(c.dir.path(), "my.site"));
    s.write(session);

    c.w.Creator->setText("left over");
    c.w.Comment->setPlainText("left over");
    c.w.Session_Name->setText("before");
    // A cancelled dialog changes nothing: the name and the leftover entries stay.
    c.answers.cancelDialog();
    c.w.SiteOpen->click();
    QCOMPARE(c.w.Session_Name->text(), QString("before"));
    QCOMPARE(c.w.Creator->text(), QString("left over"));
    const messages::ShownBox &dialog = c.answers.boxes().first();
    QCOMPARE(dialog.folder, c.dir.path() + "/data/session/");
    QCOMPARE(dialog.filter, QString("Database files (*.MVD)|*.MVD"));

    c.answers.chooseFile(session.FileName());
    c.w.SiteOpen->click();
    QCOMPARE(c.w.Session_Name->text(), QString("my.site"));
    QCOMPARE(c.w.urllist->text(), QString("http://my.site/"));
    QCOMPARE(c.w.title->text(), QString("My Site"));
    QCOMPARE(c.w.Owner->text(), QString("me@my.site"));
    QCOMPARE(c.w.Author->text(), QString("Ann Smith"));
    QCOMPARE(c.w.Copyright->text(), QString("Smith Ltd"));
    QCOMPARE(c.w.Key1->text(), QString("shoes") + QString(", ").repeated(15) + "boots");
    QCOMPARE(c.w.Creator->text(), QString());
    QCOMPARE(c.w.Comment->toPlainText(), QString());
  }

  void building() {
    Creator c;
    TMeta_Creator &w = c.w;
    w.title->setText("T");
    w.Language->setCurrentIndex(w.Language->findText("fr"));
    // Memo2 starts with old text so the build can be seen to replace it.
    w.Memo2->setPlainText("old");
    w.Button1->click();
    QCOMPARE(w.Notebook->currentIndex(), int(TMeta_Creator::ViewerPage));
    QCOMPARE(lines(w.Memo2), (QStringList{"<HEAD>", "<TITLE>T</TITLE>", "</HEAD>"}));

    // Index 0 of each date box gives Mon, 1, Jan and 1999, the date in the Expires line below.
    w.EDay->setCurrentIndex(0);
    w.EDate->setCurrentIndex(0);
    w.EMonth->setCurrentIndex(0);
    w.EYear->setCurrentIndex(0);
    w.ExpiresCk->setChecked(true);
    w.LanguageCk->setChecked(true);
    w.Comment->setPlainText("a\nb");
    w.Button1->click();
    // The language line appears only now that LanguageCk is checked, though "fr" was already
    // chosen; each Comment line becomes a comment line of its own.
    QCOMPARE(lines(w.Memo2), (QStringList{"<HTML LANG=fr>", "<HEAD>", "<TITLE>T</TITLE>",
                                          "<META HTTP-EQUIV=\"Expires\" CONTENT=\"Mon, 1 Jan 1999 01:00:00 GMT\">",
                                          "</HEAD>", "<!--a-->", "<!--b-->"}));
    // Without a document chosen the block stays alone.
    QCOMPARE(w.SourceBox->toPlainText(), QString());
    QCOMPARE(c.answers.shown(), QStringList{});
  }

  void documentChoice() {
    Creator c;
    TMeta_Creator &w = c.w;
    const auto state = [&w] {
      return QList<bool>{w.OnlineDoc->isChecked(), w.OnlineDoc->isEnabled(), w.LoadDoc->isChecked(),
                         w.LoadDoc->isEnabled(),   w.urllist->isEnabled(),   w.FileDoc->isEnabled()};
    };
    // The six flags are OnlineDoc checked and enabled, LoadDoc checked and enabled, urllist
    // enabled, and FileDoc enabled; all start off.
    QCOMPARE(state(), (QList<bool>{false, false, false, false, false, false}));
    w.SelectDoc->click();
    // SelectDoc enables the two source buttons, and each source then enables only its own input,
    // the url field or the file button.
    QCOMPARE(state(), (QList<bool>{false, true, false, true, false, false}));
    w.OnlineDoc->click();
    QCOMPARE(state(), (QList<bool>{true, true, false, true, true, false}));
    w.LoadDoc->click();
    QCOMPARE(state(), (QList<bool>{false, true, true, true, false, true}));
    // Checking again clears the choice; the url and file controls stay as
    // the uncheck left them.
    w.SelectDoc->click();
    w.SelectDoc->click();
    QCOMPARE(state(), (QList<bool>{false, true, false, true, false, false}));
    // Unchecking SelectDoc disables both source buttons again.
    w.SelectDoc->click();
    QCOMPARE(state(), (QList<bool>{false, false, false, false, false, false}));
  }

  // Only the head span and the line ends of a file change.
  void fileRoundTrip() {
    Creator c;
    TMeta_Creator &w = c.w;
    const QByteArray before =
        "<!-- caf\xe9 -->\n<html lang=x>\n<head><title>Old</title>\n"
        "<style>p{}</style></head><body>\xa0\x80\x81\x9d\xff\n<p>\xe9t\xe9</p>\n";
    c.dir.writeFile("data/html/page.htm", before);
    c.chooseDocument(c.dir.filePath("data/html/page.htm"));
    const messages::ShownBox &open = c.answers.boxes().first();
    QCOMPARE(open.folder, c.dir.path() + "/data/html");
    QCOMPARE(open.filter, QString("HTML Documents (html,htm)|*.htm*|(shtml,shtm)|*.shtm*|All files (*.*)|*.*"));
    // Five lines give five blocks; the file's final line break adds no empty one.
    QCOMPARE(w.SourceBox->blockCount(), 5);

    w.title->setText("New");
    w.Button1->click();
    // With a document loaded, the build is also injected into SourceBox, which is checked once
    // saved.
    QCOMPARE(lines(w.Memo2), (QStringList{"<HEAD>", "<TITLE>New</TITLE>", "</HEAD>"}));
    w.Button1->click();  // a second build replaces the first head, leaving the line break after it

    c.answers.chooseFile(c.dir.filePath("data/html/out.htm"));
    // The save dialog opens in the same data/html folder, and the queued path answers it.
    w.FileSave->click();
    const messages::ShownBox &save = c.answers.boxes().last();
    QCOMPARE(save.kind, messages::BoxKind::SaveFile);
    QCOMPARE(save.folder, c.dir.path() + "/data/html");
    QCOMPARE(
        c.dir.readFile("data/html/out.htm"),
        QByteArray(
            "<!-- caf\xe9 -->\r\n<HTML>\r\n<HEAD>\r\n<TITLE>New</TITLE>\r\n</HEAD>\r\n\r\n<body>\xa0\x80\x81\x9d\xff"
            "\r\n<p>\xe9t\xe9</p>\r\n"));
    // The open and save dialogs are recorded as boxes with empty text.
    QCOMPARE(c.answers.shown(), (QStringList{"Open: ", "Save As: "}));
  }

  void injectionNotices() {
    Creator c;
    TMeta_Creator &w = c.w;
    c.dir.writeFile("data/html/nohead.htm", "<html>\n<body>\n");
    c.chooseDocument(c.dir.filePath("data/html/nohead.htm"));
    // Buildtags called before Button1 has built any block gives the "make some meta tags" notice.
    // The later build finds no head span, so kNoHead is shown and SourceBox keeps its lines.
    w.Buildtags();
    w.Button1->click();
    QCOMPARE(c.answers.shown(),
             (QStringList{"Open: ", "Information: You need to make some meta tags First.", kNoHead}));
    QCOMPARE(lines(w.SourceBox), (QStringList{"<html>", "<body>"}));
  }

  void savingRefusesCharactersOutsideTheCodePage() {
    Creator c;
    c.w.SourceBox->setPlainText(QString::fromUtf8("<p>\xce\xa9</p>"));
    // The character check comes before any dialog: only its box is shown and no file is written.
    c.w.FileSave->click();
    QCOMPARE(c.answers.shown(),
             QStringList{QString::fromUtf8("Invalid Text: The document can not hold the character \"\xce\xa9\".")});
    QCOMPARE(c.dir.entries("data/html"), QStringList{});
  }

  // A line typed with Shift+Enter is saved as a line of its own, in the
  // document and in the comments alike.
  void shiftEnterStartsALine() {
    Creator c;
    TMeta_Creator &w = c.w;
    QTest::keyClicks(w.SourceBox, "<p>one");
    QTest::keyClick(w.SourceBox, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(w.SourceBox, "two</p>");
    // Shift+Enter puts a QChar::LineSeparator inside the block instead of starting a new one, so
    // the raw text is checked.
    QVERIFY(w.SourceBox->document()->toRawText().contains(QChar::LineSeparator));
    c.answers.chooseFile(c.dir.filePath("data/html/out.htm"));
    w.FileSave->click();
    QCOMPARE(c.answers.shown(), QStringList{"Save As: "});
    // The separator is saved as "\r\n", like a block end.
    QCOMPARE(c.dir.readFile("data/html/out.htm"), QByteArray("<p>one\r\ntwo</p>\r\n"));

    QTest::keyClicks(w.Comment, "first");
    QTest::keyClick(w.Comment, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(w.Comment, "second");
    c.save("shift");
    // Saving the tag set adds no box, so shown() still holds only the earlier "Save As: ".
    QCOMPARE(c.answers.shown(), QStringList{"Save As: "});
    const TIniFile file(c.dir.filePath("data/meta/shift.tag"));
    // The separator splits the comment into comment0 and comment1.
    QCOMPARE(file.ReadString("shift", "comment0", ""), QString("first"));
    QCOMPARE(file.ReadString("shift", "comment1", ""), QString("second"));
  }

  void enterPressesSaveAs() {
    Creator c;
    // Return on the viewer page presses Save As; the dialog is cancelled, so nothing is written.
    c.w.Notebook->setCurrentIndex(TMeta_Creator::ViewerPage);
    c.answers.cancelDialog();
    QTest::keyClick(&c.w, Qt::Key_Return);
    QCOMPARE(c.answers.shown(), QStringList{"Save As: "});
  }

  void fetching() {
    FakeServer server;
    QVERIFY(server.listen());
    server.route("GET", "/page.htm", Reply::text(200, "OK", "<html><head><title>Old</title></head>\n<body>hi</body>"));
    server.route("GET", "/gone.htm", Reply::text(404, "Not Found", "<html>\n<head></head><body>gone</body>"));
    Creator c;
    TMeta_Creator &w = c.w;
    w.title->setText("New");
    w.SelectDoc->click();
    w.OnlineDoc->click();

    w.urllist->setText(server.url("/page.htm"));
    // Right after the click the fetch is under way: the labels show progress, Abort is enabled and
    // FileSave is disabled until the fetch ends.
    w.Button1->click();
    QCOMPARE(w.Label11->text(), QString("Contacting...."));
    QCOMPARE(w.InfoLabel->text(), QString("Status: Received 0 bytes"));
    QVERIFY(w.Abort->isEnabled());
    QVERIFY(!w.FileSave->isEnabled());
    QTRY_COMPARE(w.Label11->text(), QString("Done"));
    QVERIFY(!w.Abort->isEnabled());
    QVERIFY(w.FileSave->isEnabled());
    // The fetched page is injected like a file, and the empty line is what followed "</head>" on
    // the first line.
    QCOMPARE(lines(w.SourceBox),
             (QStringList{"<HTML>", "<HEAD>", "<TITLE>New</TITLE>", "</HEAD>", "", "<body>hi</body>"}));

    w.urllist->setText(server.url("/gone.htm"));
    w.Button1->click();
    // The body of a 404 reply is still injected.
    QTRY_COMPARE(w.Label11->text(), QString("Failed : 404 Not Found"));
    QCOMPARE(lines(w.SourceBox),
             (QStringList{"<HTML>", "<HEAD>", "<TITLE>New</TITLE>", "</HEAD>", "<body>gone</body>"}));

    // A closed port fails to connect and SourceBox ends empty; the one kNoHead box of this test
    // comes from this failed fetch.
    w.urllist->setText(QStringLiteral("http://127.0.0.1:%1/").arg(fake::closedPort()));
    w.Button1->click();
    QTRY_COMPARE(w.Label11->text(), QString("Failed : 0 Connection refused"));
    QCOMPARE(w.SourceBox->toPlainText(), QString());
    QVERIFY(w.FileSave->isEnabled());
    QCOMPARE(c.answers.shown(), QStringList{kNoHead});
  }

  // A second build while a fetch hangs is refused and leaves that fetch
  // going; "Abort" ends it and gives the buttons back.
  void busyAndAbort() {
    FakeServer server;
    QVERIFY(server.listen());
    server.route("GET", "/slow.htm", Reply::stall());
    Creator c;
    TMeta_Creator &w = c.w;
    w.SelectDoc->click();
    w.OnlineDoc->click();
    w.urllist->setText(server.url("/slow.htm"));
    w.Button1->click();
    // The test waits until the server holds the request, so the second click meets a busy client.
    QTRY_COMPARE(server.requests().size(), 1);

    // The refusal shows only in the status line; the labels and buttons of the running fetch stay
    // as they were.
    w.Button1->click();
    QCOMPARE(w.InfoLabel->text(), QString("Status: Failed : 0 HTTP client is busy with another request"));
    QCOMPARE(w.Label11->text(), QString("Contacting...."));
    QVERIFY(w.Abort->isEnabled());
    QVERIFY(!w.FileSave->isEnabled());

    // Abort ends the fetch as a failure reported as "404 Connection aborted on request". The
    // server saw only the one request, and kNoHead is the only box shown.
    w.Abort->click();
    QTRY_COMPARE(w.Label11->text(), QString("Failed : 404 Connection aborted on request"));
    QVERIFY(!w.Abort->isEnabled());
    QVERIFY(w.FileSave->isEnabled());
    QCOMPARE(server.requests().size(), 1);
    QCOMPARE(c.answers.shown(), QStringList{kNoHead});
  }

  // Comments may run over lines and colour everything inside them; quoted
  // values stand out inside a tag.
  void colours() {
    Creator c;
    c.w.Memo2->setPlainText("<META NAME=\"a\" CONTENT=\"b\">\n<!-- one\n<TITLE> two -->\n<HEAD>");
    // Returns the foreground of the format range covering a column, or an invalid QColor where no
    // range does.
    const auto colourAt = [&](int block, int column) {
      const QTextBlock b = c.w.Memo2->document()->findBlockByNumber(block);
      for (const QTextLayout::FormatRange &r : b.layout()->formats())
        if (column >= r.start && column < r.start + r.length) return r.format.foreground().color();
      return QColor();
    };
    const QColor purple(0x80, 0, 0x80), green(0, 0x80, 0), teal(0, 0x80, 0x80), navy(0, 0, 0x80);
    // Column 1 lies in the tag name and column 12 inside the quoted "a". The third line is inside
    // the comment opened on the second, so its "<TITLE>" takes the comment colour, while "<HEAD>"
    // after the comment has a tag colour again.
    QCOMPARE(colourAt(0, 1), purple);
    QCOMPARE(colourAt(0, 12), green);
    QCOMPARE(colourAt(2, 2), teal);
    QCOMPARE(colourAt(3, 2), navy);
  }
};

// QTEST_MAIN, because the window and its widgets need a full application.
QTEST_MAIN(TestMetaCreator)
#include "test_metacreator.moc"
