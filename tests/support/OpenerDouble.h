#pragma once
// A stand-in for the desktop's document opener. Constructing it puts an "xdg-open" of its own
// first on the search path (PATH), or, as `Missing`, leaves none on it; destroying it brings
// the search path back. The stand-in records each file it is given, then ends well, ends with
// the error code 3, or stays running for a few seconds longer than the program waits for it.
//
//   OpenerDouble opener(OpenerDouble::Fails);
//   runSomething();
//   QCOMPARE(opener.opened(), QStringList{path});

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QtGlobal>

class OpenerDouble
{
public:
    enum Kind { Opens, Fails, StaysRunning, Missing };

    explicit OpenerDouble(Kind kind = Opens) : m_path(qgetenv("PATH"))
    {
        const QString log = m_dir.filePath(QStringLiteral("opened.txt"));
        if (kind == Missing) {
            qputenv("PATH", QFile::encodeName(m_dir.path()));
            return;
        }
        const QByteArray end = kind == Opens ? "exit 0\n" : kind == Fails ? "exit 3\n" : "exec sleep 6\n";
        QFile script(m_dir.filePath(QStringLiteral("xdg-open")));
        if (script.open(QIODevice::WriteOnly)) {
            script.write("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + QFile::encodeName(log) + "'\n" + end);
            script.close();
            script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        qputenv("PATH", QFile::encodeName(m_dir.path()) + ':' + m_path);
    }
    ~OpenerDouble() { qputenv("PATH", m_path); }
    OpenerDouble(const OpenerDouble&) = delete;
    OpenerDouble& operator=(const OpenerDouble&) = delete;

    // The files handed to the stand-in, in order.
    QStringList opened() const
    {
        QFile log(m_dir.filePath(QStringLiteral("opened.txt")));
        if (!log.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    QTemporaryDir m_dir;
    QByteArray m_path;
};
