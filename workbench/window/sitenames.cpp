#include "sitenames.h"

#include <QListWidget>

#include "workbenchstate.h"

void mirrorSiteNames(const WorkbenchState &state, QListWidget *list) {
  QObject::connect(&state, &WorkbenchState::sitesReset, list, [list](const QStringList &names) {
    list->clear();
    list->addItems(names);
  });
  QObject::connect(&state, &WorkbenchState::siteInserted, list,
                   [list](qsizetype row, const QString &name) { list->insertItem(int(row), name); });
  QObject::connect(&state, &WorkbenchState::siteMoved, list, [list](qsizetype from, qsizetype to, const QString &name) {
    delete list->takeItem(int(from));
    list->insertItem(int(to), name);
  });
  QObject::connect(&state, &WorkbenchState::siteRemoved, list,
                   [list](qsizetype row) { delete list->takeItem(int(row)); });
}
