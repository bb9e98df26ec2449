#pragma once

#include <QFile>
#include <QStringList>
#include <QTest>

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <functional>

namespace testsupport {

// Runs `checks` as an ordinary user, for what root would get through: unreadable files,
// read-only files and folders. A test already run by an ordinary user runs them in place; as
// root (CI) they run in a forked child that first hands `owned` to the user 'nobody' and then
// drops to it for good. QCOMPARE and the like inside `checks` print their failures from the
// child as usual. False when the child failed or could not drop root (the reason is printed).
inline bool asOrdinaryUser(const QStringList& owned, const std::function<void()>& checks)
{
    if (geteuid() != 0) {
        checks();
        return true;
    }
    const passwd* nobody = getpwnam("nobody");
    if (!nobody || nobody->pw_uid == 0) {
        qWarning("no unprivileged user 'nobody' to run the checks as");
        return false;
    }
    const uid_t uid = nobody->pw_uid;
    const gid_t gid = nobody->pw_gid;
    for (const QString& path : owned) {
        if (lchown(QFile::encodeName(path).constData(), uid, gid) != 0) {
            qWarning("cannot hand %s to 'nobody'", qPrintable(path));
            return false;
        }
    }
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0) {
        int code = 3;
        if (setgroups(0, nullptr) == 0 && setresgid(gid, gid, gid) == 0 &&
            setresuid(uid, uid, uid) == 0 && geteuid() == uid) {
            checks();
            code = QTest::currentTestFailed() ? 1 : 0;
        } else {
            std::fputs("cannot drop root to 'nobody'\n", stderr);
        }
        std::fflush(stdout);
        std::fflush(stderr);
        // No destructors, no atexit handlers: the parent owns every resource.
        _exit(code);
    }
    int status = 0;
    pid_t done = -1;
    do
        done = waitpid(child, &status, 0);
    while (done < 0 && errno == EINTR);
    return done == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace testsupport
