// The converter of year folders written before 2015: what the check finds, what a
// conversion leaves in the folder and in "Temp15", and the files and folders it refuses.

#include "MaintFixture.h"
#include "data/OldLayouts.h"
#include "exchange/Convert2015.h"
#include "exchange/ConvertFiles.h"
#include "platform/Progress.h"
#include "support/MessageDouble.h"
#include "support/TempFolder.h"
#include "support/WriteProbe.h"

#include <QtTest>

using namespace exchange;
using namespace maintfixture;

namespace {

// Form list in the old layout naming forms 12 and 30; written as 2013/Forma, it then appears in
// the folder as Forma.DAT, the name the tests read.
const char* const OldForma =
    "table forma old\nUNICOD|NAME\n12|Сведения о числе заболеваний\n30|Сведения о МО\n";

// Row 2 holds NUMBER 200 and the seven-decimal CODSTR 10.1234567 that fieldsWidened expects
// intact; row 3 belongs to form 30 and has an empty NAMEL.
const char* const OldStroka = R"(table stroka old
UNICOD|CODFORM|CODTABL|NUMBER|CODSTR|NAMEL|POL|NAME
1|12|1000|1|1.0|Всего|м|Зарегистрировано заболеваний
2|12|1000|200|10.1234567|Кровь||Болезни крови
5|30|1100|1|1||ж|Должности
)";

// The first report fills DATA1 and DATA25, the latter with 99999999999.99; the second has DATA1
// only, its DATA25 empty.
const char* const OldReport = R"(table otchet old
CODREG|CODUCH|CODTAB|UNICODSTR|DATA1|DATA25
1|101|1000|1|5|99999999999.99
1|102|1000|2|6|
)";

// A year folder of 2013 written before the change of the layouts.
void oldFolder(const Installation& inst)
{
    inst.table("2013/Forma", OldForma);
    inst.table("2013/Stroka.dat", OldStroka);
    inst.table("2013/F0012.dat", OldReport);
    inst.table("2013/F0030.dat", "table otchet old\nCODREG|CODUCH|CODTAB|UNICODSTR|DATA1\n1|101|1100|5|3\n");
}

// Each run gets a fresh Progress; tests judge it by this bool, the boxes the MessageDouble caught
// and the entries left in the check.
bool convert(ConvertCheck& c)
{
    platform::Progress progress;
    return RunConvert2015(c, progress);
}

// Renders an entry as "code form old|- oldName/oldRecords newName/newRecords": an unconverted
// F0012.dat gives "47 12 old F0012.dat/0 /0", that is code 47, form 12, flagged old, no records
// and no new name.
QStringList listed(const ConvertCheck& c)
{
    QStringList out;
    for (const ConvertEntry& e : c.files)
        out << QStringLiteral("%1 %2 %3 %4/%5 %6/%7")
                   .arg(e.errorCode)
                   .arg(e.form)
                   .arg(e.old ? "old" : "-")
                   .arg(e.oldName)
                   .arg(e.oldRecords)
                   .arg(e.newName)
                   .arg(e.newRecords);
    return out;
}

} // namespace

class TstConvert2015 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void oldFolderConverted();
    void fieldsWidened();
    void currentFolderOnlyGetsTemp15();
    void filesOfNoOldLayoutLeftAlone();
    void differentCopyInTemp15Stops();
    void leftoversOfStoppedRunReused();
    void checkMakesNothing();
    void missingYearFolder();
    void fileDamagedAfterTheCheck();
    void fileThatCannotTakeItsNameSaysWhyInRussian();
    void copiesKeepTheLocksOfOpens_data();
    void copiesKeepTheLocksOfOpens();
};

void TstConvert2015::oldFolderConverted()
{
    Installation inst({2013});
    oldFolder(inst);
    // Bytes of the four files before the run, for the loop below that demands exact copies of them
    // in Temp15.
    QMap<QString, QByteArray> oldBytes;
    for (const char* n : {"Forma.DAT", "Stroka.dat", "F0012.dat", "F0030.dat"})
        oldBytes[n] = inst.readFile(QStringLiteral("2013/") + n);

    // The check alone flags both dictionaries old and lists each report file with code 47; the
    // names and counts of the new files come only from the run.
    ConvertCheck c = CheckFormat2015(inst.path(), 2013);
    QCOMPARE(c.formaStatus, QStringLiteral("Forma.dat в папке 2013 в старом формате"));
    QCOMPARE(c.strokaStatus, QStringLiteral("stroka.dat в папке 2013 в старом формате"));
    QCOMPARE(listed(c), (QStringList{"47 12 old F0012.dat/0 /0", "47 30 old F0030.dat/0 /0"}));

    MessageDouble boxes;
    QVERIFY(convert(c)); // the window says "Готово"
    QCOMPARE(boxes.texts(), QStringList{});
    QCOMPARE(c.formaStatus, QStringLiteral("Forma.dat конвертирована в новый формат"));
    QCOMPARE(c.strokaStatus, QStringLiteral("stroka.dat конвертирована в новый формат"));
    // Now each entry has code 0, no old flag, its Temp15 copy as old name with a backslash
    // separator, and equal record counts on both sides.
    QCOMPARE(listed(c), (QStringList{"0 12 - Temp15\\F0012.dat/2 F0012.dat/2",
                                     "0 30 - Temp15\\F0030.dat/1 F0030.dat/1"}));
    QCOMPARE(texts(inst.records("2013/F0012.dat")),
             (QStringList{"1/101/1000/1: 5 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 99999999999.99",
                          "1/102/1000/2: 6"}));
    QCOMPARE(inst.readRecords<dict::forma>("2013/Forma.DAT").size(), std::size_t(2));
    for (auto it = oldBytes.cbegin(); it != oldBytes.cend(); ++it)
        QCOMPARE(inst.readFile("2013/Temp15/" + it.key()), it.value());
    // Only the four files stand beside Temp15, so no new file or journal of the run is left
    // behind.
    QCOMPARE(QDir(inst.file("2013")).entryList(QDir::Files),
             (QStringList{"F0012.dat", "F0030.dat", "Forma.DAT", "Stroka.dat"}));

    // Converted, the folder checks as current, and a second run changes nothing.
    ConvertCheck again = CheckFormat2015(inst.path(), 2013);
    QCOMPARE(again.formaStatus, QStringLiteral("Forma.dat в папке 2013 в правильном формате"));
    QCOMPARE(listed(again), (QStringList{"0 12 - F0012.dat/0 /0", "0 30 - F0030.dat/0 /0"}));
    // A second run meets the Temp15 of the first: it says so in one box, yet returns true and
    // changes nothing in the installation.
    const auto before = inst.snapshot();
    boxes.clear();
    QVERIFY(convert(again));
    QCOMPARE(boxes.texts(),
             QStringList{QDir::toNativeSeparators(inst.file("2013/")) + "Temp15 Каталог Уже Существует"});
    QCOMPARE(inst.snapshot(), before);
}

void TstConvert2015::fieldsWidened()
{
    Installation inst({2013});
    oldFolder(inst);
    ConvertCheck c = CheckFormat2015(inst.path(), 2013);
    MessageDouble boxes;
    convert(c);
    const std::vector<dict::stroka> rows = inst.readRecords<dict::stroka>("2013/Stroka.dat");
    QCOMPARE(rows.size(), std::size_t(3));
    // Values that need the widened fields come through unchanged: line number 200 and a CODSTR
    // with seven decimals.
    QCOMPARE(rows[1].NUMBER, 200);
    QCOMPARE(rows[1].CODSTR, QStringLiteral("10.1234567"));
    QCOMPARE(rows[0].POL, QStringLiteral("м"));
    QCOMPARE(rows[2].CODFORM, platform::Decimal(30));
    const std::vector<dict::forma> forms = inst.readRecords<dict::forma>("2013/Forma.DAT");
    QCOMPARE(forms[1].NAME, QStringLiteral("Сведения о МО"));
    // OldForma has no VKL or COD, so the conversion gives them 0 and an empty text.
    QCOMPARE(forms[1].VKL, 0);
    QVERIFY(forms[1].COD.isEmpty());
}

void TstConvert2015::currentFolderOnlyGetsTemp15()
{
    Installation inst({2014});
    // A report file already in the current layout, with no dictionaries beside it.
    inst.table("2014/F0012.dat", "table otchet\nCODREG|CODUCH|CODTAB|UNICODSTR|DATA1\n1|101|1000|1|5\n");
    const auto before = inst.snapshot();
    ConvertCheck c = CheckFormat2015(inst.path(), 2014);
    QVERIFY(!c.formaOld && !c.strokaOld);
    MessageDouble boxes;
    QVERIFY(convert(c)); // the window says "Готово"
    QCOMPARE(boxes.texts(), QStringList{});
    // Temp15 is the run's only trace: remove must find its entry, and without it the snapshot
    // equals the earlier one.
    auto after = inst.snapshot();
    QVERIFY(after.remove("2014/Temp15/"));
    QCOMPARE(after, before);
}

// A damaged file and a file of another table are listed with their codes, never replaced.
void TstConvert2015::filesOfNoOldLayoutLeftAlone()
{
    Installation inst({2013});
    oldFolder(inst);
    inst.write("2013/F0047.dat", "not a table file at all");
    // A lower-case name holding another table; like the garbage file above it is listed by its
    // form number.
    inst.table("2013/f0048.DAT", "table boln\nUNICOD|NAZV\n1|Больница\n");
    const QByteArray f47 = inst.readFile("2013/F0047.dat"), f48 = inst.readFile("2013/f0048.DAT");
    ConvertCheck c = CheckFormat2015(inst.path(), 2013);
    MessageDouble boxes;
    convert(c);
    // mid(2) skips the entries of forms 12 and 30, listed first; the garbage file gets code 36 and
    // the other table 47, each with ERRORCODE()= in place of its old name.
    QCOMPARE(listed(c).mid(2), (QStringList{"36 47 - ERRORCODE()=36/0 /0", "47 48 - ERRORCODE()=47/0 /0"}));
    QCOMPARE(inst.readFile("2013/F0047.dat"), f47);
    QCOMPARE(inst.readFile("2013/f0048.DAT"), f48);
    QVERIFY(!inst.exists("2013/Temp15/F0047.dat"));
}

void TstConvert2015::differentCopyInTemp15Stops()
{
    Installation inst({2013});
    oldFolder(inst);
    inst.makeFolder("2013/temp15");
    // A differing copy stored under lower-case folder and file names, which the run still finds.
    inst.write("2013/temp15/f0030.DAT", "somebody's own copy");
    const auto before = inst.snapshot();
    ConvertCheck c = CheckFormat2015(inst.path(), 2013);
    MessageDouble boxes;
    // The run refuses, its second box names the differing file, and the snapshot is unchanged,
    // dictionaries included.
    QVERIFY(!convert(c));
    QCOMPARE(boxes.count(), 2);
    QVERIFY(boxes.texts()[1].contains("уже есть другой файл f0030.DAT"));
    QCOMPARE(inst.snapshot(), before);
}

// What a run stopped in the middle of F0012.dat leaves: its copy in Temp15 and a part of
// the new file beside the old one. Running again uses the copy and completes the folder.
void TstConvert2015::leftoversOfStoppedRunReused()
{
    Installation inst({2013});
    oldFolder(inst);
    inst.makeFolder("2013/Temp15");
    // A byte-identical copy, which unlike the differing one in the test above lets the run go on.
    QVERIFY(QFile::copy(inst.file("2013/F0012.dat"), inst.file("2013/Temp15/F0012.dat")));
    inst.write("2013/F0012.dat.new", "half a file");
    inst.write("2013/F0012.dat.new-journal", "its journal");
    ConvertCheck c = CheckFormat2015(inst.path(), 2013);
    MessageDouble boxes;
    QVERIFY(convert(c));
    // F0012 is converted from the Temp15 copy, and the file list shows the half-written new file
    // and its journal gone.
    QCOMPARE(listed(c)[0], QStringLiteral("0 12 - Temp15\\F0012.dat/2 F0012.dat/2"));
    QCOMPARE(QDir(inst.file("2013")).entryList(QDir::Files),
             (QStringList{"F0012.dat", "F0030.dat", "Forma.DAT", "Stroka.dat"}));
    QCOMPARE(inst.records("2013/F0012.dat").size(), std::size_t(2));
}

void TstConvert2015::checkMakesNothing()
{
    Installation inst({2013});
    oldFolder(inst);
    // Without Forma.DAT its status stays empty and it is not flagged, while Stroka.dat is still
    // checked on its own.
    QFile::remove(inst.file("2013/Forma.DAT"));
    const auto before = inst.snapshot();
    const ConvertCheck c = CheckFormat2015(inst.path(), 2013);
    QVERIFY(c.formaStatus.isEmpty());
    QVERIFY(!c.formaOld);
    QVERIFY(c.strokaOld);
    CheckFormat2015(inst.path(), 2011);
    QCOMPARE(inst.snapshot(), before);
}

void TstConvert2015::missingYearFolder()
{
    Installation inst({2013});
    const auto before = inst.snapshot();
    // This installation has no 2012 folder: the run fails on creating Temp15, names the native
    // path in its only box, and makes nothing.
    ConvertCheck c = CheckFormat2015(inst.path(), 2012);
    MessageDouble boxes;
    QVERIFY(!convert(c));
    QCOMPARE(boxes.texts(), QStringList{"Путь Не Найден/ невозможно создать папку " +
                                        QDir::toNativeSeparators(inst.file("2012/")) + "Temp15"});
    QCOMPARE(inst.snapshot(), before);
}

// A file that no longer opens by the time of the run is told and left as it is: the form
// list by a box, a report file by its code in the list.
void TstConvert2015::fileDamagedAfterTheCheck()
{
    Installation inst({2013});
    oldFolder(inst);
    // The check sees intact files; only afterwards are the form list and F0012 damaged, so the run
    // meets files the check found old.
    ConvertCheck c = CheckFormat2015(inst.path(), 2013);
    const QByteArray damaged("not a table file at all");
    inst.write("2013/Forma.DAT", damaged);
    inst.write("2013/F0012.dat", damaged);
    MessageDouble boxes;
    // Still true: the form list's failure comes as a box with code 36, F0012 keeps code 47 and its
    // old flag with ERRORCODE()=36, and F0030 converts as usual; neither damaged file is rewritten
    // or copied.
    QVERIFY(convert(c));
    QCOMPARE(boxes.texts(),
             QStringList{"Ошибка открытия файла36 " + QDir::toNativeSeparators(inst.file("2013/Forma.DAT"))});
    QCOMPARE(listed(c),
             (QStringList{"47 12 old ERRORCODE()=36/0 /0", "0 30 - Temp15\\F0030.dat/1 F0030.dat/1"}));
    QCOMPARE(inst.readFile("2013/Forma.DAT"), damaged);
    QCOMPARE(inst.readFile("2013/F0012.dat"), damaged);
    QVERIFY(!inst.exists("2013/Temp15/Forma.DAT"));
    QVERIFY(!inst.exists("2013/Temp15/F0012.dat"));
}

// The converted file takes its name by a rename; a refused rename tells why in Russian.
void TstConvert2015::fileThatCannotTakeItsNameSaysWhyInRussian()
{
    TempFolder folder;
    folder.writeFile("F0012.dat.new", "new");
    // A folder with a file in it occupies the target name, so the rename onto it must fail.
    folder.makeFolder("F0012.dat");
    folder.writeFile("F0012.dat/kept.txt", "kept");
    const platform::FileError e = fileErrorOf(
        [&] { putInPlace(folder.filePath("F0012.dat.new"), folder.filePath("F0012.dat"), "otchet"); });
    QCOMPARE(e.detail(), "файл не удалось переименовать: на месте файла находится папка");
    // The system's English text for a directory in the way must not appear in the message beside
    // the Russian detail.
    const QString english = QString::fromStdString(std::make_error_code(std::errc::is_a_directory).message());
    QVERIFY2(!e.message().contains(english), qPrintable(e.message()));
    QCOMPARE(folder.readFile("F0012.dat/kept.txt"), "kept");
    QCOMPARE(folder.readFile("F0012.dat.new"), "new");
}

// In the first row copyWhole makes the Temp15 copy under the snapshot; in the second the copy
// exists beforehand and is only compared.
void TstConvert2015::copiesKeepTheLocksOfOpens_data()
{
    QTest::addColumn<bool>("copy");
    QTest::newRow("copied to Temp15") << true;
    QTest::newRow("compared with its copy") << false;
}

// The converter copies and compares old files that a window of the program may be reading:
// the window's snapshot keeps another program from writing the file all the while.
void TstConvert2015::copiesKeepTheLocksOfOpens()
{
    QFETCH(bool, copy);
    Installation inst({2013});
    oldFolder(inst);
    const QString file = inst.file("2013/F0012.dat");
    const QString kept = inst.file("2013/Temp15/F0012.dat");
    QDir().mkpath(QFileInfo(kept).path());
    if (!copy)
        QVERIFY(QFile::copy(file, kept));
    // A second writer: write returns Busy while the file is held and Written once it wrote; main
    // runs this executable as the probe when isWriteProbe matches its arguments.
    WriteProbe other(file);
    platform::Table<dict::OldOtchet> window(file);
    const platform::Opened open(window, platform::Access::Read);
    {
        // While this snapshot lives the copy must match the file and the probe must be refused.
        const platform::Snapshot reading(window);
        QCOMPARE(window.records(), 2);
        if (copy)
            copyWhole(file, kept, QStringLiteral("otchet"));
        QVERIFY(sameBytes(file, kept));
        QCOMPARE(other.write(), WriteProbe::Busy);
    }
    // After the snapshot ends the probe writes, the file then differs from its copy, and the copy
    // keeps the file's permissions.
    QCOMPARE(other.write(), WriteProbe::Written);
    QVERIFY(!sameBytes(file, kept));
    QCOMPARE(QFile::permissions(kept), QFile::permissions(file));
}

int main(int argc, char** argv)
{
    if (isWriteProbe(argc, argv))
        return runWriteProbe(argv[2]);
    QCoreApplication app(argc, argv);
    TstConvert2015 test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_convert2015.moc"
