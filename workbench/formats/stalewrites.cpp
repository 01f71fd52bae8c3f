/*
 * Clears stale temporary files from each folder the program writes into, sweeping them under
 * appPath one after another.
 */
#include "workbench/formats/stalewrites.h"

#include "platform/atomicfile.h"

void sweepStaleWrites(const QString &appPath) {
  for (const char *folder : {"/data", "/data/session", "/data/custom", "/data/meta", "/data/html", "/reports"})
    sweepStaleTemporaryFiles(appPath + QLatin1String(folder));
}
