#pragma once

#include <QIcon>
#include <QObject>
#include <QString>
#include <QToolBar>

#include <memory>
#include <vector>

class QAction;

enum class ButtonStyle { Plain, Group, Separator };

// One position of a Toolbar: a keyed button, or a separator (no key).
class ToolbarButton final : public QObject
{
    Q_OBJECT
public:
    ToolbarButton(QString key, ButtonStyle style, QAction* action);

    const QString& Key() const { return key; }
    ButtonStyle Style() const { return style; }
    // 0 unpressed, 1 pressed; any other value is refused.
    int Value() const { return value; }
    void setValue(int v);
    QAction* action() const { return act; }

private:
    QString key;
    ButtonStyle style;
    QAction* act;
    int value = 0;
};

// A toolbar whose buttons are found by key. A group button latches itself (the others of the
// group come up); a plain button never does: only the program sets its Value.
class Toolbar final : public QToolBar
{
    Q_OBJECT
public:
    explicit Toolbar(QWidget* parent = nullptr);
    ~Toolbar() override;

    ToolbarButton& addButton(const QString& key, const QString& tooltip, const QIcon& icon,
                             ButtonStyle style);
    void addSeparatorPosition();

    // Throws ControlError for a key no button has.
    ToolbarButton& Buttons(const QString& key) const;
    // Every position in order, separators included.
    const std::vector<std::unique_ptr<ToolbarButton>>& positions() const { return items; }

signals:
    void ButtonClick(ToolbarButton& button);

private:
    void clicked(ToolbarButton& button);

    std::vector<std::unique_ptr<ToolbarButton>> items;
};
