/*
 * Tests the generic pick lists (forms, districts, all districts, region groups and kinds) and the
 * forms window with its tables. A temporary Installation writes REGION1, VIDUCH and the 2025 Forma
 * and Tabl.dat tables. buildSelectListEntries turns a list type into a ListSource holding a read
 * state, entries or an error. SelectList runs the whole pick: it takes a single or own entry
 * without a window, reports empty, old, unreadable or missing tables through message boxes, and
 * otherwise opens SelectListWindow or SelectFormWindow. Windows are driven through onNextWindow or
 * built directly, and NoWindow checks that none opened.
 */
#include "data/InstallBuilder.h"
#include "data/Installation.h"
#include "data/OldLayouts.h"
#include "data/Reports.h"
#include "shell/SelectList.h"
#include "shell/SelectListView.h"
#include "shell/SelectListWindow.h"
#include "support/MessageDouble.h"
#include "support/ModalWindows.h"
#include "support/SampleInstallation.h"
#include "support/TempFolder.h"

#include <QLabel>
#include <QtTest>

#include <functional>

using namespace shell;

namespace {

// A list that must not open a window: any that opens is closed and counted.
struct NoWindow : ModalWatch<QWidget>
{
    // Closing each window keeps SelectList from blocking, and count() tells the test how many
    // windows opened.
    NoWindow() : ModalWatch<QWidget>([](QWidget* w) { w->close(); }) {}
};

// Typing as a keyboard of any layout does: QTest::keyClicks sends Latin-1 only.
void typeText(QWidget* w, const QString& text)
{
    // The key code comes from the upper-case character and the event text from the character
    // itself, so type-ahead receives Cyrillic letters.
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key(c.toUpper().unicode()), QString(c), Qt::NoModifier);
}

QList<int> codesOf(const std::vector<ListEntry>& entries)
{
    QList<int> codes;
    for (const ListEntry& e : entries)
        codes << e.code;
    return codes;
}

// Reads column 0 of each row in view order, so after a sort it gives the shown order rather than
// the order of the entries.
QList<int> shownCodes(const SelectListView* view)
{
    QList<int> codes;
    for (int r = 0; r < view->rowCount(); ++r)
        codes << view->shownText(r, 0).toInt();
    return codes;
}

// A program folder with districts (out of order in the file), kinds and the forms and
// tables of 2025; form 13 is switched off.
struct Installation
{
    TempFolder dir;
    dict::Settings settings;
    YearFiles files;

    Installation()
    {
        settings.programFolder = dir.path();
        settings.GLOBYEAR = 2025;
        dir.yearFolder(2025);
        // SetYearFileNames gives the paths of the year's tables; tablesOfAForm later writes to
        // PATHTABL.
        files = SetYearFileNames(dir.path(), 2025);
        // REGION1 rows are written out of code order so the tests can see that the lists sort
        // them.
        write("REGION1", "table region1\nCODREG|NAME\n3|Лесной\n1|Береговой\n2|Заозерный\n101|г. Заречный\n"
                         "201|Прочие\n");
        write("VIDUCH", "table viduch\nCODVID|NAMEUCH\n7|ФАП\n1|Центральная районная больница\n"
                        "2|Участковая больница\n");
        // VKL 1 switches a form off, as for 13. Both 0 and an empty value keep a form listed, as
        // for 47, 12 and 30.
        write("2025/Forma", "table forma\nUNICOD|COD|NAME|VKL\n47|47|Сведения о сети|0\n"
                            "12|12|Сведения о числе заболеваний|0\n13|13|Выключенная форма|1\n"
                            "30|30|Сведения о медицинской организации|\n");
        // The tables of form 12 are written 2000 before 1000. Row 4 belongs to the switched-off
        // form 13.
        write("2025/Tabl.dat",
              "table tabl\nUNICODT|CODFORM|CODTABL|NAME\n1|12|2000|Дети\n2|12|1000|Взрослые\n"
              "3|30|1100|Должности\n4|13|1|Чужая\n5|47|3000|Сеть\n");
    }
    void write(const char* name, const char* text) const
    {
        dict::writeTableText(QByteArray(text), QString::fromLatin1(name),
                             dir.filePath(QString::fromLatin1(name)));
    }
};

} // namespace

class TestSelectList : public QObject
{
    Q_OBJECT
    // No box may wait for a click: a test that expects boxes installs its own double.
    std::unique_ptr<MessageDouble> m_boxes;
private Q_SLOTS:
    void init() { m_boxes = std::make_unique<MessageDouble>(); }
    void cleanup() { m_boxes.reset(); }
    void entriesOfTheListTypes_data();
    void entriesOfTheListTypes();
    void formsCarryTheirOwnNumber();
    void tablesOfAForm();
    void districtInstallationGetsItsDistrictWithoutWindow();
    void singleDistrictTakenWithoutWindow();
    void emptySourceLeavesTheCallerAlone_data();
    void emptySourceLeavesTheCallerAlone();
    void oldLayoutOfTheFormTable_data();
    void oldLayoutOfTheFormTable();
    void unreadableFormTableIsReported();
    void missingTableIsNotCreated_data();
    void missingTableIsNotCreated();
    void listWindowShowsTheEntries();
    void listWindowPicksWithEnterAndTypeAhead();
    void listWindowClosedPicksNothing();
    void formsWindowFollowsTheHighlight();
    void selectListRunsTheWindow_data();
    void selectListRunsTheWindow();
    void formsWindowReturnsThePickedForm();
    void listsOfTheSampleInstallation();
};

void TestSelectList::entriesOfTheListTypes_data()
{
    QTest::addColumn<int>("listType");
    QTest::addColumn<int>("tipUser");
    QTest::addColumn<int>("codReg");
    QTest::addColumn<QList<int>>("codes");
    const QList<int> all{1, 2, 3, 101, 201};
    // Type 2 gives every district to the region installation but only GLOBCODREG to district and
    // institution installations. Type 20 ignores that limit. Type 22 adds 250 and 251 after the
    // districts. Kinds and forms come sorted by code, and an unknown type still reads Read, with
    // no entries.
    QTest::newRow("districts, region") << 2 << 0 << 0 << all;
    QTest::newRow("districts, district installation") << 2 << 1 << 2 << QList<int>{2};
    QTest::newRow("districts, institution installation") << 2 << 2 << 3 << QList<int>{3};
    QTest::newRow("all districts, district installation") << 20 << 1 << 2 << all;
    QTest::newRow("region groups") << 22 << 1 << 2 << (all + QList<int>{250, 251});
    QTest::newRow("kinds") << 3 << 1 << 2 << QList<int>{1, 2, 7};
    QTest::newRow("forms, without switched-off ones") << 1 << 0 << 0 << QList<int>{12, 30, 47};
    QTest::newRow("unknown type") << 9 << 0 << 0 << QList<int>{};
}

void TestSelectList::entriesOfTheListTypes()
{
    QFETCH(int, listType);
    QFETCH(int, tipUser);
    QFETCH(int, codReg);
    QFETCH(QList<int>, codes);
    Installation inst;
    inst.settings.GLOBTIPUSER = tipUser;
    inst.settings.GLOBCODREG = codReg;
    MessageDouble boxes;
    boxes.setStrict(true);
    const ListSource src = buildSelectListEntries(inst.settings, inst.files, listType);
    QCOMPARE(src.state, ListSource::Read);
    QCOMPARE(codesOf(src.entries), codes);
    if (listType == 22) {
        QCOMPARE(src.entries[src.entries.size() - 2].name, QStringLiteral("Заречная область"));
        QCOMPARE(src.entries.back().name, QStringLiteral("Районы Заречной области"));
    }
}

void TestSelectList::formsCarryTheirOwnNumber()
{
    Installation inst;
    // formCod keeps the form's own COD as text, next to its name.
    const ListSource src = buildSelectListEntries(inst.settings, inst.files, ListType::Forms);
    QCOMPARE(src.entries.size(), 3u);
    QCOMPARE(src.entries[0].formCod, QStringLiteral("12"));
    QCOMPARE(src.entries[0].name, QStringLiteral("Сведения о числе заболеваний"));
    // Types 1, 2 and 3 have their own window titles, while 20 and 22 share the generic one.
    QCOMPARE(listWindowTitle(1), QStringLiteral("Формы"));
    QCOMPARE(listWindowTitle(2), QStringLiteral("РАЙОНЫ"));
    QCOMPARE(listWindowTitle(3), QStringLiteral("Виды ЛПУ"));
    QCOMPARE(listWindowTitle(20), QStringLiteral("Список"));
    QCOMPARE(listWindowTitle(22), QStringLiteral("Список"));
}

void TestSelectList::tablesOfAForm()
{
    Installation inst;
    // A long table name is cut to the list's 120 characters.
    platform::Table<dict::tabl> tabl(inst.files.PATHTABL);
    tabl.open();
    dict::tabl TAB;
    TAB.UNICODT = 9;
    TAB.CODFORM = platform::Decimal(12);
    TAB.CODTABL = platform::Decimal(3000);
    TAB.NAME = QString(150, QChar(u'ж'));
    tabl.add(TAB);
    tabl.close();

    FormTableReader tables(inst.files);
    // of(12) returns the form's tables sorted by code: 1000, 2000, then the added 3000, whose name
    // is cut to 120 characters. A form without tables gives an empty vector.
    const std::vector<FormTableEntry> t12 = tables.of(12);
    QCOMPARE(t12.size(), 3u);
    QCOMPARE(t12[0].code, 1000);
    QCOMPARE(t12[0].name, QStringLiteral("Взрослые"));
    QCOMPARE(t12[1].code, 2000);
    QCOMPARE(t12[2].name.size(), 120);
    QCOMPARE(tables.of(47).size(), 1u);
    QVERIFY(tables.of(99).empty());
}

void TestSelectList::districtInstallationGetsItsDistrictWithoutWindow()
{
    Installation inst;
    inst.settings.GLOBTIPUSER = 1;
    inst.settings.GLOBCODREG = 3;
    MessageDouble boxes;
    NoWindow guard;
    // With GLOBTIPUSER 1 the district list holds only GLOBCODREG 3, so SelectList picks it
    // straight away, with neither a window nor a box.
    const Pick p = SelectList(inst.settings, inst.files, ListType::Districts);
    QVERIFY(p.picked);
    QCOMPARE(p.code, 3);
    QCOMPARE(p.name, QStringLiteral("Лесной"));
    QCOMPARE(guard.count(), 0);
    QCOMPARE(boxes.count(), 0);
}

void TestSelectList::singleDistrictTakenWithoutWindow()
{
    TempFolder dir;
    dict::Settings settings;
    settings.programFolder = dir.path();
    dict::writeTableText("table region1\nCODREG|NAME\n5|Луговской\n", QStringLiteral("REGION1"),
                         dir.filePath(QStringLiteral("REGION1")));
    NoWindow guard;
    // The year overload builds the year's file names itself. A list of one district is picked
    // without a window, even for type 20.
    const Pick p = SelectList(settings, 2025, ListType::AllDistricts);
    QVERIFY(p.picked);
    QCOMPARE(p.code, 5);
    QCOMPARE(guard.count(), 0);
}

void TestSelectList::emptySourceLeavesTheCallerAlone_data()
{
    QTest::addColumn<int>("listType");
    QTest::newRow("forms") << 1;
    QTest::newRow("districts") << 2;
    QTest::newRow("all districts") << 20;
    QTest::newRow("kinds") << 3;
}

void TestSelectList::emptySourceLeavesTheCallerAlone()
{
    QFETCH(int, listType);
    TempFolder dir;
    dict::Settings settings;
    settings.programFolder = dir.path();
    dir.yearFolder(2025);
    dir.writeRecords<dict::forma>(QStringLiteral("2025/Forma"), {});
    dir.writeRecords<dict::region1>(QStringLiteral("REGION1"), {});
    dir.writeRecords<dict::viduch>(QStringLiteral("VIDUCH"), {});
    MessageDouble boxes;
    NoWindow guard;
    // Tables that exist but are empty give one message box, no pick and sourceEmpty set, for every
    // list type.
    const Pick p = SelectList(settings, 2025, listType);
    QCOMPARE(boxes.texts(), QStringList{QStringLiteral("Данные отсутствуют")});
    QVERIFY(!p.picked);
    QVERIFY(p.sourceEmpty);
    QCOMPARE(guard.count(), 0);
}

void TestSelectList::oldLayoutOfTheFormTable_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<QString>("text");
    QTest::newRow("2015")
        << 2015
        << "Данные в папке 2015 в старом формате, необходимоо установить обновление, все инструкции "
           "на сайте ТЕВЛ/Программы ТЕВЛ/Годовая отчетность";
    QTest::newRow("2013")
        << 2013
        << "Данные в папке 2013 в старом формате, для него запускающий файл bramvik.exe, либо можно "
           "конвертнуть(Настройки)";
}

void TestSelectList::oldLayoutOfTheFormTable()
{
    QFETCH(int, year);
    QFETCH(QString, text);
    TempFolder dir;
    dict::Settings settings;
    settings.programFolder = dir.path();
    dir.yearFolder(year);
    dict::OldForma old;
    old.UNICOD = platform::Decimal(12);
    old.NAME = QStringLiteral("Старая форма");
    // A forms table in the old layout is recognised rather than shown. The years 2015 and 2013 get
    // different texts, no form is picked and sourceEmpty stays false.
    dir.writeRecords<dict::OldForma>(QString::number(year) + QStringLiteral("/Forma"), {old});
    MessageDouble boxes;
    NoWindow guard;
    const Pick p = SelectList(settings, year, ListType::Forms);
    QCOMPARE(boxes.texts(), QStringList{text});
    QVERIFY(!p.picked);
    QVERIFY(!p.sourceEmpty);
    QCOMPARE(p.code, 0);
    QCOMPARE(guard.count(), 0);
}

// A form file of some other table is neither the current nor the old layout: its error is
// shown, no form is picked.
void TestSelectList::unreadableFormTableIsReported()
{
    TempFolder dir;
    dict::Settings settings;
    settings.programFolder = dir.path();
    dir.yearFolder(2025);
    // The Forma file holds a tabl record, a layout that is neither the current nor the old forms
    // layout.
    dir.writeRecords<dict::tabl>(QStringLiteral("2025/Forma"), {dict::tabl{}});
    const ListSource src = buildSelectListEntries(settings, SetYearFileNames(dir.path(), 2025), 1);
    QCOMPARE(src.state, ListSource::Unreadable);
    QVERIFY(src.error.has_value());
    // The layout error is kept in src.error. SelectList must then show exactly that message in a
    // single box.
    QCOMPARE(src.error->code(), platform::FileErrorCode::LayoutMismatch);

    MessageDouble boxes;
    const Pick p = SelectList(settings, 2025, ListType::Forms);
    QVERIFY(!p.picked);
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().rawText, src.error->message());
}

void TestSelectList::missingTableIsNotCreated_data()
{
    QTest::addColumn<int>("listType");
    QTest::addColumn<QString>("file");
    QTest::newRow("forms") << 1 << "Forma";
    QTest::newRow("districts") << 2 << "REGION1";
    QTest::newRow("all districts") << 20 << "REGION1";
    QTest::newRow("kinds") << 3 << "VIDUCH";
}

// A pick list only reads its table: a missing one is its file's error and stays missing.
// The forms' table is of the year, the others of the program folder.
void TestSelectList::missingTableIsNotCreated()
{
    QFETCH(int, listType);
    QFETCH(QString, file);
    TempFolder dir;
    dict::Settings settings;
    settings.programFolder = dir.path();
    dir.yearFolder(2025);
    const auto before = dir.snapshot();
    MessageDouble boxes;
    NoWindow guard;
    const Pick p = SelectList(settings, 2025, listType);
    QVERIFY(!p.picked);
    QVERIFY(boxes.count() >= 1);
    // The first box must name the file of the list type, compared without case. Its text is
    // printed if the check fails.
    QVERIFY2(boxes.texts().first().contains(file, Qt::CaseInsensitive), qPrintable(boxes.texts().first()));
    QCOMPARE(dir.snapshot(), before);
    QCOMPARE(guard.count(), 0);
}

void TestSelectList::listWindowShowsTheEntries()
{
    Installation inst;
    const ListSource src = buildSelectListEntries(inst.settings, inst.files, ListType::Kinds);
    // The window takes the title, the year shown in its label and the entries.
    SelectListWindow w(listWindowTitle(3), 2025, src.entries);
    w.show();
    QCOMPARE(w.windowTitle(), QStringLiteral("Виды ЛПУ"));
    QCOMPARE(w.findChild<QLabel*>(QStringLiteral("LOCGLOBYEAR1"))->text(), QStringLiteral("2025"));
    QCOMPARE(shownCodes(w.list()), (QList<int>{1, 2, 7}));
    QCOMPARE(w.list()->shownText(0, 2), QStringLiteral("Центральная районная больница"));
    // The highlight starts on the first row, and currentEntry is an index into the entries vector.
    QCOMPARE(w.list()->currentEntry(), 0);
    // A click on a header sorts by that column; the pick is still the entry it shows.
    w.list()->sortByColumn(2, Qt::AscendingOrder);
    // Sorting column 2, the names, in ascending order shows the kinds as 2, 7, 1.
    QCOMPARE(shownCodes(w.list()), (QList<int>{2, 7, 1}));
}

void TestSelectList::listWindowPicksWithEnterAndTypeAhead()
{
    Installation inst;
    const ListSource src = buildSelectListEntries(inst.settings, inst.files, ListType::AllDistricts);
    SelectListWindow w(listWindowTitle(20), 2025, src.entries);
    w.show();
    w.list()->setFocus();
    // Type-ahead ignores case: lower-case "лес" finds "Лесной".
    typeText(w.list(), QStringLiteral("лес"));
    QCOMPARE(src.entries[w.list()->currentEntry()].name, QStringLiteral("Лесной"));
    typeText(w.list(), QStringLiteral("ЗАРЕ")); // a new search: "лесзаре" matches nothing
    QCOMPARE(src.entries[w.list()->currentEntry()].name, QStringLiteral("г. Заречный"));
    // Return accepts the dialog, and pickedEntry indexes src.entries, here district 101.
    QTest::keyClick(w.list(), Qt::Key_Return);
    QCOMPARE(w.result(), int(QDialog::Accepted));
    QCOMPARE(src.entries[w.pickedEntry()].code, 101);
}

void TestSelectList::listWindowClosedPicksNothing()
{
    Installation inst;
    const ListSource src = buildSelectListEntries(inst.settings, inst.files, ListType::AllDistricts);
    SelectListWindow w(listWindowTitle(20), 2025, src.entries);
    w.show();
    QTest::keyClick(w.list(), Qt::Key_Down);
    // Moving the highlight before Escape shows that a highlight alone is not a pick: pickedEntry
    // stays -1.
    QTest::keyClick(w.list(), Qt::Key_Escape);
    QVERIFY(!w.isVisible());
    QCOMPARE(w.pickedEntry(), -1);
}

void TestSelectList::formsWindowFollowsTheHighlight()
{
    Installation inst;
    const ListSource src = buildSelectListEntries(inst.settings, inst.files, ListType::Forms);
    FormTableReader tables(inst.files);
    QList<int> asked;
    // The window asks this callback for the tables of the highlighted form. Recording the asked
    // codes checks that it follows the highlight.
    SelectFormWindow w(2025, src.entries, [&](int form) {
        asked << form;
        return tables.of(form);
    });
    w.show();
    QCOMPARE(w.windowTitle(), QStringLiteral("Формы"));
    QCOMPARE(w.findChild<QLabel*>(QStringLiteral("LGY1"))->text(), QStringLiteral("2025"));
    // The window opens on the first form, 12, whose tables show sorted as 1000, 2000. Down then
    // moves to form 30.
    QCOMPARE(shownCodes(w.tables()), (QList<int>{1000, 2000}));
    w.forms()->setFocus();
    QTest::keyClick(w.forms(), Qt::Key_Down);
    QCOMPARE(shownCodes(w.tables()), QList<int>{1100});
    QCOMPARE(w.tables()->shownText(0, 1), QStringLiteral("Должности"));
    QCOMPARE(asked.last(), 30);
    // Closed after the highlight moved: no form.
    w.reject();
    QCOMPARE(w.pickedEntry(), -1);
}

void TestSelectList::selectListRunsTheWindow_data()
{
    QTest::addColumn<int>("listType");
    QTest::addColumn<int>("downs");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("name");
    // Type 22 has seven entries here, so ten Downs stop on the last one, 251. Key_Enter accepts
    // like Return.
    QTest::newRow("region groups, last entry") << 22 << 10 << 251 << "Районы Заречной области";
    QTest::newRow("districts of a region") << 2 << 1 << 2 << "Заозерный";
    QTest::newRow("kinds") << 3 << 2 << 7 << "ФАП";
}

void TestSelectList::selectListRunsTheWindow()
{
    QFETCH(int, listType);
    QFETCH(int, downs);
    QFETCH(int, code);
    QFETCH(QString, name);
    Installation inst;
    onNextWindow<SelectListWindow>([downs](SelectListWindow* w) {
        for (int i = 0; i < downs; ++i)
            QTest::keyClick(w->list(), Qt::Key_Down);
        QTest::keyClick(w->list(), Qt::Key_Enter);
        // Ends the modal loop if Enter did not, so a failed pick is reported instead of hanging
        // the test.
        if (w->isVisible())
            w->reject();
    });
    const Pick p = SelectList(inst.settings, inst.files, listType);
    QVERIFY(p.picked);
    QCOMPARE(p.code, code);
    QCOMPARE(p.name, name);
}

void TestSelectList::formsWindowReturnsThePickedForm()
{
    Installation inst;
    QList<int> first, last;
    onNextWindow<SelectFormWindow>([&](SelectFormWindow* w) {
        first = shownCodes(w->tables());
        // Ctrl+End jumps to the last form, 47, and the tables follow. The click and then the
        // double-click on its row pick it.
        QTest::keyClick(w->forms(), Qt::Key_End, Qt::ControlModifier);
        last = shownCodes(w->tables());
        const QPoint at = w->forms()->visualRect(w->forms()->currentIndex()).center();
        QTest::mouseClick(w->forms()->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(w->forms()->viewport(), Qt::LeftButton, {}, at);
        if (w->isVisible())
            w->reject();
    });
    const Pick p = SelectList(inst.settings, inst.files, ListType::Forms);
    QCOMPARE(first, (QList<int>{1000, 2000}));
    QCOMPARE(last, QList<int>{3000});
    QVERIFY(p.picked);
    QCOMPARE(p.code, 47);
    QCOMPARE(p.name, QStringLiteral("Сведения о сети"));

    // Escape gives no pick and code 0, and sourceEmpty stays false because forms existed.
    onNextWindow<SelectFormWindow>([](SelectFormWindow* w) { QTest::keyClick(w->forms(), Qt::Key_Escape); });
    const Pick none = SelectList(inst.settings, inst.files, ListType::Forms);
    QVERIFY(!none.picked);
    QVERIFY(!none.sourceEmpty);
    QCOMPARE(none.code, 0);
}

// The sample installation as the builder writes it opens in every list.
void TestSelectList::listsOfTheSampleInstallation()
{
    TempFolder dir;
    const QString target = dir.filePath(QStringLiteral("sample"));
    copySampleInstallation(target);
    dict::Settings settings;
    settings.programFolder = target;
    const YearFiles files = SetYearFileNames(target, 2025);
    MessageDouble boxes;
    // The strict double is set before any list is read from the copied sample.
    boxes.setStrict(true);

    const ListSource forms = buildSelectListEntries(settings, files, ListType::Forms);
    QCOMPARE(forms.state, ListSource::Read);
    QVERIFY(codesOf(forms.entries).contains(12));
    // The first listed form must have tables in the sample's Tabl.dat.
    QVERIFY(!FormTableReader(files).of(forms.entries.front().code).empty());

    const ListSource groups = buildSelectListEntries(settings, files, ListType::RegionGroups);
    QVERIFY(groups.entries.size() > 2);
    // The last two region-group entries must be 250 and 251, after the sample's districts.
    QCOMPARE(codesOf(groups.entries).mid(groups.entries.size() - 2), (QList<int>{250, 251}));
    QVERIFY(!buildSelectListEntries(settings, files, ListType::Kinds).entries.empty());
}

QTEST_MAIN(TestSelectList)
#include "tst_selectlist.moc"
