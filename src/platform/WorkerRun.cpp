#include "platform/WorkerRun.h"

#include "platform/FrameHost.h"
#include "platform/ProgressDialog.h"

#include <QEventLoop>
#include <QThread>
#include <exception>
#include <memory>

namespace platform {

void runOnWorker(Progress& progress, const QString& caption, QWidget* parent,
                 const std::function<void()>& work)
{
    std::exception_ptr failure;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
    }));
    ProgressDialog dialog(progress, caption, parent);
    // The window's code waits here, its locals in the work's hands: the window must outlive it.
    const WorkRun waiting(dialog, thread.get());
    QEventLoop loop;
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
    thread->start();
    loop.exec();
    thread->wait();
    dialog.close();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace platform
