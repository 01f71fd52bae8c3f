#pragma once
// The form submission one site receives for one session: where it goes, how,
// and the body. Pure data in, data out, so the window only hands over the
// site's definition line and the session it is submitting.

#include <QByteArray>
#include <QString>

#include "sites/sessionrecord.h"
#include "sites/sitedefinition.h"

struct SubmissionRequest {
  QString url;      // POST: the action URL; GET: the action URL followed by the body
  QString referer;  // the site's own page
  bool post = false;
  QByteArray body;  // sent as the POST body; for GET already part of url
};

namespace requestbody {

// application/x-www-form-urlencoded for one value, as the analysers store
// the hidden pairs they find (webaddress::formEncode): byte by byte over its
// bytes in the program's code page, letters, digits and "*-._" stay, a
// space becomes "+", everything else "%XX".
QByteArray formEncode(const QString &value);

// "&" name "=" value for every form variable the site names (an empty name
// sends nothing), in this order: title, url, category, name, email,
// description, last, company, address1, address2, city, state, zip, phone,
// fax, country, key1 to key16; then the site's Hidden text. Names and Hidden
// go as stored; they already are form text. `category` is the site's value
// for the session's category.
QByteArray build(const SiteDefinition &site, const SessionRecord &session, const QString &category);

SubmissionRequest submission(const SiteDefinition &site, const SessionRecord &session, const QString &category);

}  // namespace requestbody
