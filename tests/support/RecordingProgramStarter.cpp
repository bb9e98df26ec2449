/*
 * Logs each start before deciding whether to refuse it, so a refused path still appears in the
 * record.
 */
#include "RecordingProgramStarter.h"

#include "controls/ControlError.h"

namespace about {

void RecordingProgramStarter::Shell(const QString& pathName, int windowStyle)
{
    recorded.append({pathName, windowStyle});
    if (pathName.isEmpty() || refused.contains(pathName))
        throw ControlError(ControlError::FileNotFound,
                           QStringLiteral("File not found: %1").arg(pathName));
}

} // namespace about
