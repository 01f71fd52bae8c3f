#pragma once
// The block of head lines built from a tag set: an optional <HTML LANG=...>
// line, the head with its title and the chosen meta tags, then one comment
// line per line of the comment. Values are HTML-escaped so that no value can
// end its attribute or tag early, and "--" or a leading ">" or "->" in a
// comment line is broken up so that no line can end its comment early.
// Empty keywords are left out of the keywords tag.

#include <QString>
#include <QStringList>

#include "metatags/core/tagset.h"

// Which of the optional lines to write; none at first.
struct TagChoice {
  bool Language = false;
  bool Keywords = false;
  bool Description = false;
  bool Author = false;
  bool Copyright = false;
  bool Creator = false;
  bool Publisher = false;
  bool Distribution = false;
  bool Rating = false;
  bool Robots = false;
  bool Revisit = false;
  bool Expires = false;
  bool Charset = false;
  bool Owner = false;
};

QStringList buildTagBlock(const TagSet &tags, const TagChoice &choice);

// "&", "<", ">" and '"' as character references.
QString escapeHtml(const QString &value);
