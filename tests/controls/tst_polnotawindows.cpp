// The completeness window and the window of new and dropped institutions on the sample
// installation, whose institutions open and close between 2025 and 2026: the count by
// districts and by institutions, the year entry that is the program's working year, the lists
// and the printout. With KELVARO_SHOTS set to a folder, the windows are saved there.

#include "controls/BrowsePolnotaPrevYearWindow.h"
#include "controls/BrowsePolnotaWindow.h"
#include "support/ListText.h"
#include "support/Shots.h"
#include "svod/SwodFixture.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

using namespace controls;

namespace {

dict::Settings sampleSettings()
{
    dict::Settings s;
    s.programFolder = swodfixture::sampleInstallation();
    s.NAMEOBL = QStringLiteral("Заречная область");
    s.GLOBYEAR = 2026;
    s.GLOBYEAR_S = 2013;
    s.GLOBYEAR_E = 2026;
    return s;
}

int rowOf(QTableWidget* list, int column, const QString& value)
{
    for (int r = 0; r < list->rowCount(); ++r)
        if (text(list, r, column) == value)
            return r;
    return -1;
}

QStringList column(QTableWidget* list, int c)
{
    QStringList out;
    for (int r = 0; r < list->rowCount(); ++r)
        out << text(list, r, c);
    return out;
}

} // namespace

class TestPolnotaWindows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void countByDistrictsAndInstitutions();
    void yearEntryIsTheProgramsYear();
    void newAndDroppedOfTheSample();
    void opensWithinTheFrame();
};

void TestPolnotaWindows::countByDistrictsAndInstitutions()
{
    dict::Settings s = sampleSettings();
    BrowsePolnotaWindow w(s);
    QCOMPARE(headings(w.list()), (QStringList{"", "Наименование", "Комент", "Всего", "Всего", "Ф", "Ф"}));
    w.count();
    const QStringList h = headings(w.list());
    QCOMPARE(h.mid(0, 5), (QStringList{"", "МО", "Разница в формах", "Всего", "Всего"}));
    // Each form of the year twice, in code order: 12 first, 30 among them.
    const QStringList forms = h.mid(5);
    QCOMPARE(forms.mid(0, 2), (QStringList{"12", "12"}));
    QVERIFY(forms.indexOf("30") > 0 && forms.value(forms.indexOf("30") + 1) == QStringLiteral("30"));
    QCOMPARE(h.size(), 5 + 2 * int(w.table().forms.size()));
    QCOMPARE(text(w.list(), 0, 1), QString("ИТОГО"));
    // The totals row's "Всего" is the sum of the rows' own.
    int now = 0, before = 0;
    for (int r = 1; r < w.list()->rowCount(); ++r) {
        now += text(w.list(), r, 3).toInt();
        before += text(w.list(), r, 4).toInt();
    }
    QVERIFY(now > 0 && before > 0);
    QCOMPARE(text(w.list(), 0, 3).toInt(), now);
    QCOMPARE(text(w.list(), 0, 4).toInt(), before);
    // Степной: its second hospital opens in 2026.
    const int steppe = rowOf(w.list(), 0, "10");
    QVERIFY(steppe > 0);
    QCOMPARE(text(w.list(), steppe, 1), QString("Степной"));
    QVERIFY2(text(w.list(), steppe, 2).contains("ф12(2/1);"), qPrintable(text(w.list(), steppe, 2)));
    const int f12 = h.indexOf("12");
    QCOMPARE(text(w.list(), steppe, f12), QString("2"));
    QCOMPARE(text(w.list(), steppe, f12 + 1), QString("1"));
    shoot(w, "polnota-districts");

    w.setView(PolnotaView::Institutions);
    w.count();
    const int closed = rowOf(w.list(), 0, "5004"); // closed after 2025
    QVERIFY(closed > 0);
    QCOMPARE(text(w.list(), closed, 1), QString("г. Заречный Городская поликлиника № 2 г. Заречный"));
    QVERIFY(text(w.list(), closed, 2).contains("ф12(0/1);"));
    QCOMPARE(text(w.list(), closed, 3), QString("0"));
    shoot(w, "polnota-institutions");
}

void TestPolnotaWindows::yearEntryIsTheProgramsYear()
{
    dict::Settings s = sampleSettings();
    int told = 0;
    BrowsePolnotaWindow w(s, [&] { ++told; });
    QCOMPARE(w.yearEntry()->value(), 2026);
    w.yearEntry()->setValue(2025);
    QCOMPARE(s.GLOBYEAR, 2025);
    QCOMPARE(told, 1);
    w.count();
    QVERIFY(rowOf(w.list(), 0, "10") > 0);
    // The year of the program changed elsewhere shows when the window comes to the front.
    s.GLOBYEAR = 2024;
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&w, &activate);
    QCOMPARE(w.yearEntry()->value(), 2024);
    QCOMPARE(told, 1);
}

void TestPolnotaWindows::newAndDroppedOfTheSample()
{
    const dict::Settings s = sampleSettings();
    PolnotaPrevYear lists =
        readPolnotaPrevYear(s.programFolder, 2026, 12, QStringLiteral("Сведения о заболеваниях"));
    std::vector<platform::PrintDocument> printed;
    BrowsePolnotaPrevYearWindow w(s, std::move(lists),
                                  [&](const platform::PrintDocument& d) { printed.push_back(d); });
    QCOMPARE(headings(w.list(1)), (QStringList{"Код", "Регион", "Вид ЛПУ", "Учреждение"}));
    QStringList added = column(w.list(1), 0), dropped = column(w.list(2), 0);
    std::sort(added.begin(), added.end());
    std::sort(dropped.begin(), dropped.end());
    QCOMPARE(added, (QStringList{"1002", "5006"}));
    QCOMPARE(dropped, (QStringList{"5004", "702", "902"}));
    QCOMPARE(w.findChild<QLabel*>("KOLNEW")->text(), QString::number(w.lists().KOLNEW));
    QCOMPARE(w.lists().KOLNEW - w.lists().KOLOLD, 2 - 3);
    QCOMPARE(w.findChild<QLabel*>("OLDYEAR")->text(), QString("2025"));
    w.findChild<QPushButton*>("PRNT1")->click();
    QCOMPARE(int(printed.size()), 1);
    QCOMPARE(printed[0].pages[0].texts[0].text(),
             QString("Полнота отчета по форме: 12 Сведения о заболеваниях"));
    shoot(w, "polnota-prevyear");
}

// Over the frame at its default size the window stands inside it; its list scrolls.
void TestPolnotaWindows::opensWithinTheFrame()
{
    dict::Settings s = sampleSettings();
    QWidget frame;
    frame.resize(1024, 700);
    BrowsePolnotaWindow w(s, {}, &frame);
    w.count();
    QVERIFY(w.width() <= frame.width() && w.height() <= frame.height());
    QVERIFY(w.minimumSizeHint().width() <= frame.width());
}

QTEST_MAIN(TestPolnotaWindows)
#include "tst_polnotawindows.moc"
