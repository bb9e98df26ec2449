#pragma once

#include "AboutPlatform.h"
#include "Registry.h"

#include <QDialog>

#include <array>
#include <memory>

class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;

// The About box: the program, its version and its maker, and a button that starts the desktop's
// System Information tool.
class frmAbout final : public QDialog
{
    Q_OBJECT
public:
    explicit frmAbout(QWidget* owner, const about::AboutPlatform& platform = {});
    ~frmAbout() override;

    QLabel* Picture1 = nullptr;
    QGroupBox* Frame1 = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    std::array<QFrame*, 2> Line1{};
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdSysInfo = nullptr;

    // How much the twips table is enlarged to fit the desktop's font (1 when it fits as drawn).
    double layoutScale() const { return scale; }

    void cmdOK_Click();
    void cmdSysInfo_Click();

    // Finds the System Information tool through the registry and starts it; says so in one
    // message when it cannot.
    void StartSysInfo();
    // Reads one value: true with KeyVal set when it has, false with KeyVal empty when it has not.
    // Throws ControlError when the data fills the whole buffer without a terminating NUL.
    bool GetKeyValue(about::HKEY KeyRoot, const QString& KeyName, const QString& SubKeyRef,
                     QString& KeyVal);

    // Esc and the close box press OK.
    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void buildLayout();
    void buildLines();
    void computeScale();

    std::unique_ptr<about::Registry> ownRegistry;
    std::unique_ptr<about::FileSearch> ownFiles;
    std::unique_ptr<about::ProgramStarter> ownStarter;
    std::unique_ptr<::MessageBox> ownMessages;
    about::AboutPlatform platform;
    double scale = 1.0;
};
