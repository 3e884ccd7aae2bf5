#pragma once
// The program's application object and the one guard that keeps an exception from passing
// through Qt's event loop. A handler that meets a failure nobody caught before ends its
// event there: the user reads in Russian what failed, and every window stays open, the
// windows of nested event loops (a modal window and the one that opened it) included.
//
// Handlers still catch what their logic may throw and give up their step with a message of
// their own; the guard is for what no handler foresaw.

#include <QApplication>
#include <QString>

namespace app {

class GuardedApplication : public QApplication
{
public:
    GuardedApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// The text of the box shown for a failure that reached the guard, from the failure's own
// text (empty when it has none).
QString unexpectedFailureText(const QString& what);

} // namespace app
