#pragma once
// Addresses found on a page joined to the page's address as a browser joins
// them, by the URL standard (urlparser.h): "add.cgi" on /links.html is
// /add.cgi, "../x" climbs one folder, "?q" keeps the page's path, "//host/x"
// and "///host/x" keep the page's scheme, "http:x" is relative to an http
// page, and a reference without a host keeps the page's host and port. Only
// web addresses come out.

#include <QString>
#include <QStringView>

namespace webaddress {

enum class Fragment { Drop, Keep };

// The address a browser would request for the reference: http or https,
// with a host, percent-encoded, without its fragment unless asked to keep
// it. Empty when the reference leads anywhere else (mail, scripts, other
// schemes) or a browser would refuse it. A page address without "://" is
// taken as http. Escapes are kept as written and a "%" that begins none is
// encoded. Characters beyond ASCII go as a browser sends them: the host in
// its ASCII form (IDNA), path and fragment in UTF-8 on every page, and the
// query in the page's own encoding. Which encoding the page's bytes are in is told by the
// address itself: UTF-8 when its bytes beyond ASCII all form UTF-8
// sequences, windows-1252 otherwise.
QString resolve(const QString &pageUrl, const QString &reference, Fragment fragment = Fragment::Drop);

// The address a page's links and form actions are joined to: its first
// <base href> joined to the page's address, or the page's address when it
// has none (an empty baseHref) or that leads to no web address.
QString documentBase(const QString &pageUrl, const QString &baseHref);

// application/x-www-form-urlencoded, as a browser sends the form of a page
// in the program's code page (text.h): over the text's bytes, letters,
// digits and "*-._" stay, a space becomes "+" and every other byte "%XX"; a
// character the code page cannot hold goes as its numeric reference
// ("&#8594;"), as browsers send it.
QString formEncode(const QString &text);

// Plain string splitting, no normalisation. Without a scheme name and
// "://" at its start the protocol is "http". The authority ends at the
// first "/", "?" or "#"; user and password come before its last "@" (split
// at the first ":"), the port after the host's last ":". The path runs from
// the "/" that ends the authority to the end of the URL, query included; it
// is empty when the authority is not ended by a "/". Missing parts are empty.
void SplitUrl(const QString &url, QString &proto, QString &user, QString &pass, QString &host, QString &port,
              QString &path);

// A scheme name as RFC 3986 spells it: a letter, then letters, digits, "+", "-" or ".".
bool isSchemeName(QStringView name);

}  // namespace webaddress
