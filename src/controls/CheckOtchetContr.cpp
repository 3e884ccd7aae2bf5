/*
 * Runs the intra-form controls over many reports and turns what they find into the window's order,
 * a text file and a printout. For each marked form, runBatchControls builds a FormRun whose engine
 * holds that form's rules and tables. checkReportFile then reads the year's report-data file by
 * institution, district or region key, or checkExchangeFile reads the form's exchange file once.
 * Both feed RowSums, which sums records by row id, and hand the sorted rows to FormRun::check,
 * which appends errors to the shared CheckRun. Progress is polled for cancellation before each
 * form and each subject, and stepped after a subject.
 */
#include "controls/CheckOtchetContr.h"

#include "controls/CheckContrReading.h"
#include "controls/ControlFiles.h"
#include "controls/ControlOtchet.h"
#include "data/Exchange.h"
#include "data/Installation.h"
#include "platform/ErrorReporter.h"
#include "platform/PrintPager.h"
#include "platform/TableBulkRead.h"
#include "platform/TxtFile.h"
#include "shell/SelectBoln.h"
#include "shell/SelectListTables.h"

#include <QDir>
#include <algorithm>
#include <limits>

using platform::Decimal;
using platform::FileError;
using platform::FileErrorCode;

namespace controls::batch {

namespace {

// A row id r lives in slot r - LowestRow, so -32768 goes to slot 0 and 32767 to slot 65535.
constexpr int RowIds = 65536; // every SHORT row id
constexpr int LowestRow = std::numeric_limits<short>::min();

// The rows a pass hands over, summed by row id.
std::vector<QSUM> sumsOf(platform::Table<dict::otchet>& otchet, int key,
                         const std::vector<platform::KeyPart>* equal)
{
    // Column 0 is the row id, column 1 the table code and columns 2 to 31 the thirty values. With
    // `equal` only the records matching that key prefix are visited; with nullptr every record of
    // the file is.
    RowSums sums;
    platform::BulkRead read(otchet, key, {"UNICODSTR", "CODTAB", "DATA"});
    const auto add = [&](const platform::BulkRow& row) {
        // The row gives one decimal at a time; the array gathers all thirty for RowSums::add,
        // which takes a pointer and a count.
        Decimal values[30];
        for (int k = 0; k < 30; ++k)
            values[k] = row.decimal(2 + k);
        sums.add(row.integer(0), row.decimal(1), values, 30);
    };
    if (equal)
        read.equal(*equal, add);
    else
        read.all(add);
    return sums.take();
}

} // namespace

// ---- sums --------------------------------------------------------------------------------

RowSums::RowSums() : m_index(RowIds, 0) {}

// m_index holds a position plus one, so 0 means the row has no entry yet. The first record of a
// row creates its QSUM with that record's table code and records the slot in m_filled. Later
// records of the same row only add their values, and their table codes are ignored. For example,
// row 5 with table 1 and then row 5 with table 2 give one entry with table 1 and the summed
// values.
void RowSums::add(int row, Decimal table, const Decimal* values, int count)
{
    const int slot = row - LowestRow;
    // This exception is not one of the two that runBatchControls catches per form, so it ends the
    // whole run.
    if (slot < 0 || slot >= RowIds)
        throw std::out_of_range("row id out of range");
    int& at = m_index[size_t(slot)];
    if (at == 0) {
        QSUM q;
        q.UNSTR = row;
        q.CODTAB = table;
        m_rows.push_back(q);
        m_filled.push_back(slot);
        at = int(m_rows.size());
    }
    QSUM& q = m_rows[size_t(at - 1)];
    for (int i = 0; i < std::min(count, 30); ++i)
        q.DATA[i] += values[i];
}

bool RowSums::has(int row) const
{
    const int slot = row - LowestRow;
    // The bounds test makes an id outside the short range answer false instead of throwing, as add
    // does.
    return slot >= 0 && slot < RowIds && m_index[size_t(slot)] != 0;
}

std::vector<QSUM> RowSums::take()
{
    // Each row id has one entry, so sorting by UNSTR gives row-id order. The move and the clear
    // leave the sums empty and ready for the next report.
    std::vector<QSUM> rows = std::move(m_rows);
    clear();
    std::sort(rows.begin(), rows.end(), [](const QSUM& a, const QSUM& b) { return a.UNSTR < b.UNSTR; });
    return rows;
}

void RowSums::clear()
{
    // Only the slots actually used are reset, so emptying costs as much as the rows added, not all
    // 65536 slots.
    for (int slot : m_filled)
        m_index[size_t(slot)] = 0;
    m_filled.clear();
    m_rows.clear();
}

std::vector<QSUM> institutionSums(platform::Table<dict::otchet>& otchet, int institution)
{
    // The institution code is the single key part, matched on KEYCODUCH.
    const std::vector<platform::KeyPart> key{institution};
    return sumsOf(otchet, dict::otchet::KEYCODUCH, &key);
}

std::vector<QSUM> districtSums(platform::Table<dict::otchet>& otchet, int district)
{
    const std::vector<platform::KeyPart> key{district};
    return sumsOf(otchet, dict::otchet::KEYCODREG, &key);
}

std::vector<QSUM> regionSums(platform::Table<dict::otchet>& otchet)
{
    // With no key part, every record of the file is summed, whatever its institution or district.
    return sumsOf(otchet, dict::otchet::KEYCODSTR, nullptr);
}

// ---- the forms list ----------------------------------------------------------------------

std::vector<QF> readCheckForms(const QString& programFolder, const YearFiles& files)
{
    // forma and Form1 are opened in turn. The braces close forma before Form1 is opened.
    std::vector<QF> forms;
    {
        platform::Table<dict::forma> forma(files.PATHFORMA);
        platform::Opened open(forma, platform::Access::Read);
        forma.set();
        dict::forma FOR;
        while (forma.next(FOR))
            if (FOR.UNICOD <= Decimal(LastForm))
                forms.push_back({FOR.UNICOD, 0, FOR.NAME, {}});
    }
    // A stable sort keeps forms with equal codes in their file order.
    std::stable_sort(forms.begin(), forms.end(), [](const QF& a, const QF& b) { return a.COD < b.COD; });

    platform::Table<dict::Form1> form1(shell::installationTable(programFolder, "Form1"));
    try {
        platform::Opened open(form1, platform::Access::Read);
        // The loop walks backwards, so an erase moves only entries that have already been visited.
        for (auto i = forms.size(); i-- > 0;) {
            dict::Form1 FOR1;
            FOR1.UNICOD = forms[i].COD;
            // A form is removed only when Form1 has a record for its code with VKL 1. A form
            // without a record stays.
            if (form1.get(dict::Form1::KEYUNICOD, FOR1) && FOR1.VKL == 1)
                forms.erase(forms.begin() + qsizetype(i));
        }
    } catch (const FileError& e) {
        // An installation without the switch has every form on.
        if (e.code() != FileErrorCode::FileNotFound)
            platform::reportFileError(e);
    }
    // After a Form1 error other than FileNotFound is reported, the list is still returned without
    // any form removed by that failed read.
    return forms;
}

dict::FormTables readCheckTables(const YearFiles& files, Decimal form)
{
    platform::Table<dict::tabl> tabl(files.PATHTABL);
    platform::Opened open(tabl, platform::Access::Read);
    dict::tabl TAB;
    TAB.CODFORM = form;
    // The scan starts at this form with a table code of -99999 on key TAB1. The loop ends at the
    // first record of another form.
    TAB.CODTABL = Decimal::fromInt(-99999);
    tabl.setKeyFrom(dict::tabl::TAB1, TAB);
    dict::FormTables tables;
    while (tabl.next(TAB) && TAB.CODFORM == form) {
        dict::QST q;
        q.CODTABL = TAB.CODTABL;
        q.NAME = TAB.NAME;
        q.SM = toInt(TAB.SM);
        q.A = toInt(TAB.A);
        q.TYPE = TAB.TYPE;
        // Only the first 15 characters of NAMEL are kept.
        q.XLS = TAB.NAMEL.left(15);
        tables.push_back(q);
    }
    std::stable_sort(tables.begin(), tables.end(),
                     [](const dict::QST& a, const dict::QST& b) { return a.CODTABL < b.CODTABL; });
    return tables;
}

// ---- a run -------------------------------------------------------------------------------

namespace {

// Tells ControlOtchet which QS1 members receive the code, the text, the deviation and the form,
// and the length limits for the text and the code.
const ErrorQueueFields<QS1> QueueFields{&QS1::COD,  &QS1::S,       TextLength,
                                        &QS1::OTKL, &QS1::CODFORM, CodeLength};

// One form's run: its engine, and the errors it adds for one report after another.
class FormRun
{
public:
    // Reading the rules and the tables can throw platform::FileError; runBatchControls catches it
    // per form. m_form is a reference into request.forms, which outlives the FormRun.
    FormRun(const QF& form, const YearFiles& files, CheckRun& run, platform::Progress& progress,
            platform::Diagnostics& diagnostics)
        : m_form(form), m_run(run), m_progress(progress), m_diagnostics(diagnostics),
          m_engine(ControlPlan(form.COD, readControlRules(ControlFiles::of(files), form.COD),
                               readCheckTables(files, form.COD)))
    {
    }

    // Checks one report; the errors it adds are given the subject, when there is one.
    void check(const std::vector<QSUM>& rows, const QU* subject, bool districtOnly = false)
    {
        // An empty report adds no errors. The callers still call done(), so the progress keeps its
        // count.
        if (rows.empty())
            return;
        ReportView view;
        for (const QSUM& q : rows)
            view.add(q.UNSTR, q.CODTAB, q.DATA, 30);
        // `first` marks where this report's errors begin, so only those errors are given the
        // subject.
        const size_t first = m_run.errors.size();
        int count = 0;
        ControlOtchet(m_engine, view, m_run.errors, QueueFields, count, m_diagnostics);
        if (!subject)
            return;
        for (size_t i = first; i < m_run.errors.size(); ++i) {
            QS1& e = m_run.errors[i];
            // An error that already carries an institution code above 0 keeps its code and name.
            if (e.CODUCH > 0)
                continue;
            // In the district slice, the district's code goes into CODUCH and CODREG stays as the
            // engine left it. For example, subject {0, 12, name} gives CODUCH 12. Otherwise CODUCH
            // gets the institution and CODREG its district.
            e.CODUCH = districtOnly ? subject->CODREG : subject->CODUCH;
            e.UCH = subject->NAME.left(NameLength);
            if (!districtOnly)
                e.CODREG = subject->CODREG;
        }
    }

    // The next subject; false when the user asked to stop.
    bool next(int number)
    {
        // Setting run.cancelled is what stops the subject loops and the form loop in
        // runBatchControls.
        if (m_progress.cancelRequested()) {
            m_run.cancelled = true;
            return false;
        }
        m_progress.setText(QString::number(number));
        return true;
    }
    // One step per subject, matching the units counted by unitsOf.
    void done() { m_progress.step(); }
    const QF& form() const { return m_form; }

private:
    const QF& m_form;
    CheckRun& m_run;
    platform::Progress& m_progress;
    platform::Diagnostics& m_diagnostics;
    ControlEngine m_engine;
};

QString formText(const QF& form)
{
    return QStringLiteral("Форма ") + form.COD.toPlain();
}

void checkReportFile(FormRun& f, const YearFiles& files, const CheckRequest& request, CheckRun& run)
{
    // ReadIfPresent turns a missing file into a note rather than an error. The form's progress is
    // then not stepped.
    platform::Table<dict::otchet> otchet(files.otchetPath(toInt(f.form().COD)));
    platform::Opened open(otchet, platform::Access::ReadIfPresent);
    if (!open) {
        run.notes << formText(f.form()) + QStringLiteral(": отчетов нет (нет файла ") + otchet.path() +
                         QStringLiteral(")");
        return;
    }
    platform::Snapshot one(otchet); // every report of the run from one state of the file
    switch (request.mode) {
    // In the single-report modes done() runs even after a cancel; runBatchControls then stops on
    // run.cancelled.
    case OneInstitution:
        if (f.next(request.chosen.CODUCH))
            f.check(institutionSums(otchet, request.chosen.CODUCH), nullptr);
        f.done();
        break;
    case OneDistrict:
        if (f.next(request.chosen.CODREG))
            f.check(districtSums(otchet, request.chosen.CODREG), nullptr);
        f.done();
        break;
    case WholeRegion:
        if (f.next(0))
            f.check(regionSums(otchet), nullptr);
        f.done();
        break;
    case DistrictSlice:
        for (const QU& d : request.subjects) {
            // In the slice modes a cancel returns at once, before stepping.
            if (!f.next(d.CODREG))
                return;
            f.check(districtSums(otchet, d.CODREG), &d, true);
            f.done();
        }
        break;
    // Covers InstitutionSlice and any other mode value: each institution of request.subjects is
    // checked by itself.
    default:
        for (const QU& u : request.subjects) {
            if (!f.next(u.CODUCH))
                return;
            f.check(institutionSums(otchet, u.CODUCH), &u);
            f.done();
        }
    }
}

// The reports of one exchange file as the import will write them, the file read once. A plain
// load keeps the first record of an institution's row that the file repeats; a consolidated
// one sums them all.
void checkExchangeFile(FormRun& f, const CheckRequest& request)
{
    platform::Table<dict::Otchet2> file(f.form().PATH);
    // The import's earlier check of the same PATH is reused; with none, a default verdict is
    // passed.
    const auto known = request.verdicts.find(f.form().PATH);
    platform::ForeignVerdict verdict =
        known == request.verdicts.end() ? platform::ForeignVerdict{} : known->second;
    file.setForeignVerdict(&verdict);
    platform::Opened open(file, platform::Access::Foreign);
    // Column 0 is the district, 1 the institution, 2 the row id, 3 the table code and 4 to 33 the
    // values.
    platform::BulkRead read(file, -1, {"CODREG", "CODUCH", "UNICODSTR", "CODTAB", "DATA"});
    const auto rowOf = [](const platform::BulkRow& row) {
        QSUM q;
        q.UNSTR = row.integer(2);
        q.CODTAB = row.decimal(3);
        for (int k = 0; k < 30; ++k)
            q.DATA[k] = row.decimal(4 + k);
        return q;
    };
    RowSums sums;
    // Target and Sum make one report for request.target. Sum adds every record of the file. Target
    // adds only the target's records, and only the first record of each row id, so a repeated row
    // 10 keeps its first values.
    if (request.fileReports != FileReports::EveryInstitution) {
        const bool all = request.fileReports == FileReports::Sum;
        read.all([&](const platform::BulkRow& row) {
            if (all || (row.integer(1) == request.target.CODUCH && !sums.has(row.integer(2)))) {
                const QSUM q = rowOf(row);
                sums.add(q.UNSTR, q.CODTAB, q.DATA, 30);
            }
        });
        // One progress unit for the single report, as unitsOf counts for exchange files.
        if (f.next(request.target.CODUCH))
            f.check(sums.take(), &request.target);
        f.done();
        return;
    }
    // Each institution's rows, grouped: the file keeps no order of institutions. The rows are
    // kept as they come and summed one institution at a time, so the memory is that of the file.
    std::map<int, std::pair<int, std::vector<QSUM>>> byInstitution; // code -> (district, rows)
    read.all([&](const platform::BulkRow& row) {
        const int code = row.integer(1);
        // Records of institution 0 are left out. An institution's district is taken from its first
        // record.
        if (code == 0)
            return;
        auto [at, added] = byInstitution.try_emplace(code);
        if (added)
            at->second.first = row.integer(0);
        at->second.second.push_back(rowOf(row));
    });
    // std::map visits institutions in ascending code order. Each institution keeps only the first
    // record of each row id, as a plain load does.
    for (auto& [code, entry] : byInstitution) {
        if (!f.next(code))
            return;
        for (const QSUM& q : entry.second)
            if (!sums.has(q.UNSTR))
                sums.add(q.UNSTR, q.CODTAB, q.DATA, 30);
        // Swapping with an empty vector releases the institution's stored rows once they are
        // summed.
        std::vector<QSUM>().swap(entry.second);
        const auto name = request.names.find(code);
        // An institution missing from request.names gets an empty name.
        const QU u{code, entry.first, name == request.names.end() ? QString() : name->second};
        f.check(sums.take(), &u);
        f.done();
    }
}

std::int64_t unitsOf(const CheckRequest& request)
{
    // The progress units per form: one for the single-report modes and for exchange files,
    // otherwise one per subject. For example, 3 marked forms and 40 institutions in mode 2 give a
    // total of 120.
    if (request.exchangeFiles || request.mode == OneInstitution || request.mode == OneDistrict ||
        request.mode == WholeRegion)
        return 1;
    return std::int64_t(request.subjects.size());
}

} // namespace

CheckRun runBatchControls(const YearFiles& files, const CheckRequest& request, platform::Progress& progress,
                          platform::Diagnostics& diagnostics)
{
    CheckRun run;
    // Only forms with a nonzero MARK run. The stable sort puts them in code order and keeps equal
    // codes in request order.
    std::vector<const QF*> marked;
    for (const QF& f : request.forms)
        if (f.MARK != 0)
            marked.push_back(&f);
    std::stable_sort(marked.begin(), marked.end(), [](const QF* a, const QF* b) { return a->COD < b->COD; });
    progress.setTotal(std::int64_t(marked.size()) * unitsOf(request));
    for (const QF* form : marked) {
        if (progress.cancelRequested()) {
            run.cancelled = true;
            break;
        }
        // A file or overflow failure is recorded in run.unreadable and the next form still runs,
        // so one bad file does not hide the others.
        try {
            FormRun f(*form, files, run, progress, diagnostics);
            if (request.exchangeFiles)
                checkExchangeFile(f, request);
            else
                checkReportFile(f, files, request, run);
        } catch (const FileError& e) {
            // For an exchange file the message names its PATH and the error number; otherwise it
            // names "Форма" and the code.
            const QString where =
                request.exchangeFiles
                    ? QString(form->PATH + QStringLiteral(" Otchet2-err ") + QString::number(e.number()))
                    : formText(*form);
            run.unreadable << where + QStringLiteral(": ") + e.message();
        } catch (const platform::DecimalOverflow&) {
            run.unreadable << formText(*form) + QStringLiteral(": сумма значений не помещается в число");
        }
        // A cancel inside a form stops the remaining forms as well.
        if (run.cancelled)
            break;
    }
    return run;
}

// ---- the result --------------------------------------------------------------------------

QString districtDisplayName(int code, const QString& name)
{
    const QString plain = shell::cutRight(name);
    // For example, code 5 with "Ленинский" gives "Ленинский р-н", code 150 gives "г. Ленинский",
    // and code 250 the name alone.
    if (code < 100)
        return plain + QStringLiteral(" р-н");
    if (code < 200)
        return QStringLiteral("г. ") + plain;
    return plain;
}

void arrangeErrors(std::vector<QS1>& errors, bool withDistrict, const std::map<int, QString>& districts)
{
    // The sort runs before any district prefix is added, so the order is by institution name
    // alone. The stable sort keeps the found order among equal names.
    std::stable_sort(errors.begin(), errors.end(), [](const QS1& a, const QS1& b) { return a.UCH < b.UCH; });
    if (!withDistrict)
        return;
    for (QS1& e : errors) {
        const auto d = districts.find(e.CODREG);
        // A district missing from `districts` leaves an empty prefix, so the name starts with a
        // blank. The result is cut to 50 characters.
        const QString name = d == districts.end() ? QString() : shell::cutRight(d->second);
        e.UCH = QString(name + QLatin1Char(' ') + e.UCH).left(NameLength);
    }
}

QStringList controlTextLines(const std::vector<QS1>& errors, int year, const QString& district,
                             const QString& institution)
{
    // The rule is 110 dashes. It is drawn under the heading and after each error.
    const QString rule(110, QLatin1Char('-'));
    QStringList lines;
    lines << QStringLiteral("Всего ошибок") + QString::number(errors.size()) + QStringLiteral(" год ") +
                 QString::number(year) + shell::cutRight(district) + QLatin1Char(' ') +
                 shell::cutRight(institution);
    lines << rule << QStringLiteral("  КодКонтроля   Код Учреждение ") << rule;
    for (const QS1& e : errors) {
        // A deviation keeps every digit even when it is wider than its column.
        lines << QStringLiteral("  ") + e.COD.leftJustified(8, QLatin1Char(' '), true) +
                     QStringLiteral("  ") + QString::number(e.CODUCH) + QLatin1Char(' ') + e.UCH +
                     QStringLiteral(" ошибка:") + e.OTKL.toPlain().leftJustified(12);
        lines << e.S << rule;
    }
    return lines;
}

QString controlTextFileName(const QDateTime& at)
{
    // The day is not zero-padded: the 5th at 14:03:09 gives "cont5140309.txt".
    return QStringLiteral("cont") + QString::number(at.date().day()) +
           at.time().toString(QStringLiteral("hhmmss")) + QStringLiteral(".txt");
}

QString writeControlTextFile(const QString& programFolder, const QStringList& lines, const QDateTime& at)
{
    const QDir program(programFolder);
    const QString folder = program.filePath(QStringLiteral("export"));
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder))
        throw platform::textFileError(FileErrorCode::PathNotFound, folder,
                                      QStringLiteral("папку не удалось создать"));
    const QString path = QDir(folder).filePath(controlTextFileName(at));
    platform::writeLines(path, lines);
    return path;
}

platform::PrintDocument composeBatchErrors(const std::vector<QS1>& errors,
                                           const platform::TextMeasurer& measurer, const QDateTime& printedAt)
{
    const platform::PageFormat format = platform::PageFormat::a4(QPageLayout::Portrait);
    platform::PageWriter writer(format, measurer, printedAt, QStringLiteral("Arial"));
    const platform::PrintFont font{9, false};
    const auto width = [&](int characters) {
        return measurer.width(QString(characters, QLatin1Char('0')), font);
    };
    // Code, institution and deviation in columns of their own, the text in the rest.
    const double x1 = writer.left() + width(6), x2 = x1 + width(31), x3 = x2 + width(11);
    const double textWidth = writer.right() - x3;

    const platform::PrintFont title{11, true};
    platform::PrintText head = writer.wrapped(QStringLiteral("Внутриформенные контроли"), writer.left(),
                                              writer.contentWidth(), title);
    const double headHeight = head.box.height();
    writer.add(std::move(head));
    writer.advance(headHeight + 60);
    for (const QS1& e : errors) {
        const auto band = [&] {
            std::vector<platform::PrintText> b;
            // The band is built as a lambda because every position depends on the current page, so
            // after a page break it must be built again.
            b.push_back(writer.clipped(e.COD.left(5), writer.left(), x1 - writer.left(), font));
            b.push_back(writer.clipped(e.UCH.left(30), x1, x2 - x1, font));
            b.push_back(
                writer.clipped(e.OTKL.toPlain(), x2, x3 - x2 - width(1), font, platform::PrintAlign::Right));
            b.push_back(writer.wrapped(e.S, x3, textWidth, font));
            return b;
        };
        std::vector<platform::PrintText> b = band();
        // A band that does not fit moves to a new page unless the page is still empty. A band
        // taller than a whole page is therefore placed anyway. The height is taken from the
        // wrapped text, the band's last item.
        if (!writer.fits(b.back().box.height()) && !writer.pageIsEmpty()) {
            writer.newPage();
            b = band();
        }
        const double height = b.back().box.height();
        for (platform::PrintText& t : b)
            writer.add(std::move(t));
        writer.advance(height + 20);
    }
    return writer.finish();
}

std::vector<QU> openInstitutions(const dict::Settings& settings, int year, std::optional<int> district)
{
    shell::BolnQuery query;
    // A district of nullopt asks for the institutions of the whole region.
    query.district = district;
    query.year = year;
    std::vector<shell::BolnEntry> entries;
    shell::SelectBoln(settings, query, entries);
    std::vector<QU> list;
    for (const shell::BolnEntry& b : entries)
        list.push_back({b.code, b.district, b.name.left(NameLength)});
    return list;
}

} // namespace controls::batch
