#pragma once
// The crawler window and its settings window reach each other only through
// these two, handed to them by app/ (as the workbench is, through
// WorkbenchLink), so each window can be built and tested with a fake of the
// other.

#include <QString>

#include "crawler/core/crawlersettings.h"

// What the crawler asks of its settings window.
class SettingsWindowLink {
 public:
  virtual ~SettingsWindowLink() = default;

  // Binds the settings file, shows its set "default" when it has one and
  // lists its sets (the main window's "Crawler").
  virtual void openSettingsFile(const QString &fileName) = 0;
  // Shows the settings window with the search-string count ("Customize
  // Search Engine Queries").
  virtual void showSettings() = 0;

  // What a crawl reads, as the controls hold it at this moment: the keyword
  // lists, the extract and ignore lists (an empty memo has no lines), and
  // "Load Max Size: Kb", "Time out: sec" and "String #:" as typed.
  virtual CrawlerSettings crawlerSettings() const = 0;
};

// What the settings window asks of the crawler.
class CrawlerWindowLink {
 public:
  virtual ~CrawlerWindowLink() = default;

  // The counters "Current String" and "String Count".
  virtual void setStringCounters(const QString &currentString, const QString &stringCount) = 0;
};
