#pragma once
// Where a form found on a page posts to: its action made absolute against
// the URL of the page.

#include <QList>
#include <QString>

#include "sites/programsettings.h"

// The action joined to the page's address as a browser joins it
// (webaddress.h); a page host that a rewrite names is replaced first, so a
// relative action goes to the paired host. Empty when the action leads to
// no web address.
QString resolveAction(const QString &action, const QString &pageUrl, const QList<HostRewrite> &rewrites);
