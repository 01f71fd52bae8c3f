#pragma once
// HTML viewer for help pages and reports. Loads local files only; a clicked
// link is first offered to OnHotSpotClick with the link exactly as the page
// wrote it, and followed by the viewer unless the handler sets Handled.
// Links that start at the root ("/x.htm") resolve against ServerRoot, other
// links against the folder of the page shown; "#name" scrolls within the
// page. Links to other schemes (http:, mailto:) are left to the handler.

#include <QString>
#include <QTextBrowser>

#include <functional>

class ThtmlLite : public QTextBrowser {
  Q_OBJECT
 public:
  explicit ThtmlLite(QWidget *parent = nullptr);

  // Raises AppError "Can't locate file: <path>" when the file is missing,
  // and AppError naming the file and the reason when it cannot be read or
  // holds more than MaxPageBytes; the page shown stays as it was. Pages are
  // 8-bit text in the program's code page.
  void LoadFromFile(const QString &path);

  // A page is read whole and laid out in memory many times its size, so its
  // size is capped: help pages take a few kilobytes. Reports grow with the
  // databases; their viewer raises the cap to that of the data files.
  static constexpr qint64 MaxHelpPageBytes = qint64(1) << 20;
  qint64 MaxPageBytes = MaxHelpPageBytes;
  const QString &CurrentFile() const { return currentFile_; }

  const QString &ServerRoot() const { return serverRoot_; }
  void setServerRoot(const QString &root) { serverRoot_ = root; }

  // Applies to pages loaded from then on.
  bool ViewImages() const { return viewImages_; }
  void setViewImages(bool on) { viewImages_ = on; }

  std::function<void(const QString &src, bool &Handled)> OnHotSpotClick;

  // What a click on a link does; raises AppError when the target is missing.
  void clickLink(const QString &src);

  QVariant loadResource(int type, const QUrl &name) override;

 private:
  void followLink(const QString &src);
  void wrapLinks();

  QString currentFile_;
  QString serverRoot_;
  bool viewImages_ = true;
};
