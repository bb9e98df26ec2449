#pragma once

#include "FileSearch.h"

namespace about {

// Looks on the local disk. A path that names no file as written is tried once more with its
// backslashes read as folder separators, so that a path built the Windows way finds its file.
class DiskFileSearch final : public FileSearch
{
public:
    QString Dir(const QString& path) const override;
};

} // namespace about
