#pragma once
// The page source viewer: fetches the page of the site shown in the
// site-definition editor, shows its source with the form tags coloured, and
// copies a selected variable name into one of the editor's fields through
// its popup menu. It reaches the editor only through the WorkbenchLink.

#include <QWidget>

#include <array>

class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QStatusBar;
class SourceFetch;
class TColorMemo;
class WorkbenchLink;

class TSource : public QWidget {
  Q_OBJECT
 public:
  explicit TSource(WorkbenchLink &link, QWidget *parent = nullptr);

  TColorMemo *SourceBox = nullptr;
  QMenu *PopupMenu1 = nullptr;
  QFrame *Panel1 = nullptr;
  QLabel *Label2 = nullptr;        // the name of the site shown
  QPushButton *Button1 = nullptr;  // "Close"
  QPushButton *Abort = nullptr;
  QStatusBar *StatusBar1 = nullptr;
  std::array<QLabel *, 2> StatusPanels{};  // "Status:" and the fetch's progress
  SourceFetch *Fetch = nullptr;            // holds the HTTP client, HttpGet

  // The main window's "Source": shows the viewer and fetches the page of the
  // editor's Site_Name and Site_Url. During a fetch it reports the client's
  // busy error and changes nothing. Its errors are shown in a box of the
  // viewer's own.
  void VSourceClick();
  // The blocking fetch of the client's URL into SourceBox. What arrived is shown
  // also when the fetch fails; the failure, naming the URL, is raised after
  // that.
  void GetSource();

  void FormCreate();
  void Button1Click();
  void AbortClick();
  void SelectAll1Click();
  void Copy1Click();
  void Paste1Click();
  // What each item of the three "Copy to" submenus does: the selection,
  // line breaks removed, replaces the text of the editor field so named.
  void CopySelectionTo(const QString &fieldName);

 private:
  void buildControls();
  void buildPopupMenu();
  void HttpGetCommand();
  void HttpGetDocData(qint64 receivedBytes);
  void HttpGetRequestDone(const QString &responseText);
  void showProgress(const QString &text);

  WorkbenchLink &link_;
};
