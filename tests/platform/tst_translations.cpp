/*
 * Checks that platform::installQtTranslations switches Qt's own texts to Russian: the print
 * dialog's "Print" is untranslated before the call and translated after it, and a line edit's
 * standard context menu then lists a Russian copy entry. Without Qt's qtbase_ru.qm the test is
 * skipped.
 */
#include "platform/Translations.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

// Qt's own texts: the printer dialog and the context menu of a text field speak Russian.
class TestTranslations : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void qtTextsInRussian();
};

void TestTranslations::qtTextsInRussian()
{
    if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_ru.qm")))
        QSKIP("qt6-translations-l10n is not installed");
    // Checked before installing, so the later translation can only come from the call under test.
    QCOMPARE(QCoreApplication::translate("QPrintDialog", "Print"), QStringLiteral("Print"));
    QVERIFY(platform::installQtTranslations(*qApp));
    QCOMPARE(QCoreApplication::translate("QPrintDialog", "Print"), QStringLiteral("Печать"));
    QLineEdit edit(QStringLiteral("текст"));
    std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList items;
    for (QAction* a : menu->actions())
        items << a->text();
    QVERIFY2(items.join(QLatin1Char('|')).contains(QStringLiteral("Копировать")),
             qPrintable(items.join(QLatin1Char('|'))));
}

QTEST_MAIN(TestTranslations)
#include "tst_translations.moc"
