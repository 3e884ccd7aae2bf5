#pragma once
// Another program that rebuilds a table file's keys: this test program started again as
// `<program> --rebuild <file>`. It says "rebuilt", or the number and the detail of its error.
//
//   // main(), before anything else:
//   if (isRebuilder(argc, argv))
//       return runRebuilder(Line::layout(), argv[2]);
//   // the test, while an open of this program holds the file:
//   QCOMPARE(rebuildElsewhere(file), QStringLiteral("5|файл открыт другой программой"));

#include "platform/Table.h"

#include <QString>

// What the other program said; a sentence of its own when it did not end well.
QString rebuildElsewhere(const QString& file);

bool isRebuilder(int argc, char** argv);
int runRebuilder(const platform::Layout& layout, const char* file);
