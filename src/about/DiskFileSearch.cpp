/*
 * Answers with the bare name of a regular file, trying the path as written before its
 * slash-converted form.
 */
#include "DiskFileSearch.h"

#include <QFileInfo>

namespace about {

QString DiskFileSearch::Dir(const QString& path) const
{
    if (path.isEmpty())
        return {};
    // For "/opt\tool.exe" the second candidate is "/opt/tool.exe"; a folder passes neither test.
    for (const QString& candidate : {path, QString(path).replace(QLatin1Char('\\'), '/')}) {
        const QFileInfo info(candidate);
        if (info.isFile())
            return info.fileName();
    }
    return {};
}

} // namespace about
