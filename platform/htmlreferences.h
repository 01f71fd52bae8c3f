#pragma once
// Character references in page text and attribute values, decoded as a
// browser decodes them: numeric forms with or without their ";", the usual
// named ones, and the bare legacy "&amp", "&lt", "&gt", "&quot" and "&nbsp"
// except where a browser keeps them in an attribute ("?a=1&copy=2" stays).

#include <QString>
#include <QStringView>

namespace html {

enum class ReferenceContext { Text, Attribute };

QString decodeReferences(QStringView text, ReferenceContext context = ReferenceContext::Attribute);

}  // namespace html
