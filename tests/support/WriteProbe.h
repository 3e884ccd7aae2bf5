#pragma once
// Another program that writes a table file with plain SQLite and never waits for a lock: this
// test program started again as `<program> --write-probe <file>`. It answers each write asked
// of it as soon as SQLite has granted or refused it; it ends with the object.
//
//   // main(), before anything else:
//   if (isWriteProbe(argc, argv))
//       return runWriteProbe(argv[2]);
//   // the test, while an open of this program holds a lock on the file:
//   WriteProbe other(file);
//   QCOMPARE(other.write(), WriteProbe::Busy);

#include <QProcess>
#include <QString>

class WriteProbe
{
public:
    enum Result { Written, Busy, Failed };

    explicit WriteProbe(const QString& file);
    ~WriteProbe();
    WriteProbe(const WriteProbe&) = delete;
    WriteProbe& operator=(const WriteProbe&) = delete;

    // One write transaction of the file (its header's user version): committed, refused as
    // busy, or failing otherwise (also when the probe does not answer).
    Result write();

private:
    QProcess m_process;
};

bool isWriteProbe(int argc, char** argv);
int runWriteProbe(const char* file);
