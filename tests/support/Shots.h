#pragma once
// Screenshots of windows for looking at them: saved only when KELVARO_SHOTS names a folder,
// e.g. under Xvfb:
//
//   KELVARO_SHOTS=/work/shots/me xvfb-run env QT_QPA_PLATFORM=xcb build/bin/svod_tst_wordwindows
//   shoot(window, "blanki");            // writes /work/shots/me/blanki.png

#include <QString>
#include <QTest>
#include <QWidget>

inline void shoot(QWidget& w, const QString& name)
{
    const QString folder = qEnvironmentVariable("KELVARO_SHOTS");
    if (folder.isEmpty())
        return;
    w.show();
    QTest::qWait(200);
    w.grab().save(folder + "/" + name + ".png");
}
