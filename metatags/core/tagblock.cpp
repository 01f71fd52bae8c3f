/*
 * Builds the head lines of a tag set. buildTagBlock writes the HEAD and TITLE lines, one line for
 * each flag set in TagChoice, the closing HEAD tag and then the comment lines; helpers shape the
 * META NAME and HTTP-EQUIV lines, quote the language when needed, break up comment markers and
 * drop empty keywords. Every typed value outside the comments passes through escapeHtml once.
 */
#include "metatags/core/tagblock.h"

#include <QRegularExpression>

namespace {

QString metaLine(const char *name, const QString &value) {
  return QStringLiteral("<META NAME=\"%1\" CONTENT=\"%2\">").arg(QLatin1String(name), escapeHtml(value));
}

QString httpEquivLine(const char *name, const QString &content) {
  // Unlike metaLine this does not escape; callers escape the typed parts of the content first.
  return QStringLiteral("<META HTTP-EQUIV=\"%1\" CONTENT=\"%2\">").arg(QLatin1String(name), content);
}

// A plain language code stays bare, as written; anything else is quoted.
QString languageAttribute(const QString &language) {
  // Letters, digits and hyphens only, so en-US stays bare while "fr CA" is quoted.
  static const QRegularExpression token(QStringLiteral("^[A-Za-z0-9-]+$"));
  if (token.match(language).hasMatch()) return language;
  return u'"' + escapeHtml(language) + u'"';
}

// A comment line that began with ">" or "->" would close its comment at
// once ("<!-->"), as browsers read it; a space in front keeps it inside.
QString commentText(QString line) {
  while (line.contains(QLatin1String("--"))) line.replace(QLatin1String("--"), QLatin1String("- -"));
  // The loop above runs until no "--" is left, e.g. "---" becomes "- --" and then "- - -"; a line
  // like "->x" then gets a leading blank.
  if (line.startsWith(u'>') || line.startsWith(QLatin1String("->"))) line.prepend(u' ');
  return line;
}

// The keywords without the empty ones a list of sixteen leaves
// ("gifts, , , ," is "gifts"); the others stay as typed.
QString keywordsText(const QString &keywords) {
  QStringList kept;
  for (const QString &word : keywords.split(u','))
    if (!word.trimmed().isEmpty()) kept << word;
  // Words keep their own blanks through the join at ","; only the first loses one, e.g. " a, , b"
  // gives "a, b".
  if (!kept.isEmpty() && kept.first().startsWith(u' ')) kept.first().remove(0, 1);
  return kept.join(u',');
}

}  // namespace

QString escapeHtml(const QString &value) {
  QString out;
  out.reserve(value.size());
  for (const QChar c : value) {
    switch (c.unicode()) {
      case u'&':
        out += QLatin1String("&amp;");
        break;
      case u'<':
        out += QLatin1String("&lt;");
        break;
      case u'>':
        out += QLatin1String("&gt;");
        break;
      case u'"':
        out += QLatin1String("&quot;");
        break;
      default:
        out += c;
    }
  }
  return out;
}

QStringList buildTagBlock(const TagSet &tags, const TagChoice &choice) {
  QStringList lines;
  // Written before HEAD, as the opening html tag of the block.
  if (choice.Language) lines << QStringLiteral("<HTML LANG=") + languageAttribute(tags[TagKey::language]) + u'>';
  lines << QStringLiteral("<HEAD>");
  lines << QStringLiteral("<TITLE>") + escapeHtml(tags[TagKey::title]) + QStringLiteral("</TITLE>");
  if (choice.Keywords) lines << metaLine("Keywords", keywordsText(tags[TagKey::key1]));
  if (choice.Description) lines << metaLine("Description", tags[TagKey::description]);
  if (choice.Author) lines << metaLine("Author", tags[TagKey::author]);
  if (choice.Copyright) lines << metaLine("Copyright", tags[TagKey::copyright]);
  if (choice.Creator) lines << metaLine("Creator", tags[TagKey::creator]);
  if (choice.Publisher) lines << metaLine("Publisher", tags[TagKey::publisher]);
  if (choice.Distribution) lines << metaLine("Distribution", tags[TagKey::distribution]);
  if (choice.Rating) lines << metaLine("Rating", tags[TagKey::rating]);
  if (choice.Robots) lines << metaLine("Robots", tags[TagKey::robots]);
  if (choice.Revisit) lines << metaLine("Revisit-After", tags[TagKey::revisit]);
  if (choice.Expires) {
    // The date is "<day>, <date> <month> <year>" from four separate fields, and a fixed 01:00:00
    // GMT time is appended.
    const QString date = tags[TagKey::day] + QStringLiteral(", ") + tags[TagKey::date] + u' ' + tags[TagKey::month] +
                         u' ' + tags[TagKey::year];
    lines << httpEquivLine("Expires", escapeHtml(date) + QStringLiteral(" 01:00:00 GMT"));
  }
  if (choice.Charset)
    lines << httpEquivLine("Content-type", QStringLiteral("text/html; charset=") + escapeHtml(tags[TagKey::charset]));
  if (choice.Owner)
    lines << QStringLiteral("<LINK REV=made href=\"mailto:") + escapeHtml(tags[TagKey::owner]) + QStringLiteral("\">");
  lines << QStringLiteral("</HEAD>");
  // Each comment line becomes a comment of its own after the closing head tag; commentText keeps
  // it from ending early.
  for (const QString &line : tags.comment) lines << QStringLiteral("<!--") + commentText(line) + QStringLiteral("-->");
  return lines;
}
