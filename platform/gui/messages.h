#pragma once
// Modal message boxes and file dialogs. Every box goes through one hook: the
// program leaves it empty and gets QMessageBox / QFileDialog; tests install an
// answerer that records each box and replies from a script.

#include <QString>

class QWidget;

namespace messages {

enum class BoxKind { Warning, Question, Information, Error, OpenFile, SaveFile };

struct ShownBox {
  BoxKind kind = BoxKind::Warning;
  QString text;
  QString caption;
  // Questions only: No is the button Enter presses, for a question whose Yes
  // loses work.
  bool defaultNo = false;
  // The window the box belongs to, which the window manager keeps it over;
  // nullptr: the active window.
  QWidget *parent = nullptr;
  // File dialogs only: start folder, filter as the caller wrote it, and the
  // file name the dialog starts with.
  QString folder;
  QString filter;
  QString fileName;
};

// What the hook replies: Yes/No for a question, the chosen file (empty when
// cancelled) for a file dialog; boxes with only OK ignore it.
struct BoxReply {
  bool yes = false;
  QString fileName;
};

class BoxHook {
 public:
  virtual ~BoxHook() = default;
  virtual BoxReply show(const ShownBox &box) = 0;
};

// Returns the hook that was installed before; nullptr restores the real boxes.
BoxHook *setBoxHook(BoxHook *hook);

void warning(const QString &text, const QString &caption);
enum class DefaultButton { Yes, No };
// True for Yes.
bool question(const QString &text, const QString &caption, DefaultButton defaultButton = DefaultButton::Yes);
void information(const QString &text, const QString &caption);
void error(const QString &text, const QString &caption, QWidget *parent = nullptr);

// The chosen file, or an empty text when the dialog is cancelled. A typed name
// that does not exist is accepted. The save dialog replaces a file without
// asking and appends defaultSuffix to a chosen name without an extension.
QString openFileName(const QString &caption, const QString &folder, const QString &filter,
                     const QString &fileName = {});
QString saveFileName(const QString &caption, const QString &folder, const QString &filter, const QString &fileName = {},
                     const QString &defaultSuffix = {});

// "Description (*.EXT)|*.EXT|..." to Qt's "Description (*.EXT *.ext);;...".
// File names on Linux are case-sensitive, so each pattern is given in both
// cases, and "*.*" becomes "*" so files without an extension are listed too.
QString qtFilter(const QString &filter);

}  // namespace messages
