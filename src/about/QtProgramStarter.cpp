/*
 * Starts a detached program and reports an empty path or a failed start by throwing ControlError.
 */
#include "QtProgramStarter.h"

#include "controls/ControlError.h"

#include <QProcess>

namespace about {

void QtProgramStarter::Shell(const QString& pathName, int)
{
    if (pathName.isEmpty() || !QProcess::startDetached(pathName, {}))
        throw ControlError(ControlError::FileNotFound,
                           QStringLiteral("File not found: %1").arg(pathName));
}

} // namespace about
