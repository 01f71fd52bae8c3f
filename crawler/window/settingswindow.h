#pragma once
// The crawler's settings window: the keyword lists the search-engine queries
// are made of, the lists of link fragments to follow and to skip, the page
// size limit, the time-out and the first string number. The user keeps
// named setting sets, each one item of the record database file
// "setting.set" in the application directory, stored and shown through the
// data-bound panel CRDB1 over Panel2.

#include <QStringList>
#include <QWidget>
#include <optional>

#include "crawler/window/crawlerlinks.h"
#include "recorddb/engine/include/rdb.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class WorkbenchLink;
namespace rdb {
class TRDBView;
}

class TCustomQ : public QWidget, public SettingsWindowLink {
  Q_OBJECT
 public:
  TCustomQ(WorkbenchLink &link, CrawlerWindowLink &crawler, QWidget *parent = nullptr);
  ~TCustomQ() override;

  QComboBox *CkeyList = nullptr;   // the names of the setting sets; takes typed text
  QPushButton *Button1 = nullptr;  // "New"
  QPushButton *Button3 = nullptr;  // "Edit"
  QPushButton *Button2 = nullptr;  // "Save"
  QPushButton *Button6 = nullptr;  // "Cancel"
  QPushButton *Button5 = nullptr;  // "Delete"
  QPushButton *Button4 = nullptr;  // "Help"

  // Panel2 and the nine controls it binds, in binding order.
  QWidget *Panel2 = nullptr;
  QLineEdit *Ckb = nullptr;          // "Load Max Size: Kb"
  QLineEdit *Csec = nullptr;         // "Time out: sec"
  QPlainTextEdit *Memo3 = nullptr;   // "Extract Urls Containing"
  QPlainTextEdit *Memo1 = nullptr;   // "Ignore Urls Containing"
  QLineEdit *Cstring = nullptr;      // "String #:"
  QPlainTextEdit *Bonus2 = nullptr;  // "And 3 Keywords"
  QPlainTextEdit *Bonus1 = nullptr;  // "And 2 Keywords"
  QPlainTextEdit *Terms2 = nullptr;  // "And 1 Keywords"
  QPlainTextEdit *Terms1 = nullptr;  // "Boolean Keywords Main"
  QLabel *Label5 = nullptr;          // the search-string count

  rdb::TRDBView *CRDB1 = nullptr;

  // The product of the four keyword lists' line counts.
  qint64 searchStringCount() const;

  void CRDB1Key(rdb::TKey &key);
  void Button1Click();
  void Button3Click();
  void Button2Click();
  void Button6Click();
  void Button5Click();
  void Button4Click();
  void CkeyListClick();
  void Terms1Change();
  void Terms2Change();
  void Bonus1Change();
  void Bonus2Change();

  void openSettingsFile(const QString &fileName) override;
  void showSettings() override;
  CrawlerSettings crawlerSettings() const override;

 private:
  void FormCreate();
  void createControls();
  void showStringCount();
  // CkeyList's entries become the file's keys; its text stays.
  void listNames();
  // CkeyList shows the name of CRDB1's current set.
  void selectCurrentSet();
  // The key CkeyList's text names.
  rdb::TKey typedKey() const;
  // Writes the database file now and shows the set that was current.
  void saveFile();
  // Empty when every text can be stored; otherwise the warning to show.
  QString unstorableText() const;
  KeywordLists keywordLists() const;

  // The set's name and the nine controls' texts, in binding order.
  struct ShownValues {
    QString name;
    QStringList texts;
  };
  ShownValues shownValues() const;
  void showValues(const ShownValues &shown);

  WorkbenchLink &link_;
  CrawlerWindowLink &crawler_;
  std::optional<ShownValues> beforeNew_;  // what New or Edit on a file without sets replaced
  bool unwritten_ = false;                // a write of the settings file failed
};
