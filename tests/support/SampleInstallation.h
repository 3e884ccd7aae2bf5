#pragma once
// The sample installation, built from its texts once per test program and copied for each
// case. A build writes every table through the storage layer, about a thousand syncs; a copy
// is a few hundred plain file copies without one. Each copy is a folder of its own, so a case
// that writes leaves the next one the installation as built.
//
//   TempFolder dir;
//   const QString folder = dir.filePath(QStringLiteral("kelvaro"));
//   copySampleInstallation(folder);

#include "data/InstallBuilder.h"
#include "support/TempFolder.h"

#include <QFileInfo>
#include <QString>
#include <stdexcept>

// The one build of the program; only ever copied, never handed to a case.
inline const QString& builtSampleInstallation()
{
    static TempFolder dir;
    static const QString folder = [] {
        const QString f = dir.filePath(QStringLiteral("sample"));
        dict::buildInstallation(QStringLiteral(KELVARO_SOURCE_DIR "/sample"), f);
        return f;
    }();
    return folder;
}

// A fresh copy of the sample installation at `target`, which must not exist yet.
inline void copySampleInstallation(const QString& target)
{
    if (QFileInfo::exists(target))
        throw std::runtime_error("the copy's folder is there already: " + target.toStdString());
    copyFolder(builtSampleInstallation(), target);
}
