#pragma once

#include <QString>

namespace about {

// A message with an OK button only; returns when the user has closed it.
class MessageBox
{
public:
    virtual ~MessageBox() = default;
    virtual void MsgBox(const QString& prompt, const QString& title) = 0;
};

} // namespace about
