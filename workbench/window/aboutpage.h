#pragma once
// Page "About": the logo, and out of sight the two memos that hold the
// form-variable role table.

#include <QWidget>

class QLabel;
class QPlainTextEdit;

class AboutPage : public QWidget {
  Q_OBJECT
 public:
  explicit AboutPage(QWidget *parent = nullptr);

  QLabel *RichView1 = nullptr;  // the logo, stretched
  QPlainTextEdit *Memo6 = nullptr;
  QPlainTextEdit *Memo8 = nullptr;
};
