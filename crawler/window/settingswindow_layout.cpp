// The settings window's controls. Panel2's controls are made in the order
// the data-bound panel takes them as fields (the settings file depends on
// it) and laid out in the order the user reads them.

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "crawler/window/settingswindow.h"
#include "platform/gui/typinglimit.h"
#include "recorddb/view/memotext.h"

namespace {

QLineEdit *edit(const char *name, const QString &text, QWidget *parent) {
  auto *e = new QLineEdit(parent);
  e->setObjectName(QLatin1String(name));
  noLengthLimit(e);
  e->setText(text);
  return e;
}

// One entry per line: no word wrap, and a scroll bar for long lists.
QPlainTextEdit *memo(const char *name, const QStringList &lines, QWidget *parent) {
  auto *m = new QPlainTextEdit(parent);
  m->setObjectName(QLatin1String(name));
  m->setLineWrapMode(QPlainTextEdit::NoWrap);
  m->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setMemoText(*m, lines.join(u'\n'));
  return m;
}

QPushButton *button(const char *name, const QString &caption, QWidget *parent) {
  auto *b = new QPushButton(caption, parent);
  b->setObjectName(QLatin1String(name));
  return b;
}

// The last lines of the ignore list, naming particular sites to skip, are
// left out.
const QStringList kExtractList = {"links.shtm", "link.shtm", "links.htm", "link.htm", "ffa.htm", "ffa.shtm"};
const QStringList kIgnoreList = {">",    "?",    "=",    "&",    ">",    "%",    "#",   "+",    ".exe",
                                 ".gif", ".jpg", ".zip", ".rar", ".asp", ".cgi", ".pl", ".mid", "mailto:"};

}  // namespace

void TCustomQ::createControls() {
  CkeyList = new QComboBox(this);
  CkeyList->setObjectName(QStringLiteral("CkeyList"));
  CkeyList->setEditable(true);
  CkeyList->setInsertPolicy(QComboBox::NoInsert);
  CkeyList->setMinimumContentsLength(12);
  CkeyList->setEditText(QStringLiteral("CkeyList"));
  // A typed name is only a name: no completion to an existing one, and no
  // choosing of the entry it matches when the typing ends, which would load
  // that set over the values being edited.
  CkeyList->setCompleter(nullptr);
  QObject::disconnect(CkeyList->lineEdit(), SIGNAL(editingFinished()), CkeyList, nullptr);
  Button1 = button("Button1", QStringLiteral("New"), this);
  Button3 = button("Button3", QStringLiteral("Edit"), this);
  Button2 = button("Button2", QStringLiteral("Save"), this);
  Button6 = button("Button6", QStringLiteral("Cancel"), this);
  Button5 = button("Button5", QStringLiteral("Delete"), this);
  Button4 = button("Button4", QStringLiteral("Help"), this);
  auto *top = new QHBoxLayout;
  top->addWidget(new QLabel(QStringLiteral("Custom List"), this));
  top->addWidget(CkeyList, 1);
  for (QPushButton *b : {Button1, Button3, Button2, Button6, Button5, Button4}) top->addWidget(b);

  Panel2 = new QWidget(this);
  Panel2->setObjectName(QStringLiteral("Panel2"));

  auto *crawlerBox = new QGroupBox(QStringLiteral("Crawler Options"), Panel2);
  auto *timeBox = new QGroupBox(QStringLiteral("Time Out Options"), crawlerBox);
  Ckb = edit("Ckb", QStringLiteral("200"), timeBox);
  Csec = edit("Csec", QStringLiteral("30"), timeBox);
  auto *times = new QFormLayout(timeBox);
  times->addRow(QStringLiteral("Load Max Size: Kb"), Ckb);
  times->addRow(QStringLiteral("Time out: sec"), Csec);
  Memo3 = memo("Memo3", kExtractList, crawlerBox);
  Memo1 = memo("Memo1", kIgnoreList, crawlerBox);
  auto *crawlerLayout = new QVBoxLayout(crawlerBox);
  crawlerLayout->addWidget(timeBox);
  crawlerLayout->addWidget(new QLabel(QStringLiteral("Extract Urls Containing"), crawlerBox));
  crawlerLayout->addWidget(Memo3);
  crawlerLayout->addWidget(new QLabel(QStringLiteral("Ignore Urls Containing"), crawlerBox));
  crawlerLayout->addWidget(Memo1);

  auto *searchBox = new QGroupBox(QStringLiteral("Search Engine Options"), Panel2);
  auto *startBox = new QGroupBox(QStringLiteral("Starting Points"), searchBox);
  Label5 = new QLabel(QStringLiteral("0"), startBox);
  Label5->setObjectName(QStringLiteral("Label5"));
  Cstring = edit("Cstring", QStringLiteral("1"), startBox);
  Cstring->setMaximumWidth(120);
  auto *start = new QFormLayout(startBox);
  start->addRow(Label5);
  start->addRow(QStringLiteral("String #:"), Cstring);
  auto keywordBox = [searchBox](const QString &caption, const char *name, const QString &line,
                                QPlainTextEdit *&memoControl) {
    auto *box = new QGroupBox(caption, searchBox);
    memoControl = memo(name, {line}, box);
    (new QVBoxLayout(box))->addWidget(memoControl);
    return box;
  };
  QGroupBox *and3 = keywordBox(QStringLiteral("And 3 Keywords"), "Bonus2", QStringLiteral("Bonus2"), Bonus2);
  QGroupBox *and2 = keywordBox(QStringLiteral("And 2 Keywords"), "Bonus1", QStringLiteral("Terms1"), Bonus1);
  QGroupBox *and1 = keywordBox(QStringLiteral("And 1 Keywords"), "Terms2", QStringLiteral("Terms1"), Terms2);
  QGroupBox *main = keywordBox(QStringLiteral("Boolean Keywords Main"), "Terms1", QStringLiteral("Terms1"), Terms1);
  // Two by two, so that the window fits an 800 by 600 screen.
  auto *keywords = new QGridLayout;
  keywords->addWidget(main, 0, 0);
  keywords->addWidget(and1, 0, 1);
  keywords->addWidget(and2, 1, 0);
  keywords->addWidget(and3, 1, 1);
  auto *searchLayout = new QVBoxLayout(searchBox);
  searchLayout->addWidget(startBox);
  searchLayout->addLayout(keywords, 1);

  auto *panelLayout = new QHBoxLayout(Panel2);
  panelLayout->setContentsMargins(0, 0, 0, 0);
  panelLayout->addWidget(crawlerBox, 1);
  panelLayout->addWidget(searchBox, 2);

  // On a screen smaller than the controls need (less than 800 by 600) the
  // window is smaller than they are and scrolls them.
  auto *content = new QWidget(this);
  auto *layout = new QVBoxLayout(content);
  layout->addLayout(top);
  layout->addWidget(Panel2, 1);
  auto *scroll = new QScrollArea(this);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setWidget(content);
  auto *outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(scroll);
}
