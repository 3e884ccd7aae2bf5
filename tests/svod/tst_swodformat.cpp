// The list format of the consolidated view: built from the form's columns, and a stored
// format taken only for widths and captions, where it parses.

#include "svod/SwodView.h"

#include <QTest>

using namespace svod;

namespace {

std::vector<dict::grafa> columns(int descriptive, int values,
                                 const QString& format = QStringLiteral("@N_12.2"))
{
    std::vector<dict::grafa> out;
    for (int c = 1; c <= descriptive + values + 1; ++c) { // one column past the table
        dict::grafa g;
        g.COD = c;
        g.TYPEGR = c <= descriptive ? 1 : c == descriptive + 2 ? 5 : 0;
        g.FORMAT = c <= descriptive ? QStringLiteral("@s100") : c == descriptive + 1 ? QString() : format;
        g.NAMEL = QStringLiteral("графа ") + QString::number(c) + QStringLiteral(" очень длинная");
        g.NAME = QStringLiteral("Полное название графы ") + QString::number(c);
        out.push_back(g);
    }
    return out;
}

dict::QST table(int sm, int a)
{
    dict::QST t;
    t.SM = sm;
    t.A = a;
    return t;
}

} // namespace

class TstSwodFormat : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void built_data();
    void built();
    void pictures();
    void stored_data();
    void stored();
};

void TstSwodFormat::built_data()
{
    QTest::addColumn<int>("sm");
    QTest::addColumn<int>("a");
    QTest::addColumn<QString>("name"); // the name column's part of the format
    QTest::addColumn<QString>("pol");
    QTest::newRow("two values") << 2 << 2 << "280L(1)|M~Название~L@S150@E(,0F0FFF0H,,)"
                                << "7L|FM@s150@E(,0F0FFF0H,,)43L";
    QTest::newRow("three values") << 3 << 3 << "180L(1)|M~Название~L@S150@E(,0F0FFF0H,,)"
                                  << "20L|FM@s150@E(,0F0FFF0H,,)43L";
    QTest::newRow("four values") << 0 << 4 << "80L(1)|M~Название~L@S150@E(,0F0FFF0H,,)"
                                 << "7L|FM@s150@E(,0F0FFF0H,,)43L";
}

void TstSwodFormat::built()
{
    QFETCH(int, sm);
    QFETCH(int, a);
    QFETCH(QString, name);
    QFETCH(QString, pol);
    const SwodListFormat f = BuildSwodFormat(columns(sm, a), table(sm, a), false);
    const QString prefix = "16C|FM~Nстр.~L@s10@E(,0CCFFFFH,,)7C|FM~О~L@s1@E(0FFH,,,)";
    QVERIFY(f.text.startsWith(prefix + name + pol));
    QCOMPARE(int(f.columns.size()), 4 + a);
    QCOMPARE(f.text.count("43L"), a); // one before every value column
    const SwodColumn& first = f.columns[4];
    // The number and the short name of 15 characters.
    QCOMPARE(first.caption, QString::number(sm + 1) + " графа " + QString::number(sm + 1) + " очень д");
    QCOMPARE(first.number, sm + 1);
    QCOMPARE(first.picture, QString("@n_12"));              // no picture of its own
    QCOMPARE(first.name, QString("Полное название графы")); // kept for the rank table: 22 characters
    QVERIFY(f.text.endsWith("|M~" + f.columns.back().caption + "~@N_12.2@"));
    QCOMPARE(f.columns[2].width, name.section('L', 0, 0).toInt());
}

void TstSwodFormat::pictures()
{
    // In deviation mode a column of kind 0 is signed; one of another kind keeps its picture.
    const SwodListFormat f = BuildSwodFormat(columns(2, 4, "@N_14.2"), table(2, 4), true);
    QCOMPARE(f.columns[4].picture, QString("@n-_12"));
    QCOMPARE(f.columns[5].picture, QString("@N_14.2"));
    QCOMPARE(f.columns[6].picture, QString("@N-_14.2"));
    // At most 30 value columns.
    QCOMPARE(int(BuildSwodFormat(columns(1, 35), table(1, 35), false).columns.size()), 34);
}

void TstSwodFormat::stored_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("taken");
    const QString good = "20C|FM~Код~L@s10@E(,0CCFFFFH,,)7C|FM~О~L@s1@E(0FFH,,,)200L(1)|M~Строка~L@S150@"
                         "E(,0F0FFF0H,,)7L|FM@s150@E(,0F0FFF0H,,)50R|M~Всего~@n_12@60R|M~Доля~@n_12.2@";
    QTest::newRow("same columns") << good << true;
    QTest::newRow("one column less") << good.left(good.lastIndexOf("60R")) << false;
    QTest::newRow("not a format") << "просто текст" << false;
    QTest::newRow("a caption never closed") << "20C|FM~Код" << false;
    QTest::newRow("blank") << "   " << false;
}

void TstSwodFormat::stored()
{
    QFETCH(QString, stored);
    QFETCH(bool, taken);
    SwodListFormat f = BuildSwodFormat(columns(2, 2), table(2, 2), false);
    const SwodListFormat built = f;
    QCOMPARE(applyStoredFormat(f, stored), taken);
    if (!taken) {
        QCOMPARE(f.text, built.text);
        QCOMPARE(f.columns[0].width, 16);
        return;
    }
    QCOMPARE(f.columns[0].width, 20);
    QCOMPARE(f.columns[0].caption, QString("Код"));
    QCOMPARE(f.columns[2].width, 200);
    QCOMPARE(f.columns[5].width, 60);
    QCOMPARE(f.columns[5].caption, QString("Доля"));
    // Nothing else: the pictures stay the form's.
    QCOMPARE(f.columns[5].picture, built.columns[5].picture);
    QCOMPARE(f.columns[4].picture, QString("@n_12"));
}

QTEST_GUILESS_MAIN(TstSwodFormat)
#include "tst_swodformat.moc"
