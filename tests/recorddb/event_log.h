#pragma once

// Records the events of a database in the order they fire.

#include <QStringList>

#include "recorddb/engine/include/rdb.h"

// Every event into log: "Navigate <key>" for OnNavigate, the event's name
// without "On" for the other notifications, the full name for Before and
// After events.
inline void LogEvents(rdb::TRDB &db, QStringList &log) {
  using rdb::TRDB;
  const auto note = [&log](const QString &what) { return [&log, what](TRDB &) { log << what; }; };
  db.OnNavigate = [&log](TRDB &d) { log << "Navigate " + QString::fromStdString(d.Key()); };
  db.OnDeleted = note("Deleted");
  db.OnAdded = note("Added");
  db.OnChanged = note("Changed");
  db.OnFound = note("Found");
  for (auto [event, name] : {std::pair{&db.BeforeInsert, "BeforeInsert"},
                             {&db.AfterInsert, "AfterInsert"},
                             {&db.BeforeEdit, "BeforeEdit"},
                             {&db.AfterEdit, "AfterEdit"},
                             {&db.BeforePost, "BeforePost"},
                             {&db.AfterPost, "AfterPost"},
                             {&db.BeforeCancel, "BeforeCancel"},
                             {&db.AfterCancel, "AfterCancel"},
                             {&db.BeforeDelete, "BeforeDelete"},
                             {&db.AfterDelete, "AfterDelete"}})
    *event = note(name);
}
