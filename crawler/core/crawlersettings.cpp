/*
 * Reads a field as thousands, "12" giving 12000; a non-digit or a value past limit gives none.
 */
#include "crawler/core/crawlersettings.h"

std::optional<qint64> readThousands(const QString &text, qint64 limit) {
  qint64 value = 0;
  for (const QChar c : text) {
    if (c < u'0' || c > u'9') return std::nullopt;
    value = value * 10 + (c.unicode() - u'0');
    if (value > limit / 1000) return std::nullopt;
  }
  return value * 1000;
}
