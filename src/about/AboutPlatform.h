#pragma once

class MessageBox;

namespace about {
class FileSearch;
class ProgramStarter;
class Registry;

// The platform layers the About box works through; any left empty is the real one.
struct AboutPlatform
{
    Registry* registry = nullptr;
    FileSearch* files = nullptr;
    ProgramStarter* starter = nullptr;
    ::MessageBox* messages = nullptr;
};

} // namespace about
