#pragma once
// The meta tag creator: the user's entries for the head of one page, kept as
// named tag sets, built into a block of head lines and, on request, put into
// a fetched or opened HTML document. The tag sets, the block, the injection
// and the fetch are widget-free (tagset.h, tagblock.h, injection.h,
// documentfetch.h); this window wires them to its controls.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>

#include "metatags/core/tagblock.h"
#include "metatags/core/tagset.h"
#include "platform/namelist.h"

class DocumentFetch;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class RowsListBox;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class TColorMemo;
class THttpCli;
class ThtmlLite;
class WorkbenchLink;

class TMeta_Creator : public QWidget {
  Q_OBJECT
 public:
  enum Page { CreationPage, ViewerPage, HelpPage };

  explicit TMeta_Creator(WorkbenchLink &link, QWidget *parent = nullptr);

  // The captions of the entries, which also name them in warnings.
  static const QString TagNameLabel;
  static const QString CommentLabel;
  static QString fieldLabel(TagKey key);

  QTabWidget *Notebook = nullptr;
  QLineEdit *Path2 = nullptr;  // hidden: the application directory

  // --- Page "Meta tag creation" ---
  RowsListBox *SesList = nullptr;  // "Saved Tags"
  QPushButton *SiteAdd = nullptr;
  QPushButton *SiteClear = nullptr;
  QPushButton *SiteDel = nullptr;
  QPushButton *SiteOpen = nullptr;
  QTabWidget *Sheets = nullptr;

  // Sheet "Step1   Common Tags"
  QLineEdit *Session_Name = nullptr;
  QLineEdit *title = nullptr;
  QLineEdit *Description = nullptr;
  QLineEdit *Key1 = nullptr;
  QPlainTextEdit *Comment = nullptr;
  QLabel *InfoLabel = nullptr;

  // Sheet "Step2   Advanced Tags"
  QLineEdit *Author = nullptr;
  QLineEdit *Creator = nullptr;
  QLineEdit *Copyright = nullptr;
  QLineEdit *Publisher = nullptr;
  QLineEdit *Owner = nullptr;
  QComboBox *EDay = nullptr;
  QComboBox *EDate = nullptr;
  QComboBox *EMonth = nullptr;
  QComboBox *EYear = nullptr;
  QComboBox *Distribution = nullptr;
  QComboBox *Rating = nullptr;
  QComboBox *Revisit = nullptr;
  QComboBox *Robots = nullptr;
  QComboBox *Language = nullptr;
  QComboBox *Charset = nullptr;

  // Sheet "Step3   Meta tag Creation"
  QCheckBox *DescriptionCk = nullptr;
  QCheckBox *KeywordsCk = nullptr;
  QCheckBox *AuthorCk = nullptr;
  QCheckBox *CreatorCk = nullptr;
  QCheckBox *RobotsCk = nullptr;
  QCheckBox *CopyrightCk = nullptr;
  QCheckBox *PublisherCk = nullptr;
  QCheckBox *DistributionCk = nullptr;
  QCheckBox *RatingCk = nullptr;
  QCheckBox *ExpiresCk = nullptr;
  QCheckBox *CharsetCk = nullptr;
  QCheckBox *OwnerCk = nullptr;
  QCheckBox *LanguageCk = nullptr;
  QCheckBox *RevisitCk = nullptr;
  QPushButton *Button1 = nullptr;  // "Build Meta Tags"
  QCheckBox *SelectDoc = nullptr;
  QRadioButton *OnlineDoc = nullptr;
  QLineEdit *urllist = nullptr;
  QRadioButton *LoadDoc = nullptr;
  QPushButton *FileDoc = nullptr;

  // --- Page "Meta tag Viewer" ---
  TColorMemo *Memo2 = nullptr;      // the tag block
  TColorMemo *SourceBox = nullptr;  // the document
  QPushButton *FileSave = nullptr;  // "SaveAs"
  QPushButton *Abort = nullptr;
  QLabel *Label11 = nullptr;  // the fetch's status

  // --- Page "Help" ---
  ThtmlLite *Help1 = nullptr;

  DocumentFetch *const Fetch;
  THttpCli *Httpget = nullptr;  // Fetch's client

  // --- Tag sets (the main window's "MetaTags" button runs MetaClick) ---
  void MetaClick();
  void SesListClick();
  void SiteAddClick();
  void SiteClearClick();
  void SiteDelClick();
  void SiteOpenClick();
  void Button1Click();

  // --- The document ---
  void SelectDocClick(bool checked);
  void OnlineDocClick();
  void LoadDocClick();
  void FileDocClick();
  void GetUrl();
  void Buildtags();
  void FileSaveClick();
  void AbortClick();

 protected:
  void keyPressEvent(QKeyEvent *event) override;

 private:
  void buildCreationPage(QWidget *page);
  QWidget *buildCommonSheet();
  QWidget *buildAdvancedSheet();
  QWidget *buildCreationSheet();
  void buildViewerPage(QWidget *page);
  void bindHandlers();

  // The edit that holds each key of a tag set; a combo box's own edit for
  // the keys chosen from a list.
  std::array<QLineEdit *, TagSet::KeyCount> tagEdits() const;
  TagSet editorTagSet() const;
  void showTagSet(const TagSet &tags);
  TagChoice tagChoice() const;
  QString refusedValue(const TagSet &tags) const;
  QString indexPath() const;
  void showDocument(const QByteArray &bytes);
  void documentFetched(const QByteArray &body, const QString &status);
  void showFetchState();

  WorkbenchLink &link_;
  NameList savedTags_;  // what "Saved Tags" shows
};
