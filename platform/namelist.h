#pragma once
// A list of names held as their bytes in the program's code page (text.h),
// with eight bytes a name for where it lies. Names found in a file's bytes
// stay there, the bytes shared with whoever read them; names added later go
// to a block of their own. A hundred thousand names so cost their text and
// one array, where a string list costs an object a name, several times the
// text. Names are decoded only when one is asked for.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <initializer_list>
#include <vector>

class NameList {
 public:
  NameList() = default;
  NameList(std::initializer_list<QString> names);
  explicit NameList(const QStringList &names);

  // An empty list whose names will be found in these bytes (appendFound).
  static NameList within(QByteArray bytes);

  qsizetype size() const { return qsizetype(spans_.size()); }
  bool isEmpty() const { return spans_.empty(); }
  QString at(qsizetype i) const;
  QByteArrayView bytesAt(qsizetype i) const;
  // The first name equal to this one, letter case counting; -1 when none.
  qsizetype indexOf(const QString &name) const;
  bool contains(const QString &name) const { return indexOf(name) >= 0; }
  QStringList toStringList() const;

  void reserve(qsizetype names) { spans_.reserve(std::size_t(names)); }
  // A name that lies in the bytes the list was made within.
  void appendFound(QByteArrayView name);
  // A name the code page cannot hold is kept as text::toBytes makes it.
  void append(const QString &name);
  void removeAt(qsizetype i);

 private:
  struct Span {
    std::uint32_t at;  // in found_, or in added_ when AddedBit is set
    std::uint32_t size;
  };
  static constexpr std::uint32_t AddedBit = 0x80000000u;

  QByteArray found_;
  QByteArray added_;
  std::vector<Span> spans_;
};
