/*
 * Checks the platform encoder and decoder for Windows-1251 and OEM 866. It covers fixed texts with
 * known bytes, a round trip over all 256 byte values, and agreement with Qt's own decoder where
 * the build has one. It also checks the CodepageError raised for characters a page lacks, the ok
 * and position outputs of the non-throwing encode, and conversion between the two pages. Each data
 * function feeds its test through QTest columns keyed by Codepage.
 */
#include "platform/Codepage.h"

#include <QStringDecoder>
#include <QTest>

using platform::Codepage;
using platform::CodepageError;

// Needed so Codepage can be a QTest data column and be fetched with QFETCH.
Q_DECLARE_METATYPE(platform::Codepage)

class TstCodepage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void known_data();
    void known();
    void everyByteRoundTrips_data();
    void everyByteRoundTrips();
    void agreesWithSystemConverter_data();
    void agreesWithSystemConverter();
    void unmappable_data();
    void unmappable();
    void oemWindows();
    void oemWindowsUnmappable();
};

void TstCodepage::known_data()
{
    QTest::addColumn<Codepage>("cp");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    const QString privet = QStringLiteral("Привет, мир 1");
    QTest::newRow("1251 word") << Codepage::Windows1251 << privet
                               << QByteArray("\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0 1");
    QTest::newRow("866 word") << Codepage::Oem866 << privet
                              << QByteArray("\x8F\xE0\xA8\xA2\xA5\xE2, \xAC\xA8\xE0 1");
    QTest::newRow("1251 yo and numero")
        << Codepage::Windows1251 << QStringLiteral("Ёё№") << QByteArray("\xA8\xB8\xB9");
    QTest::newRow("866 yo and numero")
        << Codepage::Oem866 << QStringLiteral("Ёё№") << QByteArray("\xF0\xF1\xFC");
    QTest::newRow("1251 alphabet ends")
        << Codepage::Windows1251 << QStringLiteral("АЯая") << QByteArray("\xC0\xDF\xE0\xFF");
    QTest::newRow("866 alphabet ends")
        << Codepage::Oem866 << QStringLiteral("АЯапряЯ") << QByteArray("\x80\x9F\xA0\xAF\xE0\xEF\x9F");
    QTest::newRow("866 box drawing") << Codepage::Oem866 << QStringLiteral("╔═╗")
                                     << QByteArray("\xC9\xCD\xBB");
    QTest::newRow("1251 euro and dash")
        << Codepage::Windows1251 << QStringLiteral("€–«»") << QByteArray("\x88\x96\xAB\xBB");
    QTest::newRow("ascii and controls")
        << Codepage::Oem866 << QStringLiteral("a\tb\x7f") << QByteArray("a\tb\x7f");
    // Empty text and empty bytes must map to each other in both directions.
    QTest::newRow("empty") << Codepage::Windows1251 << QString() << QByteArray();
}

void TstCodepage::known()
{
    QFETCH(Codepage, cp);
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(platform::encode(text, cp), bytes);
    QCOMPARE(platform::decode(bytes, cp), text);
}

void TstCodepage::everyByteRoundTrips_data()
{
    QTest::addColumn<Codepage>("cp");
    QTest::newRow("1251") << Codepage::Windows1251;
    QTest::newRow("866") << Codepage::Oem866;
}

// Decoding every byte value must give 256 distinct characters, one per byte, so encoding that text
// has to give the same 256 bytes back.
void TstCodepage::everyByteRoundTrips()
{
    QFETCH(Codepage, cp);
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QString text = platform::decode(all, cp);
    QCOMPARE(text.size(), 256);
    QCOMPARE(QSet<QChar>(text.begin(), text.end()).size(), 256); // no two bytes share a character
    QCOMPARE(platform::encode(text, cp), all);
}

void TstCodepage::agreesWithSystemConverter_data()
{
    // Reuses the two code page rows of the round-trip test.
    everyByteRoundTrips_data();
}

// An independent oracle where the Qt build has one; our tables must not depend on it.
void TstCodepage::agreesWithSystemConverter()
{
    QFETCH(Codepage, cp);
    // The decoder is chosen by Qt's name for the page. If this build lacks it, the test is skipped
    // rather than failed.
    QStringDecoder system(cp == Codepage::Oem866 ? "IBM866" : "windows-1251");
    if (!system.isValid())
        QSKIP("this Qt build has no converter for the code page");
    // Only the upper half is compared, one byte at a time.
    for (int b = 0x80; b < 256; ++b) {
        if (cp == Codepage::Windows1251 && b == 0x98)
            continue; // undefined in the page
        const QByteArray one(1, char(b));
        QCOMPARE(platform::decode(one, cp), QString(system.decode(one)));
    }
}

void TstCodepage::unmappable_data()
{
    QTest::addColumn<Codepage>("cp");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("position");
    QTest::addColumn<uint>("character");
    QTest::newRow("euro in 866") << Codepage::Oem866 << QStringLiteral("Итого 5€") << 7 << 0x20ACu;
    QTest::newRow("umlaut in 1251") << Codepage::Windows1251 << QStringLiteral("Äbc") << 0 << 0xC4u;
    QTest::newRow("box in 1251") << Codepage::Windows1251 << QStringLiteral("ab═") << 2 << 0x2550u;
    QTest::newRow("han in 866") << Codepage::Oem866 << QStringLiteral("x中") << 1 << 0x4E2Du;
    QTest::newRow("emoji in 1251") << Codepage::Windows1251 << QStringLiteral("ок 😀") << 3 << 0x1F600u;
    QTest::newRow("replacement char") << Codepage::Windows1251 << QStringLiteral("\uFFFD") << 0 << 0xFFFDu;
}

// Both error paths are checked. The exception reports a zero-based position, the character and the
// page, and its message holds the character and the one-based position; for the euro at 7 the
// message shows 8. The overload with outputs returns empty bytes, clears ok and sets bad to that
// same position, and canEncode agrees.
void TstCodepage::unmappable()
{
    QFETCH(Codepage, cp);
    QFETCH(QString, text);
    QFETCH(int, position);
    QFETCH(uint, character);
    try {
        platform::encode(text, cp);
        QFAIL("no error for an unmappable character");
    } catch (const CodepageError& e) {
        QCOMPARE(e.position(), qsizetype(position));
        QCOMPARE(uint(e.character()), character);
        QCOMPARE(e.codepage(), cp);
        const char32_t c = e.character();
        QVERIFY2(e.message().contains(QString::fromUcs4(&c, 1)), qPrintable(e.message()));
        QVERIFY2(e.message().contains(QString::number(position + 1)), qPrintable(e.message()));
    }
    // ok starts true and bad at -1, so the checks below see values written by encode.
    bool ok = true;
    qsizetype bad = -1;
    QVERIFY(platform::encode(text, cp, &ok, &bad).isEmpty());
    QVERIFY(!ok);
    QCOMPARE(bad, qsizetype(position));
    QVERIFY(!platform::canEncode(text, cp));
}

// The same text gives different bytes in each page, and each conversion function must turn one
// page's bytes into the other's exactly.
void TstCodepage::oemWindows()
{
    const QString text = QStringLiteral("Областная больница № 1, Ёлкино");
    const QByteArray oem = platform::encode(text, Codepage::Oem866);
    const QByteArray windows = platform::encode(text, Codepage::Windows1251);
    QVERIFY(oem != windows);
    QCOMPARE(platform::oemToWindows(oem), windows);
    QCOMPARE(platform::windowsToOem(windows), oem);
}

void TstCodepage::oemWindowsUnmappable()
{
    // Converting between pages throws when a byte's character has no place in the target page.
    QVERIFY_THROWS_EXCEPTION(CodepageError, platform::oemToWindows(QByteArray("ab\xCD")));   // ═
    QVERIFY_THROWS_EXCEPTION(CodepageError, platform::windowsToOem(QByteArray("\xC0\x88"))); // €
    // The overload taking only ok leaves it true for text the page can hold.
    bool ok = true;
    platform::encode(QStringLiteral("ok"), Codepage::Oem866, &ok);
    QVERIFY(ok);
}

QTEST_GUILESS_MAIN(TstCodepage)
#include "tst_codepage.moc"
