/*
 * Modal boxes and file dialogs. Each public call fills a ShownBox and passes it to show(), which
 * hands it to the installed BoxHook or else to showReal. showReal runs a QMessageBox or a
 * QFileDialog modally and packs the answer into a BoxReply. The hook is a single global pointer
 * swapped by setBoxHook. qtFilter turns file filters in the "Description|patterns" form into Qt's
 * form before they reach the dialog.
 */
#include "platform/gui/messages.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QMessageBox>
#include <QStringList>

#include <utility>

namespace messages {

namespace {

// Null means the real boxes are shown.
BoxHook *g_hook = nullptr;

// Room the title bar takes besides the title: icon and window buttons.
constexpr int kTitleBarControls = 160;

// A box is only as wide as its text and buttons, and the title bar cuts a
// caption that is wider ("No Session Na…e"). The box is widened to the
// caption as the title bar shows it: followed by the application's name, in
// a bold face, as title bars often use.
int runBox(QMessageBox::Icon icon, QWidget *parent, const QString &caption, const QString &text,
           QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton = QMessageBox::NoButton) {
  QMessageBox box(icon, caption, text, buttons, parent);
  if (defaultButton != QMessageBox::NoButton) box.setDefaultButton(defaultButton);
  QString title = caption;
  const QString app = QGuiApplication::applicationDisplayName();
  // The application name is left out when it is empty or equals the caption, so it is never
  // doubled. For example, caption "Open" with application "App" gives "Open — App".
  if (!app.isEmpty() && app != caption) title += QStringLiteral(" \u2014 ") + app;
  QFont titleFont = box.font();
  titleFont.setBold(true);
  // The title bar's icon and buttons are added as 160 pixels on top of the title's width in bold.
  const int room = QFontMetrics(titleFont).horizontalAdvance(title) + kTitleBarControls;
  // The spacer goes in a new row that spans every column and has zero height, so it sets only a
  // minimum width. A layout that is not a grid leaves the box at its natural width.
  if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
    grid->addItem(new QSpacerItem(room, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                  grid->columnCount());
  return box.exec();
}

BoxReply showReal(const ShownBox &box) {
  // The active window may itself be null, which gives a box without an owner.
  QWidget *parent = box.parent ? box.parent : QApplication::activeWindow();
  BoxReply reply;
  switch (box.kind) {
    case BoxKind::Warning:
      runBox(QMessageBox::Warning, parent, box.caption, box.text, QMessageBox::Ok);
      break;
    case BoxKind::Question:
      // yes is set only when Yes is pressed; any other result leaves it false.
      reply.yes = runBox(QMessageBox::Question, parent, box.caption, box.text, QMessageBox::Yes | QMessageBox::No,
                         box.defaultNo ? QMessageBox::No : QMessageBox::Yes) == QMessageBox::Yes;
      break;
    case BoxKind::Information:
      runBox(QMessageBox::Information, parent, box.caption, box.text, QMessageBox::Ok);
      break;
    case BoxKind::Error:
      runBox(QMessageBox::Critical, parent, box.caption, box.text, QMessageBox::Ok);
      break;
    case BoxKind::OpenFile:
    case BoxKind::SaveFile: {
      QFileDialog dialog(parent, box.caption, box.folder);
      // An empty filter yields no name filters at all.
      dialog.setNameFilters(qtFilter(box.filter).split(QStringLiteral(";;"), Qt::SkipEmptyParts));
      // AnyFile lets even the open dialog return a name that does not exist.
      dialog.setFileMode(QFileDialog::AnyFile);
      dialog.setAcceptMode(box.kind == BoxKind::OpenFile ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
      dialog.setOption(QFileDialog::DontConfirmOverwrite);
      if (!box.fileName.isEmpty()) dialog.selectFile(box.fileName);
      // value(0) gives an empty name when nothing was selected.
      if (dialog.exec() == QDialog::Accepted) reply.fileName = dialog.selectedFiles().value(0);
      break;
    }
  }
  return reply;
}

BoxReply show(const ShownBox &box) { return g_hook ? g_hook->show(box) : showReal(box); }

ShownBox messageBox(BoxKind kind, const QString &text, const QString &caption) {
  ShownBox box;
  box.kind = kind;
  box.text = text;
  box.caption = caption;
  return box;
}

ShownBox fileBox(BoxKind kind, const QString &caption, const QString &folder, const QString &filter,
                 const QString &fileName) {
  ShownBox box = messageBox(kind, {}, caption);
  box.folder = folder;
  box.filter = filter;
  box.fileName = fileName;
  return box;
}

}  // namespace

// The previous hook is returned so a test can put it back.
BoxHook *setBoxHook(BoxHook *hook) { return std::exchange(g_hook, hook); }

void warning(const QString &text, const QString &caption) { show(messageBox(BoxKind::Warning, text, caption)); }

bool question(const QString &text, const QString &caption, DefaultButton defaultButton) {
  ShownBox box = messageBox(BoxKind::Question, text, caption);
  box.defaultNo = defaultButton == DefaultButton::No;
  return show(box).yes;
}

void information(const QString &text, const QString &caption) { show(messageBox(BoxKind::Information, text, caption)); }

void error(const QString &text, const QString &caption, QWidget *parent) {
  ShownBox box = messageBox(BoxKind::Error, text, caption);
  box.parent = parent;
  show(box);
}

QString openFileName(const QString &caption, const QString &folder, const QString &filter, const QString &fileName) {
  return show(fileBox(BoxKind::OpenFile, caption, folder, filter, fileName)).fileName;
}

QString saveFileName(const QString &caption, const QString &folder, const QString &filter, const QString &fileName,
                     const QString &defaultSuffix) {
  QString chosen = show(fileBox(BoxKind::SaveFile, caption, folder, filter, fileName)).fileName;
  // The suffix is added only when the file's own name has no dot: "report" becomes "report.txt",
  // while "a.b" and a dot in a folder name leave it unchanged.
  if (!chosen.isEmpty() && !defaultSuffix.isEmpty() && !QFileInfo(chosen).fileName().contains(u'.'))
    chosen += QLatin1Char('.') + defaultSuffix;
  return chosen;
}

QString qtFilter(const QString &filter) {
  const QStringList parts = filter.split(u'|');
  QStringList entries;
  // Parts come in pairs of description and patterns; a trailing part without patterns is dropped.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString description = parts[i].trimmed();
    const QString patternText = parts[i + 1].trimmed();
    QStringList patterns;
    for (const QString &p : patternText.split(u';', Qt::SkipEmptyParts)) {
      // "*.*" becomes "*". Its upper-case and lower-case variants are duplicates of it, so they
      // are skipped.
      const QString pattern = p.trimmed() == QStringLiteral("*.*") ? QStringLiteral("*") : p.trimmed();
      for (const QString &variant : {pattern, pattern.toUpper(), pattern.toLower()})
        if (!patterns.contains(variant)) patterns << variant;
    }
    // Qt reads the patterns from the description's last parentheses, so a
    // description that already ends with this pattern list loses its copy.
    const QString ownList = QStringLiteral("(") + patternText + QLatin1Char(')');
    // For example, "Text (*.txt)|*.txt" chops "(*.txt)" and gives "Text (*.txt *.TXT)".
    if (description.endsWith(ownList)) description.chop(ownList.size());
    description = description.trimmed();
    // An empty description leaves just the list of patterns in parentheses.
    entries << (description.isEmpty() ? QString() : description + QLatin1Char(' ')) + QLatin1Char('(') +
                   patterns.join(u' ') + QLatin1Char(')');
  }
  return entries.join(QStringLiteral(";;"));
}

}  // namespace messages
