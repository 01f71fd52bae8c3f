#pragma once
// Page "Help": the user manual, and the help pages the other pages and
// windows show.

#include <QWidget>

class ThtmlLite;
class WorkbenchState;

class HelpPage : public QWidget {
  Q_OBJECT
 public:
  explicit HelpPage(const WorkbenchState &state, QWidget *parent = nullptr);

  ThtmlLite *Help1 = nullptr;

  // Loads AppPath + relativePath ("/help/manual.htm"); AppError when missing.
  void load(const QString &relativePath);
  void Help1HotSpotClick(const QString &url, bool &Handled);

 private:
  const WorkbenchState &state_;
};
