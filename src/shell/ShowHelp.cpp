/*
 * Reads help.TXT into sections by fixed columns, picks the row the window opens on, and turns a
 * section's picture name into a file inside the program folder. The name is resolved one path
 * component at a time, each matched without regard to case, and names that could leave the folder
 * are rejected.
 */
#include "shell/ShowHelp.h"

#include "platform/FileError.h"
#include "platform/Table.h"
#include "platform/TxtFile.h"

#include <QDir>
#include <QFileInfo>

namespace shell {

namespace {

constexpr int PictureColumns = 20;
constexpr int TitleColumns = 100;

// Rejects empty parts (from "a//b" or a trailing slash), "." and "..", and any part with ':' such
// as a drive prefix.
bool isPlainComponent(const QString& part)
{
    return !part.isEmpty() && part != QLatin1String(".") && part != QLatin1String("..") &&
           !part.contains(QLatin1Char(':'));
}

} // namespace

HelpSection parseHelpLine(const QString& line)
{
    HelpSection s;
    // left(20) covers columns 1-20 and mid(20, 100) covers columns 21-120; a line shorter than 21
    // characters gives an empty title.
    s.picture = line.left(PictureColumns).trimmed();
    s.title = line.mid(PictureColumns, TitleColumns).trimmed().left(HelpTitleLength);
    return s;
}

std::vector<HelpSection> readHelpSections(const QString& programFolder)
{
    const QString path = platform::resolveCaseInsensitive(programFolder, QStringLiteral("help.TXT"));
    if (!QFileInfo(path).isFile())
        return {};
    std::vector<HelpSection> sections;
    for (const QString& line : platform::readLines(path))
        sections.push_back(parseHelpLine(line));
    return sections;
}

int helpStartRow(int count, int section, int firstSwitch)
{
    // For example, firstSwitch 2 and section 3 give row 2; with only 2 lines that row is out of
    // range and the result is -1. With firstSwitch 1 and no lines it is also -1.
    const int row = firstSwitch == 1 ? 0 : section - 1;
    return row >= 0 && row < count ? row : -1;
}

QString helpPicturePath(const QString& programFolder, const QString& picture)
{
    QString name = picture.trimmed();
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // After the backslash swap, "\pic.bmp" starts with '/' and is refused as a root path.
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')))
        return {};
    const QStringList parts = name.split(QLatin1Char('/'));
    QString path = programFolder;
    for (const QString& part : parts) {
        if (!isPlainComponent(part))
            return {};
        // Each part is looked up inside the path resolved so far, so letter case may differ at
        // every level.
        path = platform::resolveCaseInsensitive(path, part);
    }
    return QFileInfo(path).isFile() ? path : QString();
}

} // namespace shell
