#pragma once
// The text of a PDF as pdftotext reads it: `-layout` keeps the columns on their lines, `-raw`
// gives the text in the order it was drawn. Empty when the file cannot be read.

#include <QProcess>
#include <QString>
#include <QStringList>

inline QString pdfText(const QString& pdf, const QString& mode = QStringLiteral("-layout"))
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {mode, pdf, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}
