// The lists the windows show cost memory in proportion to the files they come
// from: the saved sessions and the categories at start-up, the tag sets when
// the meta tag creator opens, the crawler's site list when it is opened. Each
// step, with its list on screen, takes at most three times the file beyond
// what the same step takes with a file of one entry.

#include <QDir>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <functional>

#include "app/windows.h"
#include "crawler/window/crawlerwindow.h"
#include "metatags/window/metacreator.h"
#include "platform/gui/listbox.h"
#include "sites/packedlist.h"
#include "sites/sitedefinition.h"
#include "tests/app/windowof.h"
#include "tests/support/peakmemory.h"
#include "tests/support/scriptedanswerer.h"
#include "tests/support/tempappdir.h"
#include "workbench/window/databasepage.h"
#include "workbench/window/mainwindow.h"
#include "workbench/window/siteinfopage.h"

namespace {

// Big enough that what grows with the file stands out from the windows'
// own memory.
constexpr qsizetype kBigFile = 16 << 20;

// Lines made from their number, `count` of them or as many as fill `bytes`.
QByteArray lines(const std::function<QByteArray(qsizetype)> &line, qsizetype count, qsizetype bytes) {
  QByteArray out;
  for (qsizetype i = 0; i < count || out.size() < bytes; ++i) out += line(i);
  return out;
}

// The names of an index, one a line as the program writes them.
QByteArray indexLines(const QByteArray &name, qsizetype count, qsizetype bytes) {
  return lines([&](qsizetype i) { return QByteArray::number(i) + '=' + name + ' ' + QByteArray::number(i) + "\r\n"; },
               count, bytes);
}

QByteArray indexHead(const QByteArray &list) {
  return "[Session]\r\nCount=" + QByteArray::number(list.count('\n') - 1) + "\r\n[List]\r\n";
}

// A site as the crawler saves one.
QByteArray crawledSite(qsizetype i) {
  SiteDefinition def;
  const QString n = QString::number(i);
  def.name = "ffa" + n;
  def[SiteField::Site_Url] = "http://www.ffa" + n + ".example/links/ffa.htm";
  def[SiteField::cgi_url] = "http://www.ffa" + n + ".example/cgi-bin/addlink.cgi";
  def[SiteField::Title_Name] = "title";
  def[SiteField::Url_Name] = "url";
  def[SiteField::Email_Name] = "email";
  def[SiteField::Catagory_Name] = "section";
  def[SiteField::Cat_Type] = "Cat1";
  def.setPost(true);
  return def.format().toLatin1() + "\r\n";
}

// The files start-up reads, one site of type Cat1 among them so that the
// category list shows that type.
void layOut(const TempAppDir &app) {
  app.writeFile("help/help.htm", "<html><body>help</body></html>");
  app.writeFile("help/meta.htm", "<html><body>help</body></html>");
  SiteDefinition site;
  site.name = "Site";
  site[SiteField::Cat_Type] = "Cat1";
  app.writeFile("data/data.mvc", packedlist::pack(site.format().toLatin1() + "\r\n"));
  app.writeFile("data/catagory.mvd", "[CatType]\r\nCat1=\r\n[Cat1]\r\nArts=\r\n");
  for (const char *folder : {"data/session", "data/meta", "data/custom", "reports"})
    app.writeFile(QString(folder) + "/.keep", {});
}

void waitShown(QWidget *window) {
  window->show();
  QVERIFY(QTest::qWaitForWindowExposed(window));
  QCoreApplication::processEvents();
}

}  // namespace

class TestListMemory : public QObject {
  Q_OBJECT
  QString startDir_ = QDir::currentPath();

  // The rise of memory over one step with a list file of `count` entries,
  // or of kBigFile bytes when count is 0, and the file's size. The step
  // must have listed every entry.
  void measureStep(const QString &which, qsizetype count, qint64 &rise, qint64 &size) {
    TempAppDir app;
    layOut(app);
    QString file;
    {
      const qsizetype fill = count > 0 ? 0 : kBigFile;
      QByteArray head, list;
      if (which == "sessions") {
        file = "data/session/session.mvd";
        list = indexLines("Session", count, fill);
        head = indexHead(list);
      } else if (which == "tags") {
        file = "data/meta/meta.mvd";
        list = indexLines("Tag set", count, fill);
        head = indexHead(list);
      } else if (which == "categories") {
        file = "data/catagory.mvd";
        head = "[CatType]\r\nCat1=\r\n[Cat1]\r\n";
        list = lines([](qsizetype i) { return "Category " + QByteArray::number(i) + "=\r\n"; }, count, fill);
      } else {
        file = "data/custom/found.mvd";
        list = lines(crawledSite, count, fill);
      }
      app.writeFile(file, head + list);
      size = head.size() + list.size();
      count = list.count('\n');
    }
    QDir::setCurrent(app.path());
    ScriptedAnswerer answers;
    std::vector<std::unique_ptr<QWidget>> windows;
    const ListBox *shown = nullptr;
    const auto startUp = [&] {
      windows = openWindows();  // the site database in place, so the categories of its first site are listed
      auto *main = windowOf<TOakhorn_FFA>(windows);
      main->TabbedNotebook1->setCurrentIndex(which == "sessions" ? TOakhorn_FFA::SiteInfoPage
                                                                 : TOakhorn_FFA::DatabasePage);
      waitShown(main);
      shown = which == "sessions" ? main->siteInfo->SesList : main->database->Cat_List;
    };
    if (which == "sessions" || which == "categories") {
      rise = peakmemory::riseDuring(startUp);
    } else {
      startUp();
      if (which == "tags") {
        rise = peakmemory::riseDuring([&] {
          windowOf<TOakhorn_FFA>(windows)->siteInfo->Meta->click();
          waitShown(windowOf<TMeta_Creator>(windows));
        });
        shown = windowOf<TMeta_Creator>(windows)->SesList;
      } else {
        auto *crawler = windowOf<TFFA_Crawler>(windows);
        waitShown(crawler);
        answers.chooseFile(app.filePath(file));
        rise = peakmemory::riseDuring([&] {
          crawler->OpenPro->click();
          QCoreApplication::processEvents();
        });
        shown = crawler->KeyList;
      }
    }
    QCOMPARE(shown->count(), int(count));
  }

 private slots:
  void cleanup() { QDir::setCurrent(startDir_); }

  void listsTakeMemoryInProportionToTheirFiles_data() {
    QTest::addColumn<QString>("list");
    QTest::newRow("saved sessions, at start-up") << "sessions";
    QTest::newRow("categories, at start-up") << "categories";
    QTest::newRow("tag sets, when the meta tag creator opens") << "tags";
    QTest::newRow("crawler's site list, when it is opened") << "crawler";
  }
  void listsTakeMemoryInProportionToTheirFiles() {
    if (!peakmemory::measurable) QSKIP("the sanitizer's own memory would be counted");
    QFETCH(QString, list);
    qint64 base = 0, rise = 0, one = 0, size = 0;
    measureStep(list, 1, base, one);  // what the first of anything costs in a process
    measureStep(list, 1, base, one);
    if (base < 0) QSKIP("this system does not tell a process's peak memory anew");
    measureStep(list, 0, rise, size);
    if (QTest::currentTestFailed()) return;
    qInfo("%s: %.1f MB beyond %.1f MB for a file of %.1f MB", qPrintable(list), (rise - base) / 1e6, base / 1e6,
          size / 1e6);
    QVERIFY2(rise - base <= 3 * size, qPrintable(QString("%1 MB beyond the %2 MB of one entry, for a file of %3 MB")
                                                     .arg((rise - base) / 1e6)
                                                     .arg(base / 1e6)
                                                     .arg(size / 1e6)));
  }
};

QTEST_MAIN(TestListMemory)
#include "test_listmemory.moc"
