// The program body: INI file, the frame's dictionary, and the drag setting restored on
// every way out of the run.

#include "app/RunProgram.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>
#include <stdexcept>

using namespace app;

namespace {

class FakeDesktop : public platform::DesktopDrag
{
public:
    explicit FakeDesktop(bool on) : m_on(on) {}
    bool enabled() override { return m_on; }
    void setEnabled(bool on) override
    {
        m_on = on;
        ++changes;
    }
    bool m_on;
    int changes = 0;
};

} // namespace

class TestRunProgram : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void dragOffDuringRunOnAfter_data()
    {
        QTest::addColumn<bool>("onAtStart");
        QTest::addColumn<bool>("throws");
        QTest::addColumn<int>("changes");
        QTest::newRow("on, normal end") << true << false << 2;
        QTest::newRow("on, frame throws") << true << true << 2;
        QTest::newRow("off, never touched") << false << false << 0;
        QTest::newRow("off, frame throws") << false << true << 0;
    }
    void dragOffDuringRunOnAfter()
    {
        QFETCH(bool, onAtStart);
        QFETCH(bool, throws);
        QFETCH(int, changes);
        QTemporaryDir dir;
        FakeDesktop desktop(onAtStart);
        bool ran = false;
        auto frame = [&](ProgramContext& context) {
            ran = true;
            QVERIFY(!desktop.m_on);
            if (throws)
                throw std::runtime_error("frame failed");
        };
        if (throws)
            QVERIFY_THROWS_EXCEPTION(std::runtime_error, RunProgram(dir.path(), desktop, frame));
        else
            RunProgram(dir.path(), desktop, frame);
        QVERIFY(ran);
        QCOMPARE(desktop.m_on, onAtStart);
        QCOMPARE(desktop.changes, changes);
    }

    void frameGetsSettingsIniAndDictionary()
    {
        QTemporaryDir dir;
        FakeDesktop desktop(false);
        RunProgram(dir.path(), desktop, [&](ProgramContext& context) {
            QCOMPARE(context.settings.programFolder, QDir(dir.path()).absolutePath());
            QCOMPARE(context.settings.helpFile, QStringLiteral("kelv.hlp"));
            QVERIFY(context.ini);
            QCOMPARE(QFileInfo(context.ini->path()).fileName(), QStringLiteral("kelvaro.INI"));
            QVERIFY(context.dictionary);
            // The frame's tables start closed and point into the program folder.
            QVERIFY(!context.dictionary->WWOD.isOpen());
            QCOMPARE(QFileInfo(context.dictionary->WWOD.path()).absolutePath(),
                     QDir(dir.path()).absolutePath());
            context.ini->setValue(QStringLiteral("Main"), QStringLiteral("Width"), 800);
        });
        // The INI file is written out when the run ends.
        QVERIFY(QFileInfo::exists(QDir(dir.path()).filePath(QStringLiteral("kelvaro.INI"))));
    }
};

QTEST_GUILESS_MAIN(TestRunProgram)
#include "tst_runprogram.moc"
