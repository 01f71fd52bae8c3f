// The batch step and the submission report, at the moments the engine runs
// them. Batch submissions and reports are not part of the program yet: the
// batch step counts no page, so the database's sites are numbered from 1,
// and no report is kept or saved.

#include "mainwindow.h"

void TOakhorn_FFA::SubmitBatches() {}
void TOakhorn_FFA::reportHeader() {}
void TOakhorn_FFA::reportSessionLine(const QString &, const QString &) {}
void TOakhorn_FFA::reportRequestLine(int, const QString &) {}
void TOakhorn_FFA::reportSessionEnd(const QString &) {}
void TOakhorn_FFA::showLastReport(const QString &) {}
