#pragma once
// Addresses found on a page joined to the page's address as a browser joins
// them (RFC 3986 reference resolution): "add.cgi" on /links.html is
// /add.cgi, "../x" climbs one folder, "?q" keeps the page's path, "//host/x"
// keeps the page's scheme, and a reference without a host keeps the page's
// host and port. Only web addresses come out.

#include <QString>

namespace webaddress {

// The address a browser would request for the reference: http or https,
// with a host, without its fragment, percent-encoded. Empty when the
// reference leads anywhere else (mail, scripts, other schemes) or cannot be
// read. A page address without a scheme is taken as http.
QString resolve(const QString &pageUrl, const QString &reference);

}  // namespace webaddress
