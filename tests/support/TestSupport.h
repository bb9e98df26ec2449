#pragma once

#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>
#ifdef QT_WIDGETS_LIB
#include <QApplication>
#include <QWidget>
#endif

#include <cstdlib>

namespace testsupport {

// Settings and other per-user files go to a folder of the test run, never the user's.
inline QTemporaryDir& isolatedHome()
{
    static QTemporaryDir dir;
    return dir;
}

inline void isolateUserFolders()
{
    const QByteArray base = isolatedHome().path().toUtf8();
    qputenv("XDG_CONFIG_HOME", base + "/config");
    qputenv("XDG_DATA_HOME", base + "/data");
    qputenv("XDG_CACHE_HOME", base + "/cache");
    qputenv("XDG_RUNTIME_DIR", base + "/runtime");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

#ifdef QT_WIDGETS_LIB
// Top-level widgets still visible: a test's cleanup() expects none to have leaked.
inline QStringList visibleTopLevels()
{
    QStringList names;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible())
            names << (w->objectName().isEmpty() ? w->metaObject()->className() : w->objectName());
    }
    return names;
}
#endif

} // namespace testsupport

// Like QTEST_MAIN, with the application class given and the user's folders isolated before the
// application starts.
#define VANTOREL_TEST_MAIN_WITH(AppClass, TestClass)                                               \
    int main(int argc, char** argv)                                                                \
    {                                                                                              \
        testsupport::isolateUserFolders();                                                         \
        AppClass app(argc, argv);                                                                  \
        AppClass::setApplicationName(QStringLiteral("Vantorel"));                                  \
        TestClass tc;                                                                              \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }

#ifdef QT_WIDGETS_LIB
// Tests of widgets.
#define VANTOREL_TEST_MAIN(TestClass) VANTOREL_TEST_MAIN_WITH(QApplication, TestClass)
#endif
// Tests that need screens, fonts or pictures but no widgets.
#define VANTOREL_GUI_TEST_MAIN(TestClass) VANTOREL_TEST_MAIN_WITH(QGuiApplication, TestClass)
