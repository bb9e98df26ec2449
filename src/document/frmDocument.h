#pragma once

#include <QWidget>

class RichTextBox;
class MainForm;

// A document window: one document in its rich-text control, which it keeps 100 twips inside
// its edges and whose selection it mirrors into the main toolbar's formatting buttons.
class frmDocument final : public QWidget
{
    Q_OBJECT
public:
    explicit frmDocument(QWidget* parent = nullptr);

    RichTextBox* const rtfText;

    QString Caption() const { return windowTitle(); }
    void setCaption(const QString& caption) { setWindowTitle(caption); }
    double ScaleWidth() const;
    double ScaleHeight() const;

    void Form_Load();
    void Form_Resize();
    void rtfText_SelChange();

protected:
    void resizeEvent(QResizeEvent* e) override;
};

// The rich-text control of the active child; throws ControlError when there is no active child
// or when it has none (a browser window).
RichTextBox& activeRtf(const MainForm& main);
// The active document window, or nullptr when the active child is none or not a document.
frmDocument* activeDocument(const MainForm& main);
