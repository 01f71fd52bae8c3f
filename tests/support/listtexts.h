#pragma once
// The texts a list shows, row by row, whatever model serves them: a list
// widget's items or a list box that reads its owner's data.

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QStringList>

inline QStringList listTexts(const QAbstractItemView *list) {
  QStringList out;
  const QAbstractItemModel *model = list->model();
  for (int row = 0; model && row < model->rowCount(); ++row) out << model->index(row, 0).data().toString();
  return out;
}
