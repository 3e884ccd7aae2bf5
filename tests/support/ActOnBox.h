#pragma once
// A MessageDouble that runs `act` with the text of each box, as shown, before it answers the
// box: what another program does to the files while a box is up.
//
//   ActOnBox boxes([&](const QString& text) {
//       if (text.endsWith("Исправить базу?"))
//           QFile::remove(path);
//   });

#include "support/MessageDouble.h"

#include <functional>

class ActOnBox : public MessageDouble
{
public:
    explicit ActOnBox(std::function<void(const QString&)> act, std::initializer_list<int> answers = {})
        : MessageDouble(answers), m_act(std::move(act))
    {
    }
    int show(const platform::MessageRequest& request) override
    {
        m_act(platform::messageText(request.text));
        return MessageDouble::show(request);
    }

private:
    std::function<void(const QString&)> m_act;
};
