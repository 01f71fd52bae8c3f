// A list of names that stay in the bytes they were found in, beside names
// added later: each reads back as its own text, in order, whatever happens
// to the others or to a copy.

#include <QTest>

#include "platform/namelist.h"

class TestNameList : public QObject {
  Q_OBJECT

 private slots:
  void foundAndAddedNamesReadBackInOrder() {
    const QByteArray file = "0=alpha\r\n1=\x93quoted\x94\r\n2=\r\n";
    NameList names = NameList::within(file);
    names.appendFound(QByteArrayView(file).sliced(2, 5));
    names.appendFound(QByteArrayView(file).sliced(11, 8));
    names.appendFound(QByteArrayView(file).sliced(23, 0));
    names.append(QString::fromUtf8("added \u20ac"));
    names.append("Alpha");
    const QStringList expected{"alpha", QString::fromUtf8("\u201cquoted\u201d"), "", QString::fromUtf8("added \u20ac"),
                               "Alpha"};
    QCOMPARE(names.toStringList(), expected);
    QCOMPARE(names.bytesAt(3), QByteArrayView("added \x80"));

    // A copy goes its own way.
    NameList copy = names;
    copy.removeAt(1);
    copy.append("later");
    QCOMPARE(names.toStringList(), expected);
    QCOMPARE(copy.toStringList(), QStringList({"alpha", "", QString::fromUtf8("added \u20ac"), "Alpha", "later"}));
  }

  void indexOfFindsTheExactText_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("index");
    QTest::newRow("first of two") << "same" << 1;
    QTest::newRow("case counts") << "SAME" << 2;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("a longer one") << "same!" << -1;
    QTest::newRow("in the code page") << QString::fromUtf8("caf\u00e9 \u2014") << 3;
    // Written, it would be "?mega": the list holds that text, not this one.
    QTest::newRow("outside the code page") << QString::fromUtf8("\u03a9mega") << -1;
  }
  void indexOfFindsTheExactText() {
    QFETCH(QString, name);
    QFETCH(int, index);
    NameList names{"", "same", "same", "SAME", QString::fromUtf8("caf\u00e9 \u2014"), "?mega"};
    names.removeAt(2);
    names.append("same");
    QCOMPARE(names.indexOf(name), qsizetype(index));
    QCOMPARE(names.contains(name), index >= 0);
  }
};

QTEST_GUILESS_MAIN(TestNameList)
#include "test_namelist.moc"
