// A year folder without its form descriptions and rules: the entry and the control each say
// that a file is missing, never "no rows" or "Ошибок нет", and the folder stays as it was.

#include "controls/ControlOtchet.h"
#include "entry/ReportEntry.h"
#include "support/MessageDouble.h"
#include "support/TempFolder.h"

#include <QTest>

using namespace entry;
using platform::Decimal;

namespace {

constexpr int Year = 2025;

bool namesMissingFile(const QString& text, const QString& file)
{
    return text.contains(QStringLiteral("Файл таблицы не найден.")) && text.contains(file) &&
           text.contains(QStringLiteral("Код ошибки: 2"));
}

} // namespace

class TstMissingFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void entryOfAnEmptyYear();
    void controlOfAnEmptyYear();
};

void TstMissingFiles::entryOfAnEmptyYear()
{
    TempFolder dir;
    dir.yearFolder(Year);
    const auto before = dir.snapshot();
    MessageDouble boxes;
    EntryChoice choice;
    choice.year = Year;
    choice.form = 12;
    choice.district = 1;
    choice.institution = 101;
    {
        ReportEntry e(dir.path(), choice);
        QCOMPARE(e.loadReport(), ReportEntry::Load::Refused);
        QVERIFY(!e.lockOwned());
    }
    QCOMPARE(boxes.count(), 1);
    QVERIFY2(namesMissingFile(boxes.last().rawText, QStringLiteral("Tabl.dat")),
             qPrintable(boxes.last().text));
    // The lock was taken in the program folder and given back; the year folder is untouched.
    auto after = dir.snapshot();
    after.remove(QStringLiteral("WWOD.DAT"));
    QCOMPARE(after, before);
}

void TstMissingFiles::controlOfAnEmptyYear()
{
    TempFolder dir;
    dir.yearFolder(Year);
    const auto before = dir.snapshot();
    MessageDouble boxes;
    dict::QSU row;
    row.UNICODSTR = 1;
    row.CODTABL = Decimal(1000);
    row.DATA[0] = Decimal(5);
    const dict::FormTables tables{dict::QST{Decimal(1000), QStringLiteral("Таблица"), 3, 4, 0, QString()}};
    QCOMPARE(controls::ControlOtchet(Year, Decimal(12),
                                     controls::ControlFiles::of(SetYearFileNames(dir.path(), Year)),
                                     controls::ReportView(dict::ReportRows{row}), tables),
             0);
    QCOMPARE(boxes.count(), 1);
    QVERIFY2(namesMissingFile(boxes.last().rawText, QStringLiteral("Stroka.dat")),
             qPrintable(boxes.last().text));
    QVERIFY(!boxes.texts().contains(QStringLiteral("Ошибок нет")));
    QCOMPARE(dir.snapshot(), before);
}

QTEST_MAIN(TstMissingFiles)
#include "tst_missingfiles.moc"
