#include "platform/namelist.h"

#include <stdexcept>

#include "platform/text.h"

NameList::NameList(std::initializer_list<QString> names) {
  reserve(qsizetype(names.size()));
  for (const QString &name : names) append(name);
}

NameList::NameList(const QStringList &names) {
  reserve(names.size());
  for (const QString &name : names) append(name);
}

NameList NameList::within(QByteArray bytes) {
  if (bytes.size() >= qsizetype(AddedBit)) throw std::length_error("name list over its size limit");
  NameList list;
  list.found_ = std::move(bytes);
  return list;
}

QByteArrayView NameList::bytesAt(qsizetype i) const {
  const Span span = spans_[std::size_t(i)];
  const char *base = span.at & AddedBit ? added_.constData() : found_.constData();
  return {base + (span.at & ~AddedBit), qsizetype(span.size)};
}

QString NameList::at(qsizetype i) const { return text::fromBytes(bytesAt(i)); }

qsizetype NameList::indexOf(const QString &name) const {
  // The code page holds every name read back, so one it cannot hold is none
  // of them.
  if (!text::firstUnencodable(name).isEmpty()) return -1;
  const QByteArray wanted = text::toBytes(name);
  for (qsizetype i = 0; i < size(); ++i)
    if (bytesAt(i) == wanted) return i;
  return -1;
}

QStringList NameList::toStringList() const {
  QStringList names;
  names.reserve(size());
  for (qsizetype i = 0; i < size(); ++i) names << at(i);
  return names;
}

void NameList::appendFound(QByteArrayView name) {
  if (name.isEmpty()) {
    spans_.push_back(Span{0, 0});
    return;
  }
  const qsizetype at = name.data() - found_.constData();
  Q_ASSERT(at >= 0 && at + name.size() <= found_.size());
  spans_.push_back(Span{std::uint32_t(at), std::uint32_t(name.size())});
}

void NameList::append(const QString &name) {
  const QByteArray bytes = text::toBytes(name);
  if (added_.size() + bytes.size() >= qsizetype(AddedBit)) throw std::length_error("name list over its size limit");
  spans_.push_back(Span{std::uint32_t(added_.size()) | AddedBit, std::uint32_t(bytes.size())});
  added_ += bytes;
}

// The name's bytes stay where they are: a list loses few names, and moving
// the names after it would cost more than they hold.
void NameList::removeAt(qsizetype i) { spans_.erase(spans_.begin() + i); }
