/*
 * Checks the About box in two ways: its widgets against the layout tables, and its behaviour while
 * it is open. The layout tests build a box on a ToolPlatform and inspect it without showing it.
 * The behaviour tests first queue a lambda with modaldriver::onModal and then call exec() or
 * trigger the menu entry, because those calls block until the box closes. The lambda acts on the
 * open box, notes what it sees in local variables and closes it; the checks on those notes run
 * once the blocking call has returned.
 */
#include "support/ModalDriver.h"
#include "support/TestSupport.h"

#include "about/AboutLayout.h"
#include "about/frmAbout.h"
#include "app/frmMain.h"
#include "controls/Twips.h"
#include "support/RecordingMessageBox.h"
#include "support/RecordingProgramStarter.h"
#include "support/ScriptedRegistry.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QWindow>

using namespace about;

namespace {
// A registry whose first look-up names a tool, so that every start is recorded.
struct ToolPlatform
{
    ScriptedRegistry registry;
    RecordingProgramStarter starter;
    RecordingMessageBox messages;

    ToolPlatform()
    {
        registry.setString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO", "PATH",
                           "/opt/sysinfo/tool");
    }
    // Hands out pointers to the members, which the box still uses when a button is pressed, so the
    // platform must outlive the box: declare it first, as locals are destroyed in reverse order.
    // The null entry is the file search, not needed here because the PATH value already answers.
    AboutPlatform layers() { return {&registry, nullptr, &starter, &messages}; }
};

// Reads the text back through the accessor of the widget's class and gives an empty string for
// other classes. Mnemonic ampersands are kept, so a table entry must contain them too, as in
// "&System Info...".
QString contentOf(const QWidget* w)
{
    if (auto* label = qobject_cast<const QLabel*>(w))
        return label->text();
    if (auto* frame = qobject_cast<const QGroupBox*>(w))
        return frame->title();
    if (auto* button = qobject_cast<const QPushButton*>(w))
        return button->text();
    return {};
}
} // namespace

class tst_frmAbout : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this after each test function and each data row, so a window left visible fails
    // the test that left it.
    void cleanup() { QCOMPARE(testsupport::visibleTopLevels(), QStringList()); }

    void controlsFollowTable();
    void linesFollowTable();
    void frameIsFixedToolWindow();
    void label4WrapsOnTwoLines();
    void labelsShowTheirWholeText();
    void focusStartsOnOk();
    void closes_data();
    void closes();
    void startsSysInfo_data();
    void startsSysInfo();
    void failedStartKeepsBoxOpen();
    void centredOnOwner();
    void modalOverMainWindowAndFreshEachTime();
};

void tst_frmAbout::controlsFollowTable()
{
    ToolPlatform p;
    frmAbout box(nullptr, p.layers());
    for (const layout::Control& c : layout::controls()) {
        const QString name = QString::fromLatin1(c.control);
        auto* w = box.findChild<QWidget*>(name);
        QVERIFY2(w, qPrintable(name));
        const double k = box.layoutScale();
        // The scale is applied to the twips before the conversion, so that the change to whole
        // pixels happens once, on the scaled values.
        QCOMPARE(w->geometry(), twips::toPixels(c.left * k, c.top * k, c.width * k, c.height * k));
        QCOMPARE(w->parentWidget(), c.inFrame ? static_cast<QWidget*>(box.Frame1) : &box);
        if (c.kind != layout::Kind::PictureBox && c.kind != layout::Kind::Image)
            QCOMPARE(contentOf(w), QString::fromUtf8(c.content));
        // The variant holds pointers to members of different widget classes; the cast to QWidget*
        // makes them comparable with the widget found by name.
        std::visit([&](auto member) { QCOMPARE(static_cast<QWidget*>(box.*member), w); }, c.member);
    }
    QCOMPARE(box.Picture1->pixmap().size(), QSize(55, 55));
    QCOMPARE(box.Picture1->frameShape(), QFrame::Box);
    QCOMPARE(box.Image1->pixmap().size(), QSize(32, 32));
    for (const QLabel* picture : {box.Picture1, box.Image1}) {
        const QImage image = picture->pixmap().toImage();
        // One pixel that is not fully transparent tells a drawn picture from a blank one: 27,27 in
        // the 55 by 55 picture, 16,16 in the 32 by 32 one.
        const QRgb middle = image.pixel(image.width() / 2, image.height() / 2);
        QVERIFY2(qAlpha(middle) > 0, "the picture is drawn");
    }
    QCOMPARE(box.Frame1->title(), QStringLiteral("Info"));
    QCOMPARE(box.cmdSysInfo->text(), QStringLiteral("&System Info..."));
}

void tst_frmAbout::linesFollowTable()
{
    ToolPlatform p;
    frmAbout box(nullptr, p.layers());
    for (const layout::Line& l : layout::lines()) {
        QFrame* line = box.Line1.at(std::size_t(l.index));
        QVERIFY(line);
        QCOMPARE(line->parentWidget(), &box);
        const double k = box.layoutScale();
        // The width is the difference of the two converted ends and not a converted length, so the
        // right end lands where x2 converts to. The thickness comes from the table in pixels and
        // is not scaled.
        const int x1 = twips::toPixelsX(l.x1 * k);
        QCOMPARE(line->geometry(),
                 QRect(x1, twips::toPixelsY(l.y1 * k), twips::toPixelsX(l.x2 * k) - x1, l.pixels));
        QCOMPARE(line->palette().color(QPalette::Window), QColor(l.red, l.green, l.blue));
    }
    QCOMPARE(box.Line1[1]->palette().color(QPalette::Window), QColor(128, 128, 128));
    QCOMPARE(box.Line1[0]->palette().color(QPalette::Window), QColor(255, 255, 255));
    // The grey line lies over the white one.
    const QObjectList order = box.children();
    // Siblings are painted in the order of the child list, so the higher index covers the lower
    // one where they overlap.
    QVERIFY(order.indexOf(box.Line1[1]) > order.indexOf(box.Line1[0]));
}

void tst_frmAbout::labelsShowTheirWholeText()
{
    ToolPlatform p;
    frmAbout box(nullptr, p.layers());
    for (QLabel* label : {box.Label1, box.Label2, box.Label3}) {
        const int needed = label->fontMetrics().horizontalAdvance(label->text());
        QVERIFY2(needed <= label->width(), qPrintable(label->text()));
    }
    QVERIFY(box.layoutScale() >= 1.0);
}

void tst_frmAbout::frameIsFixedToolWindow()
{
    ToolPlatform p;
    frmAbout box(nullptr, p.layers());
    QCOMPARE(box.windowTitle(), QStringLiteral("About Vantorel"));
    const double k = box.layoutScale();
    // Equal minimum and maximum sizes keep the window from being resized. Qt leaves the window
    // frame out of both, hence the inner size.
    const QSize inner(twips::toPixelsX(4410 * k), twips::toPixelsY(2970 * k));
    QCOMPARE(box.minimumSize(), inner);
    QCOMPARE(box.maximumSize(), inner);
    QCOMPARE(box.windowType(), Qt::Tool);
    const Qt::WindowFlags flags = box.windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(flags.testFlag(Qt::WindowTitleHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
}

void tst_frmAbout::label4WrapsOnTwoLines()
{
    ToolPlatform p;
    frmAbout box(nullptr, p.layers());
    QVERIFY(box.Label4->wordWrap());
    const int line = box.Label4->fontMetrics().height();
    const int needed = box.Label4->heightForWidth(box.Label4->width());
    // The height at the label's real width must lie between one line and three. With a font height
    // of 16, two lines need about 32, which is between 16 and 48.
    QVERIFY2(needed > line && needed < 3 * line, qPrintable(QString::number(needed)));
    QVERIFY(!box.Label1->wordWrap());
}

void tst_frmAbout::focusStartsOnOk()
{
    ToolPlatform p;
    frmAbout box(nullptr, p.layers());
    QWidget* atOpen = nullptr;
    QWidget* afterTab = nullptr;
    // Queued before exec(), which does not return until the box closes. If the lambda never ran,
    // atOpen would stay null and the first comparison below would fail.
    modaldriver::onModal<frmAbout>([&](frmAbout* about) {
        atOpen = about->focusWidget();
        QTest::keyClick(about->focusWidget(), Qt::Key_Tab);
        afterTab = about->focusWidget();
        about->cmdOK->click();
    });
    box.exec();
    QCOMPARE(atOpen, box.cmdOK);
    QVERIFY(box.cmdOK->isDefault());
    QCOMPARE(afterTab, box.cmdSysInfo);
}

enum class Way { Esc, EnterOnOk, ClickOk, CloseBox };

void tst_frmAbout::closes_data()
{
    QTest::addColumn<Way>("way");
    QTest::newRow("Esc presses OK") << Way::Esc;
    QTest::newRow("Enter with the focus on OK") << Way::EnterOnOk;
    QTest::newRow("click on OK") << Way::ClickOk;
    QTest::newRow("close box") << Way::CloseBox;
}

void tst_frmAbout::closes()
{
    QFETCH(Way, way);
    ToolPlatform p;
    frmAbout box(nullptr, p.layers());
    bool openBefore = false;
    modaldriver::onModal<frmAbout>([&](frmAbout* about) {
        openBefore = about->isVisible();
        switch (way) {
        case Way::Esc:
            QTest::keyClick(about->focusWidget(), Qt::Key_Escape);
            break;
        case Way::EnterOnOk:
            QTest::keyClick(about->cmdOK, Qt::Key_Return);
            break;
        case Way::ClickOk:
            QTest::mouseClick(about->cmdOK, Qt::LeftButton);
            break;
        case Way::CloseBox:
            // Closes the native window itself, so that none of the box's own buttons is pressed.
            about->windowHandle()->close();
            break;
        }
    });
    box.exec();
    QVERIFY(openBefore);
    QVERIFY(!box.isVisible());
    QVERIFY(p.starter.starts().isEmpty());
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
}

enum class Press { EnterOnSysInfo, ClickSysInfo, AltS };

void tst_frmAbout::startsSysInfo_data()
{
    QTest::addColumn<Press>("press");
    QTest::newRow("Enter with the focus on System Info") << Press::EnterOnSysInfo;
    QTest::newRow("click on System Info") << Press::ClickSysInfo;
    QTest::newRow("its mnemonic Alt+S") << Press::AltS;
}

void tst_frmAbout::startsSysInfo()
{
    QFETCH(Press, press);
    ToolPlatform p;
    frmAbout box(nullptr, p.layers());
    // Noted in the lambda and checked after exec(): a failing QVERIFY inside the lambda would only
    // return from it, skip the click on OK and leave exec() waiting.
    bool stillOpen = false;
    bool active = false;
    modaldriver::onModal<frmAbout>([&](frmAbout* about) {
        switch (press) {
        case Press::EnterOnSysInfo:
            about->cmdSysInfo->setFocus();
            QTest::keyClick(about->cmdSysInfo, Qt::Key_Return);
            break;
        case Press::ClickSysInfo:
            QTest::mouseClick(about->cmdSysInfo, Qt::LeftButton);
            break;
        case Press::AltS:
            // Shortcuts are matched only in the active window, so the key press has to wait for
            // activation.
            active = QTest::qWaitForWindowActive(about);
            QTest::keyClick(about->focusWidget(), Qt::Key_S, Qt::AltModifier);
            // A mnemonic presses its button the animated way, a moment later.
            active = active && QTest::qWaitFor([&p] { return !p.starter.starts().isEmpty(); });
            break;
        }
        stillOpen = about->isVisible();
        about->cmdOK->click();
    });
    box.exec();
    if (press == Press::AltS)
        QVERIFY(active);
    QCOMPARE(p.starter.starts().size(), 1);
    QCOMPARE(p.starter.starts().first().path, QStringLiteral("/opt/sysinfo/tool"));
    QVERIFY(p.messages.messages().isEmpty());
    QVERIFY(stillOpen);
}

// With an empty registry neither the tool's path nor its folder is found, so the click ends in the
// recorded message.
void tst_frmAbout::failedStartKeepsBoxOpen()
{
    ScriptedRegistry registry;
    RecordingMessageBox messages;
    frmAbout box(nullptr, {&registry, nullptr, nullptr, &messages});
    bool stillOpen = false;
    modaldriver::onModal<frmAbout>([&](frmAbout* about) {
        about->cmdSysInfo->click();
        stillOpen = about->isVisible();
        about->cmdOK->click();
    });
    box.exec();
    QCOMPARE(messages.messages().size(), 1);
    QCOMPARE(messages.messages().first().prompt,
             QStringLiteral("System Information Is Unavailable At This Time"));
    QVERIFY(stillOpen);
}

void tst_frmAbout::centredOnOwner()
{
    QWidget owner;
    owner.setGeometry(200, 150, 900, 700);
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    ToolPlatform p;
    frmAbout box(&owner, p.layers());
    QPoint centre;
    modaldriver::onModal<frmAbout>([&](frmAbout* about) {
        centre = about->frameGeometry().center();
        about->cmdOK->click();
    });
    box.exec();
    const QPoint offset = centre - owner.frameGeometry().center();
    // The slack absorbs rounding when odd sizes are halved: an offset of 1,1 passes, while 2,1
    // adds up to 3 and fails.
    QVERIFY2(offset.manhattanLength() <= 2,
             qPrintable(QStringLiteral("%1,%2").arg(offset.x()).arg(offset.y())));
}

// The menu entry shows the box modally over the main window; each showing starts afresh with
// the focus on OK, and once the box has gone the main window takes input again.
void tst_frmAbout::modalOverMainWindowAndFreshEachTime()
{
    frmMain main;
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));

    struct Seen
    {
        QWidget* owner = nullptr;
        Qt::WindowModality modality = Qt::NonModal;
        QWidget* focus = nullptr;
        QPushButton* ok = nullptr;
    };
    // The second pass is the one that proves a fresh start: the first moves the focus off OK
    // before closing, so a box that was kept and shown again could open with the focus elsewhere.
    for (int showing = 0; showing < 2; ++showing) {
        Seen seen;
        modaldriver::onModal<frmAbout>([&](frmAbout* about) {
            seen = {about->parentWidget(), about->windowModality(), about->focusWidget(),
                    about->cmdOK};
            QTest::keyClick(about->focusWidget(), Qt::Key_Tab);
            QTest::keyClick(about->focusWidget(), Qt::Key_Escape);
        });
        main.mnuHelpAbout->trigger();
        QCOMPARE(seen.owner, &main);
        QCOMPARE(seen.modality, Qt::ApplicationModal);
        // Keeps the next comparison from passing with two null pointers.
        QVERIFY(seen.ok);
        QCOMPARE(seen.focus, seen.ok);
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        // The box was a child of the main window while open; finding none shows that it was
        // destroyed and not merely hidden.
        QVERIFY(main.findChildren<frmAbout*>().isEmpty());
    }
    main.close();
}

VANTOREL_TEST_MAIN(tst_frmAbout)
#include "tst_frmabout.moc"
