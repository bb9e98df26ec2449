#pragma once

#include "TableRegistry.h"

#include <QStringList>

namespace about {

// Linux has no registry. This one holds a single value, where the System Information tool's path
// is looked up first: the full path of the first desktop system-information program found on
// PATH. Every other key is missing, and so is that one when no such program is installed.
class LinuxRegistry final : public TableRegistry
{
public:
    static QStringList candidatePrograms();
    static QString installedProgram();

protected:
    std::optional<RegistryKey> findKey(HKEY root, const QByteArray& keyPath) const override;
};

} // namespace about
