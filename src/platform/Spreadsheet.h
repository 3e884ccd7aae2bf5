#pragma once
// The spreadsheet session that every table output goes through.
//
// OpenExcelTemplate picks a template workbook (.xlsx) in the program's "XLS" folder, makes a
// working copy of it in the temporary folder of the settings (platform/TempPath.h; "TEMP1"
// of the program folder by default) and returns a session on that copy. The caller pokes
// cell texts to items "R<row>C<column>" and sends the SELECT and BORDER commands; close()
// fills the working copy (the first sheet) and shows it with the desktop's spreadsheet.
//
// Invariants:
//  1. Nothing is written before the template has been found and checked: a missing template,
//     a name that is not a plain file name, an old binary .xls, a damaged workbook or a
//     temporary folder that cannot be written all throw SpreadsheetError from OpenExcelTemplate.
//  2. A poked value is text; the session decides the cell type at close (a number in the
//     spreadsheet form "-12,5" becomes a number cell with the exact digits, anything else a
//     string). An empty text empties the cell. The last poke of a cell wins.
//  3. A session that is dropped without close() removes its working copy.

#include "platform/XlsxWorkbook.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <stdexcept>
#include <unordered_map>
#include <vector>

namespace platform {

class SpreadsheetError : public std::runtime_error
{
public:
    explicit SpreadsheetError(const QString& message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

// What the session reaches outside itself; tests replace both.
struct SpreadsheetHooks
{
    std::function<QDateTime()> now;               // clock of the working-copy name
    std::function<void(const QString&)> showCopy; // opens the filled working copy
};
// Installs hooks (empty members mean the defaults) and returns the ones there before.
SpreadsheetHooks setSpreadsheetHooks(SpreadsheetHooks hooks);

// The template choice by a name stem. `listing` holds the file names of the "XLS" folder in
// listing order. A blank stem leaves `templ` as it is. The stem is compared exactly, letter
// case included; for a template beginning with "pok" the first file "pok"+stem wins and
// none gives "swod.XLS", otherwise the last file stem wins and none keeps `templ`.
QString chooseTemplate(const QStringList& listing, const QString& stem, const QString& templ);

// The working copy's name without extension: <tempFolder>/<day><hhmmss>.
QString workingCopyName(const QString& tempFolder, const QDateTime& now);

// The template file for a template name: a plain file name inside `xlsDir`; a ".xls" name
// finds the ".xlsx" of its stem, letter case ignored. Throws SpreadsheetError.
QString findTemplate(const QString& xlsDir, const QString& name);

class Spreadsheet
{
public:
    Spreadsheet(const QString& templatePath, const QString& copyPath);
    ~Spreadsheet();
    Spreadsheet(const Spreadsheet&) = delete;
    Spreadsheet& operator=(const Spreadsheet&) = delete;

    // Item "R10C2" is row 10, column 2. Throws SpreadsheetError on a malformed item.
    void poke(const QString& item, const QString& value);
    void poke(int row, int column, const QString& value);
    // "[SELECT(\"R9C1:R10C5\")]", "[BORDER(1,1,1,1)]", ...; throws on anything else.
    void execute(const QString& command);
    // Writes the working copy and shows it; returns its path. Throws SpreadsheetError.
    QString close();

    QString templatePath() const { return m_template; }
    QString workingCopy() const { return m_copy; } // with its extension

private:
    struct Poke
    {
        quint32 row;
        quint32 column;
        QString value;
    };
    struct Range
    {
        int top = 1, left = 1, bottom = 1, right = 1;
    };
    struct Border
    {
        Range range;
        std::vector<int> args; // outline, left, right, top, bottom, ...; -1 = omitted
    };

    void select(const QString& arguments);
    void border(const QString& arguments);
    std::unordered_map<std::uint64_t, xlsx::Sides> framedCells() const;
    std::vector<xlsx::Cell> cells();

    QString m_template;
    QString m_copy;
    std::vector<Poke> m_pokes;
    std::vector<Border> m_borders;
    Range m_selection;
    bool m_closed = false;
};

// Opens a session for the template name `templ` (in: "swod.xls"; out: the working copy's
// full path without extension). `stem` may choose a template of its own. The program folder
// is `programDir`, the current folder when empty; `globTemp` is the settings' temporary folder
// (`GLOBTEMP`). Throws SpreadsheetError.
std::unique_ptr<Spreadsheet> OpenExcelTemplate(const QString& stem, QString& templ,
                                               const QString& programDir = QString(),
                                               const QString& globTemp = QString());

} // namespace platform
