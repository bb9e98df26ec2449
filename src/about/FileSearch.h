#pragma once

#include <QString>

namespace about {

// The file search of the platform, for normal files only.
class FileSearch
{
public:
    virtual ~FileSearch() = default;
    // The name of the file found at path, or an empty text when there is none.
    virtual QString Dir(const QString& path) const = 0;
};

} // namespace about
