#pragma once

#include <QString>

namespace about {

// Starts another program as a process of its own and returns at once, without waiting for it.
class ProgramStarter
{
public:
    // Shows the program's window normally and gives it the focus.
    static constexpr int vbNormalFocus = 1;

    virtual ~ProgramStarter() = default;
    // Throws ControlError when the program cannot be started.
    virtual void Shell(const QString& pathName, int windowStyle) = 0;
};

} // namespace about
