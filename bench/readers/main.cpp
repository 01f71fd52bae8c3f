// How the page readers scale with the page: the tag reader fed in 4 KB
// chunks and given whole, and each reader built on it (the spider's page
// parser, the crawler's link extractor, the crawler's form walk, the tag
// injection's head search), on pages of 1, 2 and 4 MB: tags that never
// close, a page that is one tag (one long value, or many attributes), and a
// page of ordinary links and comments; then what naming one spider page
// costs among 100 to 10,000 saved sessions.
//
//   cmake --build build --target bench_readers
//   build/bench/readers/bench_readers [--runs 5] [--sizes 1,2,4]

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "crawler/core/crawlpage.h"
#include "crawler/core/crawlqueue.h"
#include "crawler/core/linkextractor.h"
#include "metatags/core/injection.h"
#include "platform/htmltags.h"
#include "platform/text.h"
#include "sites/formanalyser.h"
#include "workbench/spider/spiderpage.h"
#include "workbench/spider/spidersite.h"

namespace {

constexpr qsizetype Chunk = 4096;

struct Figures {
  double min, median, max;
};

Figures measure(int runs, const std::function<void()> &work) {
  std::vector<double> ms;
  for (int run = 0; run < runs; ++run) {
    QElapsedTimer timer;
    timer.start();
    work();
    ms.push_back(timer.nsecsElapsed() / 1e6);
  }
  std::sort(ms.begin(), ms.end());
  return {ms.front(), ms[ms.size() / 2], ms.back()};
}

// A page of `bytes` bytes: "<html><body>", then the piece repeated, cut at
// the size. Repeating "<a " makes a tag whose ">" never comes.
QByteArray repeatedPage(qsizetype bytes, const QByteArray &piece) {
  QByteArray page = "<html><body>";
  while (page.size() < bytes) page += piece;
  page.truncate(bytes);
  return page;
}

// A page that is one tag, a hidden value filling it.
QByteArray oneTagPage(qsizetype bytes) {
  const QByteArray head = "<input type=hidden name=h value=\"", tail = "\">";
  return head + QByteArray(bytes - head.size() - tail.size(), 'v') + tail;
}

// A page that is one tag of as many attributes as fill it, each of its own
// name.
QByteArray manyAttributesPage(qsizetype bytes) {
  QByteArray page = "<input type=hidden";
  for (qint64 n = 0; page.size() < bytes - 20; ++n) page += " a" + QByteArray::number(n) + "=1";
  page += ">";
  return page;
}

void print(const char *reader, const char *page, int mb, const Figures &f) {
  std::printf("%-34s %-24s %d MB  %9.1f / %9.1f / %9.1f ms  %6.1f ms per MB\n", reader, page, mb, f.min, f.median,
              f.max, f.median / mb);
}

}  // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  int runs = 5;
  QList<int> sizes = {1, 2, 4};
  const QStringList args = app.arguments();
  for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
    if (args[i] == QLatin1String("--runs")) runs = args[i + 1].toInt();
    if (args[i] == QLatin1String("--sizes")) {
      sizes.clear();
      for (const QString &s : args[i + 1].split(u',')) sizes << s.toInt();
    }
  }

  std::printf("Each figure starts with the page's bytes in memory and stops when the reader has given its\n"
              "last result (the last tag, link, form or the injected document); min / median / max of %d runs.\n\n",
              runs);
  const std::pair<const char *, std::function<QByteArray(qsizetype)>> kinds[] = {
      {"\"<a \" repeated", [](qsizetype n) { return repeatedPage(n, "<a "); }},
      {"\"<a x='>' \" repeated", [](qsizetype n) { return repeatedPage(n, "<a x='>' "); }},
      {"one tag", oneTagPage},
      {"one tag, many attributes", manyAttributesPage},
      {"links and comments",
       [](qsizetype n) { return repeatedPage(n, "<p><a href=\"/page.htm\">a page</a> <!-- one --></p>\r\n"); }},
  };
  for (const auto &[label, make] : kinds) {
    for (const int mb : sizes) {
      const QByteArray bytes = make(mb * qsizetype(1024 * 1024));
      const QString text = text::fromBytes(bytes);

      print("tag reader, 4 KB chunks", label, mb, measure(runs, [&] {
              html::TagStream tags;
              for (qsizetype at = 0; at < text.size(); at += Chunk) {
                tags.append(QStringView(text).mid(at, Chunk));
                while (tags.next()) {
                }
              }
            }));
      print("tag reader, whole page", label, mb, measure(runs, [&] {
              html::TagStream tags;
              tags.append(text);
              while (tags.next()) {
              }
            }));
      print("spider page parser, 4 KB chunks", label, mb, measure(runs, [&] {
              SpiderPageParser parser;
              for (qsizetype at = 0; at < bytes.size(); at += Chunk)
                parser.feed(bytes.constData() + at, qMin(Chunk, bytes.size() - at));
            }));
      print("crawler link extractor, 4 KB", label, mb, measure(runs, [&] {
              LinkExtractor extractor;
              CrawlQueue queue;
              const QString url = QStringLiteral("http://h.example/links.htm");
              for (qsizetype at = 0; at < bytes.size(); at += Chunk) {
                extractor.append(QByteArrayView(bytes).sliced(at, qMin(Chunk, bytes.size() - at)));
                extractor.extract(queue, url, {QStringLiteral("links")}, {});
              }
              extractor.pageEnded();
              while (extractor.ready()) extractor.extract(queue, url, {QStringLiteral("links")}, {});
            }));
      const QByteArray form = "<form method=post action=add.cgi><input name=url>" + bytes + "</form>";
      print("crawler form walk", label, mb, measure(runs, [&] {
              CrawlPage page;
              page.body = form;
              const QString formText = text::fromBytes(form);
              const formanalyser::PageForms forms = formanalyser::readForms(
                  formText, QStringLiteral("http://h.example/ffa.htm"), formanalyser::Variant::Crawler);
              QStringList rows;
              for (const formanalyser::FormBlock &block : forms.blocks)
                formanalyser::parseFormRows(formText.mid(block.start, block.end - block.start), page.url, {},
                                            page.formBuffer, rows);
            }));
      const QStringList document = {QStringLiteral("<html><head>") + text + QStringLiteral("</head>")};
      print("tag injection head search", label, mb,
            measure(runs, [&] { injectTagBlock(document, {QStringLiteral("<TITLE>x</TITLE>")}, false); }));
    }
    std::printf("\n");
  }

  std::printf("Naming spider pages among N saved sessions, each holding the base (\"xword1\", \"xword3\", ...):\n"
              "reading the saved names when a run starts, then naming 1,000 pages saved one after the other\n"
              "(from the look at the names saved since the last page to the name taken), per page.\n");
  for (const int saved : {100, 1000, 10000}) {
    NameList names;
    for (int n = 0; n < saved; ++n) names.append(QStringLiteral("xword%1").arg(2 * n + 1));
    SpiderSessionNames sessions;
    const Figures read = measure(runs, [&] {
      sessions.reset(QStringLiteral("word"));
      sessions.see(names);
    });
    std::vector<double> perPage;
    for (int run = 0; run < runs; ++run) {
      sessions.reset(QStringLiteral("word"));
      sessions.see(names);
      // The saved list grows by each page saved, as the program's does.
      NameList listed = names;
      QElapsedTimer timer;
      timer.start();
      for (int page = 0; page < 1000; ++page) {
        sessions.see(listed);
        const QString name = sessions.next();
        sessions.take(name);
        listed.append(name);
      }
      perPage.push_back(timer.nsecsElapsed() / 1e3 / 1000);
    }
    std::sort(perPage.begin(), perPage.end());
    const Figures named{perPage.front(), perPage[perPage.size() / 2], perPage.back()};
    std::printf("  %6d saved: reading them %8.3f / %8.3f / %8.3f ms; naming %6.3f / %6.3f / %6.3f us a page\n",
                saved, read.min, read.median, read.max, named.min, named.median, named.max);
  }
  return 0;
}
