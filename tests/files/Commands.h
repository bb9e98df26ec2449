#pragma once

#include "app/frmMain.h"
#include "controls/Toolbar.h"
#include "document/ToolbarKeys.h"

#include <QAction>
#include <QPushButton>
#include <QString>

namespace filetest {

// Runs a file or print command from the place the user starts it: its menu entry, its toolbar
// button or its band button, so the window's own error boundary is part of the run.
inline void runCommand(frmMain& main, const QString& name)
{
    const auto toolbar = [&](const char* key) {
        main.tbToolBar->Buttons(QString::fromLatin1(key)).action()->trigger();
    };
    if (name == QLatin1String("Open"))
        main.mnuFileOpen->trigger();
    else if (name == QLatin1String("toolbar Open"))
        toolbar(toolkeys::Open);
    else if (name == QLatin1String("Save"))
        main.mnuFileSave->trigger();
    else if (name == QLatin1String("Save As"))
        main.mnuFileSaveAs->trigger();
    else if (name == QLatin1String("toolbar Save"))
        toolbar(toolkeys::Save);
    else if (name == QLatin1String("Esci e salva"))
        main.Command2->click();
    else if (name == QLatin1String("Print"))
        main.mnuFilePrint->trigger();
    else if (name == QLatin1String("toolbar Print"))
        toolbar(toolkeys::Print);
    else
        qFatal("no command %s", qPrintable(name));
}

} // namespace filetest
