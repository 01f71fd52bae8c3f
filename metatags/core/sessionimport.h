#pragma once
// Taking a saved session over as a tag set: its page and contact details
// fill the tag entries that mean the same.

#include <QString>

#include "metatags/core/tagset.h"

struct SessionRecord;

// The session's name from its file: the file name without its folder and
// without its ".mvd" ending (any case), so "my.site.mvd" gives "my.site".
QString sessionNameOfFile(const QString &path);

// url, title and description as they are; email as the owner; name and last
// name, joined by a blank, as the author; company as the copyright; the
// sixteen keywords joined by ", ", empty ones included. Everything else empty.
TagSet tagSetFromSession(const SessionRecord &session);
