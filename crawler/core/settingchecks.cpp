/*
 * Parses and checks the settings window's three numeric fields, and words the warning for the
 * first one that fails. Ckb and Csec go through readThousands with a 32-bit ceiling, while Cstring
 * is parsed here digit by digit.
 */
#include "crawler/core/settingchecks.h"

#include <limits>

#include "crawler/core/crawlersettings.h"

namespace {

constexpr qint64 kMax32 = std::numeric_limits<qint32>::max();

}  // namespace

const QString NumericSettingCaption = QStringLiteral("Invalid Setting");

std::optional<qint64> pageSizeLimit(const QString &Ckb) { return readThousands(Ckb, kMax32); }

std::optional<int> pageTimeOut(const QString &Csec) {
  const std::optional<qint64> ms = readThousands(Csec, kMax32);
  // Anything under 1000 ms is refused, so "0" fails here while pageSizeLimit accepts it.
  if (!ms || *ms < 1000) return std::nullopt;
  return int(*ms);
}

std::optional<qint64> firstStringNumber(const QString &Cstring) {
  if (Cstring.isEmpty()) return std::nullopt;
  qint64 value = 0;
  for (const QChar c : Cstring) {
    if (c < u'0' || c > u'9') return std::nullopt;
    // Overflow past qint64 refuses the text rather than wrapping it; twenty nines, for example,
    // fail here.
    if (__builtin_mul_overflow(value, 10, &value) || __builtin_add_overflow(value, c.unicode() - u'0', &value))
      return std::nullopt;
  }
  // All-zero texts such as "0" or "000" pass the digit loop and are refused only here.
  if (value < 1) return std::nullopt;
  return value;
}

QString numericSettingWarning(NumericSetting field) {
  switch (field) {
    case NumericSetting::Ckb:
      // The bound shown is 2147483647 / 1000 = 2147, so any whole number up to it still fits in 32
      // bits once "000" is added.
      return QStringLiteral("\"Load Max Size: Kb\" must be a whole number from 0 to %1.").arg(kMax32 / 1000);
    case NumericSetting::Csec:
      return QStringLiteral("\"Time out: sec\" must be a whole number from 1 to %1.").arg(kMax32 / 1000);
    case NumericSetting::Cstring:
      return QStringLiteral("\"String #:\" must be a whole number of 1 or more.");
  }
  // Reached only for a value outside the three enumerators.
  return {};
}

std::optional<NumericSetting> refusedSetting(const CrawlerSettings &settings) {
  if (!pageSizeLimit(settings.Ckb)) return NumericSetting::Ckb;
  if (!pageTimeOut(settings.Csec)) return NumericSetting::Csec;
  if (!firstStringNumber(settings.Cstring)) return NumericSetting::Cstring;
  return std::nullopt;
}
