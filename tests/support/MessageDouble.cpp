/*
 * Implements the scripted message sink. The constructor installs the double and keeps the sink it
 * replaced, and show() records each request and answers it from the script queue or with the
 * default. The destructor puts the old sink back and fails the test if strict mode caught boxes
 * the script did not foresee. Every member takes the one mutex, so boxes asked for on other
 * threads are recorded and read consistently.
 */
#include "support/MessageDouble.h"

#include <QMutexLocker>
#include <QTest>

MessageDouble::MessageDouble(std::initializer_list<int> answers) : m_script(answers)
{
    // The returned sink is kept so that the destructor can reinstall it.
    m_previous = platform::installMessageSink(this);
}

MessageDouble::~MessageDouble()
{
    // The old sink goes back first. Then the unexpected texts are joined into one failure: boxes
    // "A" and "B" give "unexpected message box: A / B".
    platform::installMessageSink(m_previous);
    const QStringList missed = unexpected();
    if (!missed.isEmpty()) {
        const QByteArray why = "unexpected message box: " + missed.join(QStringLiteral(" / ")).toUtf8();
        QTest::qFail(why.constData(), __FILE__, __LINE__);
    }
}

void MessageDouble::script(std::initializer_list<int> answers)
{
    QMutexLocker lock(&m_mutex);
    m_script.append(QList<int>(answers));
}

void MessageDouble::setDefaultAnswer(int button)
{
    QMutexLocker lock(&m_mutex);
    m_defaultAnswer = button;
}

void MessageDouble::setStrict(bool on)
{
    QMutexLocker lock(&m_mutex);
    m_strict = on;
}

int MessageDouble::show(const platform::MessageRequest& request)
{
    QMutexLocker lock(&m_mutex);
    RecordedMessage rec{platform::messageText(request.text),
                        request.text,
                        request.caption,
                        request.icon,
                        request.buttons,
                        request.defaultButton};
    // Answers come off the front of the script. With script {2, 3}, the first box gets 2, the
    // second 3, and the third the default answer.
    rec.scripted = !m_script.isEmpty();
    rec.answer = rec.scripted ? m_script.takeFirst() : m_defaultAnswer;
    // Only strict mode collects unscripted boxes; otherwise they are still recorded and answered
    // without complaint.
    if (!rec.scripted && m_strict)
        m_unexpected << rec.text;
    m_messages << rec;
    return rec.answer;
}

QList<RecordedMessage> MessageDouble::messages() const
{
    QMutexLocker lock(&m_mutex);
    return m_messages;
}

int MessageDouble::count() const
{
    QMutexLocker lock(&m_mutex);
    return int(m_messages.size());
}

RecordedMessage MessageDouble::last() const
{
    QMutexLocker lock(&m_mutex);
    return m_messages.isEmpty() ? RecordedMessage{} : m_messages.last();
}

QStringList MessageDouble::texts() const
{
    QMutexLocker lock(&m_mutex);
    QStringList list;
    for (const RecordedMessage& m : m_messages)
        list << m.text;
    return list;
}

QStringList MessageDouble::unexpected() const
{
    QMutexLocker lock(&m_mutex);
    return m_unexpected;
}

int MessageDouble::pendingAnswers() const
{
    QMutexLocker lock(&m_mutex);
    return int(m_script.size());
}

// The script, the default answer and strict mode are left alone, so answers queued earlier still
// apply to later boxes.
void MessageDouble::clear()
{
    QMutexLocker lock(&m_mutex);
    m_messages.clear();
    m_unexpected.clear();
}
