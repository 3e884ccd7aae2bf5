// The window of the blank forms on the sample installation: its list in the order of
// "blanki.txt", a copy of the chosen document opened on a double click and on Enter, and the
// years without blank forms.

#include "SwodFixture.h"
#include "support/MessageDouble.h"
#include "support/Shots.h"
#include "support/TempFolder.h"
#include "svod/WordBlankiWindow.h"

#include <QTableWidget>
#include <QTest>

using namespace svod;

class TestWordWindows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void blankForms();
    void blankFormNotOpenedIsNamed();
    void noBlankFormsBefore2006();
};

void TestWordWindows::blankForms()
{
    dict::Settings s;
    s.programFolder = swodfixture::sampleInstallation();
    s.GLOBTEMP = QStringLiteral("\\TEMP1\\3\\");
    QStringList opened;
    MessageDouble boxes;
    boxes.setStrict(true);
    std::unique_ptr<QWidget> w(PrintBlanki(s, 2026, [&](const QString&, const QStringList& arguments) {
        opened << arguments;
        return QString();
    }));
    auto* window = qobject_cast<BlankiWindow*>(w.get());
    QVERIFY(window);
    QCOMPARE(window->windowTitle(), QString("Список"));
    QTableWidget* list = window->list();
    QCOMPARE(list->rowCount(), 4);
    QCOMPARE(list->item(0, 0)->text(), QString("47.doc"));
    QCOMPARE(list->item(1, 1)->text().left(10), QString("Форма N 12"));
    QCOMPARE(list->item(3, 0)->text(), QString("121.doc"));
    QCOMPARE(list->item(3, 1)->text(), QString());
    shoot(*window, "blanki");

    const QString temp = resolveTempFolder(s.programFolder, s.GLOBTEMP);
    Q_EMIT list->cellDoubleClicked(1, 0);
    QCOMPARE(opened, QStringList{temp + "/12.doc"});
    list->setCurrentCell(2, 0);
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(opened.last(), temp + "/30.doc");
    QVERIFY(QFile::exists(temp + "/30.doc"));
    QCOMPARE(opened.size(), 2); // the window stays for further documents
}

// The word processor of the INI file starts but cannot open the copy: the user is told which.
void TestWordWindows::blankFormNotOpenedIsNamed()
{
    TempFolder dir;
    dir.makeFolder("DOC2026");
    dir.writeFile("DOC2026/blanki.txt", "12.doc  \xd4\xee\xf0\xec\xe0 12\r\n");
    dir.writeFile("DOC2026/12.doc", "form 12");
    dir.writeFile("writer.sh", "#!/bin/sh\nexit 1\n");
    QFile::setPermissions(dir.filePath("writer.sh"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    dir.writeFile("kelvaro.INI", "[Word]\nPrograms=writer.sh\n");
    dict::Settings s;
    s.programFolder = dir.path();
    s.GLOBTEMP = QStringLiteral("\\TEMP1\\");
    MessageDouble boxes;
    std::unique_ptr<QWidget> w(PrintBlanki(s, 2026));
    auto* window = qobject_cast<BlankiWindow*>(w.get());
    QVERIFY(window);
    Q_EMIT window->list()->cellDoubleClicked(0, 0);
    const QString copy = QDir::toNativeSeparators(resolveTempFolder(s.programFolder, s.GLOBTEMP) + "/12.doc");
    QCOMPARE(boxes.count(), 2);
    QVERIFY2(boxes.last().text.contains(copy) && boxes.last().text.contains("не открыт"),
             qPrintable(boxes.last().text));
}

void TestWordWindows::noBlankFormsBefore2006()
{
    dict::Settings s;
    s.programFolder = swodfixture::sampleInstallation();
    MessageDouble boxes;
    QVERIFY(!PrintBlanki(s, 2005));
    QCOMPARE(boxes.texts(), QStringList{"за 2005 год бланков нет"});
}

QTEST_MAIN(TestWordWindows)
#include "tst_wordwindows.moc"
