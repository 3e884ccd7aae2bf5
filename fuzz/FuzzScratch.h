#pragma once
// The file a fuzz target hands its input over in: one per fuzzing process, removed when the
// process ends, rewritten with every input.

#include <QDir>
#include <QFile>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <unistd.h>

class FuzzScratch
{
public:
    // `name` with an extension, such as "fuzz_dbf.dbf"; the process number is added.
    explicit FuzzScratch(const QString& name)
        : m_path(QDir::temp().filePath(QString::number(::getpid()) + QLatin1Char('_') + name))
    {
    }
    ~FuzzScratch() { QFile::remove(m_path); }
    FuzzScratch(const FuzzScratch&) = delete;
    FuzzScratch& operator=(const FuzzScratch&) = delete;

    const QString& path() const { return m_path; }

    // False when the file cannot be written (the input is then passed over).
    bool write(const std::uint8_t* data, std::size_t size) const
    {
        QFile file(m_path);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
               file.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size);
    }

private:
    QString m_path;
};
