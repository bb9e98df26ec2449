/*
 * Checks how GetKeyValue() of the About box turns registry data into a string and a success flag.
 * A box is built, without being shown, on a scripted registry or on LinuxRegistry, and the method
 * is called directly; the tests then look at the flag, the output string and the keys still open
 * or the calls logged. With LinuxRegistry the answer depends on the programs on PATH, so those
 * tests point PATH at a temporary folder for the look-up and put it back before they check the
 * result.
 */
#include "support/TestSupport.h"

#include "about/LinuxRegistry.h"
#include "about/frmAbout.h"
#include "controls/ControlError.h"
#include "support/ScriptedRegistry.h"

#include <QFile>
#include <QTemporaryDir>

using namespace about;

namespace {
const QByteArray Key = "SOFTWARE\\Vantorel\\Test";
const QByteArray Name = "Value";
// Both markers are negative, so they cannot collide with a real value type. NoValue adds the key
// alone; NoKey adds nothing, so that opening the key fails.
constexpr int NoValue = -1;
constexpr int NoKey = -2;

// Takes int because 128 and 255 do not fit a signed char and would be refused as narrowing in a
// braced list of char.
QByteArray bytes(std::initializer_list<int> list)
{
    QByteArray b;
    for (int v : list)
        b.append(static_cast<char>(v));
    return b;
}

// A program that does nothing, for PATH look-ups.
void installProgram(const QString& folder, const QString& name, bool executable)
{
    QFile f(folder + QLatin1Char('/') + name);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\n");
    f.close();
    // The permissions are set outright, so with executable false the file exists but has no
    // execute bit.
    QFile::Permissions p = QFile::ReadOwner | QFile::WriteOwner;
    if (executable)
        p |= QFile::ExeOwner;
    QVERIFY(f.setPermissions(p));
}
} // namespace

class tst_GetKeyValue : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { QCOMPARE(testsupport::visibleTopLevels(), QStringList()); }

    void readsValue_data();
    void readsValue();
    void bufferWithoutNulIsAnError();
    void keyThatDoesNotOpenIsClosedWithEmptyHandle();
    void valueNamesIgnoreCase();
    void linuxRegistryAnswersToolPath_data();
    void linuxRegistryAnswersToolPath();
    void linuxRegistryHasNoOtherValue_data();
    void linuxRegistryHasNoOtherValue();

private:
    // Read when the test object is built, before a test function changes PATH.
    QByteArray savedPath = qgetenv("PATH");
};

void tst_GetKeyValue::readsValue_data()
{
    QTest::addColumn<int>("type"); // NoValue, NoKey or the value's type
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("read");
    QTest::addColumn<QString>("keyVal");

    // The length is given because a QByteArray made from a plain literal stops at the first NUL:
    // 21 characters and the NUL make 22.
    QTest::newRow("string") << int(REG_SZ) << QByteArray("C:\\Tools\\msinfo32.exe\0", 22) << true
                            << "C:\\Tools\\msinfo32.exe";
    QTest::newRow("string stored without its NUL")
        << int(REG_SZ) << QByteArray("abc") << true << "abc";
    QTest::newRow("string cut at its first NUL")
        << int(REG_SZ) << QByteArray("abc\0def\0", 8) << true << "abc";
    QTest::newRow("empty string") << int(REG_SZ) << QByteArray("\0", 1) << true << "";
    // The lowest byte comes first: 1 + 0 * 256 + 1 * 65536 + 0 = 65537.
    QTest::newRow("32-bit 1,0,1,0") << int(REG_DWORD) << bytes({1, 0, 1, 0}) << true << "65537";
    QTest::newRow("32-bit 255,0,0,0") << int(REG_DWORD) << bytes({255, 0, 0, 0}) << true << "255";
    QTest::newRow("32-bit 0,1,0,0") << int(REG_DWORD) << bytes({0, 1, 0, 0}) << true << "256";
    // 128 * 16777216 = 2147483648, one more than a signed 32-bit number can hold, so a signed
    // conversion would give a negative number.
    QTest::newRow("32-bit with the highest bit set, read as positive")
        << int(REG_DWORD) << bytes({0, 0, 0, 128}) << true << "2147483648";
    // In this row and the next the type is not converted, yet the call reports success, so the
    // caller gets true together with the string it passed in.
    QTest::newRow("expandable string leaves the value unchanged")
        << int(REG_EXPAND_SZ) << QByteArray("%SystemRoot%\\x\0", 15) << true << "as passed";
    QTest::newRow("binary leaves the value unchanged")
        << 3 << bytes({1, 2, 3, 0}) << true << "as passed";
    // The limit is 1024 bytes with the NUL counted: 1023 characters and the NUL fit, one character
    // more does not, and the string is then emptied.
    QTest::newRow("1024 bytes ending in NUL")
        << int(REG_SZ) << QByteArray(1023, 'x') + '\0' << true << QString(1023, 'x');
    QTest::newRow("1025 bytes count as missing")
        << int(REG_SZ) << QByteArray(1024, 'x') + '\0' << false << "";
    QTest::newRow("missing value") << NoValue << QByteArray() << false << "";
    QTest::newRow("key that does not open") << NoKey << QByteArray() << false << "";
}

void tst_GetKeyValue::readsValue()
{
    QFETCH(int, type);
    QFETCH(QByteArray, data);
    QFETCH(bool, read);
    QFETCH(QString, keyVal);

    ScriptedRegistry registry;
    if (type >= 0)
        registry.setValue(HKEY_LOCAL_MACHINE, Key, Name, static_cast<DWORD>(type), data);
    else if (type == NoValue)
        registry.addKey(HKEY_LOCAL_MACHINE, Key);
    frmAbout box(nullptr, {&registry, nullptr, nullptr, nullptr});

    QString value = QStringLiteral("as passed");
    QCOMPARE(box.GetKeyValue(HKEY_LOCAL_MACHINE, QString::fromLatin1(Key),
                             QString::fromLatin1(Name), value),
             read);
    QCOMPARE(value, keyVal);
    QCOMPARE(registry.openKeyCount(), 0);
    QCOMPARE(registry.log().first(), QStringLiteral("open %1 0x20019").arg(QLatin1String(Key)));
}

// The value fits the 1024 bytes exactly but leaves no room for a NUL, which raises an error
// instead of returning false. The caller's string must stay as it was, and the key must be closed
// although the call ends by an exception.
void tst_GetKeyValue::bufferWithoutNulIsAnError()
{
    ScriptedRegistry registry;
    registry.setValue(HKEY_LOCAL_MACHINE, Key, Name, REG_SZ, QByteArray(1024, 'x'));
    frmAbout box(nullptr, {&registry, nullptr, nullptr, nullptr});

    QString value = QStringLiteral("as passed");
    try {
        box.GetKeyValue(HKEY_LOCAL_MACHINE, QString::fromLatin1(Key), QString::fromLatin1(Name),
                        value);
        QFAIL("no error raised");
    } catch (const ControlError& e) {
        QCOMPARE(e.number(), ControlError::InvalidProcedureCall);
    }
    QCOMPARE(value, QStringLiteral("as passed"));
    QCOMPARE(registry.openKeyCount(), 0);
}

void tst_GetKeyValue::keyThatDoesNotOpenIsClosedWithEmptyHandle()
{
    ScriptedRegistry registry;
    frmAbout box(nullptr, {&registry, nullptr, nullptr, nullptr});
    QString value;
    QVERIFY(!box.GetKeyValue(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\None"),
                             QStringLiteral("PATH"), value));
    // Even after a failed open there is one close, with handle 0. The whole log is compared, so a
    // further logged call would fail the test.
    QCOMPARE(registry.log(), QStringList({"open SOFTWARE\\None 0x20019", "close 0"}));
}

void tst_GetKeyValue::valueNamesIgnoreCase()
{
    ScriptedRegistry registry;
    registry.setString(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Shared Tools\\MSINFO", "Path",
                       "/usr/bin/tool");
    frmAbout box(nullptr, {&registry, nullptr, nullptr, nullptr});
    QString value;
    QVERIFY(box.GetKeyValue(HKEY_LOCAL_MACHINE,
                            QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO"),
                            QStringLiteral("PATH"), value));
    QCOMPARE(value, QStringLiteral("/usr/bin/tool"));
}

void tst_GetKeyValue::linuxRegistryAnswersToolPath_data()
{
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QStringList>("notExecutable");
    QTest::addColumn<QString>("answer");

    // Where several programs are installed, the expected one is listed last, so it cannot win by
    // having been created first.
    QTest::newRow("hardinfo2 before the others")
        << QStringList{"kinfocenter", "hardinfo", "hardinfo2"} << QStringList() << "hardinfo2";
    QTest::newRow("hardinfo before kinfocenter")
        << QStringList{"kinfocenter", "hardinfo"} << QStringList() << "hardinfo";
    QTest::newRow("kinfocenter alone")
        << QStringList{"kinfocenter"} << QStringList() << "kinfocenter";
    QTest::newRow("a file that is not executable is no program")
        << QStringList{"kinfocenter"} << QStringList{"hardinfo2"} << "kinfocenter";
    QTest::newRow("none installed") << QStringList() << QStringList{"hardinfo"} << "";
}

void tst_GetKeyValue::linuxRegistryAnswersToolPath()
{
    QFETCH(QStringList, installed);
    QFETCH(QStringList, notExecutable);
    QFETCH(QString, answer);

    QTemporaryDir bin;
    QVERIFY(bin.isValid());
    for (const QString& name : installed)
        installProgram(bin.path(), name, true);
    for (const QString& name : notExecutable)
        installProgram(bin.path(), name, false);
    // PATH holds the temporary folder alone, so tools installed on the machine cannot change the
    // answer.
    qputenv("PATH", QFile::encodeName(bin.path()));

    LinuxRegistry registry;
    frmAbout box(nullptr, {&registry, nullptr, nullptr, nullptr});
    QString value = QStringLiteral("as passed");
    const bool read = box.GetKeyValue(HKEY_LOCAL_MACHINE,
                                      QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO"),
                                      QStringLiteral("PATH"), value);
    // Restored before the checks, because a failing QCOMPARE returns from the function at once.
    qputenv("PATH", savedPath);

    QCOMPARE(read, !answer.isEmpty());
    // The answer is a full path; when nothing is found, "as passed" must have been replaced by an
    // empty string.
    QCOMPARE(value, answer.isEmpty() ? QString() : bin.filePath(answer));
    QCOMPARE(registry.openKeyCount(), 0);
}

void tst_GetKeyValue::linuxRegistryHasNoOtherValue_data()
{
    QTest::addColumn<uint>("root");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("name");

    QTest::newRow("the tool's folder")
        << uint(HKEY_LOCAL_MACHINE) << "SOFTWARE\\Microsoft\\Shared Tools Location"
        << "MSINFO";
    QTest::newRow("another value of the tool's key")
        << uint(HKEY_LOCAL_MACHINE) << "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO"
        << "Version";
    QTest::newRow("the tool's key under another root")
        << 0x80000001u << "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO"
        << "PATH";
}

void tst_GetKeyValue::linuxRegistryHasNoOtherValue()
{
    QFETCH(uint, root);
    QFETCH(QString, key);
    QFETCH(QString, name);

    QTemporaryDir bin;
    QVERIFY(bin.isValid());
    // With a tool on PATH, a miss comes from the root, key or value name asked for and not from a
    // missing program.
    installProgram(bin.path(), QStringLiteral("hardinfo"), true);
    qputenv("PATH", QFile::encodeName(bin.path()));

    LinuxRegistry registry;
    frmAbout box(nullptr, {&registry, nullptr, nullptr, nullptr});
    QString value = QStringLiteral("as passed");
    const bool read = box.GetKeyValue(root, key, name, value);
    qputenv("PATH", savedPath);

    QVERIFY(!read);
    QCOMPARE(value, QString());
    QCOMPARE(registry.openKeyCount(), 0);
}

VANTOREL_TEST_MAIN(tst_GetKeyValue)
#include "tst_getkeyvalue.moc"
