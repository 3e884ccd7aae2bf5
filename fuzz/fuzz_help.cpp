// The reader of "help.TXT" (the help window's list of pages) on arbitrary bytes: every file
// gives its sections or is refused with a FileError, and no picture a line names leads out of
// the program folder.
#include "platform/FileError.h"
#include "shell/ShowHelp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // One program folder per fuzzing process, removed when it ends.
    static const QTemporaryDir folder(QDir::temp().filePath(QStringLiteral("fuzz_help_XXXXXX")));
    static const QString root = QFileInfo(folder.path()).canonicalFilePath();
    {
        QFile file(QDir(folder.path()).filePath(QStringLiteral("help.TXT")));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    try {
        const std::vector<shell::HelpSection> sections = shell::readHelpSections(folder.path());
        for (const shell::HelpSection& s : sections) {
            if (s.title.size() > shell::HelpTitleLength || s.picture.size() > 20)
                std::abort();
            const QString path = shell::helpPicturePath(folder.path(), s.picture);
            if (!path.isEmpty() && !QFileInfo(path).canonicalFilePath().startsWith(root + QLatin1Char('/')))
                std::abort();
        }
        shell::helpStartRow(int(sections.size()), 3, 0);
    } catch (const platform::FileError&) {
    }
    return 0;
}
