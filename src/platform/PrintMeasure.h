#pragma once
// Text measuring for page composition. Boxes are word-wrapped when a page is composed,
// so pagination knows every box's line count; the real measurer uses the printing font,
// the fixed one gives tests exact, font-independent counts.

#include "platform/PrintDocument.h"

#include <QFont>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>

namespace platform {

class TextMeasurer
{
public:
    virtual ~TextMeasurer() = default;
    virtual double width(const QString& text, const PrintFont& font) const = 0;
    virtual double lineHeight(const PrintFont& font) const = 0;

    // Greedy word wrap into lines no wider than `width`; a word longer than a line is cut
    // by characters. Explicit line breaks are kept. Never fewer than one line.
    QStringList wrap(const QString& text, double width, const PrintFont& font) const;
    // Cuts a one-line text so that it fits `width` (clipped strings of the report bands).
    QString fit(const QString& text, double width, const PrintFont& font) const;

private:
    void wrapParagraph(const QString& paragraph, double width, const PrintFont& font, QStringList& out) const;
    void cutWord(QString word, double width, const PrintFont& font, QStringList& out, QString& line) const;
};

// The font a PrintFont stands for, sized in page units (thousandths of an inch), so
// that a painter mapping page units to the device scales it with everything else.
QFont printQFont(const QString& family, const PrintFont& font);

class FontTextMeasurer : public TextMeasurer
{
public:
    explicit FontTextMeasurer(const QString& family = QStringLiteral("Arial"));
    ~FontTextMeasurer() override;
    double width(const QString& text, const PrintFont& font) const override;
    double lineHeight(const PrintFont& font) const override;

private:
    struct Metrics;
    const Metrics& metrics(const PrintFont& font) const;
    QString m_family;
    mutable std::map<std::pair<double, bool>, std::unique_ptr<Metrics>> m_cache;
};

// Every character is `charWidth` wide and every line `lineHeight` high, whatever the font.
class FixedTextMeasurer : public TextMeasurer
{
public:
    explicit FixedTextMeasurer(double charWidth = 50, double lineHeight = 110)
        : m_charWidth(charWidth), m_lineHeight(lineHeight)
    {
    }
    double width(const QString& text, const PrintFont&) const override { return text.size() * m_charWidth; }
    double lineHeight(const PrintFont&) const override { return m_lineHeight; }

private:
    double m_charWidth;
    double m_lineHeight;
};

} // namespace platform
