/*
 * Mends one form's report file in stages. First it rebuilds the keys of the row list and the
 * institution table, then reads both into hash maps. Next it surveys the form's file without
 * writing and collects the record numbers that need an action. If any records would be deleted it
 * asks first. Finally it applies the changes inside one transaction. actionOf decides for both the
 * survey and the apply, so both follow one rule. The apply judges each listed record again as it
 * is at that moment, and its counts are the ones reported.
 */
#include "exchange/RepairOtchet.h"

#include "data/Catalogue.h"
#include "data/Installation.h"
#include "data/OtchetBulk.h"
#include "data/Reports.h"
#include "exchange/ConvertFiles.h"
#include "exchange/RestoreKeys.h"
#include "platform/ErrorReporter.h"
#include "platform/Messages.h"
#include "platform/Progress.h"
#include "platform/Table.h"

#include <QDir>
#include <QHash>
#include <vector>

using namespace platform;

namespace exchange {

namespace {

// The maximum length of the repair report text.
constexpr int ReportLength = 100;

struct Reference
{
    QHash<int, int> tableOfRow;            // the form's rows: id -> table code
    QHash<int, int> districtOfInstitution; // boln: code -> district
};

// The institution table sits in the program folder, under its fixed name from the catalogue.
QString bolnPath(const YearFiles& Y)
{
    return QDir(Y.programFolder).filePath(dict::catalogueEntry(QStringLiteral("boln"))->fixedName);
}

// The row list and the institution table get their keys rebuilt before they are believed.
bool rebuildReference(const YearFiles& Y)
{
    // Stops at the first file whose keys cannot be rebuilt, shows its error number, and returns
    // false so nothing is read.
    if (const auto e = rebuildFile(dict::stroka::layout(), Y.PATHSTROKA)) {
        message(QStringLiteral("где stroka ?errorcode()=%1|").arg(e->number()) + e->message());
        return false;
    }
    if (const auto e = rebuildFile(dict::boln::layout(), bolnPath(Y))) {
        message(QStringLiteral("где boln ?errorcode()=%1|").arg(e->number()) + e->message());
        return false;
    }
    return true;
}

Reference readReference(const YearFiles& Y, int form)
{
    Reference ref;
    ReadingTable<dict::stroka> S(Y.PATHSTROKA);
    dict::stroka STR;
    // The key starts at the form's smallest possible row id, so reading begins at the form's first
    // row. The loop ends where CODFORM changes.
    STR.CODFORM = Decimal(form);
    STR.UNICOD = -32768;
    S.t.setKeyFrom(dict::stroka::KEYUNICOD, STR);
    while (S.t.next(STR) && STR.CODFORM == Decimal(form))
        ref.tableOfRow.insert(STR.UNICOD, int(STR.CODTABL.toScaled(0)));
    ReadingTable<dict::boln> B(bolnPath(Y));
    B.t.set();
    dict::boln BOL;
    // If the institution table has duplicate codes, insert keeps the district of the last record
    // read.
    while (B.t.next(BOL))
        ref.districtOfInstitution.insert(BOL.UNICOD, int(BOL.CODREG.toScaled(0)));
    return ref;
}

enum class Action { Keep, DeleteNoInstitution, DeleteMissingRow, Rewrite };

// What the repair does to one record; `OTC` is changed for a rewrite. The table code and
// the district are two fixes of one record when both are wrong.
Action actionOf(const Reference& ref, dict::otchet& OTC, RepairCounts& counts)
{
    // The checks run in order. A record with no institution that also has a missing row is counted
    // only once, as having no institution.
    if (OTC.CODUCH == 0) {
        ++counts.noInstitution;
        return Action::DeleteNoInstitution;
    }
    const auto row = ref.tableOfRow.constFind(OTC.UNICODSTR);
    if (row == ref.tableOfRow.constEnd()) {
        ++counts.missingRows;
        counts.missingRowIds << OTC.UNICODSTR;
        return Action::DeleteMissingRow;
    }
    bool changed = false;
    // Both fixes may apply to one record. Example: CODTAB 0 and district 3 where `boln` says 5
    // adds one to tableCodes and one to districts, and gives a single Rewrite.
    if (OTC.CODTAB.isZero()) {
        OTC.CODTAB = Decimal(*row);
        ++counts.tableCodes;
        changed = true;
    }
    const auto district = ref.districtOfInstitution.constFind(OTC.CODUCH);
    // A district beyond the byte of the record could never be stored there.
    if (district != ref.districtOfInstitution.constEnd() && *district != OTC.CODREG && *district >= 0 &&
        *district <= 255) {
        OTC.CODREG = *district;
        ++counts.districts;
        changed = true;
    }
    return changed ? Action::Rewrite : Action::Keep;
}

// A first reading without any write, for the question: one pass over one state of the file.
RepairCounts survey(const YearFiles& Y, const Reference& ref, std::vector<std::int64_t>& recnos,
                    Progress& progress)
{
    RepairCounts counts;
    ReadingTable<dict::otchet> T(Y.PATHOTCHET);
    progress.setTotal(T.t.records());
    BulkRead(T.t, -1, dict::otchetColumns()).all([&](const BulkRow& row) {
        dict::otchet OTC;
        dict::readOtchet(row, OTC);
        if (actionOf(ref, OTC, counts) != Action::Keep)
            recnos.push_back(row.recno());
        progress.step();
    });
    return counts;
}

QString question(int form, const RepairCounts& c, const QString& keptIn)
{
    // Table-code and district fixes are shown as one combined count.
    return QStringLiteral("Исправление базы формы %1:|записей с нулевым кодом ЛПУ: %2|"
                          "записей строк, которых нет в справочнике строк: %3|"
                          "исправлений кода таблицы и района: %4|"
                          "Удаляемые записи будут сохранены в файле %5.|Исправить базу?")
        .arg(form)
        .arg(c.noInstitution)
        .arg(c.missingRows)
        .arg(c.tableCodes + c.districts)
        .arg(QDir::toNativeSeparators(keptIn));
}

void keepDeleted(const std::vector<dict::otchet>& deleted, const QString& path)
{
    // Any earlier aside file is removed first. The deleted records get their own transaction
    // there, and the result then replaces the previous .del file.
    const QString aside = asideName(path);
    removeTableFile(aside, QStringLiteral("otchet"));
    {
        Table<dict::otchet> K(aside);
        const Opened open(K, Access::Write);
        Transaction tx(K);
        for (const dict::otchet& r : deleted)
            K.add(r);
        tx.commit();
    }
    settleJournal(dict::otchet::layout(), path);
    putInPlace(aside, path, QStringLiteral("otchet"));
}

// The changes, worked out again on each record as it is now, in one transaction; the
// deleted records reach their file before the transaction commits.
RepairCounts apply(const YearFiles& Y, int form, const Reference& ref,
                   const std::vector<std::int64_t>& recnos, Progress& progress)
{
    RepairCounts counts;
    Table<dict::otchet> T(Y.PATHOTCHET);
    // The form's file must already exist; it is not created here.
    T.setMayCreate(false);
    const Opened open(T, Access::Write);
    Transaction tx(T);
    std::vector<dict::otchet> deleted;
    progress.setTotal(std::int64_t(recnos.size()));
    progress.setDone(0);
    for (std::int64_t recno : recnos) {
        dict::otchet OTC;
        // A listed record that can no longer be read is skipped and counted nowhere.
        if (T.getByPointer(recno, OTC)) {
            const dict::otchet before = OTC;
            switch (actionOf(ref, OTC, counts)) {
            case Action::Keep:
                break;
            case Action::DeleteNoInstitution:
            case Action::DeleteMissingRow:
                deleted.push_back(before);
                T.remove();
                break;
            case Action::Rewrite:
                T.put(OTC);
                break;
            }
        }
        progress.step();
    }
    // keepDeleted runs before the commit. If it throws, `tx` is never committed.
    if (!deleted.empty())
        keepDeleted(deleted, deletedRecordsPath(Y, form));
    tx.commit();
    return counts;
}

QString reportText(const RepairCounts& c)
{
    // Example: missing rows 17 and 40 with one record lacking an institution give
    // "OTC:UniCodStr=,17,40, удалено 1 записей с нулевым кодом ЛПУ". The text is cut to 100
    // characters.
    QString text = QStringLiteral("OTC:UniCodStr=");
    for (int row : c.missingRowIds)
        text += QLatin1Char(',') + QString::number(row);
    if (c.noInstitution > 0)
        text += QStringLiteral(", удалено %1 записей с нулевым кодом ЛПУ").arg(c.noInstitution);
    return text.left(ReportLength);
}

} // namespace

QString deletedRecordsPath(const YearFiles& files, int form)
{
    // The last four characters of the form's file name are dropped and ".del" is added, in the
    // year's folder.
    QString name = otchetFileName(form);
    name.chop(4);
    return QDir(files.folder).filePath(name + QStringLiteral(".del"));
}

RepairResult RepairOtchetBase(const YearFiles& files, int form, Progress& progress)
{
    RepairResult result;
    if (form <= 0) {
        message(QStringLiteral("Форма ?"));
        return result;
    }
    // The file names are worked out again with the form, so PATHOTCHET is this form's file.
    const YearFiles Y = SetYearFileNames(files.programFolder, files.year, form);
    if (!rebuildReference(Y))
        return result;
    try {
        const Reference ref = readReference(Y, form);
        // An empty row list would make every record look like a missing row, so the repair stops
        // here.
        if (ref.tableOfRow.isEmpty()) {
            message(
                QStringLiteral("В справочнике строк (%1) нет строк формы %2.|Исправление базы не выполнено.")
                    .arg(QDir::toNativeSeparators(Y.PATHSTROKA))
                    .arg(form));
            return result;
        }
        std::vector<std::int64_t> recnos;
        const RepairCounts planned = survey(Y, ref, recnos, progress);
        if (recnos.empty()) {
            result.state = RepairResult::NothingToRepair;
            result.report = reportText(planned);
            message(QStringLiteral("Ошибок нет"));
            return result;
        }
        // The question is asked only when records would be deleted. Rewrites alone go ahead
        // without asking.
        if (planned.deletions() > 0 &&
            message(question(form, planned, deletedRecordsPath(Y, form)), QStringLiteral("Исправление базы"),
                    Icon::Question, QStringLiteral("&Да|&Нет")) != 1) {
            result.state = RepairResult::Declined;
            return result;
        }
        result.counts = apply(Y, form, ref, recnos, progress);
    } catch (const FileError& e) {
        reportFileError(e);
        return result;
    }
    result.state = RepairResult::Repaired;
    result.report = reportText(result.counts);
    // fixes() plus noInstitution adds up all four counts.
    const int total = result.counts.fixes() + result.counts.noInstitution;
    message(total > 0 ? QStringLiteral("Исправлено ошибок %1").arg(total) : QStringLiteral("Ошибок нет"));
    return result;
}

} // namespace exchange
