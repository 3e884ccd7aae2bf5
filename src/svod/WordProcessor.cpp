/*
 * Finds the temporary and blank-document folders, and opens a copy of a document with the first
 * word-processor program that accepts it. OpenWordDoc finds the source whatever the case of its
 * name, removes any earlier copy from the temporary folder, copies the source there and passes the
 * copy to openWithWordProcessor. That function takes its program list from kelvaro.INI, or falls
 * back to LibreOffice names, and tries the list twice around a prompt. Every failure of these
 * steps shows a warning under the caption "Word" and gives an empty or false result.
 */
#include "svod/WordProcessor.h"

#include "platform/IniStore.h"
#include "platform/Launcher.h"
#include "platform/Messages.h"
#include "platform/Table.h"
#include "platform/TempPath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace svod {

namespace {

const QString Caption = QStringLiteral("Word");

// Paths in messages are shown with the platform's own separators.
QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// One round over the list: true as soon as a program opens the document.
bool startFirst(const QStringList& programs, const QString& document, const StartProgram& start)
{
    for (const QString& program : programs)
        if (start(program, {document}).isEmpty())
            return true;
    return false;
}

} // namespace

QString makeTempFolder(const QString& programFolder, const QString& globTemp)
{
    const QString folder = platform::resolveTempFolder(programFolder, globTemp);
    // An existing folder is used as it is. mkpath also makes any missing parent folders.
    if (QFileInfo(folder).isDir() || QDir().mkpath(folder))
        return folder;
    platform::message(QStringLiteral("Не удалось создать папку для временных файлов ") + shown(folder) +
                          QStringLiteral("|Проверьте путь к ней в настройках пользователя."),
                      Caption, platform::Icon::Warning);
    return {};
}

QString docFolder(const QString& programFolder, int year)
{
    // The year is padded to four digits, so year 25 gives "DOC0025".
    return platform::resolveCaseInsensitive(QDir(programFolder).absolutePath(),
                                            QStringLiteral("DOC%1").arg(year, 4, 10, QLatin1Char('0')));
}

QStringList wordProcessorPrograms(const QString& programFolder)
{
    const platform::IniStore ini(QDir(programFolder).filePath(QStringLiteral("kelvaro.INI")));
    QStringList programs;
    // Entries are trimmed and blank ones are dropped, so a key holding only blanks still leads to
    // the default list.
    for (const QString& p : ini.value(QStringLiteral("Word"), QStringLiteral("Programs")).toStringList())
        if (!p.trimmed().isEmpty())
            programs << p.trimmed();
    if (programs.isEmpty())
        programs = {QStringLiteral("lowriter"), QStringLiteral("libreoffice"), QStringLiteral("soffice")};
    return programs;
}

bool openWithWordProcessor(const QString& programFolder, const QString& document, const StartProgram& start)
{
    // With no `start` given, each program is run through tryOpenWith from the program folder.
    const StartProgram run =
        start ? start : [&programFolder](const QString& program, const QStringList& args) {
            return platform::tryOpenWith(program, args, programFolder);
        };
    const QStringList programs = wordProcessorPrograms(programFolder);
    if (startFirst(programs, document, run))
        return true;
    platform::message(QStringLiteral("ЗАПУСТИТЕ word"), Caption, platform::Icon::Warning);
    // After the prompt, the whole list is tried again from its first program.
    if (startFirst(programs, document, run))
        return true;
    platform::message(
        QStringLiteral("Документ ") + shown(document) +
            QStringLiteral(" не открыт: не открыла его ни одна из программ ") +
            programs.join(QStringLiteral(", ")) +
            QStringLiteral(".|Программы указываются в kelvaro.INI, раздел [Word], ключ Programs."),
        Caption, platform::Icon::Warning);
    return false;
}

bool OpenWordDoc(const QString& programFolder, const QString& tempFolder, const QString& sourceFolder,
                 const QString& fileName, const StartProgram& start)
{
    const QString source = platform::resolveCaseInsensitive(sourceFolder, fileName);
    if (!QFileInfo(source).isFile()) {
        platform::message(QStringLiteral("Не найден документ ") + shown(source), Caption,
                          platform::Icon::Warning);
        return false;
    }
    // The old copy is looked up whatever its case, so a copy that differs only in letter case is
    // removed too. QFile::copy refuses to overwrite an existing file.
    const QString oldCopy = platform::resolveCaseInsensitive(tempFolder, fileName);
    if (QFileInfo::exists(oldCopy) && !QFile::remove(oldCopy)) {
        platform::message(QStringLiteral("Не удалось удалить прежнюю копию документа ") + shown(oldCopy) +
                              QStringLiteral("|Закройте ее в текстовом редакторе."),
                          Caption, platform::Icon::Warning);
        return false;
    }
    // The copy takes the source's own spelling of the name, not the spelling in `fileName`.
    const QString copy = QDir(tempFolder).filePath(QFileInfo(source).fileName());
    if (!QFile::copy(source, copy)) {
        platform::message(QStringLiteral("Не удалось скопировать документ ") + shown(source) +
                              QStringLiteral(" в папку ") + shown(tempFolder),
                          Caption, platform::Icon::Warning);
        return false;
    }
    return openWithWordProcessor(programFolder, copy, start);
}

} // namespace svod
