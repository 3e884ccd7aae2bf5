/*
 * Loads report data from DBF files into the year's report-data files for one chosen institution.
 * The files of a folder are listed with a year taken from the last four characters of each file's
 * name. readDbfFile reads one file's records of a single form into rows, and lists every record
 * whose form, row number or column value does not parse. DbfImportSession::load walks the marked
 * files. For each one, loadFile checks the year's folder and password, the form dictionary and the
 * edit lock, asks whether to replace an existing report, maps rows to tables through the year's
 * row list, and adds the records in one transaction. The session remembers year answers and
 * replace decisions across files, so each question is asked once per year or per institution, form
 * and year.
 */
#include "exchange/ImportDbf.h"

#include "entry/EditLock.h"
#include "exchange/ConvertFiles.h"
#include "platform/DbfReader.h"
#include "platform/ErrorReporter.h"
#include "platform/Messages.h"
#include "platform/Progress.h"
#include "platform/Table.h"
#include "shell/SelectListTables.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

using namespace platform;

namespace exchange {

namespace {

// Form 14's table 2000 is split into several tables. Years up to 2016 use three tables, later
// years two.
constexpr int FirstSplitTable = 2000;
constexpr int Form14 = 14;
constexpr int LastSmallSplitYear = 2016;

QString blanked(QString text)
{
    // DBF text fields can hold NULs and padding; both become blanks and are trimmed.
    text.replace(QChar(0), QLatin1Char(' '));
    return text.trimmed();
}

// A whole number as the row and form fields hold it ("12", "-3", "12.00"), at most 9 digits.
struct DbfInteger
{
    std::optional<std::int64_t> value;
    QString problem;
};

DbfInteger readDbfInteger(const QString& text)
{
    // Optional sign, leading zeros dropped, at least one digit kept by the last group, and a
    // fraction of zeros only. "0012.00" gives digits "1" and "2", so 12; "000" gives 0; "12.5"
    // does not match.
    static const QRegularExpression plain(QStringLiteral("^([+-]?)0*(\\d*?)(\\d)(?:\\.0*)?$"));
    const QString t = blanked(text);
    // A blank field counts as 0, not as a problem.
    if (t.isEmpty())
        return {std::int64_t(0), {}};
    const QRegularExpressionMatch m = plain.match(t);
    if (!m.hasMatch())
        return {std::nullopt, QStringLiteral("«%1» не целое число").arg(t)};
    const QString digits = m.captured(2) + m.captured(3);
    // Nine digits bound the value well inside int64, and the callers' range checks then decide.
    if (digits.size() > 9)
        return {std::nullopt, QStringLiteral("%1 слишком велико").arg(t)};
    const std::int64_t v = digits.toLongLong();
    return {m.captured(1) == QLatin1String("-") ? -v : v, {}};
}

QString rejectedText(int record, const QString& path, const QString& field, const QString& problem)
{
    // The leading blank and closing semicolon let the entries of a list run on as one text.
    return QStringLiteral(" запись %1 из %2: %3 %4;")
        .arg(record)
        .arg(QDir::toNativeSeparators(path), field, problem);
}

struct Fields
{
    // -1 marks a field the file does not have.
    int forma = -1, numbstr = -1;
    std::array<int, 30> col{};
};

DbfLayout layoutOfFields(const DbfReader& dbf, Fields& f)
{
    f.forma = dbf.fieldIndex(QStringLiteral("FORMA"));
    f.numbstr = dbf.fieldIndex(QStringLiteral("NUMBSTR"));
    int present = 0;
    // Only consecutive columns from COL1 count. A file with COL1..COL27 gives 27, so Columns25,
    // and only COL1..COL25 are read.
    for (int i = 0; i < 30; ++i) {
        f.col[i] = dbf.fieldIndex(QStringLiteral("COL%1").arg(i + 1));
        if (f.col[i] < 0)
            break;
        ++present;
    }
    if (f.forma < 0 || f.numbstr < 0)
        return DbfLayout::Unreadable;
    if (present == 30)
        return DbfLayout::Columns30;
    return present >= 25 ? DbfLayout::Columns25 : DbfLayout::Unreadable;
}

// One record: its form (0 when rejected), its row and values when of the file's form.
bool readRow(const DbfReader& dbf, const Fields& f, int columns, int record, const QString& path,
             DbfContent& c)
{
    // Record numbers in messages count from 1.
    const int number = record + 1;
    const DbfInteger form = readDbfInteger(dbf.text(record, f.forma));
    if (!form.value) {
        c.rejected << rejectedText(number, path, QStringLiteral("код формы"), form.problem);
        return false;
    }
    if (*form.value < 1 || *form.value > 999) {
        c.rejected << rejectedText(number, path, QStringLiteral("код формы"),
                                   QStringLiteral("%1 вне 1..999").arg(*form.value));
        return false;
    }
    // The first record with a valid form fixes the file's form.
    if (c.form == 0)
        c.form = int(*form.value);
    // Records of other forms are skipped without being listed as rejected.
    if (*form.value != c.form)
        return false; // a row of another form: not this file's business
    DbfRow row;
    row.record = number;
    row.form = c.form;
    const DbfInteger r = readDbfInteger(dbf.text(record, f.numbstr));
    // The row number must fit the 16-bit range of UNICODSTR.
    if (!r.value || *r.value < -32768 || *r.value > 32767) {
        c.rejected << rejectedText(number, path, QStringLiteral("номер строки"),
                                   r.value ? QStringLiteral("%1 вне -32768..32767").arg(*r.value)
                                           : r.problem);
        return false;
    }
    row.row = int(*r.value);
    // One bad column rejects the whole record, so a row is never loaded with some of its values.
    for (int i = 0; i < columns; ++i) {
        const DbfNumber v = readDbfNumber(dbf.text(record, f.col[i]));
        if (!v.value) {
            c.rejected << rejectedText(number, path, QStringLiteral("COL%1").arg(i + 1), v.problem);
            return false;
        }
        row.values[i] = *v.value;
    }
    c.rows.push_back(row);
    return true;
}

dict::otchet recordOf(int district, int institution, int table, int row)
{
    dict::otchet OTC;
    OTC.CODREG = district;
    OTC.CODUCH = institution;
    OTC.CODTAB = Decimal(table);
    OTC.UNICODSTR = row;
    return OTC;
}

void copyValues(const DbfRow& row, int from, int count, dict::otchet& OTC)
{
    for (int i = 0; i < count; ++i)
        OTC.DATA[i] = row.values[from + i];
}

// Form 14, table 2000: its columns go into tables 2000, 2010 (up to 2016) and 2020.
std::vector<dict::otchet> splitForm14(const DbfRow& row, int year, int district, int institution)
{
    std::vector<dict::otchet> out;
    dict::otchet first = recordOf(district, institution, 2000, row.row);
    if (year > LastSmallSplitYear) {
        copyValues(row, 0, 18, first);
        out.push_back(first);
    } else {
        copyValues(row, 0, 9, first);
        out.push_back(first);
        dict::otchet second = recordOf(district, institution, 2010, row.row + 1000);
        copyValues(row, 9, 9, second);
        out.push_back(second);
    }
    dict::otchet last = recordOf(district, institution, 2020, row.row + 2000);
    copyValues(row, 18, 12, last); // COL26..COL30 of a 25-column file are 0
    out.push_back(last);
    return out;
}

bool isEmptyRow(const DbfRow& row)
{
    // COL11 and COL21 do not count: a row with values only there is empty.
    for (int i = 0; i < 30; ++i)
        if (i != 10 && i != 20 && !row.values[i].isZero())
            return false;
    return true;
}

// Whether the report file holds any record of the institution; a missing file holds none.
bool holdsReport(const QString& path, int institution)
{
    // The table object is made only to learn its file's path, so a missing file is told apart
    // before it is opened for reading.
    Table<dict::otchet> probe(path);
    if (!QFileInfo::exists(probe.path()))
        return false;
    ReadingTable<dict::otchet> T(path);
    dict::otchet OTC;
    OTC.CODUCH = institution;
    // -32768 is the lowest row number readRow admits. The key starts before any of the
    // institution's rows, and the first record read at or after it shows whether one exists.
    OTC.UNICODSTR = -32768;
    T.t.setKeyFrom(dict::otchet::KEYCODUCH, OTC);
    return T.t.next(OTC) && OTC.CODUCH == institution;
}

void removeReport(Table<dict::otchet>& T, int institution)
{
    dict::otchet OTC;
    OTC.CODUCH = institution;
    OTC.UNICODSTR = -32768;
    T.setKeyFrom(dict::otchet::KEYCODUCH, OTC);
    // Uses the same start key as holdsReport and removes records until another institution begins.
    // It runs inside the caller's transaction.
    while (T.next(OTC) && OTC.CODUCH == institution)
        T.remove();
}

bool isRefusal(const FileError& e)
{
    // These two errors refuse only the row at hand and are counted. Any other file error ends the
    // file's load.
    return e.code() == FileErrorCode::DuplicateKey || e.code() == FileErrorCode::ValueOutOfRange;
}

// The rows of one file as report records, each row's records together; rows missing from
// the form's row list are listed instead.
std::vector<std::vector<dict::otchet>> recordsOfFile(const DbfContent& c, const DbfFileEntry& entry,
                                                     const YearFiles& Y, const DbfTarget& target,
                                                     QStringList& notLoaded)
{
    ReadingTable<dict::stroka> S(Y.PATHSTROKA);
    std::vector<std::vector<dict::otchet>> rows;
    for (const DbfRow& row : c.rows) {
        dict::stroka STR;
        STR.CODFORM = Decimal(row.form);
        STR.UNICOD = row.row;
        // The form's row list gives each row code its table. A code missing from the list is
        // listed as " код N из path;" and its row is left out.
        if (!S.t.get(dict::stroka::KEYUNICOD, STR)) {
            notLoaded
                << QStringLiteral(" код %1 из %2;").arg(row.row).arg(QDir::toNativeSeparators(entry.path));
            continue;
        }
        std::vector<dict::otchet> recs = otchetRecordsOf(
            row, c.layout, entry.year, int(STR.CODTABL.toScaled(0)), target.district, target.institution);
        // Empty rows give no records and are dropped without a message.
        if (!recs.empty())
            rows.push_back(std::move(recs));
    }
    return rows;
}

// Adds one row's records together: all of them, or none.
bool addRow(Table<dict::otchet>& T, const std::vector<dict::otchet>& recs)
{
    // A single record needs no inner transaction: either the add succeeds or it does not.
    if (recs.size() == 1) {
        try {
            T.add(recs.front());
        } catch (const FileError& e) {
            if (!isRefusal(e))
                throw;
            return false;
        }
        return true;
    }
    // A split row's records go in under an inner transaction, and commit is reached only when
    // every add succeeded.
    Transaction row(T);
    try {
        for (const dict::otchet& r : recs)
            T.add(r);
    } catch (const FileError& e) {
        if (!isRefusal(e))
            throw;
        return false;
    }
    row.commit();
    return true;
}

} // namespace

int columnsOf(DbfLayout layout)
{
    switch (layout) {
    case DbfLayout::Columns30:
        return 30;
    case DbfLayout::Columns25:
        return 25;
    case DbfLayout::Unreadable:
        break;
    }
    // An unreadable layout has no columns.
    return 0;
}

QStringList dbfFolderList(const QString& programFolder, const QString& s1, const QString& s2)
{
    QStringList list;
    // Blank settings folders are skipped. The program's "import" and "temp1" folders are always
    // offered, with a final separator, in native form.
    for (const QString& s : {s1, s2})
        if (!s.trimmed().isEmpty())
            list << s.trimmed();
    const QDir dir(programFolder);
    list << QDir::toNativeSeparators(dir.filePath(QStringLiteral("import")) + QLatin1Char('/'));
    list << QDir::toNativeSeparators(dir.filePath(QStringLiteral("temp1")) + QLatin1Char('/'));
    return list;
}

QString dbfFolderPath(const QString& programFolder, const QString& typed)
{
    QString p = typed.trimmed();
    // A typed path may use "\". A relative one is taken inside the program folder, so "import\" in
    // "/opt/k" gives "/opt/k/import/".
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (p.isEmpty())
        return {};
    p = QDir(programFolder).filePath(p);
    if (!p.endsWith(QLatin1Char('/')))
        p += QLatin1Char('/');
    return p;
}

int yearOfDbfName(const QString& name, int workingYear)
{
    // The stem ends at the first dot. "f14_2015.dbf" gives 2015; "f14.dbf" has a stem too short,
    // and "otchet.dbf" ends in letters, so both get the working year.
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    const QString stem = dot < 0 ? name : name.left(dot);
    if (stem.size() < 4)
        return workingYear;
    const QString four = stem.right(4);
    for (QChar c : four)
        if (!c.isDigit() || c.unicode() > 0x7F)
            return workingYear;
    return four.toInt();
}

std::vector<DbfFileEntry> scanDbfFiles(const QString& folder, int workingYear)
{
    std::vector<DbfFileEntry> list;
    const QDir dir(folder);
    // Files only, sorted by name, so the list and the load follow the names' order.
    const QStringList names = dir.entryList({QStringLiteral("*.dbf")}, QDir::Files, QDir::Name);
    for (const QString& n : names) {
        DbfFileEntry e;
        e.name = n;
        e.year = yearOfDbfName(n, workingYear);
        e.path = dir.filePath(n);
        list.push_back(e);
    }
    return list;
}

DbfNumber readDbfNumber(const QString& text)
{
    static const QRegularExpression plain(QStringLiteral("^([+-]?)(\\d*)(?:\\.(\\d*))?$"));
    const QString t = blanked(text);
    if (t.isEmpty())
        return {Decimal(), {}};
    const QRegularExpressionMatch m = plain.match(t);
    // The number needs at least one digit before or after the point, so "." and "-" are refused.
    if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty()))
        return {std::nullopt, QStringLiteral("«%1» не число").arg(t)};
    QString whole = m.captured(2);
    while (whole.size() > 1 && whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    // More than 13 whole digits cannot fit 15 digits with 2 decimals.
    if (whole.size() > 13)
        return {std::nullopt, QStringLiteral("%1 не умещается в поле").arg(t)};
    // Padding with zeros always gives a third fraction digit to round on. "-1.235" gives 123
    // hundredths, raised to 124 by the "5", so -1.24; ".5" gives 50; "7." gives 700.
    const QString fraction = m.captured(3) + QStringLiteral("000");
    std::int64_t hundredths = whole.toLongLong() * 100 + fraction.left(2).toLongLong();
    // Only the third written digit decides the rounding, so "0.0049" becomes 0.00.
    if (fraction.at(2) >= QLatin1Char('5'))
        ++hundredths; // half away from zero, on the digits as written
    const Decimal v = Decimal::fromScaled(m.captured(1) == QLatin1String("-") ? -hundredths : hundredths, 2);
    if (!v.fits(15, 2))
        return {std::nullopt, QStringLiteral("%1 не умещается в поле").arg(t)};
    return {v, {}};
}

DbfContent readDbfFile(const QString& path)
{
    DbfContent c;
    DbfReader dbf;
    try {
        dbf.open(path, QStringLiteral("import1"));
        Fields f;
        c.layout = layoutOfFields(dbf, f);
        if (c.layout == DbfLayout::Unreadable) {
            c.problem = QStringLiteral("в файле нет полей FORMA, NUMBSTR и COL1 .. COL25");
            // Without FORMA, NUMBSTR or at least COL1..COL25, no record is read.
            return c;
        }
        c.records = dbf.recordCount();
        const int columns = columnsOf(c.layout);
        for (int r = 0; r < c.records; ++r)
            if (!dbf.isDeleted(r))
                readRow(dbf, f, columns, r, path, c);
    } catch (const FileError& e) {
        // A read error drops everything read so far, and only the error's message remains as the
        // problem.
        c = DbfContent();
        c.problem = e.message();
    }
    return c;
}

std::vector<dict::otchet> otchetRecordsOf(const DbfRow& row, DbfLayout layout, int year, int table,
                                          int district, int institution)
{
    const bool split = row.form == Form14 && table == FirstSplitTable;
    // A 30-column form 14 row of table 2000 is split even when empty, so its three tables always
    // get their rows. A 25-column one is split only when not empty.
    if (split && layout == DbfLayout::Columns30)
        return splitForm14(row, year, district, institution);
    if (isEmptyRow(row))
        return {};
    if (split)
        return splitForm14(row, year, district, institution);
    dict::otchet OTC = recordOf(district, institution, table, row.row);
    copyValues(row, 0, columnsOf(layout), OTC);
    return {OTC};
}

QString dbfInstitutionText(int institution, const QString& districtName, const QString& institutionName)
{
    // Code, one blank, district name, one blank, institution name, without any cut.
    return QString::number(institution) + QLatin1Char(' ') + districtName + QLatin1Char(' ') +
           institutionName;
}

QString dbfReplaceQuestion(int form, int year, const DbfTarget& target)
{
    return QStringLiteral("Oтчет по форме %1 ИЗ ЛПУ %2/%3)|за %4год уже введен( либо часть отчета).|"
                          "Удалить старый отчет?")
        .arg(form)
        .arg(shell::cutRight(target.districtName), target.institutionText.left(50))
        .arg(year);
}

DbfImportSession::DbfImportSession(const dict::Settings& settings, YearCheck yearAllowed)
    : m_settings(settings), m_yearAllowed(std::move(yearAllowed)),
      m_years(scanYearFolders(settings.programFolder).years)
{
}

DbfLoadResult DbfImportSession::load(std::vector<DbfFileEntry>& files, const DbfTarget& target,
                                     Progress* progress)
{
    DbfLoadResult result;
    // Without a chosen institution nothing is loaded and the result is marked refused.
    if (target.institution == 0) {
        message(QStringLiteral("Не выбрано учреждение"));
        result.refused = true;
        return result;
    }
    const auto marked =
        std::count_if(files.begin(), files.end(), [](const DbfFileEntry& e) { return e.mark; });
    // Progress counts marked files only; each one steps once, whether it loaded or not.
    if (progress)
        progress->setTotal(marked);
    for (DbfFileEntry& e : files) {
        if (!e.mark)
            continue;
        if (progress)
            progress->setText(e.name);
        loadFile(e, target, result);
        if (progress)
            progress->step();
    }
    return result;
}

bool DbfImportSession::yearUsable(int year, const QString& fileName)
{
    // A missing year folder is told for each file of that year, because this answer is not cached.
    if (!m_years.contains(year)) {
        message(QStringLiteral("Файл %1 не загружен: нет папки %2 года").arg(fileName).arg(year));
        return false;
    }
    // The password answer is kept per year, so it is asked, and its refusal told, only once.
    const auto known = m_yearAnswers.find(year);
    if (known != m_yearAnswers.end())
        return known->second;
    // Without a check, every year with a folder is allowed.
    const bool allowed = !m_yearAllowed || m_yearAllowed(year);
    m_yearAnswers[year] = allowed;
    if (!allowed)
        message(QStringLiteral("Отчеты за %1 год закрыты паролем: файлы этого года не загружены").arg(year));
    return allowed;
}

std::optional<DbfImportSession::Decision> DbfImportSession::decide(const ReportKey& key, const YearFiles& Y,
                                                                   const DbfTarget& target)
{
    const auto known = m_decisions.find(key);
    if (known != m_decisions.end())
        return known->second;
    const auto [institution, form, year] = key;
    Decision d = Decision::Add;
    // Only an existing report of the institution in this form's file raises the question. The
    // buttons are "&Нет|&Да", so 2 means "yes".
    if (holdsReport(Y.PATHOTCHET, institution))
        d = message(dbfReplaceQuestion(form, year, target), {}, Icon::Question, QStringLiteral("&Нет|&Да")) ==
                    2
                ? Decision::ReplacePending
                : Decision::Skip;
    m_decisions[key] = d;
    return d;
}

void DbfImportSession::loadFile(DbfFileEntry& entry, const DbfTarget& target, DbfLoadResult& result)
{
    // Counters are reset first, so a file that stops early shows nothing loaded.
    entry.imp1or3 = 0;
    entry.loaded = 0;
    const DbfContent c = readDbfFile(entry.path);
    if (c.layout == DbfLayout::Unreadable) {
        message(entry.name + QStringLiteral(" не читается |") + c.problem);
        return;
    }
    // Form 0 means that no record had a valid form; the rejected list tells why.
    if (c.form == 0) {
        result.notLoaded << c.rejected; // why nothing of it could be read
        message(entry.name + QStringLiteral(" пустой "));
        return;
    }
    entry.form = c.form;
    if (!yearUsable(entry.year, entry.name))
        return;
    // The year files of this form, so the report file and row list are the form's own.
    const YearFiles Y = SetYearFileNames(m_settings.programFolder, entry.year, c.form);
    try {
        ReadingTable<dict::forma> F(Y.PATHFORMA);
        dict::forma FOR;
        FOR.UNICOD = Decimal(c.form);
        if (!F.t.get(dict::forma::KEYUNICOD, FOR)) {
            message(QStringLiteral("В справочнике нет формы %1").arg(c.form));
            return;
        }
        entry.formName = shell::cutRight(FOR.NAME);
    } catch (const FileError& e) {
        reportFileError(e);
        return;
    }
    // The lock lives until loadFile returns and covers the question, the removal and the adds.
    entry::EditLock lock(m_settings.programFolder);
    if (!entry::lockReport(lock, entry.year, target.institution, c.form))
        return;
    try {
        const ReportKey key{target.institution, c.form, entry.year};
        const std::optional<Decision> d = decide(key, Y, target);
        if (!d || *d == Decision::Skip)
            return;
        // The rows of a file that is loaded: a file left out is told by its own message.
        result.notLoaded << c.rejected;
        const auto rows = recordsOfFile(c, entry, Y, target, result.notLoaded);
        int loaded = 0, errors = 0;
        {
            Table<dict::otchet> T(Y.PATHOTCHET);
            const Opened open(T, Access::Write);
            Transaction tx(T);
            // Removal and adds share one transaction. An error other than a refusal leaves before
            // commit, and the report is reported by the catch.
            if (*d == Decision::ReplacePending)
                removeReport(T, target.institution);
            for (const auto& recs : rows)
                ++(addRow(T, recs) ? loaded : errors);
            tx.commit();
        }
        // After a replacement, another file for the same institution, form and year adds to the
        // new report instead of deleting this file's rows again.
        m_decisions[key] = Decision::Add;
        entry.loaded = loaded;
        // Records the file's layout by its enum number.
        entry.imp1or3 = int(c.layout);
        result.loaded += loaded;
        result.errors += errors;
    } catch (const FileError& e) {
        reportFileError(e);
    }
}

} // namespace exchange
