#include "sessionindex.h"

#include "inifile.h"

namespace sessionindex {

namespace {
const QString kList = QStringLiteral("List");
}

QStringList read(const TIniFile &file) {
  const qsizetype count = file.ReadSection(kList).size();
  QStringList names;
  names.reserve(count);
  for (qsizetype i = 0; i < count; ++i) names << file.ReadString(kList, QString::number(i), QString());
  return names;
}

void write(TIniFile &file, const QStringList &names) {
  TIniFile::Batch batch(file);
  file.EraseSection(kList);
  // Count takes every index in turn and so ends at the last; only that last
  // value is ever seen, so it is written once. It comes before the list, as
  // a new "Session" section then stands before "List" in the file.
  if (!names.isEmpty())
    file.WriteString(QStringLiteral("Session"), QStringLiteral("Count"), QString::number(names.size() - 1));
  for (qsizetype i = 0; i < names.size(); ++i) file.WriteString(kList, QString::number(i), names.at(i));
  batch.Commit();
}

}  // namespace sessionindex
