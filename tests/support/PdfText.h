#pragma once
// The text of a PDF as pdftotext reads it: `-layout` keeps the columns on their lines, `-raw`
// gives the text in the order it was drawn. Empty when the file cannot be read.
// pdfWords() gives every word with its box and its page's size, in points, to tell whether a
// printout stays on its paper.

#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <vector>

inline QString pdfText(const QString& pdf, const QString& mode = QStringLiteral("-layout"))
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {mode, pdf, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

struct PdfWord
{
    int page = 0; // from 1
    QSizeF pageSize;
    QRectF box;
    QString text;
};

inline std::vector<PdfWord> pdfWords(const QString& pdf)
{
    const QString html = pdfText(pdf, QStringLiteral("-bbox"));
    static const QRegularExpression tag(
        QStringLiteral("<page width=\"([0-9.]+)\" height=\"([0-9.]+)\">|"
                       "<word xMin=\"([0-9.-]+)\" yMin=\"([0-9.-]+)\" xMax=\"([0-9.-]+)\" "
                       "yMax=\"([0-9.-]+)\">([^<]*)</word>"));
    std::vector<PdfWord> words;
    int page = 0;
    QSizeF size;
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.capturedLength(1)) {
            ++page;
            size = QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble());
            continue;
        }
        const QPointF from(m.captured(3).toDouble(), m.captured(4).toDouble());
        const QPointF to(m.captured(5).toDouble(), m.captured(6).toDouble());
        words.push_back({page, size, QRectF(from, to), m.captured(7)});
    }
    return words;
}
