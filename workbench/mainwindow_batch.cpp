// Batch submissions: before a session goes to the database's sites, one POST
// to each batch site counts for every page of that batch. Also the "Batch
// List" and "Engine Count" of the "Step2 Session" page.

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "batchfile.h"
#include "errorsink.h"
#include "mainwindow.h"

void TOakhorn_FFA::setUpReportsAndBatches() {
  connectGuarded(BackButton, &QPushButton::clicked, this, [this] { BackButtonClick(BackButton); });
  connectGuarded(FarwardButton, &QPushButton::clicked, this, [this] { BackButtonClick(FarwardButton); });
  connectGuarded(Batch, &QCheckBox::clicked, this, &TOakhorn_FFA::BatchClick);
}

void TOakhorn_FFA::BatchClick() {
  const BatchFile file(AppPath);
  ListBox3->clear();
  ListBox3->addItems(file.batchList());
  const int sites = KeyList->count();
  Bcount->setText(QString::number(Batch->isChecked() ? sites + file.count() : sites));
}
