#pragma once
// What the crawl reads from the settings window, taken afresh whenever it is
// needed, and the reading of its numeric fields.

#include <QString>
#include <QStringList>
#include <optional>

#include "crawler/core/keywordquery.h"

struct CrawlerSettings {
  KeywordLists keywords;
  QStringList extract;  // Memo3: a crawled link is queued only when its path holds one of these
  QStringList ignore;   // Memo1: a link holding one of these is never queued
  QString Ckb;          // largest page, in thousands of bytes
  QString Csec;         // page time-out, in seconds
  QString Cstring;      // "String #:", the first combination to query
};

// A field read as its text followed by "000": digits only (an empty text is
// 0), the value at most `limit`; none otherwise.
std::optional<qint64> readThousands(const QString &text, qint64 limit);
