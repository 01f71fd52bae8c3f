#pragma once
// The pages of the local demo web: numbered FFA link pages, classified-ad
// pages and search-engine "add URL" forms, and batch pages, each kind with
// any number n; a search engine for the crawler at
// /altavista/cgi-bin/query whose answers list demo FFA pages; and the database
// update archive when it was given one. Submissions are kept in memory for as
// long as it runs.
//
// Each FFA page /ffa/<n>/ links to two exchange pages of its own, FFA pages
// too, whose forms are written in other styles of the old FFA scripts:
// /ffa-links/<n>/links.htm (upper-case markup without quotes, a relative
// action, a hidden field, the 30 program categories) and
// /ffa-pages/<n>/ffa.htm (GET, an action up from the page's folder, a NEWURL
// variable, a text area, the ten-name category list). Their names hold what
// a crawler looks for in a link, so a crawl goes on from the pages the
// search engine lists to these.
//
// A small shop of four linked pages under /site (home, products, about,
// contact), each with a title and meta tags, is a site to spider.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QSet>

#include "tests/support/fakeserver.h"

class DemoSite {
 public:
  // Categories offered by the FFA pages' "catagory" list.
  static const QList<QByteArray> &categories();
  // Sections offered by the classified pages' "section" list.
  static const QList<QByteArray> &sections();

  // Results per answer page of the search engine.
  static constexpr int ResultsPerPage = 10;
  // The FFA page numbers the search engine finds for a query (its q value
  // as sent), in the order it lists them: the same for the same query.
  static QList<int> searchHits(const QByteArray &query);
  // The index page lists this many of the latest submissions, newest first.
  static constexpr qsizetype LatestShown = 20;

  fake::Reply handle(const fake::Request &request);
  // Served at /morvane/ultrane.mvc; without it that path is not found.
  void setUpdateArchive(const QByteArray &archive) { updateArchive_ = archive; }

 private:
  using Pairs = QList<QPair<QByteArray, QByteArray>>;
  struct Submission {
    QByteArray page;  // where it shows (a batch page: where it went)
    QByteArray pageName;
    QByteArray title;
    QByteArray url;
  };

  void remember(const Submission &s);

  fake::Reply ffaPage(const QByteArray &n, const QByteArray &host) const;
  fake::Reply exchangePage(const QByteArray &kind, const QByteArray &n) const;
  QByteArray linkList(const QByteArray &kind, const QByteArray &n) const;
  fake::Reply classifiedPage(const QByteArray &n) const;
  fake::Reply enginePage(const QByteArray &n) const;
  fake::Reply indexPage() const;
  fake::Reply searchAnswer(const fake::Request &request) const;

  QMap<QByteArray, QList<Pairs>> links_;  // "<kind>/<n>" of an FFA page -> submitted links
  QMap<QByteArray, QList<Pairs>> ads_;    // classified page number -> ads
  QMap<QByteArray, QList<QByteArray>> engineUrls_;
  QSet<QByteArray> ffaSeen_, classifiedSeen_, engineSeen_;
  QList<QByteArray> batchSeen_;  // "/batch/<name>/<page>" in order of first visit
  QByteArray updateArchive_;
  QList<Submission> latest_;  // newest last, at most LatestShown
};

// Form pairs of an application/x-www-form-urlencoded text, decoded ("+" is a
// space, %XX a byte); empty pieces between "&"s are skipped.
QList<QPair<QByteArray, QByteArray>> decodeForm(const QByteArray &form);
