// The temporary folder of the word-processor outputs, the start of the word processor from
// the INI file's list (a real stand-in program records what it got), the copy of a document,
// and the list of blank forms.

#include "support/MessageDouble.h"
#include "support/TempFolder.h"
#include "svod/WordBlanki.h"
#include "svod/WordProcessor.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace svod;

// Each slot checks free functions of svod on a fresh TempFolder, and the messages a call raises
// are read back through a MessageDouble made before that call. QTEST_GUILESS_MAIN runs them
// without a GUI application.
class TestWordProcessor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tempFolder_data();
    void tempFolder();
    void tempFolderMade();
    void standInGetsThePathAsItsArgument();
    void programThatEndsWithAnErrorHasNotOpened();
    void rounds_data();
    void rounds();
    void programsOfTheIniFile();
    void copyOfADocument();
    void blankOrder_data();
    void blankOrder();
    void blankYear();
    void blankFolderOfAnyCase();
};

// Relative paths and paths beginning with "\" lie under the program folder, found whatever the
// case of an existing folder; absolute ones stand as they are.
void TestWordProcessor::tempFolder_data()
{
    QTest::addColumn<QString>("globTemp");
    QTest::addColumn<QString>("expected"); // relative to the program folder, or absolute
    // "temp1" is created in lower case, so "\TEMP1\" resolves to that existing folder rather than
    // to "TEMP1". The separators around the name are dropped, as are the trailing ones.
    QTest::newRow("default") << "\\TEMP1\\"
                             << "temp1";
    QTest::newRow("the user's own sub-folder") << "\\TEMP1\\3\\"
                                               << "temp1/3";
    QTest::newRow("relative, no leading separator") << "TEMP1\\"
                                                    << "temp1";
    QTest::newRow("relative without final separator") << "work\\Tmp"
                                                      << "work/Tmp";
    // A globTemp of blanks only is treated like the default "\TEMP1\" and so lands on the same
    // existing "temp1".
    QTest::newRow("blank: the default") << "  "
                                        << "temp1";
    // An absolute path keeps its form but loses its final separator, so "/var/tmp/kelv/" becomes
    // "/var/tmp/kelv".
    QTest::newRow("absolute") << "/var/tmp/kelv/"
                              << "/var/tmp/kelv";
}

void TestWordProcessor::tempFolder()
{
    QFETCH(QString, globTemp);
    QFETCH(QString, expected);
    TempFolder dir;
    dir.makeFolder("temp1");
    // Only relative expectations are joined to the program folder, so the absolute row is compared
    // as written.
    const QString want = QDir::isAbsolutePath(expected) ? expected : dir.filePath(expected);
    QCOMPARE(resolveTempFolder(dir.path(), globTemp), want);
}

void TestWordProcessor::tempFolderMade()
{
    TempFolder dir;
    MessageDouble boxes;
    // No folder of that name exists yet, so it is created in the case given, with both levels
    // "TEMP1/3" made in one call.
    QCOMPARE(makeTempFolder(dir.path(), "\\TEMP1\\3\\"), dir.filePath("TEMP1/3"));
    QVERIFY(QFileInfo(dir.filePath("TEMP1/3")).isDir());
    // A plain file named "blocked" occupies the place of the first folder level, so creation
    // fails. The result is an empty string and exactly one message.
    dir.writeFile("blocked", "a file where the folder should be");
    QCOMPARE(makeTempFolder(dir.path(), "\\blocked\\3\\"), QString());
    QCOMPARE(boxes.count(), 1);
    QVERIFY(boxes.last().text.startsWith("Не удалось создать папку для временных файлов"));
}

// The copy's path reaches the program as one argument, untouched by any shell: blanks,
// quotes and a command substitution stay text. A program of the list that is missing is
// passed over without a message.
void TestWordProcessor::standInGetsThePathAsItsArgument()
{
    TempFolder dir;
    // The script writes the argument count and then each argument on its own line. It writes to
    // args.tmp and renames it, so args.txt appears only when complete.
    dir.writeFile("standin.sh", "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"$(dirname \"$0\")/args.tmp\"\n"
                                "mv \"$(dirname \"$0\")/args.tmp\" \"$(dirname \"$0\")/args.txt\"\n");
    // Owner-only read, write and execute permission is enough for the script to be started as a
    // program.
    QFile::setPermissions(dir.filePath("standin.sh"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    dir.writeFile("kelvaro.INI", "[Word]\nPrograms=no-such-word-processor, standin.sh\n");
    const QString document = dir.filePath("TEMP 1/12 \"new\" $(touch hacked).doc");
    dir.makeFolder("TEMP 1");
    dir.writeFile("TEMP 1/12 \"new\" $(touch hacked).doc", "doc");
    MessageDouble boxes;
    QVERIFY(openWithWordProcessor(dir.path(), document));
    QTRY_VERIFY(dir.exists("args.txt"));
    // "1" followed by the whole path shows that the path arrived as exactly one argument, with its
    // blanks and quotes intact.
    QCOMPARE(QString::fromUtf8(dir.readFile("args.txt")), "1\n" + document + "\n");
    QCOMPARE(boxes.count(), 0);
    // Both the test folder and the current directory are checked, since the substituted command
    // would run in whichever folder the shell was in.
    QVERIFY(!dir.exists("hacked") && !QFile::exists("hacked"));
}

// A program that starts but ends with an error has not opened the document: the next one is
// tried, and the user learns which document was not opened.
void TestWordProcessor::programThatEndsWithAnErrorHasNotOpened()
{
    TempFolder dir;
    // The script appends its first argument to tried.txt and exits with status 1, so every start
    // counts as a failure.
    dir.writeFile("writer.sh", "#!/bin/sh\necho \"$1\" >> \"$(dirname \"$0\")/tried.txt\"\nexit 1\n");
    QFile::setPermissions(dir.filePath("writer.sh"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    dir.writeFile("kelvaro.INI", "[Word]\nPrograms=writer.sh\n");
    MessageDouble boxes;
    QVERIFY(!openWithWordProcessor(dir.path(), "/x/12.doc"));
    // With one program in the list and two rounds, the path is recorded twice.
    QCOMPARE(dir.readFile("tried.txt"), QByteArray("/x/12.doc\n/x/12.doc\n"));
    // One message follows the failed first round and one follows the second, after which the call
    // returns false.
    QCOMPARE(boxes.count(), 2);
    QCOMPARE(boxes.texts().first(), "ЗАПУСТИТЕ word");
    QVERIFY2(boxes.last().text.contains("/x/12.doc") && boxes.last().text.contains("не открыт"),
             qPrintable(boxes.last().text));
}

// Every program of the list is tried in each round; after a round where none starts the user
// is asked to start one, and after a second the document is not opened.
void TestWordProcessor::rounds_data()
{
    QTest::addColumn<int>("failures"); // calls that fail before one succeeds; -1 never
    QTest::addColumn<bool>("opened");
    QTest::addColumn<int>("calls");
    QTest::addColumn<QStringList>("messages");
    // With two programs per round, failures 0 lets writer-a succeed on the first call, with no
    // message.
    QTest::newRow("first program") << 0 << true << 1 << QStringList();
    QTest::newRow("the next program") << 1 << true << 2 << QStringList();
    // With failures 2, both programs fail in round one and the "ЗАПУСТИТЕ word" message is shown.
    // Round two then succeeds on its first call, the third in all.
    QTest::newRow("after ЗАПУСТИТЕ word") << 2 << true << 3 << QStringList{"ЗАПУСТИТЕ word"};
    // When every start fails there are 4 calls, 2 rounds of 2 programs, and both messages in
    // order.
    QTest::newRow("none") << -1 << false << 4 << QStringList{"ЗАПУСТИТЕ word", "не открыт"};
}

void TestWordProcessor::rounds()
{
    QFETCH(int, failures);
    QFETCH(bool, opened);
    QFETCH(int, calls);
    QFETCH(QStringList, messages);
    TempFolder dir;
    dir.writeFile("kelvaro.INI", "[Word]\nPrograms=writer-a, writer-b\n");
    QStringList tried;
    // A StartProgram returns an empty string for a started program and an error text otherwise.
    // Example: with failures 1, the first call has tried.size() 1, which is not above 1, so it
    // fails; the second call succeeds.
    const StartProgram start = [&](const QString& program, const QStringList& arguments) {
        tried << program;
        Q_ASSERT(arguments == QStringList{"/x/12.doc"});
        const bool ok = failures >= 0 && tried.size() > failures;
        return ok ? QString() : QStringLiteral("нет программы");
    };
    MessageDouble boxes;
    QCOMPARE(openWithWordProcessor(dir.path(), "/x/12.doc", start), opened);
    QCOMPARE(tried.size(), calls);
    QCOMPARE(tried.first(), "writer-a");
    QCOMPARE(boxes.count(), messages.size());
    // Messages are matched in order, each by containment, not by equal text.
    for (int i = 0; i < messages.size(); ++i)
        QVERIFY2(boxes.texts()[i].contains(messages[i]), qPrintable(boxes.texts()[i]));
}

void TestWordProcessor::programsOfTheIniFile()
{
    TempFolder dir;
    // Without an INI file, the three built-in programs are returned in this order.
    QCOMPARE(wordProcessorPrograms(dir.path()), QStringList({"lowriter", "libreoffice", "soffice"}));
    dir.writeFile("kelvaro.INI", "[Word]\nPrograms=/opt/office/writer\n");
    QCOMPARE(wordProcessorPrograms(dir.path()), QStringList({"/opt/office/writer"}));
    // An empty Programs entry also falls back to the built-in list.
    dir.writeFile("kelvaro.INI", "[Word]\nPrograms=\n");
    QCOMPARE(wordProcessorPrograms(dir.path()).first(), "lowriter");
}

void TestWordProcessor::copyOfADocument()
{
    TempFolder dir;
    dir.makeFolder("Doc2025");
    dir.makeFolder("temp");
    // The stored file is "30.DOC" while "30.doc" is asked for, so the name is found whatever its
    // case. The copy keeps the stored spelling.
    dir.writeFile("Doc2025/30.DOC", "form 30");
    // The older lower-case copy must be removed, so that after the call only the fresh "30.DOC"
    // remains in temp.
    dir.writeFile("temp/30.doc", "an old copy");
    QStringList opened;
    const StartProgram start = [&](const QString&, const QStringList& arguments) {
        opened << arguments;
        return QString();
    };
    MessageDouble boxes;
    QVERIFY(OpenWordDoc(dir.path(), dir.filePath("temp"), docFolder(dir.path(), 2025), "30.doc", start));
    QCOMPARE(opened, QStringList{dir.filePath("temp/30.DOC")});
    QCOMPARE(dir.readFile("temp/30.DOC"), QByteArray("form 30"));
    QVERIFY(!dir.exists("temp/30.doc"));

    // A missing document raises one "not found" message naming its expected path with native
    // separators. No program is started, so opened still holds one entry.
    QVERIFY(!OpenWordDoc(dir.path(), dir.filePath("temp"), docFolder(dir.path(), 2025), "47.doc", start));
    QCOMPARE(boxes.texts(),
             QStringList{"Не найден документ " + QDir::toNativeSeparators(dir.filePath("Doc2025/47.doc"))});
    QCOMPARE(opened.size(), 1);
}

void TestWordProcessor::blankOrder_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("blanki");
    QTest::addColumn<QStringList>("expected"); // file name and title
    // Names that are not a number followed by a point, such as spravka.doc and x12.doc, are left
    // out. An empty line of the list is skipped.
    QTest::newRow("the list's order, unnamed ones after it by number")
        << QStringList{"30.doc", "12.doc", "47.doc", "5.doc", "spravka.doc", "x12.doc"}
        << QStringList{"47.doc  Форма 47", "", "12.doc  Форма 12"}
        << QStringList{"47.doc|Форма 47", "12.doc|Форма 12", "5.doc|", "30.doc|"};
    // Lines for documents that are absent take no place, so 3.doc and 2.doc still come first and
    // 1.doc last.
    QTest::newRow("lines for missing documents still leave unnamed ones last")
        << QStringList{"1.doc", "2.doc", "3.doc"}
        << QStringList{"7.doc   a", "8.doc   b", "9.doc   c", "10.doc  d", "3.doc   Третья", "2.doc   Вторая"}
        << QStringList{"3.doc|Третья", "2.doc|Вторая", "1.doc|"};
    // A list line may give just the number, so "121" names 121.DOC. Both 30.1.doc and 30.doc count
    // as number 30.
    QTest::newRow("the number before the first point")
        << QStringList{"30.1.doc", "30.doc", "121.DOC"} << QStringList{"121     Сто двадцать первая"}
        << QStringList{"121.DOC|Сто двадцать первая", "30.1.doc|", "30.doc|"};
    QTest::newRow("no list") << QStringList{"2.doc", "1.doc"} << QStringList{}
                             << QStringList{"1.doc|", "2.doc|"};
}

void TestWordProcessor::blankOrder()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, blanki);
    QFETCH(QStringList, expected);
    QStringList got;
    int n = 0;
    // Every entry must carry a larger N than the one before it, so the N values strictly increase
    // along the result.
    for (const BlankDocument& d : orderBlankDocuments(files, blanki)) {
        got << d.PATH + "|" + d.NAME;
        QVERIFY(d.N > n);
        n = d.N;
    }
    QCOMPARE(got, expected);
}

void TestWordProcessor::blankYear()
{
    MessageDouble boxes;
    // 2005 is refused with one message. 2006 is accepted and adds no message, leaving the count at
    // 1.
    QVERIFY(refuseBlankYear(2005));
    QCOMPARE(boxes.texts(), QStringList{"за 2005 год бланков нет"});
    QVERIFY(!refuseBlankYear(2006));
    QCOMPARE(boxes.count(), 1);
}

void TestWordProcessor::blankFolderOfAnyCase()
{
    TempFolder dir;
    dir.makeFolder("Doc2025");
    // Only the two numbered names ending in .doc, in any case, count as blank forms; 47.docx,
    // notes.txt and spravka.doc do not.
    for (const char* name : {"12.Doc", "30.DOC", "47.docx", "notes.txt", "spravka.doc"})
        dir.writeFile(QStringLiteral("Doc2025/") + name, "x");
    // The list file is found under the upper-case name BLANKI.TXT, and its line ends in CR LF.
    dir.writeFile("Doc2025/BLANKI.TXT", "30.doc  \xd4\xee\xf0\xec\xe0 30\r\n");
    QStringList got;
    for (const BlankDocument& d : readBlankDocuments(docFolder(dir.path(), 2025)))
        got << d.PATH + "|" + d.NAME;
    // The listed 30.DOC comes first with its title; 12.Doc follows with an empty title.
    QCOMPARE(got, QStringList({"30.DOC|Форма 30", "12.Doc|"}));
    // A year whose folder does not exist gives an empty list, with no error.
    QVERIFY(readBlankDocuments(docFolder(dir.path(), 2026)).empty());
}

QTEST_GUILESS_MAIN(TestWordProcessor)
#include "tst_wordprocessor.moc"
