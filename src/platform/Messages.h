#pragma once
// Message boxes of both programs.
//
// Every box goes through one replaceable sink, so that tests can answer boxes from a
// script (tests/support/MessageDouble.h) and a box raised on a worker thread is shown by
// the GUI thread. Texts follow the system's convention: a "|" in the text is a line break,
// and the buttons are one "&"-marked list separated by "|" ("&Да|&Нет").

#include <QString>
#include <QStringList>

namespace platform {

enum class Icon { None, Information, Question, Warning, Critical };

struct MessageRequest
{
    QString text; // as the caller wrote it, "|" included
    QString caption;
    Icon icon = Icon::None;
    QString buttons; // "&OK", "&Да|&Нет", ...
    int defaultButton = 1;
};

// Where boxes go. show() returns the 1-based number of the button pressed; it may be called
// on any thread.
class MessageSink
{
public:
    virtual ~MessageSink() = default;
    virtual int show(const MessageRequest& request) = 0;
};

// Shows the box and returns the 1-based number of the button pressed. Called on a worker
// thread it blocks until the GUI thread has shown the box, so the GUI thread must keep its
// event loop running while a worker it waits for may ask something.
int message(const QString& text, const QString& caption = {}, Icon icon = Icon::None,
            const QString& buttons = QStringLiteral("&OK"), int defaultButton = 1);

// The text as shown: every "|" becomes a line break.
QString messageText(const QString& text);
// The button list split at "|"; an empty list gives the single button "&OK".
QStringList messageButtons(const QString& buttons);

// Replaces the sink (nullptr = the message boxes); returns the one that was there before.
MessageSink* installMessageSink(MessageSink* sink);
MessageSink* messageSink();

} // namespace platform
