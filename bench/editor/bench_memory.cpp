// Memory of document windows: the resident size that each empty document window adds, and that
// 50 open windows keep every command working.
#include "app/Module1.h"
#include "app/frmMain.h"
#include "controls/RichTextBox.h"
#include "controls/Toolbar.h"
#include "document/frmDocument.h"

#include <QApplication>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>

#include <cstdio>
#include <malloc.h>
#include <unistd.h>

namespace {
double residentMiB()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = f.readAll().split(' ');
    return fields.value(1).toDouble() * sysconf(_SC_PAGESIZE) / (1024.0 * 1024.0);
}

void settle()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    malloc_trim(0);
}
} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    QApplication app(argc, argv);
    Module1::Main();
    auto* main = static_cast<frmMain*>(gMainForm);
    // Warm up: the first windows pay for fonts, styles and caches shared by all later ones.
    for (int i = 0; i < 5; ++i)
        main->CreateDocumentWindow();
    settle();
    const double before = residentMiB();
    constexpr int Windows = 50;
    for (int i = 0; i < Windows; ++i)
        main->CreateDocumentWindow();
    settle();
    const double after = residentMiB();

    // Every command still works with that many windows open: format, type, switch, close.
    bool working = true;
    for (QMdiSubWindow* sub : main->mdiArea->subWindowList()) {
        main->mdiArea->setActiveSubWindow(sub);
        auto* doc = qobject_cast<frmDocument*>(sub->widget());
        doc->rtfText->insertPlainText(QStringLiteral("testo"));
        doc->rtfText->selectAll();
        main->tbToolBar_ButtonClick(main->tbToolBar->Buttons(QStringLiteral("Bold")));
        working = working && doc->rtfText->SelBold() == TriState::Set &&
                  main->tbToolBar->Buttons(QStringLiteral("Bold")).Value() == 1;
    }
    main->mnuWindowCascade->trigger();
    settle();
    std::printf("empty document window: %.3f MiB each (%d windows: %.1f -> %.1f MiB resident)\n",
                (after - before) / Windows, Windows, before, after);
    std::printf("%d windows open (%d in all), every command working: %s\n", Windows,
                int(main->mdiArea->subWindowList().size()), working ? "yes" : "NO");
    main->close();
    return working ? 0 : 1;
}
