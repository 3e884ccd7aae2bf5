#pragma once
// A temporary program folder for tests, removed with the object: year sub-folders, plain
// files, a snapshot of everything below it, and helpers that write and read records
// through the storage layer.
//
//   TempFolder dir;
//   dir.writeRecords<dict::boln>("BOLN", {a, b});
//   QCOMPARE(dir.readRecords<dict::boln>("BOLN").size(), 2u);
//   const auto before = dir.snapshot();
//   ...                                   // something that must change nothing
//   QCOMPARE(dir.snapshot(), before);

#include "platform/Table.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <vector>

class TempFolder
{
public:
    TempFolder();
    bool isValid() const { return m_dir.isValid(); }

    QString path() const { return m_dir.path(); }
    QString filePath(const QString& relative) const;
    // The folder of a working year ("<path>/2025"), made when it is not there yet.
    QString yearFolder(int year) const;
    QString makeFolder(const QString& relative) const;
    bool exists(const QString& relative) const;

    void writeFile(const QString& relative, const QByteArray& bytes) const;
    QByteArray readFile(const QString& relative) const;
    // Every entry below the folder (sub-folders with a trailing "/") and a digest of each
    // file's bytes: two equal snapshots mean nothing was made, removed or changed.
    QMap<QString, QByteArray> snapshot() const { return snapshotOf(path()); }
    static QMap<QString, QByteArray> snapshotOf(const QString& folder);

    // Adds the records to the table file `name` (relative to the folder, made when missing),
    // all in one transaction.
    template <class R> void writeRecords(const QString& name, const std::vector<R>& records) const
    {
        platform::Table<R> t(filePath(name));
        t.open();
        platform::Transaction tx(t);
        for (const R& r : records)
            t.add(r);
        tx.commit();
        t.close();
    }

    // The records of the table file `name` in file order (key -1) or in the order of a key.
    template <class R> std::vector<R> readRecords(const QString& name, int key = -1) const
    {
        platform::Table<R> t(filePath(name));
        t.setMayCreate(false);
        t.open();
        if (key < 0)
            t.set();
        else
            t.setKey(key);
        std::vector<R> all;
        R r;
        while (t.next(r))
            all.push_back(r);
        t.close();
        return all;
    }

private:
    QTemporaryDir m_dir;
};

// Copies the folder `from` with everything below it to `to`, each file with its permissions;
// throws std::filesystem::filesystem_error when a folder or file cannot be made, or a file
// is there already.
void copyFolder(const QString& from, const QString& to);

// The FileError a statement throws (code None when it throws none), and its code.
platform::FileError fileErrorOf(const std::function<void()>& statement);
platform::FileErrorCode fileErrorCodeOf(const std::function<void()>& statement);
