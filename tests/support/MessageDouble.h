#pragma once
// A scripted stand-in for the message boxes. Constructing it installs it; destroying it
// brings back the sink that was there before. Every box is recorded and answered at once,
// on whatever thread asked: from the script (a queue of button numbers), else with the
// default answer (1).
//
//   MessageDouble boxes({2});            // the first box is answered with button 2
//   runSomething();
//   QCOMPARE(boxes.count(), 1);
//   QCOMPARE(boxes.last().text, "Удалить отчет?\nВсе данные будут потеряны");

#include "platform/Messages.h"

#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <initializer_list>

struct RecordedMessage
{
    QString text;    // as shown: "|" turned into line breaks
    QString rawText; // as the caller wrote it
    QString caption;
    platform::Icon icon = platform::Icon::None;
    QString buttons;
    int defaultButton = 1;
    int answer = 0; // the button number the double gave back
    bool scripted = false;
};

class MessageDouble : public platform::MessageSink
{
public:
    explicit MessageDouble(std::initializer_list<int> answers = {});
    ~MessageDouble() override;
    MessageDouble(const MessageDouble&) = delete;
    MessageDouble& operator=(const MessageDouble&) = delete;

    // Appends answers to the script.
    void script(std::initializer_list<int> answers);
    void setDefaultAnswer(int button);
    // Strict: a box that finds the script empty is unexpected; the test fails when the double
    // is destroyed, naming the texts of those boxes.
    void setStrict(bool on);

    int show(const platform::MessageRequest& request) override;

    QList<RecordedMessage> messages() const;
    int count() const;
    RecordedMessage last() const;   // an empty record when there was none
    QStringList texts() const;      // the shown texts, in order
    QStringList unexpected() const; // strict mode: texts of the boxes the script did not foresee
    int pendingAnswers() const;     // script entries not used yet
    void clear();                   // forgets the records and the unexpected boxes, keeps the script

private:
    mutable QMutex m_mutex;
    QList<int> m_script;
    int m_defaultAnswer = 1;
    bool m_strict = false;
    QList<RecordedMessage> m_messages;
    QStringList m_unexpected;
    platform::MessageSink* m_previous = nullptr;
};
