/*
 * Runs the build's own install step once in initTestCase and leaves the result in the shared
 * temporary prefix, whose files the later tests open through installed(). Outside tools are
 * started through run(), except the man renderer, which needs its two output streams apart; a test
 * whose tool is absent is skipped, not failed. Tests are not fully independent: one changes
 * XDG_DATA_DIRS for the rest of the process, and two let desktop tools write caches into the
 * prefix. debianPackage leaves the prefix alone and packs the build folder into a folder of its
 * own.
 */
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QXmlStreamReader>

// Installs the build into a temporary prefix, as `cmake --install` does for a user, and checks
// what lands there against the freedesktop places and tools.
class tst_install : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this slot once before the others, and a failure in it keeps them from running,
    // so they can rely on a filled prefix.
    void initTestCase();
    void programsInstalled_data();
    void programsInstalled();
    void applicationIcon_data();
    void applicationIcon();
    void desktopFileValidates();
    void desktopEntry_data();
    void desktopEntry();
    void mimeFileIsWellFormed();
    // Slots run in the order they are declared. This one has to stay before
    // mimeDatabaseTakesThePackage, which builds a mime.cache in the prefix and so changes what Qt
    // would read there.
    void vtlFilesAreRecognised();
    void desktopDatabaseOffersVantorel_data();
    void desktopDatabaseOffersVantorel();
    void mimeDatabaseTakesThePackage();
    void manualPages_data();
    void manualPages();
    void debianPackage();

private:
    // Outcome of one finished or failed program, returned by value so that the caller decides
    // whether a failure matters.
    struct Run
    {
        // Stays at -1 when the program could not start, ran out of time or crashed, so a
        // comparison with 0 fails in those cases too.
        int exitCode = -1;
        // Standard output and standard error together, or QProcess's own error text when the
        // program did not start or finish in time.
        QString output;
    };
    static Run run(const QString& program, const QStringList& arguments);
    QString installed(const QString& relative) const { return prefix.filePath(relative); }
    // Reads the installed launcher afresh on each call and maps its keys to their values; an
    // unreadable file gives an empty map.
    QMap<QString, QString> desktopEntryKeys() const;

    // Removes the whole installed tree when the test object is destroyed.
    QTemporaryDir prefix;
};

tst_install::Run tst_install::run(const QString& program, const QStringList& arguments)
{
    QProcess p;
    // Merging the channels lets one string serve both for checking that a tool stayed silent and
    // for the failure message.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    Run r;
    // The limit is 240000 ms, four minutes, because installing and packaging can outlast the 30
    // seconds waitForFinished grants by default. On a timeout the QProcess destructor kills the
    // program as this function returns.
    if (!p.waitForStarted() || !p.waitForFinished(240000)) {
        r.output = p.errorString();
        return r;
    }
    r.output = QString::fromLocal8Bit(p.readAll());
    // After a crash exitCode() has no meaning, so the exit status is looked at first and a crash
    // is reported as -1.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return r;
}

void tst_install::initTestCase()
{
    QVERIFY(prefix.isValid());
    // The cmake program and build folder are string literals fixed when the test is compiled, so
    // the test installs the build it belongs to whatever folder it is started from.
    const Run r = run(QStringLiteral(VANTOREL_CMAKE),
                      {QStringLiteral("--install"), QStringLiteral(VANTOREL_BUILD_DIR),
                       QStringLiteral("--prefix"), prefix.path()});
    QVERIFY2(r.exitCode == 0, qPrintable(r.output));
}

void tst_install::programsInstalled_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("editor") << QStringLiteral("bin/vantorel");
    QTest::newRow("converter") << QStringLiteral("bin/vantorel-convert");
}

void tst_install::programsInstalled()
{
    QFETCH(QString, path);
    const QFileInfo info(installed(path));
    // The path goes into the failure message because the prefix has a new name on each run.
    QVERIFY2(info.isFile(), qPrintable(info.filePath()));
    QVERIFY(info.isExecutable());
}

void tst_install::applicationIcon_data()
{
    QTest::addColumn<int>("size");
    // Makes one row per size, named after it: 48 gives the row "48x48".
    for (int size : {16, 32, 48, 64, 128, 256})
        QTest::addRow("%dx%d", size, size) << size;
}

void tst_install::applicationIcon()
{
    QFETCH(int, size);
    // The marker %1 stands twice in the path and a single arg() fills both, so 48 leads to
    // "hicolor/48x48/apps".
    const QString path =
        installed(QStringLiteral("share/icons/hicolor/%1x%1/apps/vantorel.png").arg(size));
    QImage image;
    QVERIFY2(image.load(path, "PNG"), qPrintable(path));
    QCOMPARE(image.size(), QSize(size, size));
    QVERIFY(image.hasAlphaChannel());
    // For size 16 this is the pixel at (8, 8). Together with the alpha channel check it asks for
    // an icon that can have a transparent surround yet is solid in the middle.
    const QColor centre = image.pixelColor(size / 2, size / 2);
    QCOMPARE(centre.alpha(), 255);

    // The scalable icon does not depend on the size, so it is simply checked again in each row.
    QSvgRenderer scalable(
        installed(QStringLiteral("share/icons/hicolor/scalable/apps/vantorel.svg")));
    QVERIFY(scalable.isValid());
}

void tst_install::desktopFileValidates()
{
    const QString validator =
        QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    // An absent tool says nothing about the build, so the test is skipped with the name of the
    // package that would supply it.
    if (validator.isEmpty())
        QSKIP("desktop-file-validate is not installed (desktop-file-utils)");
    const QString file = installed(QStringLiteral("share/applications/vantorel.desktop"));
    QVERIFY(QFileInfo::exists(file));
    const Run r = run(validator, {file});
    QCOMPARE(r.exitCode, 0);
    // Warnings and hints also count: the launcher should be clean.
    QVERIFY2(r.output.trimmed().isEmpty(), qPrintable(r.output));
}

QMap<QString, QString> tst_install::desktopEntryKeys() const
{
    QMap<QString, QString> keys;
    QFile file(installed(QStringLiteral("share/applications/vantorel.desktop")));
    // The empty map makes the contains() check in desktopEntry fail, so a missing launcher is
    // still reported there.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return keys;
    bool inEntry = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        // A group header switches collecting on or off, so a Name in a later group cannot
        // overwrite the one in the main entry. A localised key such as "Comment[it]" does not
        // start with a bracket and is not taken for a header.
        if (line.startsWith(u'['))
            inEntry = line == QLatin1String("[Desktop Entry]");
        // Splits at the first equals sign, so a value may contain further ones. The test eq > 0
        // drops lines without a sign (-1) and lines with an empty key (0).
        const qsizetype eq = line.indexOf(u'=');
        if (inEntry && eq > 0 && !line.startsWith(u'#'))
            keys.insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
    return keys;
}

void tst_install::desktopEntry_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("mustContain");
    // Cuts the text at spaces into pieces that are looked for separately: "vantorel %F" becomes
    // "vantorel" and "%F".
    const auto list = [](const char* items) { return QString::fromLatin1(items).split(u' '); };
    QTest::newRow("name") << "Name" << list("Vantorel");
    QTest::newRow("opens the files it is given") << "Exec" << list("vantorel %F");
    QTest::newRow("installed icon") << "Icon" << list("vantorel");
    // The semicolons belong to the pieces, so "Office;" is not satisfied by a longer category that
    // merely begins with Office.
    QTest::newRow("office word processor") << "Categories" << list("Office; WordProcessor;");
    QTest::newRow("own document type and RTF")
        << "MimeType" << list("application/x-vantorel; application/rtf; text/rtf;");
    QTest::newRow("English comment") << "Comment" << list("documents");
    QTest::newRow("Italian comment") << "Comment[it]" << list("documenti");
}

void tst_install::desktopEntry()
{
    QFETCH(QString, key);
    QFETCH(QStringList, mustContain);
    const QMap<QString, QString> keys = desktopEntryKeys();
    QVERIFY2(keys.contains(key), qPrintable(key));
    // Each piece is a plain substring test, so the order of the pieces and any extra entries in
    // the value do not matter.
    for (const QString& part : mustContain)
        QVERIFY2(keys.value(key).contains(part), qPrintable(keys.value(key)));
    // Follows the icon name to a file: the value "vantorel" must lead to
    // scalable/apps/vantorel.svg, or the launcher would name an icon that was not installed.
    if (key == QLatin1String("Icon")) {
        const QString svg = QStringLiteral("share/icons/hicolor/scalable/apps/%1.svg");
        QVERIFY(QFileInfo::exists(installed(svg.arg(keys.value(key)))));
    }
}

void tst_install::mimeFileIsWellFormed()
{
    const QString path = installed(QStringLiteral("share/mime/packages/vantorel.xml"));
    QFile file(path);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
    QXmlStreamReader xml(&file);
    QStringList seen;
    // atEnd() also turns true after a parse error, so leaving this loop proves nothing until
    // hasError() has been checked below.
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        seen << xml.name().toString();
        // Checked at each mime-type element, so a second type added to the file would fail here
        // until this test is changed.
        if (xml.name() == QLatin1String("mime-type"))
            QCOMPARE(xml.attributes().value(QLatin1String("type")),
                     QLatin1String("application/x-vantorel"));
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    for (const char* element : {"mime-info", "mime-type", "comment", "sub-class-of", "glob"})
        QVERIFY2(seen.contains(QLatin1String(element)), element);

    // A second parser reads the same file. The skip comes after the checks with Qt's reader, so
    // those have already passed by the time it is reached.
    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    if (xmllint.isEmpty())
        QSKIP("xmllint is not installed (libxml2-utils); the file loaded with Qt's reader");
    const Run r = run(xmllint, {QStringLiteral("--noout"), path});
    QVERIFY2(r.exitCode == 0 && r.output.isEmpty(), qPrintable(r.output));
}

void tst_install::vtlFilesAreRecognised()
{
    // The prefix's data folder comes first, as a desktop session would list an installed
    // package's; Qt reads the packages folder directly where no mime.cache was built.
    QByteArray dirs = qgetenv("XDG_DATA_DIRS");
    // An unset or empty variable stands for these two folders. They must be written out before the
    // prefix is put in front, or the system's own MIME data would drop out of the search.
    if (dirs.isEmpty())
        dirs = "/usr/local/share:/usr/share";
    // Holds for the rest of the process, and programs started by later tests inherit it.
    qputenv("XDG_DATA_DIRS", QFile::encodeName(installed(QStringLiteral("share"))) + ':' + dirs);

    const QMimeDatabase db;
    // MatchExtension looks at the name alone, so no file called lettera.vtl has to exist.
    const QMimeType type =
        db.mimeTypeForFile(QStringLiteral("lettera.vtl"), QMimeDatabase::MatchExtension);
    QCOMPARE(type.name(), QStringLiteral("application/x-vantorel"));
    QVERIFY(type.inherits(QStringLiteral("application/rtf")));
    QVERIFY(type.inherits(QStringLiteral("text/rtf")));
    QCOMPARE(type.comment().isEmpty(), false);
    // Compares the whole list, so an additional pattern fails as well as a missing one.
    QCOMPARE(type.globPatterns(), QStringList{QStringLiteral("*.vtl")});
}

void tst_install::desktopDatabaseOffersVantorel_data()
{
    QTest::addColumn<QString>("type");
    QTest::newRow("Vantorel documents") << "application/x-vantorel";
    QTest::newRow("RTF files") << "application/rtf";
    QTest::newRow("RTF files, older name") << "text/rtf";
}

// What a file manager reads to offer Vantorel for a type, as the package's refresh makes it.
void tst_install::desktopDatabaseOffersVantorel()
{
    QFETCH(QString, type);
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("update-desktop-database"));
    if (tool.isEmpty())
        QSKIP("update-desktop-database is not installed (desktop-file-utils)");
    const QString folder = installed(QStringLiteral("share/applications"));
    // The tool writes mimeinfo.cache into the folder it is given, here inside the prefix, so the
    // user's own database stays as it was.
    const Run r = run(tool, {QStringLiteral("-q"), folder});
    QVERIFY2(r.exitCode == 0 && r.output.trimmed().isEmpty(), qPrintable(r.output));
    QFile cache(folder + QStringLiteral("/mimeinfo.cache"));
    QVERIFY(cache.open(QIODevice::ReadOnly | QIODevice::Text));
    QStringList apps;
    while (!cache.atEnd()) {
        const QString line = QString::fromUtf8(cache.readLine()).trimmed();
        // Cache lines have the form "type=app;app;". Matching up to the equals sign keeps a longer
        // type name from being taken for this one. For "text/rtf=vantorel.desktop;" the cut at 8 +
        // 1 = 9 leaves "vantorel.desktop;", and skipping empty parts gives one entry.
        if (line.startsWith(type + u'='))
            apps = line.mid(type.size() + 1).split(u';', Qt::SkipEmptyParts);
    }
    // The list stays empty if no line matched, which fails here too.
    QCOMPARE(apps, QStringList{QStringLiteral("vantorel.desktop")});
}

void tst_install::mimeDatabaseTakesThePackage()
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("update-mime-database"));
    if (tool.isEmpty())
        QSKIP("update-mime-database is not installed (shared-mime-info)");
    // It checks the package against the freedesktop format and warns about anything amiss.
    const Run r = run(tool, {QStringLiteral("-V"), installed(QStringLiteral("share/mime"))});
    QVERIFY2(r.exitCode == 0, qPrintable(r.output));
    // Leaving out the first letters lets one search catch both "Error" and "error", and likewise
    // "Warning" and "warning".
    QVERIFY2(!r.output.contains(QLatin1String("rror")) && !r.output.contains(QLatin1String("arn")),
             qPrintable(r.output));
    // The tool writes one XML file for each type it accepted, so this file shows that the
    // definition was really taken in.
    QVERIFY(QFileInfo::exists(installed(QStringLiteral("share/mime/application/x-vantorel.xml"))));
}

void tst_install::manualPages_data()
{
    QTest::addColumn<QString>("program");
    QTest::newRow("editor") << QStringLiteral("vantorel");
    QTest::newRow("converter") << QStringLiteral("vantorel-convert");
}

// `man vantorel` shows a page that names every option its --help names.
void tst_install::manualPages()
{
    QFETCH(QString, program);
    const QString page = installed(QStringLiteral("share/man/man1/%1.1.gz").arg(program));
    QVERIFY2(QFileInfo::exists(page), qPrintable(page));
    const QString man = QStandardPaths::findExecutable(QStringLiteral("man"));
    if (man.isEmpty())
        QSKIP("man is not installed (man-db)");
    // run() would merge the two channels, but here the warnings must be told apart from the
    // rendered page.
    QProcess render;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A fixed width keeps line breaks the same on any terminal, and an empty MAN_KEEP_FORMATTING
    // leaves bold and underline codes out, since they would split the words searched for below.
    env.insert(QStringLiteral("MANWIDTH"), QStringLiteral("80"));
    env.insert(QStringLiteral("MAN_KEEP_FORMATTING"), QString());
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    render.setProcessEnvironment(env);
    render.start(man, {QStringLiteral("--warnings"), QStringLiteral("-l"), page});
    QVERIFY(render.waitForFinished(60000));
    QCOMPARE(render.exitCode(), 0);
    const QString warnings = QString::fromLocal8Bit(render.readAllStandardError());
    QVERIFY2(warnings.trimmed().isEmpty(), qPrintable(warnings));
    // The renderer may set a hyphen as U+2010 or a minus as U+2212; both become the ASCII sign so
    // that "--help" can be found in the text.
    const QString text = QString::fromUtf8(render.readAllStandardOutput())
                             .replace(QChar(0x2010), u'-')
                             .replace(QChar(0x2212), u'-');
    QVERIFY2(text.contains(program.toUpper() + QStringLiteral("(1)")), qPrintable(text));

    const Run help = run(installed(QStringLiteral("bin/") + program), {QStringLiteral("--help")});
    QCOMPARE(help.exitCode, 0);
    QStringList options;
    for (const QString& line : help.output.split(u'\n')) {
        if (line.startsWith(QLatin1String("  --")))
            options << line.trimmed().section(u' ', 0, 0);
    }
    // These two checks also guard the loop below, which would pass without testing anything if no
    // option had been recognised.
    QVERIFY(options.contains(QLatin1String("--help")));
    QVERIFY(options.contains(QLatin1String("--version")));
    for (const QString& option : options)
        QVERIFY2(text.contains(option), qPrintable(option));
}

void tst_install::debianPackage()
{
    const QString dpkgDeb = QStandardPaths::findExecutable(QStringLiteral("dpkg-deb"));
    if (dpkgDeb.isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("dpkg-shlibdeps")).isEmpty())
        QSKIP("dpkg-deb and dpkg-shlibdeps are needed to build the Debian package");
    QTemporaryDir out;
    QVERIFY(out.isValid());
    // CPack works from the build folder's configuration and writes to the temporary folder, so the
    // package does not end up in the build tree.
    const Run made = run(QStringLiteral(VANTOREL_CPACK),
                         {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("--config"),
                          QStringLiteral(VANTOREL_BUILD_DIR "/CPackConfig.cmake"),
                          QStringLiteral("-B"), out.path()});
    QVERIFY2(made.exitCode == 0, qPrintable(made.output));
    const QStringList debs = QDir(out.path()).entryList({QStringLiteral("*.deb")}, QDir::Files);
    // The next line takes the first entry, so the count has to be settled before it.
    QCOMPARE(debs.size(), 1);
    const QString deb = out.filePath(debs.first());

    const Run depends = run(dpkgDeb, {QStringLiteral("-f"), deb, QStringLiteral("Depends")});
    QCOMPARE(depends.exitCode, 0);
    // Substring matching also accepts a package name with a suffix, such as "libqt6core6t64".
    for (const char* package :
         {"libqt6core6", "libqt6gui6", "libqt6widgets6", "libqt6svg6", "qt6-translations-l10n"})
        QVERIFY2(depends.output.contains(QLatin1String(package)), qPrintable(depends.output));

    const Run contents = run(dpkgDeb, {QStringLiteral("-c"), deb});
    QCOMPARE(contents.exitCode, 0);
    for (const char* path :
         {"./usr/bin/vantorel", "./usr/bin/vantorel-convert",
          "./usr/share/applications/vantorel.desktop", "./usr/share/mime/packages/vantorel.xml",
          "./usr/share/icons/hicolor/48x48/apps/vantorel.png", "./usr/share/man/man1/vantorel.1.gz",
          "./usr/share/man/man1/vantorel-convert.1.gz"})
        QVERIFY2(contents.output.contains(QLatin1String(path)), path);

    // Installing and removing the package refreshes the desktop and MIME databases.
    for (const char* script : {"postinst", "postrm"}) {
        // Asks dpkg-deb to print one named maintainer script; a package without it makes the
        // command fail and is reported under the script's name.
        const Run r = run(dpkgDeb, {QStringLiteral("-I"), deb, QLatin1String(script)});
        QVERIFY2(r.exitCode == 0, script);
        QVERIFY2(r.output.startsWith(QLatin1String("#!/bin/sh")), qPrintable(r.output));
        QVERIFY2(r.output.contains(QLatin1String("update-desktop-database")), script);
        QVERIFY2(r.output.contains(QLatin1String("update-mime-database")), script);
    }
}

VANTOREL_GUI_TEST_MAIN(tst_install)
#include "tst_install.moc"
