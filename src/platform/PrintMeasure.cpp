/*
 * Word-wraps and cuts texts to widths in page units, using whatever width function a subclass
 * supplies. wrap splits the text into paragraphs at newlines. wrapParagraph fills lines greedily,
 * cutWord breaks a word that is too long into pieces, and fit binary-searches the longest prefix
 * that fits. FontTextMeasurer measures with the printing font, keeping one QFontMetricsF per size
 * and weight built from printQFont.
 */
#include "platform/PrintMeasure.h"

#include <QFontMetricsF>
#include <cmath>

namespace platform {

QStringList TextMeasurer::wrap(const QString& text, double width, const PrintFont& font) const
{
    QStringList out;
    // Trimming drops outer blanks and newlines; an empty text still gives one empty paragraph,
    // hence one empty line.
    const QStringList paragraphs = text.trimmed().split(QLatin1Char('\n'));
    for (const QString& paragraph : paragraphs)
        wrapParagraph(paragraph, width, font, out);
    if (out.isEmpty())
        out.append(QString());
    return out;
}

void TextMeasurer::wrapParagraph(const QString& paragraph, double width, const PrintFont& font,
                                 QStringList& out) const
{
    // SkipEmptyParts collapses runs of spaces, so words are joined again with a single space.
    const QStringList words = paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QString line;
    for (const QString& word : words) {
        // A line's first word goes through cutWord, which emits any full-width pieces and leaves
        // the tail as the start of the line.
        if (line.isEmpty()) {
            cutWord(word, width, font, out, line);
            continue;
        }
        const QString candidate = line + QLatin1Char(' ') + word;
        if (this->width(candidate, font) <= width) {
            line = candidate;
        } else {
            out.append(line);
            line.clear();
            cutWord(word, width, font, out, line);
        }
    }
    // Appended even when empty, so "a\n\nb" keeps its blank line: "a", "", "b".
    out.append(line);
}

void TextMeasurer::cutWord(QString word, double width, const PrintFont& font, QStringList& out,
                           QString& line) const
{
    // The size > 1 test keeps one character wider than the line as it is instead of looping. With
    // 50 per character and width 120, "abcdefg" gives "ab", "cd", "ef", and "g" stays as the line.
    while (word.size() > 1 && this->width(word, font) > width) {
        QString head = fit(word, width, font);
        // An empty head means not even one character fits; taking one still makes progress.
        if (head.isEmpty())
            head = word.left(1);
        out.append(head);
        word = word.mid(head.size());
    }
    line = word;
}

QString TextMeasurer::fit(const QString& text, double width, const PrintFont& font) const
{
    if (this->width(text, font) <= width)
        return text;
    // Invariant: left(lo) fits and left(hi) does not. With size 7, width 120 and 50 per character,
    // mid 3 fails, then 1 and 2 fit, so the result is "ab".
    qsizetype lo = 0, hi = text.size(); // the longest fitting prefix lies in [lo, hi)
    while (hi - lo > 1) {
        const qsizetype mid = (lo + hi) / 2;
        if (this->width(text.left(mid), font) <= width)
            lo = mid;
        else
            hi = mid;
    }
    return text.left(lo);
}

QFont printQFont(const QString& family, const PrintFont& font)
{
    QFont f(family);
    // Points are 1/72 inch and page units 1/1000 inch, so 7 pt gives 7000/72 ≈ 97.2, rounded to
    // 97, and never less than 1.
    f.setPixelSize(std::max(1, int(std::lround(font.pointSize * 1000.0 / 72.0))));
    f.setBold(font.bold);
    // Unhinted outlines scale linearly, so widths measured here hold on every device.
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::PreferOutline);
    return f;
}

struct FontTextMeasurer::Metrics
{
    explicit Metrics(const QFont& f) : metrics(f) {}
    QFontMetricsF metrics;
};

FontTextMeasurer::FontTextMeasurer(const QString& family) : m_family(family) {}
FontTextMeasurer::~FontTextMeasurer() = default;

const FontTextMeasurer::Metrics& FontTextMeasurer::metrics(const PrintFont& font) const
{
    // operator[] inserts an empty slot on first use of a size and weight pair; it is filled once
    // and reused.
    auto& slot = m_cache[{font.pointSize, font.bold}];
    if (!slot)
        slot = std::make_unique<Metrics>(printQFont(m_family, font));
    return *slot;
}

double FontTextMeasurer::width(const QString& text, const PrintFont& font) const
{
    return metrics(font).metrics.horizontalAdvance(text);
}

double FontTextMeasurer::lineHeight(const PrintFont& font) const
{
    return metrics(font).metrics.lineSpacing();
}

} // namespace platform
