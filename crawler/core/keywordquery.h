#pragma once
// Keyword combinations for the search engine. The four keyword lists make
// Terms1 x Terms2 x Bonus1 x Bonus2 combinations, numbered from 1 with Terms1
// outermost and Bonus2 innermost; each becomes one boolean query.

#include <QString>
#include <QStringList>
#include <optional>

struct KeywordLists {
  QStringList Terms1;
  QStringList Terms2;
  QStringList Bonus1;
  QStringList Bonus2;
  bool operator==(const KeywordLists &) const = default;
};

// Line indexes (from 0) into Terms1, Terms2, Bonus1 and Bonus2.
struct KeywordCombination {
  qsizetype i = 0, j = 0, k = 0, l = 0;
  bool operator==(const KeywordCombination &) const = default;
};

// The search-string count: the product of the four line counts (0 when a list
// is empty), held at the largest qint64 rather than overflowing.
qint64 searchStringCount(const KeywordLists &lists);

// Combination number m, or none when m lies outside 1 to the count.
std::optional<KeywordCombination> combinationAt(const KeywordLists &lists, qint64 m);

// One keyword line as query text: form encoding over its 8-bit text, so a
// space becomes "+" and anything but letters, digits and "*-._" becomes %XX.
QString encodeKeywordLine(const QString &line);

// Sets QueryText to "(" Terms1 line ")+and+(" Terms2 line ")+and+(" Bonus1
// line ")+and+(" Bonus2 line ")" for combination m, the lines encoded and the
// frame literal. Without such a combination QueryText keeps its value and the
// result is false.
bool BuildQuery(const KeywordLists &lists, qint64 m, QString &QueryText);

// The engine request for one query text.
QString engineQueryUrl(const QString &EngineRoot, const QString &QueryText);
