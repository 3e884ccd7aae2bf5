#pragma once
// A test program whose offscreen screen is 1024x768, the smallest the program serves (on the
// offscreen platform; under another one the screen is what it is).
//
//   int main(int argc, char** argv)
//   {
//       QTEST_SET_MAIN_SOURCE_PATH
//       return smallScreenMain<TstMine>(argc, argv);
//   }

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

template <class T> int smallScreenMain(int argc, char** argv)
{
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("screen.json"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(R"({"screens": [{"name": "small", "x": 0, "y": 0, "width": 1024, "height": 768,)"
                   R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})") < 0)
        return 1;
    file.close();
    if (qEnvironmentVariable("QT_QPA_PLATFORM").startsWith(QLatin1String("offscreen")))
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.toLocal8Bit());
    QApplication app(argc, argv);
    T test;
    return QTest::qExec(&test, argc, argv);
}
