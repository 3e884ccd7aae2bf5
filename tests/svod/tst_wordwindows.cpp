// The window of the blank forms on the sample installation: its list in the order of
// "blanki.txt", a copy of the chosen document opened on a double click and on Enter, and the
// years without blank forms.

#include "SwodFixture.h"
#include "support/MessageDouble.h"
#include "support/Shots.h"
#include "svod/WordBlankiWindow.h"

#include <QTableWidget>
#include <QTest>

using namespace svod;

class TestWordWindows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void blankForms();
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
