// The spreadsheet session: template choice, working-copy names, opening and its faults,
// item and command parsing.

#include "platform/SheetConventions.h"
#include "platform/Spreadsheet.h"
#include "platform/TempPath.h"
#include "platform/XlsxWorkbook.h"
#include "support/MessageDouble.h"
#include "support/OpenerDouble.h"
#include "support/OrdinaryUser.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <filesystem>
#include <zip.h>

using namespace platform;

namespace {

// Folder of the sample templates in the source tree. swod.xlsx is copied from here into each
// test's program folder.
const QString SampleXls = QStringLiteral(KELVARO_SOURCE_DIR "/sample/XLS/");

// Writes bytes to path and fails the current test when the file cannot be opened. QVERIFY2 returns
// only from this function, so the caller carries on after a failure.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
    f.write(bytes);
}

// A program folder with an "XLS" folder holding the given files: "name=sample" copies a
// sample template under that name, "name=ole" writes an old binary workbook's header,
// anything else writes the text after "=".
struct ProgramFolder
{
    // The folder and everything in it are removed when the ProgramFolder goes out of scope.
    QTemporaryDir dir;
    explicit ProgramFolder(const QStringList& files = {})
    {
        QDir(dir.path()).mkdir(QStringLiteral("XLS"));
        for (const QString& entry : files) {
            // The text before the first '=' is the file name and everything after it is the
            // content, so the content may itself hold '='.
            const QString name = entry.section(QLatin1Char('='), 0, 0);
            const QString what = entry.section(QLatin1Char('='), 1);
            const QString path = xls() + name;
            if (what == QLatin1String("sample"))
                QFile::copy(SampleXls + QStringLiteral("swod.xlsx"), path);
            else if (what == QLatin1String("ole"))
                writeFile(path, QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(504, '\0'));
            else
                writeFile(path, what.toUtf8());
        }
    }
    QString path() const { return dir.path(); }
    QString xls() const { return dir.path() + QStringLiteral("/XLS/"); }
    // Where the tests expect the working copy when no temporary folder is given in the settings.
    QString temp1() const { return dir.path() + QStringLiteral("/temp1"); }
};

// Whether a session (on no file) takes the step without an error.
bool accepts(const std::function<void(Spreadsheet&)>& step)
{
    // The session has a path that does not exist, so a step passes only if it needs no file. Only
    // SpreadsheetError counts as a refusal; other exception types escape to the test.
    Spreadsheet s("t.xlsx", "/nonexistent/c.xlsx");
    try {
        step(s);
    } catch (const SpreadsheetError&) {
        return false;
    }
    return true;
}

// Fixed clock for the hooks. With it the working copy is named 5090703: day 5 with no leading
// zero, then 09, 07 and 03.
const QDateTime Fifth = QDateTime(QDate(2024, 3, 5), QTime(9, 7, 3));

// A child's export of swod.xls in the program folder: it prints the text of the box that ended
// it and exits 0; 1 when the export went through.
int exportChild(const QString& programFolder)
{
    MessageDouble boxes;
    SheetExport sheet(programFolder);
    // Exit 1 needs both open and finish to succeed. On any failure, the raw text of the last box
    // goes to stdout for the parent to compare.
    if (sheet.open(QString(), QStringLiteral("swod.xls")) && sheet.finish())
        return 1;
    std::fputs(boxes.last().rawText.toUtf8().constData(), stdout);
    return 0;
}

} // namespace

class TestSpreadsheet : public QObject
{
    Q_OBJECT

    SpreadsheetHooks m_previous;
    // The paths the show hook was asked to show, in order.
    QStringList m_shown;

private Q_SLOTS:
    void init()
    {
        m_shown.clear();
        // The clock hook returns Fifth, and the show hook records each path instead of handing it
        // to the desktop.
        m_previous = setSpreadsheetHooks({[] { return Fifth; }, [this](const QString& p) { m_shown << p; }});
    }
    void cleanup() { setSpreadsheetHooks(m_previous); }

    void chooseTemplate_data()
    {
        QTest::addColumn<QStringList>("listing");
        QTest::addColumn<QString>("stem");
        QTest::addColumn<QString>("templ");
        QTest::addColumn<QString>("chosen");
        const QStringList form12{"FORM12.XLS", "swod.xlsx"};
        // A blank or all-space stem keeps the template given, whatever the listing holds.
        QTest::newRow("blank stem") << form12 << ""
                                    << "swod.xls"
                                    << "swod.xls";
        QTest::newRow("stem of blanks") << form12 << "    "
                                        << "swod.xls"
                                        << "swod.xls";
        QTest::newRow("stem FORM12") << form12 << "FORM12"
                                     << "swod.xls"
                                     << "FORM12.XLS";
        // Trailing blanks are cut from the stem before it is matched.
        QTest::newRow("stem clipped") << form12 << "FORM12   "
                                      << "swod.xls"
                                      << "FORM12.XLS";
        // The stem must match the file name's case, so FORM12.XLS does not answer to form12.
        QTest::newRow("form12 does not match FORM12") << form12 << "form12"
                                                      << "swod.xls"
                                                      << "swod.xls";
        // Files ending in .xls or .xlsx answer to the stem, but a .txt file does not.
        QTest::newRow("xlsx by its stem") << QStringList{"FORM12.xlsx"} << "FORM12"
                                          << "swod.xls"
                                          << "FORM12.xlsx";
        QTest::newRow("other extension") << QStringList{"FORM12.txt"} << "FORM12"
                                         << "swod.xls"
                                         << "swod.xls";
        // When several names match, the later one in the listing wins: F1.xls over F1.XLS.
        QTest::newRow("last match wins") << QStringList{"F1.XLS", "F1.xls", "F2.xls"} << "F1"
                                         << "swod.xls"
                                         << "F1.xls";
        // A template starting with lower-case pok looks for pok followed by the stem, and the
        // first match in the listing wins.
        QTest::newRow("pok: first match wins") << QStringList{"pokF1.XLS", "pokF1.xls"} << "F1"
                                               << "pokaz.XLS"
                                               << "pokF1.XLS";
        // When no pok file matches, swod.XLS is chosen, even though F1.XLS would match the plain
        // stem.
        QTest::newRow("pok: none gives swod.XLS") << QStringList{"F1.XLS", "pokF2.XLS"} << "F1"
                                                  << "pokaz.XLS"
                                                  << "swod.XLS";
        QTest::newRow("pok: blank stem keeps it") << QStringList{"pok.XLS"} << ""
                                                  << "pokaz.XLS"
                                                  << "pokaz.XLS";
        // The pok rule is case-sensitive, so Pokaz.XLS is taken as a plain template and F1.XLS is
        // found.
        QTest::newRow("Pok is not pok") << QStringList{"F1.XLS"} << "F1"
                                        << "Pokaz.XLS"
                                        << "F1.XLS";
    }
    void chooseTemplate()
    {
        QFETCH(QStringList, listing);
        QFETCH(QString, stem);
        QFETCH(QString, templ);
        QFETCH(QString, chosen);
        QCOMPARE(platform::chooseTemplate(listing, stem, templ), chosen);
    }

    void workingCopyName_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("name");
        QTest::newRow("5th at 09:07:03") << Fifth << "5090703";
        // The 25th at 23:59:59 gives 25 followed by 235959: eight digits, because the day is two
        // digits long.
        QTest::newRow("25th at 23:59:59") << QDateTime(QDate(2024, 12, 25), QTime(23, 59, 59)) << "25235959";
        // 1 January at midnight gives 1 followed by 000000; only the day loses its leading zero.
        QTest::newRow("1st at midnight") << QDateTime(QDate(2024, 1, 1), QTime(0, 0, 0)) << "1000000";
    }
    void workingCopyName()
    {
        QFETCH(QDateTime, now);
        QFETCH(QString, name);
        // The name is joined to the folder with one slash and has no extension; the opened
        // session's copy adds .xlsx to it.
        QCOMPARE(platform::workingCopyName(QStringLiteral("/prog/temp1"), now),
                 QStringLiteral("/prog/temp1/") + name);
    }

    void findsTemplate_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("name");
        // An .xls name finds the .xlsx file of the same stem, and the case of both stem and
        // extension is ignored.
        QTest::newRow("swod.xls") << "swod.xlsx"
                                  << "swod.xls";
        QTest::newRow("SWOD.XLS") << "swod.xlsx"
                                  << "SWOD.XLS";
        QTest::newRow("stem case ignored") << "ras_new.xlsx"
                                           << "RAS_new.XLS";
        QTest::newRow("xlsx name") << "Rang.XLSX"
                                   << "rang.xlsx";
    }
    void findsTemplate()
    {
        QFETCH(QString, file);
        QFETCH(QString, name);
        ProgramFolder prog({file + "=sample"});
        // The path returned uses the file's name as it is written on disk, not the name that was
        // asked for.
        QCOMPARE(findTemplate(prog.xls(), name), prog.xls() + file);
    }

    // Every way of not opening a session says what failed and writes nothing.
    void refusesTemplate_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << QStringList{"swod.xlsx=sample"} << "nothere.xls"
                                 << "Не найден шаблон Excel nothere.xls";
        QTest::newRow("no XLS file at all") << QStringList{} << "swod.xls"
                                            << "Не найден шаблон Excel swod.xls";
        // Any path part in the name is refused: parent, sub-folder, backslash, drive letter or
        // absolute path, and an empty name too.
        QTest::newRow("parent folder") << QStringList{"swod.xlsx=sample"} << "../swod.xls"
                                       << "Недопустимое имя";
        QTest::newRow("sub-folder") << QStringList{"swod.xlsx=sample"} << "a/swod.xls"
                                    << "Недопустимое имя";
        QTest::newRow("backslash") << QStringList{"swod.xlsx=sample"} << "..\\XLS\\swod.xls"
                                   << "Недопустимое имя";
        QTest::newRow("drive letter") << QStringList{"swod.xlsx=sample"} << "C:swod.xls"
                                      << "Недопустимое имя";
        QTest::newRow("absolute") << QStringList{"swod.xlsx=sample"} << "/etc/passwd"
                                  << "Недопустимое имя";
        QTest::newRow("empty") << QStringList{} << ""
                               << "Недопустимое имя";
        // Files in the old binary format are refused by their content, whatever their extension.
        QTest::newRow("legacy .xls") << QStringList{"swod.xls=ole"} << "swod.xls"
                                     << "swod.xls сохранен в старом формате";
        // The message names the file found, swod.xlsx, not the swod.xls that was asked for.
        QTest::newRow("legacy named .xlsx") << QStringList{"swod.xlsx=ole"} << "swod.xls"
                                            << "swod.xlsx сохранен в старом формате";
        // A file that holds plain text is refused as not a workbook.
        QTest::newRow("not a workbook") << QStringList{"swod.xlsx=plain text"} << "swod.xls"
                                        << "не является книгой Excel";
    }
    void refusesTemplate()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, name);
        QFETCH(QString, reason);
        ProgramFolder prog(files);
        // templ is passed by reference and receives the copy's path on success. A refusal must
        // leave it as it was given.
        QString templ = name;
        try {
            OpenExcelTemplate(QString(), templ, prog.path());
            QFAIL("opened");
        } catch (const SpreadsheetError& e) {
            // The reason only has to appear somewhere in the message; the whole message is printed
            // when it does not.
            QVERIFY2(e.message().contains(reason), qPrintable(e.message()));
        }
        QCOMPARE(templ, name);
        // No temp1 folder means nothing was written before the refusal.
        QVERIFY(!QFileInfo::exists(prog.temp1()));
    }

    void damagedWorkbookIsRefusedBeforeWriting()
    {
        ProgramFolder prog;
        // A zip package without a workbook part.
        const QString path = prog.xls() + "swod.xlsx";
        QFile::copy(SampleXls + "swod.xlsx", path);
        int error = 0;
        // libzip writes the changes only in zip_close, so that call's result is checked as well.
        zip_t* z = zip_open(QFile::encodeName(path).constData(), 0, &error);
        QVERIFY(z);
        // If the entry were missing, zip_name_locate would return -1 and deleting that index would
        // fail, so this also checks that the sample holds the part.
        QCOMPARE(zip_delete(z, zip_uint64_t(zip_name_locate(z, "xl/workbook.xml", 0))), 0);
        QCOMPARE(zip_close(z), 0);
        QString templ = "swod.xls";
        QVERIFY_THROWS_EXCEPTION(SpreadsheetError, OpenExcelTemplate(QString(), templ, prog.path()));
        // The damage is found before the temporary folder is made.
        QVERIFY(!QFileInfo::exists(prog.temp1()));
    }

    void opensWorkingCopy()
    {
        ProgramFolder prog({"swod.xlsx=sample"});
        QString templ = "swod.xls   "; // as a STRING(15) field holds it
        auto session = OpenExcelTemplate(QString(), templ, prog.path());
        // The whole path comes back, however long the program folder is.
        QCOMPARE(templ, prog.temp1() + "/5090703");
        // The copy on disk ends in .xlsx, while templ holds the same path without the extension.
        QCOMPARE(session->workingCopy(), prog.temp1() + "/5090703.xlsx");
        QCOMPARE(session->templatePath(), prog.xls() + "swod.xlsx");
        QVERIFY(QFileInfo(session->workingCopy()).isFile());
        // close returns the copy's path and passes it to the show hook exactly once.
        QCOMPARE(session->close(), prog.temp1() + "/5090703.xlsx");
        QCOMPARE(m_shown, QStringList{prog.temp1() + "/5090703.xlsx"});
    }

    // Without a hook the filled copy goes to the desktop's opener; when that fails, the user
    // is told where the copy lies.
    void desktopOpensTheCopy_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("boxes");
        QTest::newRow("opens") << int(OpenerDouble::Opens) << 0;
        // When the opener fails, one box is shown, giving the copy's path with native separators.
        QTest::newRow("fails") << int(OpenerDouble::Fails) << 1;
    }
    void desktopOpensTheCopy()
    {
        QFETCH(int, kind);
        QFETCH(int, boxes);
        // Only the show hook is cleared; the clock stays fixed so the name is known. cleanup puts
        // back the hooks that init set.
        setSpreadsheetHooks({[] { return Fifth; }, {}});
        ProgramFolder prog({"swod.xlsx=sample"});
        // Set per row to open or to fail; it records every path it was asked to open.
        OpenerDouble opener{OpenerDouble::Kind(kind)};
        MessageDouble shown;
        QString templ = "swod.xls";
        const QString copy = OpenExcelTemplate(QString(), templ, prog.path())->close();
        QCOMPARE(opener.opened(), QStringList{copy});
        QCOMPARE(shown.count(), boxes);
        if (boxes)
            QVERIFY2(shown.last().text.contains(QDir::toNativeSeparators(copy)),
                     qPrintable(shown.last().text));
    }

    void stemChoosesTemplateOnDisk()
    {
        ProgramFolder prog({"swod.xlsx=sample", "FORM12.xlsx=sample", "form13.xlsx=sample"});
        QString templ = "swod.xls";
        // FORM12 matches FORM12.xlsx by stem.
        QCOMPARE(OpenExcelTemplate("FORM12", templ, prog.path())->templatePath(), prog.xls() + "FORM12.xlsx");
        // templ is reset because each successful open replaces it with the copy's path.
        templ = "swod.xls";
        // FORM13 does not match form13.xlsx because the case differs, so the default swod.xls is
        // opened as swod.xlsx.
        QCOMPARE(OpenExcelTemplate("FORM13", templ, prog.path())->templatePath(), prog.xls() + "swod.xlsx");
        templ = "pokaz.XLS";
        // With pokaz.XLS and no pokF9 file the choice is swod.XLS, found on disk as swod.xlsx.
        QCOMPARE(OpenExcelTemplate("F9", templ, prog.path())->templatePath(), prog.xls() + "swod.xlsx");
    }

    // Two exports in the same second share one name: the older copy goes first.
    void olderCopyOfSameNameIsReplaced()
    {
        ProgramFolder prog({"swod.xlsx=sample"});
        QDir(prog.path()).mkdir("temp1");
        // A file already at the name the fixed clock gives stands in the way, as an export made in
        // the same second would.
        writeFile(prog.temp1() + "/5090703.xlsx", "an older export");
        QString templ = "swod.xls";
        auto session = OpenExcelTemplate(QString(), templ, prog.path());
        session->poke("R11C1", "x");
        session->close();
        QFile f(prog.temp1() + "/5090703.xlsx");
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The file now starts with PK, the zip signature, so it is the new workbook and not the
        // old text.
        QCOMPARE(f.read(2), QByteArray("PK"));
    }

    void existingTempFolderOfOtherCaseIsUsed()
    {
        ProgramFolder prog({"swod.xlsx=sample"});
        // An existing TEMP1 folder is used for temp1 rather than a second folder being made next
        // to it.
        QDir(prog.path()).mkdir("TEMP1");
        QString templ = "swod.xls";
        OpenExcelTemplate(QString(), templ, prog.path());
        QCOMPARE(templ, prog.path() + "/TEMP1/5090703");
    }

    // The working copy goes to the temporary folder of the settings, as the word processor's
    // files do: one resolver for both.
    void settingsTempFolderHoldsTheCopy_data()
    {
        QTest::addColumn<QString>("globTemp");
        QTest::addColumn<QString>("folder"); // under the program folder; absolute when it starts with "/"
        QTest::newRow("blank") << ""
                               << "temp1";
        // Backslashes become slashes and the trailing separator is dropped. A leading separator
        // still means a folder under the program folder.
        QTest::newRow("the settings' default") << "\\TEMP1\\"
                                               << "TEMP1";
        QTest::newRow("the user's own") << "\\TEMP1\\3\\"
                                        << "TEMP1/3";
        QTest::newRow("relative, no leading separator") << "vremya\\"
                                                        << "vremya";
        // Only a value starting with / is absolute; a leading backslash, as in the rows above, is
        // not.
        QTest::newRow("absolute") << "/abs/"
                                  << "/abs";
    }
    void settingsTempFolderHoldsTheCopy()
    {
        QFETCH(QString, globTemp);
        QFETCH(QString, folder);
        ProgramFolder prog({"swod.xlsx=sample"});
        QTemporaryDir elsewhere;
        // The absolute row is moved under a temporary folder, so the test writes only there. The
        // other rows resolve under the program folder.
        if (folder.startsWith('/')) {
            globTemp = elsewhere.path() + globTemp;
            folder = elsewhere.path() + folder;
        } else {
            folder = prog.path() + "/" + folder;
        }
        // The resolver and the opened session must agree on the folder.
        QCOMPARE(platform::resolveTempFolder(prog.path(), globTemp), folder);
        QString templ = "swod.xls";
        auto session = OpenExcelTemplate(QString(), templ, prog.path(), globTemp);
        QCOMPARE(session->workingCopy(), folder + "/5090703.xlsx");
        QVERIFY(QFileInfo(session->workingCopy()).isFile());
    }

    void unwritableTempFolderIsAnError()
    {
        ProgramFolder prog({"swod.xlsx=sample"});
        // A plain file named temp1 keeps the folder from being made. Opening must then fail, name
        // temp1 in its message and leave templ unchanged.
        writeFile(prog.temp1(), "a file where the folder should be");
        QString templ = "swod.xls";
        try {
            OpenExcelTemplate(QString(), templ, prog.path());
            QFAIL("opened");
        } catch (const SpreadsheetError& e) {
            QVERIFY2(e.message().contains("temp1"), qPrintable(e.message()));
        }
        QCOMPARE(templ, QString("swod.xls"));
    }

    void refusalsSayTheRealCauseInRussian_data()
    {
        QTest::addColumn<int>("programMode");
        QTest::addColumn<int>("templateMode");
        QTest::addColumn<int>("tempMode"); // 0: no temp1 folder
        QTest::addColumn<QString>("said");
        // Each expected text follows the headline after a | in the box's raw text. %1 is the
        // program folder and %2 the copy's time-based name.
        const QString noRights = QStringLiteral("нет прав на файл или его папку");
        QTest::newRow("a temporary folder that may not be written")
            << 0755 << 0644 << 0555 << "Не удалось создать рабочую копию %1/temp1/%2.xlsx:|" + noRights;
        QTest::newRow("a temporary folder that may not be made")
            << 0555 << 0644 << 0 << "Не удалось создать папку %1/temp1 для рабочей копии Excel:|" + noRights;
        QTest::newRow("a template that may not be read")
            << 0755 << 0200 << 0 << "Шаблон Excel swod.xlsx не читается:|" + noRights;
    }
    // The export's box names the real cause in Russian, with no word of the system's own. Root
    // may do everything: the export runs as an ordinary user.
    void refusalsSayTheRealCauseInRussian()
    {
#ifdef Q_OS_UNIX
        QFETCH(int, programMode);
        QFETCH(int, templateMode);
        QFETCH(int, tempMode);
        QFETCH(QString, said);
        namespace fs = std::filesystem;
        const auto chmod = [](const QString& path, int mode) {
            fs::permissions(path.toStdString(), fs::perms(mode));
        };
        ProgramFolder prog({"swod.xlsx=sample"});
        chmod(prog.xls() + "swod.xlsx", templateMode);
        // temp1 is made before the program folder loses its write bit, since making it needs that
        // bit.
        if (tempMode != 0) {
            QVERIFY(QDir(prog.path()).mkdir("temp1"));
            chmod(prog.temp1(), tempMode);
        }
        chmod(prog.path(), programMode);
        // Write rights are given back on every way out, QSKIP and failed checks included, so
        // QTemporaryDir can delete the folders.
        const auto restored = qScopeGuard([&] {
            chmod(prog.path(), 0755);
            if (tempMode != 0)
                chmod(prog.temp1(), 0755);
        });
        QProcess child;
        // When the child cannot run as an ordinary user it exits with CouldNotBeOrdinaryUser, and
        // the test is skipped below.
        asOrdinaryUser(child);
        // The child is this same program, which main sends to exportChild when it sees
        // --export-child.
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--export-child"), prog.path()});
        QVERIFY(child.waitForFinished(20000));
        if (child.exitCode() == CouldNotBeOrdinaryUser)
            QSKIP("cannot run the test program as an ordinary user here");
        // Exit 0 means the export was refused and printed its box, which is what each row wants.
        QCOMPARE(child.exitCode(), 0);
        const QString text = QString::fromUtf8(child.readAllStandardOutput());
        const QString folder = QDir::toNativeSeparators(prog.path());
        // The copy is named by the time of the export.
        const QRegularExpression copyName(QRegularExpression::escape(folder) + "/temp1/(\\d+)\\.xlsx");
        const QString expected =
            "Выгрузка в Excel не выполнена.|" + said.arg(folder, copyName.match(text).captured(1));
        QCOMPARE(text, expected);
        // What is left once the paths, the template's name and the spreadsheet's own name go.
        QString words = text;
        // Paths run up to a colon, bar or blank. Removing them, then the template name and the
        // word Excel, must leave no Latin letter behind.
        words.remove(QRegularExpression(QRegularExpression::escape(folder) + "[^:| ]*"))
            .remove("swod.xlsx")
            .remove("Excel");
        QVERIFY2(!words.contains(QRegularExpression("[A-Za-z]")), qPrintable(text));
#else
        QSKIP("file permissions are tested on Unix");
#endif
    }

    void droppedSessionRemovesItsCopy()
    {
        ProgramFolder prog({"swod.xlsx=sample"});
        QString templ = "swod.xls";
        QString copy;
        {
            // The session is dropped without close: its copy must be deleted and nothing passed to
            // the show hook.
            auto session = OpenExcelTemplate(QString(), templ, prog.path());
            copy = session->workingCopy();
            session->poke("R1C1", "x");
        }
        QVERIFY(!QFileInfo::exists(copy));
        QVERIFY(m_shown.isEmpty());
    }

    void items_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("valid");
        QTest::newRow("R10C2") << "R10C2" << true;
        QTest::newRow("lower case") << "r10c2" << true;
        // R<row>C<column> in either case, with rows from 1 to 1048576 and columns from 1 to 16384.
        QTest::newRow("last cell") << "R1048576C16384" << true;
        QTest::newRow("row 0") << "R0C1" << false;
        QTest::newRow("column 0") << "R1C0" << false;
        QTest::newRow("row past the sheet") << "R1048577C1" << false;
        QTest::newRow("column past the sheet") << "R1C16385" << false;
        // The A1 form, a blank inside and a missing column number are all refused.
        QTest::newRow("A1 form") << "B10" << false;
        QTest::newRow("no column") << "R1C" << false;
        QTest::newRow("blank inside") << "R1 C1" << false;
        QTest::newRow("empty") << "" << false;
    }
    void items()
    {
        QFETCH(QString, item);
        QFETCH(bool, valid);
        QCOMPARE(accepts([&](Spreadsheet& s) { s.poke(item, "1"); }), valid);
    }

    void commands_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("valid");
        QTest::newRow("select block") << "[SELECT(\"R9C1:R10C5\")]" << true;
        QTest::newRow("select one cell") << "[SELECT(\"R11C1\")]" << true;
        // A block given with its lower row first is still accepted.
        QTest::newRow("select reversed") << "[SELECT(\"R11C1:R10C7\")]" << true;
        QTest::newRow("border 4") << "[BORDER(1,1,1,1)]" << true;
        // Four and eleven arguments are accepted and twelve are refused. Empty arguments between
        // commas are allowed.
        QTest::newRow("border 11") << "[BORDER(1,1,1,1,1,0,0,0,0,0,0)]" << true;
        QTest::newRow("border omitted args") << "[BORDER(1,,,,1)]" << true;
        QTest::newRow("lower case name") << "[border(1,1,1,1)]" << true;
        QTest::newRow("select unquoted") << "[SELECT(R9C1:R10C5)]" << false;
        QTest::newRow("select A1") << "[SELECT(\"A1:B2\")]" << false;
        QTest::newRow("select row 0") << "[SELECT(\"R0C1\")]" << false;
        QTest::newRow("border style 8") << "[BORDER(8)]" << false;
        QTest::newRow("border 12 args") << "[BORDER(1,1,1,1,1,0,0,0,0,0,0,0)]" << false;
        QTest::newRow("border text") << "[BORDER(a)]" << false;
        // A command that is well formed but not known is refused, not ignored.
        QTest::newRow("unknown") << "[OPEN.TEXT(\"x\")]" << false;
        QTest::newRow("no brackets") << "SELECT(\"R1C1\")" << false;
    }
    void commands()
    {
        QFETCH(QString, command);
        QFETCH(bool, valid);
        QCOMPARE(accepts([&](Spreadsheet& s) { s.execute(command); }), valid);
    }

    void hugeBorderIsRefused()
    {
        Spreadsheet s("t.xlsx", "/nonexistent/c.xlsx");
        // Selecting the whole sheet is accepted, so the refusal comes from the border over it, not
        // from the selection.
        s.execute("[SELECT(\"R1C1:R1048576C16384\")]");
        QVERIFY_THROWS_EXCEPTION(SpreadsheetError, s.execute("[BORDER(1,1,1,1)]"));
    }

    void numberValue_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("value");
        // Only an optional minus, digits and an optional comma followed by digits make a number.
        // The comma becomes a point and leading zeros go; anything else gives an empty string and
        // stays text.
        QTest::newRow("integer") << "12"
                                 << "12";
        QTest::newRow("decimal comma") << "12,75"
                                       << "12.75";
        QTest::newRow("negative") << "-0,5"
                                  << "-0.5";
        QTest::newRow("leading zeros") << "007"
                                       << "7";
        QTest::newRow("zero") << "0"
                              << "0";
        // -0,00 loses its minus but keeps its two decimals.
        QTest::newRow("minus zero") << "-0,00"
                                    << "0.00";
        // Twenty integer digits and nine decimals come back unchanged, which a double could not
        // hold.
        QTest::newRow("full precision") << "12345678901234567890,123456789"
                                        << "12345678901234567890.123456789";
        QTest::newRow("point is text") << "12.5"
                                       << "";
        QTest::newRow("grouped") << "1 520"
                                 << "";
        QTest::newRow("leading blank") << " 12"
                                       << "";
        QTest::newRow("plus") << "+5"
                              << "";
        QTest::newRow("exponent") << "1e3"
                                  << "";
        QTest::newRow("comma only") << "5,"
                                    << "";
        QTest::newRow("no integer part") << ",5"
                                         << "";
        QTest::newRow("minus only") << "-"
                                    << "";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("Cyrillic") << "12 год"
                                  << "";
    }
    void numberValue()
    {
        QFETCH(QString, text);
        QFETCH(QString, value);
        QCOMPARE(QString::fromStdString(xlsx::numberValue(text)), value);
    }

    void cellReference_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("ref");
        // Columns count in base 26 with no zero digit: 26 is Z, 27 is AA, 702 = 26·26 + 26 is ZZ
        // and 703 is AAA.
        QTest::newRow("A1") << 1 << 1 << "A1";
        QTest::newRow("B11") << 11 << 2 << "B11";
        QTest::newRow("Z") << 1 << 26 << "Z1";
        QTest::newRow("AA") << 1 << 27 << "AA1";
        QTest::newRow("ZZ") << 7 << 702 << "ZZ7";
        QTest::newRow("AAA") << 7 << 703 << "AAA7";
        // 16384 = 24·676 + 6·26 + 4, so X, F and D.
        QTest::newRow("last") << 1048576 << 16384 << "XFD1048576";
    }
    void cellReference()
    {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QString, ref);
        QCOMPARE(QString::fromStdString(xlsx::cellReference(row, column)), ref);
    }
};

int main(int argc, char** argv)
{
    // This check comes before QCoreApplication and the test run, so the child only exports and
    // exits with exportChild's code.
    if (argc == 3 && qstrcmp(argv[1], "--export-child") == 0)
        return exportChild(QString::fromLocal8Bit(argv[2]));
    QCoreApplication app(argc, argv);
    TestSpreadsheet test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_spreadsheet.moc"
