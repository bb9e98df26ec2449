// libFuzzer entry for the round trip: whatever the reader accepts, the writer writes so that
// reading it again gives the same document, and writing that gives the same bytes. A broken
// promise aborts with the first difference on standard error.
#include "DocumentDump.h"

#include "rtf/Rtf.h"

#include <QGuiApplication>
#include <QTextDocument>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: libFuzzer exits through exit(), after Qt's own statics are gone.
    static auto* app = new QGuiApplication(*argc, *argv);
    (void)app;
    return 0;
}

namespace {

[[noreturn]] void broken(const char* what, const QString& expected, const QString& actual)
{
    // Shown from a little before their first difference, which may lie deep in a long line.
    qsizetype at = 0;
    while (at < qMin(expected.size(), actual.size()) && expected[at] == actual[at])
        ++at;
    const qsizetype from = qMax<qsizetype>(0, at - 150);
    std::fprintf(stderr, "round trip: %s (at character %lld)\n  first:  %s\n  second: %s\n", what,
                 static_cast<long long>(at), qPrintable(expected.mid(from, 400)),
                 qPrintable(actual.mid(from, 400)));
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QTextDocument first;
    if (!rtf::readInto(first, bytes).ok())
        return 0;
    const QByteArray written = rtf::write(first);

    QTextDocument second;
    const rtf::Result again = rtf::readInto(second, written);
    if (!again.ok())
        broken("what we wrote is not readable", QString::fromLatin1(written),
               QStringLiteral("error %1").arg(int(again.error)));
    const QStringList expected = rtftest::dumpDocument(first);
    const QStringList actual =
        rtftest::withoutAddedTableEntries(expected, rtftest::dumpDocument(second));
    if (expected != actual) {
        qsizetype i = 0;
        while (i < qMin(expected.size(), actual.size()) && expected[i] == actual[i])
            ++i;
        broken("read, write, read differs", expected.value(i), actual.value(i));
    }
    const QByteArray rewritten = rtf::write(second);
    if (rewritten != written) {
        qsizetype i = 0;
        while (i < qMin(written.size(), rewritten.size()) && written[i] == rewritten[i])
            ++i;
        const qsizetype from = qMax<qsizetype>(0, i - 40);
        broken("write, read, write differs", QString::fromLatin1(written.mid(from, 120)),
               QString::fromLatin1(rewritten.mid(from, 120)));
    }
    return 0;
}
