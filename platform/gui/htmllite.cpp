/*
 * Shows local HTML pages and handles link clicks itself. After each load, every anchor's href is
 * rewritten into an opaque URL that wraps the link as written, so anchorClicked hands back the
 * original text. clickLink offers it to OnHotSpotClick, then followLink resolves it and loads it
 * through LoadFromFile, which wraps the new page's links again. Images pass through loadResource,
 * which can stand a blank pixel in for each one.
 */
#include "platform/gui/htmllite.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

#include <optional>

#include "platform/errors.h"
#include "platform/gui/errorsink.h"
#include "platform/regularfile.h"
#include "platform/text.h"

namespace {

// Qt resolves a clicked link against the page before reporting it, which
// loses whether it started at the root. Each link is therefore kept in the
// document as an opaque absolute URL holding the link as written.
const QString kLinkScheme = QStringLiteral("htmllite");

// Hex of the UTF-8 bytes survives URL parsing unchanged, whatever the link holds. For example,
// "a.htm" becomes "htmllite:612e68746d".
QString wrapLink(const QString &src) {
  return kLinkScheme + QLatin1Char(':') + QString::fromLatin1(src.toUtf8().toHex());
}

QString unwrapLink(const QUrl &url) {
  // A URL that was never wrapped comes back as its full text.
  if (url.scheme() != kLinkScheme) return url.toString();
  return QString::fromUtf8(QByteArray::fromHex(url.path().toLatin1()));
}

bool hasForeignScheme(const QString &src) {
  const qsizetype colon = src.indexOf(u':');
  // A scheme needs two or more characters before the first colon, so "C:/x" counts as a path and
  // "mailto:x" as foreign. A file: link is never foreign.
  if (colon < 2) return false;  // none, or a drive letter
  for (qsizetype i = 0; i < colon; ++i) {
    const QChar c = src.at(i);
    if (!(c.isLetterOrNumber() || c == u'+' || c == u'-' || c == u'.')) return false;
  }
  return src.left(colon).compare(QStringLiteral("file"), Qt::CaseInsensitive) != 0;
}

}  // namespace

ThtmlLite::ThtmlLite(QWidget *parent) : QTextBrowser(parent) {
  // The browser never navigates by itself; clicks reach the code only through anchorClicked.
  setOpenLinks(false);
  // The handler runs guarded, so an AppError for a missing target is shown in a box.
  connectGuarded(this, &QTextBrowser::anchorClicked, this, [this](const QUrl &url) { clickLink(unwrapLink(url)); });
}

void ThtmlLite::LoadFromFile(const QString &path) {
  // A folder or a missing path gives the "Can't locate" error. Nothing is changed before a read
  // succeeds, so a failure keeps the current page.
  const std::optional<QByteArray> bytes = QFileInfo(path).isFile() ? readRegularFile(path, MaxPageBytes) : std::nullopt;
  if (!bytes) throw AppError(QStringLiteral("Can't locate file: ") + path);
  const QString html = text::fromBytes(*bytes);
  currentFile_ = QFileInfo(path).absoluteFilePath();
  // The trailing slash makes relative image paths resolve inside the page's folder.
  document()->setBaseUrl(QUrl::fromLocalFile(QFileInfo(currentFile_).absolutePath() + u'/'));
  setHtml(html);
  // This must run after setHtml, which builds the formats anew.
  wrapLinks();
}

void ThtmlLite::wrapLinks() {
  for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      QTextCharFormat format = fragment.charFormat();
      if (!format.isAnchor() || format.anchorHref().isEmpty()) continue;
      format.setAnchorHref(wrapLink(format.anchorHref()));
      QTextCursor cursor(document());
      cursor.setPosition(fragment.position());
      cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
      cursor.setCharFormat(format);
    }
  }
  // Clearing the modified flag keeps the rewrite from counting as an edit.
  document()->setModified(false);
}

void ThtmlLite::clickLink(const QString &src) {
  bool handled = false;
  if (OnHotSpotClick) OnHotSpotClick(src, handled);
  if (!handled) followLink(src);
}

void ThtmlLite::followLink(const QString &src) {
  // Empty links and links to other schemes are left to the handler.
  if (src.isEmpty() || hasForeignScheme(src)) return;
  QString link = src;
  if (link.startsWith(QStringLiteral("file:"), Qt::CaseInsensitive)) link = QUrl(link).toLocalFile();
  const qsizetype hash = link.indexOf(u'#');
  const QString fragment = hash >= 0 ? link.mid(hash + 1) : QString();
  // For example, "../doc/x%20y.htm#top" gives the path "../doc/x y.htm" and the fragment "top".
  QString path = QUrl::fromPercentEncoding(link.left(hash >= 0 ? hash : link.size()).toUtf8());
  path.replace(u'\\', u'/');

  // A link such as "#top" has no path: it only scrolls the current page.
  if (!path.isEmpty()) {
    QString target;
    if (path.startsWith(u'/'))
      target = serverRoot_ + path;
    else if (currentFile_.isEmpty())
      target = path;
    else
      target = QFileInfo(currentFile_).absolutePath() + u'/' + path;
    // cleanPath folds away ".." parts. If LoadFromFile throws, the scroll below is skipped.
    LoadFromFile(QDir::cleanPath(target));
  }
  if (!fragment.isEmpty()) scrollToAnchor(fragment);
}

QVariant ThtmlLite::loadResource(int type, const QUrl &name) {
  // With images off nothing is read; a blank picture keeps the page's layout.
  if (type == QTextDocument::ImageResource && !viewImages_) {
    QImage blank(1, 1, QImage::Format_ARGB32);
    blank.fill(Qt::transparent);
    // The 1×1 transparent image takes the place of every picture.
    return blank;
  }
  return QTextBrowser::loadResource(type, name);
}
