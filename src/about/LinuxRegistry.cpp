/*
 * Answers a key lookup by searching PATH for a system-information program and wrapping its path in
 * a one-value key. The search runs again at each lookup, so a program installed meanwhile is found
 * next time.
 */
#include "LinuxRegistry.h"

#include <QStandardPaths>

namespace about {

QStringList LinuxRegistry::candidatePrograms()
{
    return {QStringLiteral("hardinfo2"), QStringLiteral("hardinfo"), QStringLiteral("kinfocenter")};
}

QString LinuxRegistry::installedProgram()
{
    // List order is preference: the first name found wins.
    for (const QString& name : candidatePrograms()) {
        const QString path = QStandardPaths::findExecutable(name);
        if (!path.isEmpty())
            return path;
    }
    return {};
}

std::optional<RegistryKey> LinuxRegistry::findKey(HKEY root, const QByteArray& keyPath) const
{
    if (root != HKEY_LOCAL_MACHINE ||
        keyPath.compare("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO", Qt::CaseInsensitive) != 0)
        return std::nullopt;
    // The value name below is in lower case because TableRegistry lowers the asked name before
    // comparing.
    const QString program = installedProgram();
    if (program.isEmpty())
        return std::nullopt;
    // String data carries its terminating NUL, as the registry stores it.
    return RegistryKey{{"path", {REG_SZ, program.toLocal8Bit() + '\0'}}};
}

} // namespace about
