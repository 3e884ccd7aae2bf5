#include "platform/Messages.h"

#include "platform/FrameHost.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QtDebug>

#include <algorithm>
#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <utility>
#include <vector>

namespace platform {
namespace {

QMessageBox::Icon boxIcon(Icon icon)
{
    switch (icon) {
    case Icon::Information:
        return QMessageBox::Information;
    case Icon::Question:
        return QMessageBox::Question;
    case Icon::Warning:
        return QMessageBox::Warning;
    case Icon::Critical:
        return QMessageBox::Critical;
    case Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

int clampButton(int button, int count)
{
    return std::clamp(button, 1, std::max(count, 1));
}

// Runs on the GUI thread only. `answered`, if given, hears the answer as soon as it is given,
// before the box's run returns, which waits for every run opened later inside it.
int showBox(const MessageRequest& r, const std::function<void(int)>& answered = {})
{
    const QStringList labels = messageButtons(r.buttons);
    // The box waits over the window whose code asks (platform/FrameHost.h): a sub-window of
    // the frame holds only itself up.
    QMessageBox box(boxIcon(r.icon), r.caption, messageText(r.text), QMessageBox::NoButton, currentWindow());
    // File names and data end up in texts; never let them be read as markup.
    box.setTextFormat(Qt::PlainText);
    std::vector<QAbstractButton*> buttons;
    for (const QString& label : labels)
        buttons.push_back(box.addButton(label, QMessageBox::ActionRole));
    const int count = int(buttons.size());
    box.setDefaultButton(static_cast<QPushButton*>(buttons[clampButton(r.defaultButton, count) - 1]));
    // Escape answers with the last button: "&Нет" of "&Да|&Нет", the single "&OK".
    box.setEscapeButton(buttons.back());
    const auto answer = [&] {
        const auto it = std::find(buttons.begin(), buttons.end(), box.clickedButton());
        return it == buttons.end() ? count : int(it - buttons.begin()) + 1;
    };
    if (answered)
        QObject::connect(&box, &QDialog::finished, &box, [&] { answered(answer()); });
    execModal(box);
    return answer();
}

class BoxSink : public MessageSink
{
public:
    int show(const MessageRequest& r) override
    {
        auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
        if (!app) {
            // No GUI to ask: the text still reaches the log, the default answer stands.
            qWarning().noquote() << r.caption << messageText(r.text);
            return clampButton(r.defaultButton, int(messageButtons(r.buttons).size()));
        }
        if (QThread::currentThread() == app->thread())
            return showBox(r);
        // A worker thread waits here until the user has answered. The box belongs to the window
        // whose work asks, whatever runs on the GUI thread meanwhile. The work goes on at the
        // answer: the box's run may return much later, once a window that the user opened from
        // the frame meanwhile has closed, and the work would wait for that window too.
        auto given = std::make_shared<std::promise<int>>();
        std::future<int> answer = given->get_future();
        QMetaObject::invokeMethod(
            app,
            [given, r, worker = QThread::currentThread()] {
                const OwnedBy asker(windowOfWork(worker));
                bool told = false;
                const auto tell = [&told, &given](int a) {
                    if (!std::exchange(told, true))
                        given->set_value(a);
                };
                tell(showBox(r, tell));
            },
            Qt::QueuedConnection);
        return answer.get();
    }
};

BoxSink g_boxSink;
std::atomic<MessageSink*> g_sink{nullptr};

} // namespace

QString messageText(const QString& text)
{
    QString shown = text;
    shown.replace(QLatin1Char('|'), QLatin1Char('\n'));
    return shown;
}

QStringList messageButtons(const QString& buttons)
{
    QStringList list = buttons.split(QLatin1Char('|'), Qt::SkipEmptyParts);
    if (list.isEmpty())
        list << QStringLiteral("&OK");
    return list;
}

MessageSink* installMessageSink(MessageSink* sink)
{
    return g_sink.exchange(sink);
}

MessageSink* messageSink()
{
    MessageSink* sink = g_sink.load();
    return sink ? sink : &g_boxSink;
}

int message(const QString& text, const QString& caption, Icon icon, const QString& buttons, int defaultButton)
{
    return messageSink()->show(MessageRequest{text, caption, icon, buttons, defaultButton});
}

} // namespace platform
