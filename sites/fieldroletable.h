#pragma once
// How the form analyser recognises a form's variables: by the beginning of
// their names (an input) or the whole name (a text area or select), tried
// row by row in this order. Several rows can match one variable, and later
// matches overwrite earlier ones.

#include <QList>
#include <QString>

struct FieldRoleRow {
  QString pattern;  // upper case
  QString role;     // lower case: "url", "title", "email", ...
};

// The 33 rows in the order they are tried.
const QList<FieldRoleRow> &fieldRoleTable();
