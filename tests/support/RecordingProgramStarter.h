#pragma once

#include "about/ProgramStarter.h"

#include <QList>
#include <QSet>

namespace about {

// Records each start instead of starting anything. Like the real one, it refuses an empty path;
// it also refuses the paths a test names.
class RecordingProgramStarter final : public ProgramStarter
{
public:
    struct Start
    {
        QString path;
        int windowStyle;
    };

    void Shell(const QString& pathName, int windowStyle) override;
    void refuse(const QString& path) { refused.insert(path); }

    const QList<Start>& starts() const { return recorded; }

private:
    QList<Start> recorded;
    QSet<QString> refused;
};

} // namespace about
