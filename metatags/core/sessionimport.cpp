/*
 * Turns a saved session file into a tag set: the file name without its .mvd ending becomes the tag
 * name, and session fields are copied into the matching tag keys.
 */
#include "metatags/core/sessionimport.h"

#include <QFileInfo>

#include "sites/sessionrecord.h"

QString sessionNameOfFile(const QString &path) {
  QString name = QFileInfo(path).fileName();
  const QLatin1String ending(".mvd");
  if (name.endsWith(ending, Qt::CaseInsensitive)) name.chop(ending.size());
  return name;
}

TagSet tagSetFromSession(const SessionRecord &session) {
  TagSet tags;
  tags[TagKey::url] = session[SessionKey::url];
  tags[TagKey::title] = session[SessionKey::title];
  tags[TagKey::description] = session[SessionKey::description];
  tags[TagKey::owner] = session[SessionKey::email];
  // With both names empty the author is a single blank.
  tags[TagKey::author] = session[SessionKey::name] + u' ' + session[SessionKey::last];
  tags[TagKey::copyright] = session[SessionKey::company];
  QStringList keywords;
  for (int n = 1; n <= 16; ++n) keywords << session[SessionRecord::keywordKey(n)];
  tags[TagKey::key1] = keywords.join(QStringLiteral(", "));
  return tags;
}
