/*
 * Builds the About dialog from the layout tables and runs its buttons. The constructor first fills
 * each empty platform slot with an object of its own, then works out one scale factor and applies
 * it to every position and size. The System Info button looks up a program path through the
 * registry layer, checks it on disk where it had to be put together, and passes it to the starter.
 * A failed lookup and an exception both end in the same message.
 */
#include "frmAbout.h"

#include <algorithm>

#include "AboutLayout.h"
#include "DiskFileSearch.h"
#include "LinuxRegistry.h"
#include "QtProgramStarter.h"
#include "controls/ControlError.h"
#include "controls/ErrorModes.h"
#include "controls/QtMessageBox.h"
#include "controls/Twips.h"

#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QSvgRenderer>
#include <QtEndian>

using namespace about;

namespace {
constexpr auto SysInfoKey = "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";
constexpr auto SysInfoValue = "PATH";
constexpr auto SysInfoLocationKey = "SOFTWARE\\Microsoft\\Shared Tools Location";
constexpr auto SysInfoLocationValue = "MSINFO";
constexpr auto SysInfoProgram = "\\MSINFO32.EXE";
constexpr auto Unavailable = "System Information Is Unavailable At This Time";
constexpr auto AppTitle = "Vantorel";
// A value longer than this is refused by the query and so treated as not read.
constexpr DWORD ValueBufferSize = 1024;

QPixmap picture(const char* resource, int pixels)
{
    QPixmap pm(pixels, pixels);
    pm.fill(Qt::transparent);
    QSvgRenderer svg(QString::fromLatin1(resource));
    // A picture that cannot be loaded leaves a transparent pixmap of the full size, so the label
    // is still made.
    if (svg.isValid()) {
        QPainter p(&pm);
        svg.render(&p);
    }
    return pm;
}

QWidget* makeControl(const layout::Control& c, QWidget* parent)
{
    const QString content = QString::fromUtf8(c.content);
    switch (c.kind) {
    case layout::Kind::Frame:
        return new QGroupBox(content, parent);
    case layout::Kind::Button:
        return new QPushButton(content, parent);
    case layout::Kind::PictureBox:
    case layout::Kind::Image: {
        auto* label = new QLabel(parent);
        label->setPixmap(picture(c.content, c.picturePixels));
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        if (c.kind == layout::Kind::PictureBox) {
            label->setFrameShape(QFrame::Box);
            label->setFrameShadow(QFrame::Plain);
            label->setLineWidth(1);
        }
        return label;
    }
    case layout::Kind::Label:
    case layout::Kind::WrappingLabel: {
        auto* label = new QLabel(content, parent);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setWordWrap(c.kind == layout::Kind::WrappingLabel);
        return label;
    }
    }
    return nullptr;
}
} // namespace

frmAbout::frmAbout(QWidget* owner, const AboutPlatform& given)
    : QDialog(owner,
              Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      platform(given)
{
    // Objects handed in are used but not owned. From here on none of the four pointers is null, so
    // later code uses them without a check.
    if (!platform.registry) {
        ownRegistry = std::make_unique<LinuxRegistry>();
        platform.registry = ownRegistry.get();
    }
    if (!platform.files) {
        ownFiles = std::make_unique<DiskFileSearch>();
        platform.files = ownFiles.get();
    }
    if (!platform.starter) {
        ownStarter = std::make_unique<QtProgramStarter>();
        platform.starter = ownStarter.get();
    }
    if (!platform.messages) {
        ownMessages = std::make_unique<QtMessageBox>();
        platform.messages = ownMessages.get();
    }
    buildLayout();
}

frmAbout::~frmAbout() = default;

void frmAbout::buildLayout()
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QString::fromUtf8(layout::Caption));
    // Comes before any geometry, since the window, the lines and the controls are all multiplied
    // by scale.
    computeScale();
    setFixedSize(twips::toPixelsX(layout::InnerWidth * scale),
                 twips::toPixelsY(layout::InnerHeight * scale));
    // Made before the controls, so where the two overlap the controls lie on top: Qt stacks later
    // siblings higher.
    buildLines();
    for (const layout::Control& c : layout::controls()) {
        // Frame1 is filled in by its own row, which must come earlier; with it still null the
        // control would become a separate top-level window.
        QWidget* w = makeControl(c, c.inFrame ? static_cast<QWidget*>(Frame1) : this);
        w->setObjectName(QString::fromLatin1(c.control));
        w->setGeometry(
            twips::toPixels(c.left * scale, c.top * scale, c.width * scale, c.height * scale));
        std::visit(
            [&](auto member) {
                using Type = std::remove_reference_t<decltype(this->*member)>;
                // The cast gives null when a row's kind and its field type disagree, for example a
                // Button row pointing at a QLabel field. The assertion catches that in debug
                // builds.
                this->*member = qobject_cast<Type>(w);
                Q_ASSERT(this->*member);
            },
            c.member);
        if (auto* button = qobject_cast<QPushButton*>(w); button && c.handler) {
            const auto handler = c.handler;
            connect(button, &QPushButton::clicked, this,
                    [this, handler] { runHandler([&] { (this->*handler)(); }); });
        }
    }
    cmdOK->setDefault(true);
    setTabOrder(cmdOK, cmdSysInfo);
    cmdOK->setFocus();
}

// The table was drawn for a narrow 8-point font; where the desktop's font is wider, the whole
// box grows by the same factor so that no label cuts its text off.
void frmAbout::computeScale()
{
    const QFontMetrics metrics(font());
    scale = 1.0;
    for (const layout::Control& c : layout::controls()) {
        // Only plain labels are measured, because a wrapping label can carry long text over to
        // another line.
        if (c.kind != layout::Kind::Label)
            continue;
        const int needed = metrics.horizontalAdvance(QString::fromUtf8(c.content)) + 2;
        // The widest shortfall decides and the factor never drops below 1. A label 65 pixels wide
        // whose text needs 78 with the margin gives 78 / 65 = 1.2.
        scale = std::max(scale, needed / double(twips::toPixelsX(c.width)));
    }
}

void frmAbout::buildLines()
{
    for (const layout::Line& l : layout::lines()) {
        auto* line = new QFrame(this);
        line->setObjectName(QStringLiteral("%1_%2").arg(QLatin1String(l.control)).arg(l.index));
        line->setFrameShape(QFrame::NoFrame);
        // Without a frame shape the widget draws nothing itself; filling its background with the
        // Window colour is what makes the line visible.
        line->setAutoFillBackground(true);
        QPalette pal = line->palette();
        pal.setColor(QPalette::Window, QColor(l.red, l.green, l.blue));
        line->setPalette(pal);
        const int x1 = twips::toPixelsX(l.x1 * scale);
        // The height is the pen width, and y2 is not used because the lines are horizontal.
        line->setGeometry(x1, twips::toPixelsY(l.y1 * scale), twips::toPixelsX(l.x2 * scale) - x1,
                          l.pixels);
        Line1.at(static_cast<std::size_t>(l.index)) = line;
    }
}

void frmAbout::showEvent(QShowEvent* e)
{
    // Spontaneous show events come from the window system, as when a window is restored, and must
    // not move a box the user has placed elsewhere.
    if (!e->spontaneous() && parentWidget()) {
        const QRect owner = parentWidget()->window()->frameGeometry();
        move(owner.center() - QPoint(frameGeometry().width() / 2, frameGeometry().height() / 2));
    }
    QDialog::showEvent(e);
}

void frmAbout::cmdOK_Click()
{
    QDialog::accept();
}

// Escape and the title bar's close button arrive here. Passing them to the OK handler makes every
// way of closing end as accepted.
void frmAbout::reject()
{
    cmdOK_Click();
}

void frmAbout::cmdSysInfo_Click()
{
    StartSysInfo();
}

void frmAbout::StartSysInfo()
{
    // The first key holds the complete program path, used as it stands. The second holds only a
    // folder: "C:\Info" becomes "C:\Info\MSINFO32.EXE", which must exist before it is started.
    const auto started = [this] {
        QString SysInfoPath;
        if (!GetKeyValue(HKEY_LOCAL_MACHINE, QString::fromLatin1(SysInfoKey),
                         QString::fromLatin1(SysInfoValue), SysInfoPath)) {
            if (!GetKeyValue(HKEY_LOCAL_MACHINE, QString::fromLatin1(SysInfoLocationKey),
                             QString::fromLatin1(SysInfoLocationValue), SysInfoPath))
                return false;
            if (platform.files->Dir(SysInfoPath + QLatin1String(SysInfoProgram)).isEmpty())
                return false;
            SysInfoPath += QLatin1String(SysInfoProgram);
        }
        platform.starter->Shell(SysInfoPath, ProgramStarter::vbNormalFocus);
        return true;
    };
    try {
        if (started())
            return;
    } catch (const std::exception&) {
    }
    platform.messages->show(this, QString::fromLatin1(AppTitle), QString::fromLatin1(Unavailable),
                            MessageBox::Icon::None);
}

bool frmAbout::GetKeyValue(HKEY KeyRoot, const QString& KeyName, const QString& SubKeyRef,
                           QString& KeyVal)
{
    Registry& reg = *platform.registry;
    HKEY hKey = 0;
    // Also runs when the open failed; the handle is then still 0 with TableRegistry, whose close
    // just returns an error that is ignored here.
    const auto notRead = [&] {
        KeyVal.clear();
        reg.RegCloseKey(hKey);
        return false;
    };
    // Reading needs no more than KEY_READ, and a standard user may hold no more under this root.
    if (reg.RegOpenKeyExA(KeyRoot, KeyName.toLocal8Bit(), 0, KEY_READ, hKey) != ERROR_SUCCESS)
        return notRead();

    // Zero filling means that string data stored without its terminator still ends at a NUL,
    // unless it takes up all 1024 bytes.
    QByteArray tmpVal(ValueBufferSize, '\0');
    DWORD KeyValSize = ValueBufferSize;
    DWORD KeyValType = 0;
    if (reg.RegQueryValueExA(hKey, SubKeyRef.toLocal8Bit(), 0, KeyValType, tmpVal.data(),
                             KeyValSize) != ERROR_SUCCESS)
        return notRead();

    const qsizetype nul = tmpVal.indexOf('\0');
    // Only a completely filled buffer without a NUL gets here. The key is closed first, since the
    // throw skips the close at the end.
    if (nul < 0) {
        reg.RegCloseKey(hKey);
        throw ControlError(ControlError::InvalidProcedureCall,
                           QStringLiteral("Invalid procedure call or argument"));
    }
    switch (KeyValType) {
    case REG_SZ:
        KeyVal = QString::fromLocal8Bit(tmpVal.left(nul));
        break;
    case REG_DWORD:
        // The four bytes are read in little-endian order on any machine: 01 00 00 00 becomes "1".
        KeyVal = QString::number(qFromLittleEndian<quint32>(tmpVal.constData()));
        break;
    default:
        break;
    }
    reg.RegCloseKey(hKey);
    return true;
}
