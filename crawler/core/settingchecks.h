#pragma once
// The settings window's three numbers. "Start", "Open database" and "Create
// New Database" check all three before they do anything else: a text that
// is not a whole number in its range is refused, and the crawler window
// shows one warning that names the field and goes no further.
//
// Ckb and Csec are read as their text followed by "000" (so an empty text
// reads as 0): digits only, the result within 32 bits. Cstring is digits
// only, at least 1.

#include <QString>
#include <optional>

#include "crawler/core/crawlersettings.h"

enum class NumericSetting { Ckb, Csec, Cstring };

// The largest crawled page in bytes: Ckb x 1000, 0 to 2147483647.
std::optional<qint64> pageSizeLimit(const QString &Ckb);
// The page time-out in milliseconds: Csec x 1000, 1000 to 2147483647.
std::optional<int> pageTimeOut(const QString &Csec);
// The number of the first keyword combination, from 1.
std::optional<qint64> firstStringNumber(const QString &Cstring);

// The warning for a refused field, naming it by its label.
QString numericSettingWarning(NumericSetting field);
extern const QString NumericSettingCaption;  // "Invalid Setting"

// The first field that fails, in the order the settings window shows them:
// Ckb, Csec, Cstring; none when all three are numbers in range.
std::optional<NumericSetting> refusedSetting(const CrawlerSettings &settings);
