#pragma once

#include <QComboBox>

// An editable combo box with the members a window uses: the text field, the list by position,
// Click and KeyPress. Positions and sizes are in twips; failures throw ControlError.
class ComboBox final : public QComboBox
{
    Q_OBJECT
public:
    static constexpr int MaxEntries = 32767;

    explicit ComboBox(QWidget* parent = nullptr);

    QString Text() const;
    void setText(const QString& text);

    // Without a position the entry goes last; the text field is left as it is.
    void AddItem(const QString& item);
    void AddItem(const QString& item, int index);
    void RemoveItem(int index);
    QString List(int index) const;
    qint16 ListCount() const;
    // Selects the entry, puts its text into the field and raises Click before returning.
    void setListIndex(int index);

    // Places the box; its size stays.
    void Move(double left, double top);
    void setWidth(double twips);

signals:
    // The user chose an entry, or the program wrote ListIndex.
    void Click();
    // A character key typed into the field; Enter gives 13. The key still reaches the field.
    void KeyPress(qint16 KeyAscii);

protected:
    void keyPressEvent(QKeyEvent* e) override;
};
