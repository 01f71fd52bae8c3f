#include "workbench/window/sitenames.h"

#include <QAbstractListModel>

#include "workbench/formats/workbenchstate.h"

namespace {

// The names of the database's lines. The state announces a change once it
// is made, so the model keeps its own count of rows: between the change and
// the announcement the view still sees the rows it was told of.
class SiteNamesModel : public QAbstractListModel {
 public:
  SiteNamesModel(const WorkbenchState &state, QObject *parent) : QAbstractListModel(parent), state_(state) {
    rows_ = int(state.siteDatabase().size());
    connect(&state, &WorkbenchState::sitesReset, this, [this] {
      beginResetModel();
      rows_ = int(state_.siteDatabase().size());
      endResetModel();
    });
    connect(&state, &WorkbenchState::siteInserted, this, [this](qsizetype row) {
      beginInsertRows({}, int(row), int(row));
      ++rows_;
      endInsertRows();
    });
    connect(&state, &WorkbenchState::siteMoved, this,
            [this](qsizetype from, qsizetype to) { moved(int(from), int(to)); });
    connect(&state, &WorkbenchState::siteRemoved, this, [this](qsizetype row) {
      beginRemoveRows({}, int(row), int(row));
      --rows_;
      endRemoveRows();
    });
  }

  int rowCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : rows_; }

  QVariant data(const QModelIndex &index, int role) const override {
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= state_.siteDatabase().size()) return {};
    return SiteDefinition::nameOf(state_.siteDatabase().at(index.row()));
  }

 private:
  // The entry at `from` now stands at `to`, counted after it was taken out.
  void moved(int from, int to) {
    const QModelIndex at = index(to);
    if (from == to || !beginMoveRows({}, from, from, {}, to > from ? to + 1 : to)) {
      emit dataChanged(at, at);
      return;
    }
    endMoveRows();
    emit dataChanged(at, at);
  }

  const WorkbenchState &state_;
  int rows_ = 0;
};

}  // namespace

SiteNameList::SiteNameList(const WorkbenchState &state, QWidget *parent) : ListBox(parent), state_(state) {
  setModel(new SiteNamesModel(state, this));
}

int SiteNameList::row(const QString &name) const {
  const SiteDatabase &database = state_.siteDatabase();
  for (qsizetype at = database.indexOfName(name); at >= 0 && at < database.size(); ++at) {
    const QString found = SiteDefinition::nameOf(database.at(at));
    if (found == name) return int(at);
    // Lines of one name (case ignored) lie together.
    if (SiteDatabase::compareNoCase(found, name) != 0) break;
  }
  return -1;
}
