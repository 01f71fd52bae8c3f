#pragma once
// Addresses found on a page joined to the page's address as a browser joins
// them (RFC 3986 reference resolution): "add.cgi" on /links.html is
// /add.cgi, "../x" climbs one folder, "?q" keeps the page's path, "//host/x"
// keeps the page's scheme, and a reference without a host keeps the page's
// host and port. Only web addresses come out.

#include <QString>
#include <QStringView>

namespace webaddress {

// The address a browser would request for the reference: http or https,
// with a host, without its fragment, percent-encoded. Empty when the
// reference leads anywhere else (mail, scripts, other schemes) or cannot be
// read. A page address without a scheme is taken as http.
QString resolve(const QString &pageUrl, const QString &reference);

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
