#pragma once
// Character references in page text and attribute values, decoded as a
// browser decodes them: numeric forms with or without their ";", every named
// reference of HTML, and the legacy names a browser also reads without
// their ";" ("&amp", "&copy", "&eacute") except where it keeps them in an
// attribute ("?a=1&copy=2" stays).

#include <QString>
#include <QStringView>

namespace html {

enum class ReferenceContext { Text, Attribute };

QString decodeReferences(QStringView text, ReferenceContext context = ReferenceContext::Attribute);

}  // namespace html
