#pragma once

#include <QProcess>
#include <QStringList>
#include <QUrl>

namespace rtftest {

// Converts the files with LibreOffice into outDir, in one run (its start-up is most of the
// cost), with a profile of its own in profileDir. On failure, output holds what it said.
inline bool convertWithOffice(const QString& soffice, const QString& profileDir,
                              const QString& format, const QStringList& inputs,
                              const QString& outDir, QByteArray& output)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(soffice, QStringList{QStringLiteral("-env:UserInstallation=") +
                                           QUrl::fromLocalFile(profileDir).toString(),
                                       QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                                       format, QStringLiteral("--outdir"), outDir} +
                               inputs);
    const bool finished = process.waitForFinished(280000);
    output = process.readAll();
    return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace rtftest
