/*
 * Checks the print-options dialog and the report print path. YearTables writes the row, column and
 * table dictionaries of form 12 into a temporary 2019 folder, plus one form-13 entry of each kind
 * as a decoy. readFormDescription is checked against those dictionaries. PrintOtchet is then run
 * end to end, with each modal window answered as it opens. Controls are looked up by object name
 * through child, and the preview's text runs are flattened by texts so the tests can check which
 * headings and values reach the page.
 */
#include "entry/PrintOtchet.h"
#include "entry/PrintOtchetData.h"
#include "platform/PreviewReport.h"
#include "support/ModalWindows.h"
#include "support/TempFolder.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <functional>

using namespace entry;
using platform::Decimal;

namespace {

// Looks up a control by its object name. A missing name stops the whole run with qFatal, so the
// callers below never dereference a null pointer.
template <class W> W* child(QWidget& window, const char* name)
{
    W* w = window.findChild<W*>(QString::fromLatin1(name));
    if (!w)
        qFatal("no control %s", name);
    return w;
}

// Form 12 of a year folder: table 1000 with one row text and 2 columns, table 2000 a list
// of 3 values; and form 13, which must not show up.
struct YearTables
{
    TempFolder dir;
    dict::Dictionary D{dir.path()};
    YearFiles files;

    YearTables()
    {
        dir.yearFolder(2019);
        files = SetYearFileNames(dir.path(), 2019);
        files.pointTables(D);
        // Rows are written out of order, with table 2000 first and row 2 before row 1, so the
        // sorted order checked later cannot come from file order. The form-13 row reuses table
        // code 1000, so only form filtering keeps it out.
        dir.writeRecords<dict::stroka>(QStringLiteral("2019/Stroka.dat"),
                                       {row(1, 12, 2000, 1, "Список"), row(2, 12, 1000, 2, "Вторая"),
                                        row(3, 12, 1000, 1, "Первая"), row(1, 13, 1000, 1, "Чужая")});
        // Only column 1 of table 1000 gets TYPEGR 1. column() makes that one 20 wide and the
        // others 8 wide, all with the same @n9.2 format.
        dir.writeRecords<dict::grafa>(QStringLiteral("2019/Grafa.DAT"),
                                      {column(12, 1000, 1, "Наименование", 1), column(12, 1000, 2, "Всего"),
                                       column(12, 1000, 3, "Из них"), column(12, 2000, 1, "Коек"),
                                       column(12, 2000, 2, "Врачей"), column(12, 2000, 3, "Сестер"),
                                       column(13, 1000, 1, "Чужая графа")});
        // The two form-12 tables differ in SM, A and TYPE (1, 2, 0 for 1000 and 0, 3, 1 for 2000),
        // and the form-13 table uses other values, so a copy from the wrong record would show in
        // the comparisons.
        dir.writeRecords<dict::tabl>(QStringLiteral("2019/Tabl.dat"),
                                     {table(1, 12, 1000, "Штаты", 1, 2, 0),
                                      table(2, 12, 2000, "Кадры", 0, 3, 1),
                                      table(3, 13, 1000, "Чужая", 4, 30, 0)});
    }

    // CODSTR is the decimal text of number, so row number 2 gets the code "2".
    static dict::stroka row(int id, int form, int table, int number, const char* name)
    {
        dict::stroka s;
        s.UNICOD = id;
        s.CODFORM = form;
        s.CODTABL = table;
        s.NUMBER = number;
        s.CODSTR = QString::number(number);
        s.NAME = QString::fromUtf8(name);
        return s;
    }
    // L is 20 for any nonzero typegr and 8 otherwise.
    static dict::grafa column(int form, int table, int cod, const char* name, int typegr = 0)
    {
        dict::grafa g;
        g.CODFORM = form;
        g.CODTABL = table;
        g.COD = cod;
        g.NAME = QString::fromUtf8(name);
        g.TYPEGR = typegr;
        g.FORMAT = QStringLiteral("@n9.2");
        g.L = typegr ? 20 : 8;
        return g;
    }
    static dict::tabl table(int id, int form, int code, const char* name, int sm, int a, int type)
    {
        dict::tabl t;
        t.UNICODT = id;
        t.CODFORM = form;
        t.CODTABL = code;
        t.NAME = QString::fromUtf8(name);
        t.SM = sm;
        t.A = a;
        t.TYPE = type;
        return t;
    }
};

// Builds a stored report row. id is its UNICODSTR and the values fill DATA from index 0 in order,
// so filled(3, 1000, {5, 6}) gives row 3 ("Первая") DATA[0] = 5 and DATA[1] = 6.
dict::QSU filled(int id, int table, std::initializer_list<int> values)
{
    dict::QSU r;
    r.UNICODSTR = id;
    r.CODTABL = table;
    int i = 0;
    for (int v : values)
        r.DATA[size_t(i++)] = v;
    return r;
}

// Collects every text run of every page in page order, so the assertions can test membership
// without knowing the layout.
QStringList texts(const platform::PrintDocument& doc)
{
    QStringList out;
    for (const platform::PrintPage& p : doc.pages)
        for (const platform::PrintText& t : p.texts)
            out << t.text();
    return out;
}

} // namespace

class TestPrintOtchetWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void optionsWindowDefaults();
    void optionsWindowChoices();
    void readsTheFormsOwnDescription();
    void printOtchetEachTableWithItsOwnCounts();
    void closingTheOptionsPrintsNothing();
};

void TestPrintOtchetWindow::optionsWindowDefaults()
{
    // The name is passed with trailing blanks; LOCNAME is expected to hold it trimmed.
    PrintOtchetWindow w(QStringLiteral("Отчет ЦРБ     "));
    QCOMPARE(w.windowTitle(), QStringLiteral("Параметры печати"));
    QVERIFY(child<QRadioButton>(w, "PRNTAB:RADIO1")->isChecked());
    QCOMPARE(child<QRadioButton>(w, "PRNTAB:RADIO1")->text(), QStringLiteral("Весь отчет"));
    QCOMPARE(child<QRadioButton>(w, "PRNTAB:RADIO2")->text(), QStringLiteral("Таблицу"));
    QCOMPARE(child<QCheckBox>(w, "TIP1")->text(), QStringLiteral("Печатать только заполненные строки"));
    QVERIFY(!child<QCheckBox>(w, "TIP1")->isChecked());
    QCOMPARE(child<QLineEdit>(w, "LOCNAME")->text(), QStringLiteral("Отчет ЦРБ"));
    QCOMPARE(child<QLineEdit>(w, "LOCNAME")->maxLength(), 170);
    QCOMPARE(child<QPushButton>(w, "OK")->text(), QStringLiteral("Продолжить"));
    // The prompt label has no object name, so any label with exactly this text counts.
    bool prompt = false;
    for (QLabel* l : w.findChildren<QLabel*>())
        prompt |= l->text() == QStringLiteral("Вы можете название отчета");
    QVERIFY(prompt);
    // options() is read without accepting the dialog and still gives the defaults: PRNTAB 1 and
    // TIP1 off.
    const PrintOtchetOptions o = w.options();
    QCOMPARE(o.PRNTAB, 1);
    QCOMPARE(o.TIP1, false);
}

void TestPrintOtchetWindow::optionsWindowChoices()
{
    PrintOtchetWindow w(QStringLiteral("Отчет"));
    // The dialog is shown before the click on OK, and the acceptance is then read back through
    // result().
    w.show();
    child<QRadioButton>(w, "PRNTAB:RADIO2")->click();
    child<QCheckBox>(w, "TIP1")->setChecked(true);
    child<QLineEdit>(w, "LOCNAME")->setText(QStringLiteral("Сводный отчет"));
    QTest::mouseClick(child<QPushButton>(w, "OK"), Qt::LeftButton);
    QCOMPARE(w.result(), int(QDialog::Accepted));
    const PrintOtchetOptions o = w.options();
    QCOMPARE(o.PRNTAB, 2);
    QCOMPARE(o.TIP1, true);
    QCOMPARE(o.LOCNAME, QStringLiteral("Сводный отчет"));
}

void TestPrintOtchetWindow::readsTheFormsOwnDescription()
{
    YearTables y;
    PrintOtchetData data;
    data.formCode = 12;
    // The queue already lists table 1000 under its own name with zero counts. The expected result
    // keeps that name, takes SM, A and TYPE from Tabl.dat, and appends table 2000 from the
    // dictionary.
    data.tables = {dict::QST{1000, QStringLiteral("Штаты из очереди"), 0, 0, 0, QString()}};
    readFormDescription(y.D, data);

    QStringList rows;
    for (const dict::stroka& s : data.strokaRows)
        rows << s.NAME;
    QCOMPARE(rows, (QStringList{"Первая", "Вторая", "Список"})); // by table, then position
    // Six columns: three for table 1000 and three for table 2000; the form-13 column is left out.
    QCOMPARE(data.columns.size(), size_t(6));
    QCOMPARE(data.tables.size(), size_t(2));
    QCOMPARE(data.tables[0].NAME, QStringLiteral("Штаты из очереди"));
    QCOMPARE((std::vector<int>{data.tables[0].SM, data.tables[0].A, data.tables[0].TYPE}),
             (std::vector<int>{1, 2, 0}));
    QCOMPARE(data.tables[1].NAME, QStringLiteral("Кадры"));
    QCOMPARE((std::vector<int>{data.tables[1].SM, data.tables[1].A, data.tables[1].TYPE}),
             (std::vector<int>{0, 3, 1}));
    // readFormDescription must leave each dictionary it opened closed again.
    QVERIFY(!y.D.stroka.isOpen());
    QVERIFY(!y.D.grafa.isOpen());
    QVERIFY(!y.D.tabl.isOpen());
}

void TestPrintOtchetWindow::printOtchetEachTableWithItsOwnCounts()
{
    // The caller passes the counts of table 1000 (1 row text, 2 columns, no list); table
    // 2000 is still printed as the list of 3 values that `tabl` makes it.
    YearTables y;
    // Both queue entries carry zero counts, so whatever is printed for table 2000 as a list has to
    // come from Tabl.dat.
    const dict::FormTables queue{dict::QST{1000, QStringLiteral("Штаты"), 0, 0, 0, QString()},
                                 dict::QST{2000, QStringLiteral("Кадры"), 0, 0, 0, QString()}};
    // Row 3 is "Первая" of table 1000. Row 1 is "Список" of table 2000, whose third value 9 is
    // printed against column 3 "Сестер".
    const dict::ReportRows rows{filled(3, 1000, {5, 6}), filled(1, 2000, {7, 8, 9})};
    QStringList shown;
    // Both windows are modal and open inside the PrintOtchet call, so the handlers are registered
    // first. One accepts the defaults; the other captures the preview text and closes it.
    onNextWindow<PrintOtchetWindow>(
        [](PrintOtchetWindow* w) { QTest::mouseClick(child<QPushButton>(*w, "OK"), Qt::LeftButton); });
    onNextWindow<platform::PreviewWindow>([&](platform::PreviewWindow* w) {
        shown = texts(w->document());
        w->close();
    });
    PrintOtchet(y.files, QStringLiteral("Сведения"), 12, 2019, QStringLiteral("Отчет ЦРБ"), 1000, rows, 0, 2,
                1, queue);
    // Year 2019, form 12 and the name "Сведения" make up the heading "2019г.Ф12 Сведения.".
    QVERIFY(shown.contains(QStringLiteral("2019г.Ф12 Сведения.")));
    QVERIFY(shown.contains(QStringLiteral("1000 Штаты")));
    QVERIFY(shown.contains(QStringLiteral("5.00")));
    QVERIFY(shown.contains(QStringLiteral("2000 Кадры")));
    // A list table prints one line per column, as number, column name and value.
    QVERIFY(shown.contains(QStringLiteral("3. Сестер - 9.00")));
    QVERIFY(!shown.contains(QStringLiteral("Чужая")));
}

void TestPrintOtchetWindow::closingTheOptionsPrintsNothing()
{
    YearTables y;
    // Closing the options dialog must print nothing. The ModalWatch counts any preview that opens
    // anyway, and the short wait gives a late one time to appear.
    onNextWindow<PrintOtchetWindow>([](PrintOtchetWindow* w) { w->close(); });
    const ModalWatch<platform::PreviewWindow> previews([](platform::PreviewWindow* p) { p->close(); });
    // Empty rows and an empty queue suffice, since no page should be built.
    PrintOtchet(y.files, QStringLiteral("Сведения"), 12, 2019, QString(), 1000, {}, 0, 2, 1, {});
    QTest::qWait(50);
    QCOMPARE(previews.count(), 0);
}

QTEST_MAIN(TestPrintOtchetWindow)
#include "tst_printotchetwindow.moc"
