#pragma once

#include <QString>
#include <QTest>

// Passes when statement raises ExceptionType with exactly the text.
#define QVERIFY_THROWS_TEXT(ExceptionType, statement, text)      \
  do {                                                           \
    try {                                                        \
      statement;                                                 \
      QFAIL("no exception from " #statement);                    \
    } catch (const ExceptionType &e) {                           \
      QCOMPARE(QString::fromStdString(e.what()), QString(text)); \
    }                                                            \
  } while (0)
