#pragma once
// The pages of the local demo web: numbered FFA link pages, classified-ad
// pages and search-engine "add URL" forms, and batch pages, each kind with
// any number n. Submissions are kept in memory for as long as it runs.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QSet>

#include "fakeserver.h"

class DemoSite {
 public:
  // Categories offered by the FFA pages' "catagory" list.
  static const QList<QByteArray> &categories();
  // Sections offered by the classified pages' "section" list.
  static const QList<QByteArray> &sections();

  // The index page lists this many of the latest submissions, newest first.
  static constexpr qsizetype LatestShown = 20;

  fake::Reply handle(const fake::Request &request);

 private:
  using Pairs = QList<QPair<QByteArray, QByteArray>>;
  struct Submission {
    QByteArray page;  // where it shows (a batch page: where it went)
    QByteArray pageName;
    QByteArray title;
    QByteArray url;
  };

  void remember(const Submission &s);

  fake::Reply ffaPage(const QByteArray &n) const;
  fake::Reply classifiedPage(const QByteArray &n) const;
  fake::Reply enginePage(const QByteArray &n) const;
  fake::Reply indexPage() const;

  QMap<QByteArray, QList<Pairs>> links_;  // FFA page number -> submitted links
  QMap<QByteArray, QList<Pairs>> ads_;    // classified page number -> ads
  QMap<QByteArray, QList<QByteArray>> engineUrls_;
  QSet<QByteArray> ffaSeen_, classifiedSeen_, engineSeen_;
  QList<QByteArray> batchSeen_;  // "/batch/<name>/<page>" in order of first visit
  QList<Submission> latest_;     // newest last, at most LatestShown
};

// Form pairs of an application/x-www-form-urlencoded text, decoded ("+" is a
// space, %XX a byte); empty pieces between "&"s are skipped.
QList<QPair<QByteArray, QByteArray>> decodeForm(const QByteArray &form);
