#pragma once
// Putting a tag block into an HTML document held as lines. The document's
// text from its first html tag up to and including the first end tag of the
// head after it ("</head>", any case, white space allowed before its ">")
// is replaced by the block; both are found as a browser finds them, not
// inside comments or scripts. Everything before and after stays as it was. Without the block's own <HTML LANG=...> line
// a plain
// "<HTML>" line goes in front of it, so the document keeps an html tag.

#include <QByteArray>
#include <QStringList>

#include <optional>

// The document with the block in place of its head, or nothing when it has
// no html tag followed by a head end tag. Each block line ends a line of the
// result; the text after "</HEAD>" on its line starts the next one.
std::optional<QStringList> injectTagBlock(const QStringList &document, const QStringList &block, bool withLanguage);

// A document file's bytes as lines, split at CR LF, lone CR or lone LF.
QStringList documentLines(const QByteArray &bytes);
// The lines as a file: each followed by CR LF.
QByteArray documentBytes(const QStringList &lines);
