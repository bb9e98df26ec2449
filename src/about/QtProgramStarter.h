#pragma once

#include "ProgramStarter.h"

namespace about {

// The path is the program itself, started without arguments and never through a shell, so no
// character in it is interpreted. The window style is the started program's own business here.
class QtProgramStarter final : public ProgramStarter
{
public:
    void Shell(const QString& pathName, int windowStyle) override;
};

} // namespace about
