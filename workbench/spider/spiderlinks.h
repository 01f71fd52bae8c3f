#pragma once
// What the spider makes of one link value found on a page: the address it
// leads to (webaddress.h), that address's normal form, and whether the run
// queues it.

#include <QString>
#include <QStringList>

class SpiderSite;

// One trailing "/" dropped, then cut at the first "/index." and at the first
// "/default.", so a folder and its index page are one link.
QString normaliseSpiderLink(const QString &link);

// The first marker of a link that is never followed (scripts, mail, anchors,
// queries, files that are no pages), tested on its upper-case form; empty
// when it has none.
QString spiderExcludedMarker(const QString &link);

// Links of this many characters or more are not followed.
inline constexpr qsizetype SpiderLinkLimit = 100;

// The URLs found in a run, kept in order with case ignored; equal texts are
// told apart exactly.
class SpiderFoundList {
 public:
  void clear() { urls_.clear(); }
  // The row the URL went in at.
  qsizetype insert(const QString &url);
  // Row of an entry equal to url, case included; -1 when there is none.
  qsizetype indexOf(const QString &url) const;
  qsizetype size() const { return urls_.size(); }
  const QStringList &urls() const { return urls_; }

 private:
  QStringList urls_;
};

struct SpiderLinkCheck {
  // Why a link is not queued, in the order the reasons are tested.
  enum Verdict { Queued, Foreign, Excluded, Duplicate, TooLong };

  QString address;  // what is fetched; empty when the value leads to no web page
  QString link;     // the address with its fragment, normalised: what the found list holds
  Verdict verdict = Queued;
  qsizetype duplicateRow = -1;  // row of an equal entry of the found list
};

// A link value of a page whose links are joined to baseUrl.
SpiderLinkCheck checkSpiderLink(const QString &value, const QString &baseUrl, const SpiderSite &site,
                                const SpiderFoundList &found);
