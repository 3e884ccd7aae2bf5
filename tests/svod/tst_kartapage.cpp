// The district map page: golden pages with every option off and every option on, the escaped
// texts, the title by font, lines written whole, a failed write reported without opening the
// browser, the window's buttons, and the page rendered by headless Chromium from the sample's
// pictures, the pixels at two districts in the colours of their ranges.

#include "data/Installation.h"
#include "support/MessageDouble.h"
#include "support/ModalWindows.h"
#include "support/OpenerDouble.h"
#include "support/TempFolder.h"
#include "svod/KartaPage.h"
#include "svod/ViewRang.h"

#include "platform/Codepage.h"
#include "platform/TxtFile.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDirIterator>
#include <QImage>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTest>
#include <QUrl>

#include <optional>
#include <unistd.h>

using namespace svod;
using platform::Decimal;

namespace {

Decimal d(const char* text)
{
    return Decimal::parse(QString::fromLatin1(text));
}

RangRow district(int code, const char* value)
{
    RangRow q;
    q.CODREG = code;
    q.DATES = d(value);
    return q;
}

// Three ranges 10-20, 20-30, 30-40 (the bounds as the rank table hands them over); 30 lies
// on two and takes the second; 0, a negative value and 45 get no picture; a city is no
// district of the map.
KartaValues fixtureValues()
{
    const std::vector<Decimal> bounds{d("10"), d("20"), d("20"), d("30"), d("30"), d("40.004")};
    const std::vector<RangRow> rows{district(1, "15.5"), district(2, "30"), district(3, "35.126"),
                                    district(4, "0"),    district(5, "-3"), district(6, "45"),
                                    district(101, "50"), district(26, "10")};
    return kartaValues(bounds, d("27.125"), 3, "Заболеваемость <детей> & \"подростков\"  ", rows);
}

std::map<int, QString> fixtureNames()
{
    return {{1, "Береговой"}, {2, "Заозерный"},  {3, "Крас<ный> & \"Яр\""},
            {4, "Лесной"},    {26, "Последний"}, {101, "г. Заречный"}};
}

// What is wrong with the nesting of a page's elements, empty when every element is closed in
// order, the head before the body and everything shown inside the body.
QString nesting(const QStringList& lines)
{
    QString page = lines.join('\n');
    page.remove(QRegularExpression("<!--.*?-->", QRegularExpression::DotMatchesEverythingOption));
    static const QRegularExpression tag("<(/?)([A-Za-z][A-Za-z0-9]*)[^>]*>");
    const QSet<QString> empty{"META", "IMG", "BR"};
    const QSet<QString> outsideBody{"HTML", "HEAD", "META", "TITLE", "BODY"};
    QStringList open;
    for (auto it = tag.globalMatch(page); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString name = m.captured(2).toUpper();
        if (m.captured(1).isEmpty()) {
            if (!outsideBody.contains(name) && !open.contains("BODY"))
                return "<" + name + "> outside the body";
            if (name == "BODY" && open != QStringList{"HTML"})
                return "<BODY> in " + open.join('>');
            if (!empty.contains(name))
                open << name;
            continue;
        }
        if (open.isEmpty() || open.last() != name)
            return "</" + name + "> closes " + (open.isEmpty() ? QString("nothing") : open.last());
        open.removeLast();
    }
    return open.isEmpty() ? QString() : "left open: " + open.join('>');
}

QString golden(const QString& name)
{
    return QStringLiteral(KELVARO_SOURCE_DIR "/tests/svod/golden/") + name;
}

void copyTree(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to + file.mid(from.size());
        QDir().mkpath(QFileInfo(target).path());
        QFile::copy(file, target);
    }
}

// A point well inside district `d` of the map pictures and clear of the names layer.
QPoint probe(const QString& images, int scheme, int range, int d)
{
    const QImage layer = QImage(QStringLiteral("%1/%2/%3/%4.gif").arg(images).arg(scheme).arg(range).arg(d))
                             .convertToFormat(QImage::Format_ARGB32);
    const QImage names = QImage(images + "/name_r.gif").convertToFormat(QImage::Format_ARGB32);
    auto clear = [&](int x, int y) {
        for (int dy = -6; dy <= 6; ++dy)
            for (int dx = -6; dx <= 6; ++dx)
                if (qAlpha(layer.pixel(x + dx, y + dy)) != 255 || qAlpha(names.pixel(x + dx, y + dy)) != 0)
                    return false;
        return true;
    };
    for (int y = 6; y < layer.height() - 6; y += 3)
        for (int x = 6; x < layer.width() - 6; x += 3)
            if (clear(x, y))
                return {x, y};
    return {-1, -1};
}

bool near(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) <= 4 && std::abs(qGreen(a) - qGreen(b)) <= 4 &&
           std::abs(qBlue(a) - qBlue(b)) <= 4;
}

QString colour(QRgb c)
{
    return QColor(c).name();
}

} // namespace

class TstKartaPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void goldenPages_data();
    void goldenPages();
    void escapedTexts_data();
    void escapedTexts();
    void titleByFont();
    void ranges();
    void elementsClosedInOrder_data();
    void elementsClosedInOrder();
    void linesWrittenWhole();
    void failedWriteOpensNothing();
    void windowButtons();
    void samplePictures();
    void renderedByChromium();
};

void TstKartaPage::goldenPages_data()
{
    QTest::addColumn<bool>("on");
    QTest::addColumn<QString>("file");
    QTest::newRow("all off") << false << "karta_off.html";
    QTest::newRow("all on") << true << "karta_on.html";
}

void TstKartaPage::goldenPages()
{
    QFETCH(bool, on);
    QFETCH(QString, file);
    KartaOptions o;
    o.table = o.title = o.legend = o.regional = on;
    o.font = on ? 3 : 1;
    o.scheme = on ? 2 : 1;
    TempFolder dir;
    MessageDouble boxes;
    boxes.setStrict(true);
    QVERIFY(writeKartaPage(dir.path(), kartaPage(fixtureValues(), o, fixtureNames())));
    const QByteArray written = dir.readFile("index.html");
    QFile expected(golden(file));
    QVERIFY(expected.open(QIODevice::ReadOnly));
    const QByteArray want = expected.readAll();
    if (written != want) {
        const QString actual = QDir::temp().filePath(file);
        QFile out(actual);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(written);
        QFAIL(qPrintable("the page differs from " + golden(file) + "; written: " + actual));
    }
}

void TstKartaPage::escapedTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("html");
    QTest::newRow("markup") << "a<b>&c"
                            << "a&lt;b&gt;&amp;c";
    QTest::newRow("quotes") << "\"ЦРБ\" 'N1'"
                            << "&quot;ЦРБ&quot; &#39;N1&#39;";
    QTest::newRow("entity typed") << "&amp;"
                                  << "&amp;amp;";
    QTest::newRow("Windows-1251 kept") << "№ 5 — «Ёлка» €"
                                       << "№ 5 — «Ёлка» €";
    QTest::newRow("outside Windows-1251") << "Ω \U0001F600"
                                          << "&#937; &#128512;";
    QTest::newRow("control") << "a\tb"
                             << "a&#9;b";
}

void TstKartaPage::escapedTexts()
{
    QFETCH(QString, text);
    QFETCH(QString, html);
    QCOMPARE(htmlText(text), html);
    QVERIFY(platform::canEncode(htmlText(text), platform::Codepage::Windows1251));
}

void TstKartaPage::titleByFont()
{
    const KartaValues v = fixtureValues();
    const QString t = "Заболеваемость &lt;детей&gt; &amp; &quot;подростков&quot;";
    KartaOptions o;
    o.legend = false;
    const QStringList expected{"<H5 align=center colspan=5>" + t + "</H5>", "<H4 align=center>" + t + "</H4>",
                               "<H3 align=center>" + t + "</H3>"};
    for (int font = 1; font <= 3; ++font) {
        o.font = font;
        QCOMPARE(kartaPage(v, o, {}).at(9), expected[font - 1]);
    }
    o.title = false;
    QVERIFY(kartaPage(v, o, {}).at(9).startsWith("<TABLE width=78%"));
}

void TstKartaPage::ranges()
{
    const KartaValues v = fixtureValues();
    QCOMPARE(v.bounds[5], d("40")); // 2 places
    QCOMPARE(v.bounds[6], Decimal());
    QCOMPARE(v.districts[2], d("35.13"));
    QCOMPARE(v.districts[3], Decimal());
    QCOMPARE(v.districts[4], Decimal()); // a negative value is none
    QCOMPARE(kartaRange(v, d("20")), 1);
    QCOMPARE(kartaRange(v, d("30")), 2);
    QCOMPARE(kartaRange(v, d("45")), 0);
    // Bounds of 0 and below stay 0: only a range above 0 holds a value.
    const KartaValues low = kartaValues({d("-5"), d("0"), d("0"), d("5")}, {}, 2, {}, {});
    QCOMPARE(low.bounds[0], Decimal());
    QCOMPARE(kartaRange(low, d("3")), 2);
    QCOMPARE(kartaValues({}, {}, 0, {}, {}).count, 1);
}

void TstKartaPage::elementsClosedInOrder_data()
{
    QTest::addColumn<bool>("table");
    QTest::addColumn<bool>("legend");
    QTest::addColumn<bool>("regional");
    QTest::addColumn<int>("count");
    QTest::newRow("every option off") << false << false << false << 3;
    QTest::newRow("every option on") << true << true << true << 3;
    QTest::newRow("the legend alone") << false << true << false << 3;
    QTest::newRow("the regional value alone") << false << false << true << 3;
    QTest::newRow("the value table alone") << true << false << false << 3;
    QTest::newRow("one range and the regional value") << false << true << true << 1;
}

void TstKartaPage::elementsClosedInOrder()
{
    QFETCH(bool, table);
    QFETCH(bool, legend);
    QFETCH(bool, regional);
    QFETCH(int, count);
    KartaValues v = fixtureValues();
    v.count = count;
    KartaOptions o;
    o.table = table;
    o.legend = legend;
    o.regional = regional;
    const QStringList page = kartaPage(v, o, fixtureNames());
    QCOMPARE(nesting(page), QString());
    // The value table's layer is closed by its own line, with the table or without it.
    QCOMPARE(page.count("</Table></div>"), 1);
}

void TstKartaPage::linesWrittenWhole()
{
    KartaValues v = fixtureValues();
    v.title = QString(300, QChar(u'Ж')) + "!";
    TempFolder dir;
    QVERIFY(writeKartaPage(dir.path(), kartaPage(v, {}, {})));
    const QString page = platform::decode(dir.readFile("index.html"), platform::Codepage::Windows1251);
    QVERIFY(page.contains("<H5 align=center colspan=5>" + v.title + "</H5>\r\n"));
    QVERIFY(page.contains("<META http-equiv=Content-Type content=text/html;charset=windows-1251>\r\n"));
}

void TstKartaPage::failedWriteOpensNothing()
{
    TempFolder dir;
    dir.writeFile("index.html", "the page of yesterday");
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const bool permissionsHold = ::geteuid() != 0; // root writes anywhere
    OpenerDouble desktop;
    MessageDouble boxes;
    onNextWindow<ShowKartaWindow>([](ShowKartaWindow* w) { w->okButton()->click(); });
    int count = 3;
    // A folder that is not there (and, where permissions hold, one that may not be written).
    ShowKarta(dir.path() + "/nowhere", {d("1"), d("2")}, {}, count, "Т", {district(1, "1.5")});
    QCOMPARE(boxes.count(), 1);
    QVERIFY(boxes.last().text.contains("nowhere"));
    QVERIFY(!boxes.texts().contains("счас запустится explorer"));
    if (permissionsHold) {
        onNextWindow<ShowKartaWindow>([](ShowKartaWindow* w) { w->okButton()->click(); });
        ShowKarta(dir.path(), {d("1"), d("2")}, {}, count, "Т", {district(1, "1.5")});
        QCOMPARE(boxes.count(), 2);
        QCOMPARE(dir.readFile("index.html"), QByteArray("the page of yesterday"));
    }
    QFile::setPermissions(dir.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QVERIFY(desktop.opened().isEmpty());
}

void TstKartaPage::windowButtons()
{
    TempFolder dir;
    // The value table names the districts from the installation's table, which only is read.
    dir.writeRecords<dict::region1>(QStringLiteral("REGION1"), {});
    std::optional<OpenerDouble> desktop(std::in_place);
    MessageDouble boxes;
    int count = 2;
    const std::vector<Decimal> bounds{d("1"), d("2"), d("2"), d("3")};
    // "&Cancel": nothing written, nothing opened.
    onNextWindow<ShowKartaWindow>([](ShowKartaWindow* w) { w->cancelButton()->click(); });
    ShowKarta(dir.path(), bounds, {}, count, "Т", {district(1, "1.5")});
    QVERIFY(!dir.exists("index.html"));
    QCOMPARE(boxes.count(), 0);
    // The close box: the page with the options as set, then the browser.
    onNextWindow<ShowKartaWindow>([](ShowKartaWindow* w) {
        QVERIFY(!w->check("T1")->isChecked());
        QVERIFY(w->check("T2")->isChecked() && w->check("LEG")->isChecked());
        QCOMPARE(w->fonts()->checkedId(), 1);
        QCOMPARE(w->schemes()->checkedId(), 1);
        w->check("T1")->setChecked(true);
        w->schemes()->button(4)->setChecked(true);
        w->close();
    });
    ShowKarta(dir.path(), bounds, {}, count, "Т", {district(1, "1.5"), district(2, "2.5")});
    QCOMPARE(boxes.texts(), QStringList{"счас запустится explorer"});
    const QString index = QFileInfo(dir.filePath("index.html")).absoluteFilePath();
    QCOMPARE(desktop->opened(), QStringList{index});
    const QString page = platform::decode(dir.readFile("index.html"), platform::Codepage::Windows1251);
    QVERIFY(page.contains("<img src=\"Images/4/1/1.gif\""));
    QVERIFY(page.contains("<img src=\"Images/4/2/2.gif\""));
    QVERIFY(page.contains("id=\"Layer28\"")); // the value table
    // A browser that cannot be opened: the user is told where the page lies.
    desktop.emplace(OpenerDouble::Fails);
    boxes.clear();
    onNextWindow<ShowKartaWindow>([](ShowKartaWindow* w) { w->okButton()->click(); });
    ShowKarta(dir.path(), bounds, {}, count, "Т", {district(1, "1.5")});
    QCOMPARE(boxes.count(), 2);
    QCOMPARE(boxes.texts().first(), "счас запустится explorer");
    QVERIFY2(boxes.last().text.contains(QDir::toNativeSeparators(index)), qPrintable(boxes.last().text));
}

// Every picture the page may name for the sample's districts, all of one size, transparent
// around the district, so that the layers stack.
void TstKartaPage::samplePictures()
{
    const QString images = QStringLiteral(KELVARO_SOURCE_DIR "/sample/Images");
    const QImage names(images + "/name_r.gif");
    QVERIFY(!names.isNull());
    QVERIFY(names.hasAlphaChannel());
    QStringList districts;
    QFile region(QStringLiteral(KELVARO_SOURCE_DIR "/sample/REGION1.tbl"));
    QVERIFY(region.open(QIODevice::ReadOnly));
    for (const QByteArray& line : region.readAll().split('\n')) {
        bool number = false;
        const int code = line.split('|').first().trimmed().toInt(&number);
        if (number && code >= 1 && code <= KartaDistricts)
            districts << QString::number(code);
    }
    QCOMPARE(districts.size(), 10);
    std::map<QString, QPoint> inside; // a point of each district, from its first picture
    for (const QString& d : districts) {
        inside[d] = probe(images, 1, 1, d.toInt());
        QVERIFY2(inside[d].x() >= 0, qPrintable(d));
    }
    for (int scheme = 1; scheme <= 4; ++scheme)
        for (int k = 1; k <= RangMaxRanges; ++k) {
            const QString folder = QStringLiteral("%1/%2/%3/").arg(images).arg(scheme).arg(k);
            QVERIFY2(!QImage(folder + "legend.gif").isNull(), qPrintable(folder));
            for (const QString& d : districts) {
                const QImage layer(folder + d + ".gif");
                QVERIFY2(layer.size() == names.size(), qPrintable(folder + d));
                QCOMPARE(qAlpha(layer.pixel(0, 0)), 0);
                QCOMPARE(qAlpha(layer.pixel(inside[d])), 255);
            }
        }
}

namespace {

// Renders the page of `lines` as `name`.html in `folder` with headless Chromium at the size
// the map is looked at, 1280x900.
QImage render(const QString& chromium, const QString& folder, const QString& name, const QStringList& lines)
{
    const QString page = folder + "/" + name + ".html";
    platform::writeWholeLines(page, lines);
    const QString shot = folder + "/" + name + ".png";
    QStringList args{"--headless",
                     "--disable-gpu",
                     "--no-first-run",
                     "--hide-scrollbars",
                     "--window-size=1280,900",
                     "--force-device-scale-factor=1",
                     "--user-data-dir=" + folder + "/profile",
                     "--screenshot=" + shot,
                     QUrl::fromLocalFile(page).toString()};
    if (::geteuid() == 0)
        args.prepend("--no-sandbox"); // Chromium's sandbox refuses to run as root
    QProcess p;
    p.start(chromium, args);
    if (!p.waitForFinished(120000))
        qWarning() << "chromium did not finish";
    const QImage screen = QImage(shot).convertToFormat(QImage::Format_RGB32);
    if (screen.isNull())
        qWarning().noquote() << p.readAllStandardError();
    return screen;
}

// The same page with the map's pictures hidden: what it shows where no layer covers it.
QStringList withoutMapPictures(QStringList lines)
{
    const qsizetype head = lines.indexOf("</HEAD>");
    lines.insert(head, "<STYLE>div[id^=\"Layer\"] img { visibility: hidden; }</STYLE>");
    return lines;
}

} // namespace

// The page as a user sees it at 1280x900: districts in the colours of their ranges, and the
// whole legend, every range and the regional value, where no layer covers it. The legend's
// pixels are found by rendering the page without the map's pictures, with and without the
// legend; the full page must show exactly those pixels.
void TstKartaPage::renderedByChromium()
{
    const QString chromium = QStandardPaths::findExecutable("chromium");
    if (chromium.isEmpty())
        QSKIP("chromium is not installed");
    TempFolder dir;
    const QString images = dir.path() + "/Images";
    copyTree(QStringLiteral(KELVARO_SOURCE_DIR "/sample/Images"), images);
    // Districts 2 and 7 in the lowest and the highest of five ranges of scheme 3, district 5
    // without a value.
    const std::vector<Decimal> bounds{d("1"),  d("10"), d("10"), d("20"), d("20"),
                                      d("30"), d("30"), d("40"), d("40"), d("50")};
    const std::vector<RangRow> rows{district(2, "5"), district(7, "45"), district(4, "25")};
    const KartaValues values = kartaValues(bounds, d("9681"), 5, "Проба карты", rows);
    const std::map<int, QString> names{{2, "Заозерный"}, {7, "Никольский"}};
    KartaOptions o;
    o.scheme = 3;
    o.table = o.regional = true;
    const QImage screen = render(chromium, dir.path(), "index", kartaPage(values, o, names));
    QVERIFY(!screen.isNull());
    if (const QString folder = qEnvironmentVariable("KELVARO_SHOTS"); !folder.isEmpty())
        screen.save(folder + "/karta_chromium.png");

    // The layers stand at 15, 30 px, 90% of 90% of the page's width wide.
    const double scale = 1280 * 0.9 * 0.9 / QImage(images + "/name_r.gif").width();
    auto at = [&](QPoint p) {
        return screen.pixel(int(15 + (p.x() + 0.5) * scale), int(30 + (p.y() + 0.5) * scale));
    };
    auto swatch = [&](int range) {
        return QImage(QStringLiteral("%1/3/%2/legend.gif").arg(images).arg(range)).pixel(10, 7);
    };
    const QPoint two = probe(images, 3, 1, 2), seven = probe(images, 3, 5, 7), five = probe(images, 3, 1, 5);
    QVERIFY(two.x() >= 0 && seven.x() >= 0 && five.x() >= 0);
    QVERIFY2(near(at(two), swatch(1)), qPrintable(colour(at(two)) + " for " + colour(swatch(1))));
    QVERIFY2(near(at(seven), swatch(5)), qPrintable(colour(at(seven)) + " for " + colour(swatch(5))));
    QVERIFY2(near(at(five), qRgb(255, 255, 255)), qPrintable(colour(at(five))));

    const QImage bare = render(chromium, dir.path(), "bare", withoutMapPictures(kartaPage(values, o, names)));
    KartaOptions none = o;
    none.legend = none.regional = false;
    const QImage noLegend =
        render(chromium, dir.path(), "nolegend", withoutMapPictures(kartaPage(values, none, names)));
    QVERIFY(!bare.isNull() && !noLegend.isNull());
    QCOMPARE(bare.size(), screen.size());
    QCOMPARE(noLegend.size(), screen.size());
    int legendPixels = 0, covered = 0;
    std::array<int, RangMaxRanges> swatches{};
    int swatchBottom = -1;
    for (int y = 0; y < screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x) {
            const QRgb b = bare.pixel(x, y);
            if (b == noLegend.pixel(x, y))
                continue;
            ++legendPixels;
            covered += !near(screen.pixel(x, y), b);
            for (int k = 1; k <= RangMaxRanges; ++k)
                if (near(screen.pixel(x, y), swatch(k)) && near(b, swatch(k))) {
                    ++swatches[std::size_t(k - 1)];
                    swatchBottom = std::max(swatchBottom, y);
                }
        }
    QVERIFY(legendPixels > 0);
    QVERIFY2(covered == 0,
             qPrintable(QStringLiteral("%1 of %2 legend pixels covered").arg(covered).arg(legendPixels)));
    for (int k = 1; k <= RangMaxRanges; ++k)
        QVERIFY2(swatches[std::size_t(k - 1)] >= 100, qPrintable(QStringLiteral("range %1").arg(k)));
    // The regional value's line, below the swatches, in the picture as well.
    int regional = 0;
    for (int y = swatchBottom + 4; y < screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x)
            regional += bare.pixel(x, y) != noLegend.pixel(x, y) && qGray(screen.pixel(x, y)) < 100;
    QVERIFY2(regional > 50, qPrintable(QString::number(regional)));
}

QTEST_MAIN(TstKartaPage)
#include "tst_kartapage.moc"
