#pragma once
// A writer killed in the middle of its transaction, at a moment chosen by the state of the
// file it writes, and the read-back that follows it, as a program that only reads does.
//
// The writer is this test program started again with other arguments. It is stopped while
// its files are looked at, so the state seen is the state it dies in:
//   BeforeSpill  its journal holds pages but its header is still blank: no page of the
//                transaction has reached the file, which is as it was when the journal came;
//   AfterSpill   the journal's header carries the journal's magic number and the file has
//                changed: only a play-back of the journal gives its old records back.
// After the kill a read-only connection confirms it: it reads the file at once (before) or
// finds a journal it must not pass without a play-back (after).
//
//   // the writer, at its start:
//   spillEarly();
//   // the test:
//   const QString missed = killWriterAt(file, KillMoment::AfterSpill, {"--writer", ...});
//   QVERIFY2(missed.isEmpty(), qPrintable(missed));
//   const QString read = readBackAfterKill(layout, file);
//   QVERIFY2(read.isEmpty(), qPrintable(read));

#include "platform/Table.h"

#include <QMetaType>
#include <QString>
#include <QStringList>

enum class KillMoment { BeforeSpill, AfterSpill };
Q_DECLARE_METATYPE(KillMoment)

// Runs this test program with `arguments` and kills it at `moment` of a transaction on `file`.
// Empty when it did; else what happened instead (the writer ended first, or took too long).
QString killWriterAt(const QString& file, KillMoment moment, const QStringList& arguments);

// In the writer, at its start: where its killer waits for the moment after the first spill,
// SQLite writes its page cache into the file once it holds half a megabyte, as a write many
// times larger would; else the cache holds the whole transaction. Both moments then last
// long with small data.
void spillEarly();

// In a writer whose work is short, before its commit: where its killer waits, the writer holds
// its transaction open until it is killed, so that a busy machine cannot let the moment pass
// between two looks at the file.
void holdBeforeCommit();

// The file a killed writer left, read first as a reader does: a read-only open through the
// storage layer (which plays a journal left behind back), then the integrity check. Empty
// when the file passes, else the message of its FileError.
QString readBackAfterKill(const platform::Layout& layout, const QString& file);
