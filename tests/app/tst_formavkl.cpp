/*
 * Tests the editor for the VKL switch of forms. It covers loading a year's Forma table into lines
 * sorted by code, flipping a line's switch, the window's double click and save button, and a
 * missing table. FormsFixture writes the same three forms for two years, so a test can show that
 * saving touches only the year that was opened. Switches change only in the window's lines until
 * "Сохранить" is clicked. A closed window or a missing table leaves the folder's snapshot
 * unchanged.
 */
#include "app/EditFormaVkl.h"
#include "app/EditFormaVklWindow.h"
#include "data/YearFiles.h"
#include "support/MessageDouble.h"
#include "support/TempFolder.h"

#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using namespace app;

namespace {

// The record's key UNICOD and its text COD both come from `code`, so `vklOf` can find the record
// by number; for example, form(12, …) gets the COD "12".
dict::forma form(int code, const QString& name, int vkl)
{
    dict::forma FOR;
    FOR.UNICOD = platform::Decimal::fromInt(code);
    FOR.NAME = name;
    FOR.COD = QString::number(code);
    FOR.VKL = vkl;
    return FOR;
}

// Two years with the same forms; the file order is not the code order.
struct FormsFixture
{
    TempFolder dir;
    FormsFixture()
    {
        for (int year : {2024, 2025}) {
            dir.yearFolder(year);
            dir.writeRecords<dict::forma>(QStringLiteral("%1/Forma").arg(year),
                                          {form(47, QStringLiteral("Сеть и кадры"), 0),
                                           form(12, QStringLiteral("Заболеваемость"), 0),
                                           form(30, QStringLiteral("Сведения об учреждении"), 1)});
        }
    }
    std::vector<dict::forma> forms(int year) const
    {
        return dir.readRecords<dict::forma>(QStringLiteral("%1/Forma.DAT").arg(year));
    }
    // Rereads the file on each call, so it sees only what was written to disk. It returns -1 when
    // no record has the code, which tells a removed form apart from a switch of 0 or 1.
    int vklOf(int year, int code) const
    {
        for (const dict::forma& f : forms(year))
            if (f.UNICOD == platform::Decimal::fromInt(code))
                return f.VKL;
        return -1;
    }
};

} // namespace

class TstFormaVkl : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void loadSortsByCode();
    void toggle_data();
    void toggle();
    void doubleClickTwiceLeavesTheSwitch();
    void saveWritesTheYearOnly();
    void closeWithoutSavingWritesNothing();
    void formGoneBeforeSavingIsSkipped();
    void missingFormTableIsToldAndNotMade();
};

void TstFormaVkl::loadSortsByCode()
{
    FormsFixture f;
    platform::Table<dict::forma> forma(SetYearFileNames(f.dir.path(), 2025).PATHFORMA);
    forma.open();
    const std::vector<FormaVklLine> lines = loadFormaVkl(forma);
    // The file order 47, 12, 30 comes back sorted as 12, 30, 47.
    QCOMPARE(lines.size(), 3u);
    QCOMPARE(lines[0].code, 12);
    QCOMPARE(lines[1].code, 30);
    QCOMPARE(lines[1].vkl, 1);
    QCOMPARE(lines[2].name, QStringLiteral("Сеть и кадры"));
}

void TstFormaVkl::toggle_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("once");
    QTest::addColumn<int>("twice");
    QTest::newRow("available") << 0 << 1 << 0;
    QTest::newRow("switched off") << 1 << 0 << 1;
    // Only 0 turns into 1; any other value, 7 here, turns into 0, and the second flip gives 1.
    QTest::newRow("any other value") << 7 << 0 << 1;
}

void TstFormaVkl::toggle()
{
    QFETCH(int, before);
    QFETCH(int, once);
    QFETCH(int, twice);
    FormaVklLine line{12, QStringLiteral("Заболеваемость"), before};
    toggleFormaVkl(line);
    QCOMPARE(line.vkl, once);
    toggleFormaVkl(line);
    QCOMPARE(line.vkl, twice);
}

void TstFormaVkl::doubleClickTwiceLeavesTheSwitch()
{
    FormsFixture f;
    platform::Table<dict::forma> forma(SetYearFileNames(f.dir.path(), 2025).PATHFORMA);
    forma.open();
    EditFormaVklWindow w(2025, loadFormaVkl(forma), forma);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.list()->currentRow(), 0);
    QCOMPARE(w.list()->horizontalHeaderItem(1)->text(), QStringLiteral("Доступ"));
    const QRect cell = w.list()->visualItemRect(w.list()->item(0, 1));
    // A click first: QTest takes a lone double click for one that started long ago.
    QTest::mouseClick(w.list()->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(w.list()->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(w.lines()[0].vkl, 1);
    QCOMPARE(w.list()->item(0, 1)->text(), QStringLiteral("1"));
    // The 1000 ms delay keeps this click from pairing with the earlier double click, so the next
    // double click counts as a new one.
    QTest::mouseClick(w.list()->viewport(), Qt::LeftButton, {}, cell.center(), 1000);
    QTest::mouseDClick(w.list()->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(w.lines()[0].vkl, 0);
    QCOMPARE(w.list()->item(0, 1)->text(), QStringLiteral("0"));
    QCOMPARE(f.vklOf(2025, 12), 0); // nothing written before "Сохранить"
}

void TstFormaVkl::saveWritesTheYearOnly()
{
    FormsFixture f;
    platform::Table<dict::forma> forma(SetYearFileNames(f.dir.path(), 2025).PATHFORMA);
    forma.open();
    EditFormaVklWindow w(2025, loadFormaVkl(forma), forma);
    w.toggleRow(0); // 12 off
    w.toggleRow(1); // 30 on
    QTest::mouseClick(w.saveButton(), Qt::LeftButton);
    QCOMPARE(w.result(), int(QDialog::Accepted));
    forma.close();
    // After sorting, row 0 is code 12 and row 1 is code 30, so 12 goes from 0 to 1 and 30 from 1
    // to 0. Code 47 keeps 0, and 2024 keeps its own values.
    QCOMPARE(f.vklOf(2025, 12), 1);
    QCOMPARE(f.vklOf(2025, 30), 0);
    QCOMPARE(f.vklOf(2025, 47), 0);
    QCOMPARE(f.vklOf(2024, 12), 0);
    QCOMPARE(f.vklOf(2024, 30), 1);
    QCOMPARE(f.forms(2025).size(), 3u);
}

void TstFormaVkl::closeWithoutSavingWritesNothing()
{
    FormsFixture f;
    platform::Table<dict::forma> forma(SetYearFileNames(f.dir.path(), 2025).PATHFORMA);
    forma.open();
    const auto before = f.dir.snapshot();
    {
        EditFormaVklWindow w(2025, loadFormaVkl(forma), forma);
        w.show();
        w.toggleRow(0);
        w.toggleRow(2);
        w.close();
    }
    forma.close();
    QCOMPARE(f.dir.snapshot(), before);
}

void TstFormaVkl::formGoneBeforeSavingIsSkipped()
{
    FormsFixture f;
    platform::Table<dict::forma> forma(SetYearFileNames(f.dir.path(), 2025).PATHFORMA);
    forma.open();
    std::vector<FormaVklLine> lines = loadFormaVkl(forma);
    dict::forma FOR = form(30, {}, 0);
    // `get` puts the table on the record with key 30 and `remove` deletes it, while `lines` still
    // holds all three forms.
    QVERIFY(forma.get(dict::forma::KEYUNICOD, FOR));
    forma.remove();
    for (FormaVklLine& line : lines)
        toggleFormaVkl(line);
    // Every line was flipped, 30 included. The save passes over the removed form without writing
    // it back: two records remain, and 12 and 47 go from 0 to 1.
    saveFormaVkl(forma, lines);
    forma.close();
    QCOMPARE(f.forms(2025).size(), 2u);
    QCOMPARE(f.vklOf(2025, 12), 1);
    QCOMPARE(f.vklOf(2025, 47), 1);
}

void TstFormaVkl::missingFormTableIsToldAndNotMade()
{
    TempFolder dir;
    // The year folder exists but holds no Forma table. EditFormaVkl must show exactly one box and
    // create nothing.
    dir.yearFolder(2025);
    dict::Settings settings;
    settings.programFolder = dir.path();
    dict::Dictionary D(dir.path());
    MessageDouble boxes;
    const auto before = dir.snapshot();
    EditFormaVkl(settings, D, 2025);
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(dir.snapshot(), before);
}

QTEST_MAIN(TstFormaVkl)
#include "tst_formavkl.moc"
