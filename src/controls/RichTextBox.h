#pragma once

#include "TriState.h"

#include <QPageLayout>
#include <QTextEdit>

#include <functional>
#include <memory>
#include <optional>

namespace pages {
class KeptMarkerHandler;
}
class QHelpEvent;
class QPrinter;
class RtfMimeData;

// The rich-text control of a document window: a QTextEdit offering exactly the operations the
// windows use. Positions and sizes are in twips; failures throw ControlError.
class RichTextBox : public QTextEdit
{
    Q_OBJECT
public:
    explicit RichTextBox(QWidget* parent = nullptr);

    TriState SelBold() const;
    TriState SelItalic() const;
    TriState SelUnderline() const;
    // Writing TriState::Mixed fails and changes nothing.
    void setSelBold(TriState value);
    void setSelItalic(TriState value);
    void setSelUnderline(TriState value);

    // std::nullopt when the touched paragraphs differ, or one is neither left, right nor centred.
    SelAlignmentValue SelAlignment() const;
    void setSelAlignment(Alignment value);
    // The numeric form (0 left, 1 right, 2 centre); any other code is refused.
    void setSelAlignment(int code);

    // The selection as a complete RTF document; writing replaces the selection with the RTF read,
    // or, when the text is not RTF, with the text itself.
    QString SelRTF() const;
    void setSelRTF(const QString& text);
    void setSelRTF(const QByteArray& rtf);

    // The selection as every copy of it carries it (the Copy and Cut commands, the editor's own
    // copy, drags, the X11 selection): RTF, written when first read, and plain text. Later edits
    // do not reach it.
    std::unique_ptr<RtfMimeData> copySelection() const;

    // The selected characters as plain text, paragraphs ending in "\n".
    QString SelText() const;
    void setSelText(const QString& text);
    int SelLength() const;

    // Prints the selection, or the whole document when nothing is selected, laid out by the
    // document's page setup; a paper other than documentPaper() chosen on the printer wins. A
    // PDF file is written whole or not at all. `progress` hears of the pages done and cancels by
    // returning false.
    void SelPrint(QPrinter& printer, const std::function<bool(int done, int total)>& progress = {});
    // The paper and orientation of the first page SelPrint prints (the selection's section, or
    // the document's first); invalid for a document without a page setup, which prints on the
    // printer's paper.
    QPageLayout documentPaper() const;
    // The whole content replaced by the RTF file; a file that cannot be read leaves it as it was.
    void LoadFile(const QString& path);
    // The whole content written as RTF; an existing file stays intact when the write fails,
    // except where its folder allows no new file: then the file is written in place.
    void SaveFile(const QString& path);

    double RightMargin() const { return rightMarginTwips; }
    void setRightMargin(double twips);

    // Places the control in its parent; a negative width or height is refused.
    void Move(double left, double top, double width, double height);
    double Left() const;
    double Top() const;
    double Width() const;
    double Height() const;

signals:
    // The selection or the insertion point changed.
    void SelChange();

protected:
    bool event(QEvent* e) override;
    // A note's or comment's marker shows its text as the tooltip.
    bool viewportEvent(QEvent* e) override;
    // Fields' results are shaded; the shading is drawn, never part of the text's formats.
    void paintEvent(QPaintEvent* e) override;
    // A field is deleted whole; invisible markers are no step of the caret.
    void keyPressEvent(QKeyEvent* e) override;
    // The editor's own copy, drag and paste (context menu, middle click) carry RTF as the
    // clipboard commands do.
    QMimeData* createMimeDataFromSelection() const override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    struct SelectionSummary
    {
        int start = -1;
        int end = -1;
        bool valid = false;
        TriState bold = TriState::Unset;
        TriState italic = TriState::Unset;
        TriState underline = TriState::Unset;
        SelAlignmentValue alignment;
    };
    const SelectionSummary& selectionSummary() const;
    void watchDocument();
    // Keeps the caret out of fields and a selection over whole fields, and text typed at the
    // caret from taking over a field's or a marker's part.
    void keepKeptPartsWhole();
    bool deleteAsUnit(const QKeyEvent& e);
    bool typeOverKeptPart(const QKeyEvent& e);
    bool showMarkerToolTip(const QHelpEvent& e);
    QColor fieldShade() const;
    void applyCharState(TriState value, void (*set)(QTextCharFormat&, bool));
    void notifySelection();

    pages::KeptMarkerHandler* markers;
    bool snapping = false;
    bool movingByKey = false;
    int positionBeforeKey = -1;
    int revisionBeforeKey = -1;
    double rightMarginTwips = 0;
    mutable SelectionSummary summary;
    int lastAnchor = -1;
    int lastPosition = -1;
};
