#pragma once
// Page "Engine Database": the names of the loaded site database, the
// category list, and the site-definition editor that shows and edits one
// line at a time ("Save" writes a custom database), and the "Auto Extractor"
// sheet that fills the editor from an FFA page (extractorsheet.h). The
// buttons that open other windows ("Source", "Crawler", "DB Update") are
// wired by app/.

#include <QWidget>

#include <array>

#include "platform/namelist.h"
#include "sites/sitedefinition.h"

class AutoExtractor;
class AutoExtractorSheet;
class QComboBox;
class QLabel;
class QLineEdit;
class RowsListBox;
class SiteNameList;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTimer;
class QTreeWidget;
class WorkbenchState;

class DatabasePage : public QWidget {
  Q_OBJECT
 public:
  DatabasePage(WorkbenchState &state, AutoExtractor &extractor, QWidget *parent = nullptr);

  SiteNameList *KeyList = nullptr;
  QLabel *Loaded = nullptr;
  RowsListBox *Cat_List = nullptr;
  QTabWidget *PageControl2 = nullptr;
  QWidget *DescriptionSheet = nullptr;
  QWidget *ContactSheet = nullptr;
  QWidget *KeywordsSheet = nullptr;
  AutoExtractorSheet *ExtractorSheet = nullptr;
  QLineEdit *Site_Name = nullptr;
  QRadioButton *Get = nullptr;
  QRadioButton *Post = nullptr;
  QLineEdit *Site_Url = nullptr;
  QLineEdit *cgi_url = nullptr;
  QLineEdit *Title_Name = nullptr;
  QLineEdit *Url_Name = nullptr;
  QLineEdit *Desc_Name = nullptr;
  QLineEdit *Catagory_Name = nullptr;
  QComboBox *Cat_Type = nullptr;
  QLineEdit *Hidden = nullptr;
  QLineEdit *Email_Name = nullptr;
  QLineEdit *Your_Name = nullptr;
  QLineEdit *Last_name = nullptr;
  QLineEdit *Company_Name = nullptr;
  QLineEdit *Address1_name = nullptr;
  QLineEdit *Address2_Name = nullptr;
  QLineEdit *City_Name = nullptr;
  QLineEdit *State_Name = nullptr;
  QLineEdit *Zip_Name = nullptr;
  QLineEdit *Phone_Name = nullptr;
  QLineEdit *Fax_Name = nullptr;
  QLineEdit *Country_Name = nullptr;
  std::array<QLineEdit *, 16> KeyName{};  // Key1_Name .. Key16_Name
  QTreeWidget *ListView1 = nullptr;       // the form variable table, on ExtractorSheet
  QPushButton *BaseHelp = nullptr;
  QPushButton *BaseAdd = nullptr;
  QPushButton *BaseClear = nullptr;
  QPushButton *BaseDelete = nullptr;
  QPushButton *BitBtn4 = nullptr;       // "Save"
  QPushButton *VSource = nullptr;       // "Source"
  QPushButton *BitBtn2 = nullptr;       // "Crawler"
  QPushButton *UpdateButton = nullptr;  // "DB Update"

  // The editor. AddSiteRecord returns the index of the new line (-1 when an
  // equal line is held); ReplaceSiteRecord the index the line ends up at.
  void ShowSiteRecord(const QString &name);
  void ShowSelectedSite();
  void ClearSiteEditor();
  qsizetype AddSiteRecord();
  qsizetype ReplaceSiteRecord(qsizetype index);
  // A definition in the editor, every field as it has them; the radio pair
  // only when it names a method. Cat_Type is left alone.
  void showDefinition(const SiteDefinition &def);
  SiteDefinition editorDefinition() const;
  // The categories of a type into Cat_List, the one place it is filled.
  void fillCategoryList(const QString &type);

  void KeyListClick();
  void BaseAddClick();
  void BaseDeleteClick();
  void BaseClearClick();
  void Cat_TypeClick(int index);
  void BitBtn4Click();
  void BaseHelpClick();

  // A newly chosen database: the editor shows its first site.
  void showFirstSite();
  // "All Engines" was loaded after an update replaced its files: "Loaded"
  // names those files and the editor shows the first site, as no site shown
  // before may be left.
  void showUpdatedDatabases();
  // The category types of the category map, and the categories of the type
  // shown.
  void refreshCategoryLists();
  // The run has launched site n: the editor shows it, at most ten times a
  // second while the page is on screen, else when the page shows (the page
  // cannot be opened while a run is active), and at once through
  // showLastLaunched() when the run changes its state.
  void showLaunchedSite(int n);
  void showLastLaunched();

  // A line edit of the editor by its object name; nullptr for other names.
  QLineEdit *editorField(const QString &objectName) const;

 signals:
  // A site was added or deleted: the engine count changes.
  void siteCountChanged();
  void helpRequested(const QString &relativePath);

 protected:
  void showEvent(QShowEvent *event) override;

 private:
  void buildPage(AutoExtractor &extractor);
  void bindHandlers();
  void selectSite(qsizetype row);
  qsizetype selectedSite() const;
  void refreshFormVariableTable();
  QString unstorableText() const;
  std::array<QLineEdit *, SiteDefinition::FieldCount> fieldEdits() const;

  WorkbenchState &state_;
  NameList categories_;  // what Cat_List shows, in the category map's bytes
  QTimer *showLaunched_ = nullptr;
  qsizetype launchedRow_ = -1;  // the site launched last, not yet shown
};
