/*
 * Implements a rich text editor over QTextEdit that reads and writes RTF, is measured in twips and
 * treats fields as units. Cursor and selection signals pass first through keepKeptPartsWhole,
 * which moves the ends out of fields, then through notifySelection, which emits SelChange. The
 * style and alignment getters share one cached summary that edits and format changes invalidate.
 * Loading a file replaces the whole document, so the hooks tied to a document are set again by
 * watchDocument. Refused values and failed file or print operations are thrown as ControlError.
 */
#include "RichTextBox.h"

#include "ControlError.h"
#include "KeptText.h"
#include "RtfMimeData.h"
#include "Twips.h"
#include "pages/PageFormat.h"
#include "pages/PdfExport.h"
#include "rtf/DocumentSetup.h"
#include "rtf/KeptParts.h"
#include "rtf/Rtf.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPrinter>
#include <QSaveFile>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextLayout>
#include <QToolTip>

#include <algorithm>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {
// What the user is told when RTF cannot be read.
QString readFailure(rtf::ReadError error)
{
    switch (error) {
    case rtf::ReadError::None:
        break;
    case rtf::ReadError::NotRtf:
        return RichTextBox::tr("Il file non è un documento RTF");
    case rtf::ReadError::TooLarge:
        return RichTextBox::tr("Il documento è troppo grande per essere aperto");
    }
    return {};
}

bool isBold(const QTextCharFormat& f)
{
    // Weights from DemiBold up read as bold, Black included, while setBold writes just Bold or
    // Normal.
    return f.fontWeight() >= QFont::DemiBold;
}
bool isItalic(const QTextCharFormat& f)
{
    return f.fontItalic();
}
bool isUnderline(const QTextCharFormat& f)
{
    return f.fontUnderline();
}
void setBold(QTextCharFormat& f, bool on)
{
    f.setFontWeight(on ? QFont::Bold : QFont::Normal);
}
void setItalic(QTextCharFormat& f, bool on)
{
    f.setFontItalic(on);
}
void setUnderline(QTextCharFormat& f, bool on)
{
    f.setFontUnderline(on);
}

// Justified text has no value in Alignment and gives nullopt, the same answer the selection
// summary uses for paragraphs that differ. A format with no horizontal flag counts as Left.
std::optional<Alignment> alignmentOf(const QTextBlockFormat& f)
{
    const Qt::Alignment h = f.alignment() & Qt::AlignHorizontal_Mask;
    if (h & Qt::AlignHCenter)
        return Alignment::Center;
    if (h & (Qt::AlignRight | Qt::AlignTrailing))
        return Alignment::Right;
    if (h & Qt::AlignJustify)
        return std::nullopt;
    return Alignment::Left;
}

Qt::Alignment toQt(Alignment a)
{
    switch (a) {
    case Alignment::Right:
        return Qt::AlignRight;
    case Alignment::Center:
        return Qt::AlignHCenter;
    case Alignment::Left:
        break;
    }
    return Qt::AlignLeft;
}

// Paragraphs run left to right unless their own format says otherwise, as in word processors.
// Leaving the direction to be guessed would also make Qt scan the text of every paragraph on
// each keystroke, which costs milliseconds in a large document.
void useLeftToRight(QTextDocument& doc)
{
    QTextOption option = doc.defaultTextOption();
    option.setTextDirection(Qt::LeftToRight);
    doc.setDefaultTextOption(option);
}

// What a copy of a selection keeps, taken at once; the document itself is made when asked for,
// so that a large selection offered to the X11 selection costs one copy until someone pastes.
class SelectionSnapshot
{
public:
    explicit SelectionSnapshot(const QTextCursor& c)
        : part(c.selection()), font(c.document()->defaultFont()),
          // Kept parts in the copy name the fonts, colours and styles of this document's tables.
          tables(rtf::keptTables(*c.document()))
    {
        // A fragment carries the names of its pictures, not the pictures.
        const QTextDocument& source = *c.document();
        const int start = c.selectionStart();
        const int end = c.selectionEnd();
        for (QTextBlock b = source.findBlock(start); b.isValid() && b.position() < end;
             b = b.next()) {
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                const QTextFragment frag = it.fragment();
                // Whole blocks are walked, so fragments outside the selection turn up too. For a
                // selection from 10 to 20, a fragment at 5 with length 5 ends at 10 and is
                // skipped, as is one that starts at 20.
                if (frag.position() + frag.length() <= start || frag.position() >= end ||
                    !frag.charFormat().isImageFormat())
                    continue;
                const QUrl name(frag.charFormat().toImageFormat().name());
                const QVariant image = source.resource(QTextDocument::ImageResource, name);
                if (image.isValid())
                    pictures.push_back(
                        {name, image,
                         source.resource(rtf::kept::pictureDataResource,
                                         rtf::kept::pictureDataName(name.toString()))});
            }
        }
    }

    QString plainText() const { return part.toPlainText(); }

    // Builds a new document on each call and hands it to the caller; the snapshot itself stays
    // unchanged and can serve again.
    std::unique_ptr<QTextDocument> document() const
    {
        auto doc = std::make_unique<QTextDocument>();
        doc->setDefaultFont(font);
        rtf::adoptKeptTables(*doc, tables);
        for (const Picture& p : pictures) {
            doc->addResource(QTextDocument::ImageResource, p.name, p.image);
            if (p.original.isValid())
                doc->addResource(rtf::kept::pictureDataResource,
                                 rtf::kept::pictureDataName(p.name.toString()), p.original);
        }
        // Inserted last, when the tables and pictures that its formats refer to are already in the
        // document.
        QTextCursor(doc.get()).insertFragment(part);
        return doc;
    }

private:
    QTextDocumentFragment part;
    QFont font;
    QTextFormat tables;
    struct Picture
    {
        QUrl name;
        QVariant image;
        QVariant original; // the bytes the file had (rtf::kept::pictureDataResource)
    };
    std::vector<Picture> pictures;
};

// The position of the selection's last character, or the caret's for an empty selection: a
// selection that ends at the very start of a paragraph holds none of that paragraph.
int lastSelectedPosition(const QTextCursor& c)
{
    // With "Hello" at 0 to 4, its paragraph end at 5 and the next paragraph at 6, a selection from
    // 0 to 6 gives 5, which is still in the first paragraph.
    return c.hasSelection() ? c.selectionEnd() - 1 : c.position();
}

[[noreturn]] void refuse(const QString& what)
{
    throw ControlError(ControlError::InvalidValue,
                       QStringLiteral("Invalid property value: %1").arg(what));
}
} // namespace

// The marker colour is passed as a callback, so it is read from the palette when asked for and
// follows a later palette change.
RichTextBox::RichTextBox(QWidget* parent)
    : QTextEdit(parent), markers(new pages::KeptMarkerHandler(
                             this, [this] { return palette().color(QPalette::Text); }))
{
    setAcceptRichText(true);
    useLeftToRight(*document());
    watchDocument();
    // Typing at the insertion point takes its format from here, not from the text.
    connect(this, &QTextEdit::currentCharFormatChanged, this, [this] { summary.valid = false; });
    // Before the selection is told to anyone, so that they see it with whole fields.
    connect(this, &QTextEdit::cursorPositionChanged, this, &RichTextBox::keepKeptPartsWhole);
    connect(this, &QTextEdit::selectionChanged, this, &RichTextBox::keepKeptPartsWhole);
    // Qt calls slots in the order they were connected, so these two connections must stay below
    // those of keepKeptPartsWhole.
    connect(this, &QTextEdit::cursorPositionChanged, this, &RichTextBox::notifySelection);
    connect(this, &QTextEdit::selectionChanged, this, &RichTextBox::notifySelection);
}

// Has to run for every document the editor is given: the handler is registered with one document's
// layout and the connection belongs to one document, so neither follows a setDocument call.
void RichTextBox::watchDocument()
{
    summary.valid = false;
    document()->documentLayout()->registerHandler(rtf::kept::markerObjectType, markers);
    // Any edit, a change of format included, may change what the selection holds.
    connect(document(), &QTextDocument::contentsChange, this, [this] { summary.valid = false; });
}

// One move can raise both cursor signals, and the comparison with the last reported ends turns
// them into one SelChange. Anchor and position are compared separately, so a selection from 3 to 8
// that is turned round to run from 8 to 3 counts as a change.
void RichTextBox::notifySelection()
{
    const QTextCursor c = textCursor();
    if (c.anchor() == lastAnchor && c.position() == lastPosition)
        return;
    lastAnchor = c.anchor();
    lastPosition = c.position();
    emit SelChange();
}

bool RichTextBox::event(QEvent* e)
{
    // Cut, copy and paste belong to the main window's commands, which carry RTF; the editor's own
    // handling of those keys would bypass them.
    if (e->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(e);
        if (key->matches(QKeySequence::Cut) || key->matches(QKeySequence::Copy) ||
            key->matches(QKeySequence::Paste)) {
            // An ignored ShortcutOverride leaves the key to the shortcut system, where the
            // window's command gets it. Accepting it would send it to the editor as an ordinary
            // key press.
            e->ignore();
            return false;
        }
    }
    return QTextEdit::event(e);
}

bool RichTextBox::viewportEvent(QEvent* e)
{
    if (e->type() == QEvent::ToolTip && showMarkerToolTip(*static_cast<QHelpEvent*>(e)))
        return true;
    return QTextEdit::viewportEvent(e);
}

bool RichTextBox::showMarkerToolTip(const QHelpEvent& e)
{
    // The layout works in document coordinates and the event in viewport ones. Scrolled down by
    // 200, a pointer at y 30 is at 230 in the layout; the box goes back by the same offset for the
    // tool tip.
    const QPointF offset(horizontalScrollBar()->value(), verticalScrollBar()->value());
    const QPointF at = QPointF(e.pos()) + offset;
    const QTextDocument& doc = *document();
    QAbstractTextDocumentLayout* layout = doc.documentLayout();
    const int hit = layout->hitTest(at, Qt::FuzzyHit);
    // The hit is the caret position nearest the point: the marker lies before or after it.
    for (const int pos : {hit - 1, hit}) {
        if (pos < 0 || doc.characterAt(pos) != QChar::ObjectReplacementCharacter)
            continue;
        const QTextCharFormat f = kepttext::formatAt(doc, pos);
        const QString tip = f.stringProperty(rtf::kept::MarkerToolTipProperty);
        const std::optional<rtf::kept::MarkerKind> kind = kepttext::markerKind(f);
        if (!kind || kepttext::isInvisible(*kind) || tip.isEmpty())
            continue;
        const QTextBlock block = doc.findBlock(pos);
        const int inBlock = pos - block.position();
        const QTextLine line = block.layout()->lineForTextPosition(inBlock);
        if (!line.isValid())
            continue;
        // The caret's x before and after the marker gives its two edges. Taking the smaller as the
        // left and the absolute difference as the width also holds where text runs right to left.
        const qreal x1 = line.cursorToX(inBlock);
        const qreal x2 = line.cursorToX(inBlock + 1);
        const QPointF origin = layout->blockBoundingRect(block).topLeft();
        const QRectF box(origin.x() + std::min(x1, x2), origin.y() + line.y(), std::abs(x2 - x1),
                         line.height());
        // A fuzzy hit also answers for points in margins and past the end of a line, so the tip
        // needs this check to appear only over the marker itself.
        if (!box.contains(at))
            continue;
        QToolTip::showText(e.globalPos(), tip, viewport(), box.translated(-offset).toRect());
        return true;
    }
    return false;
}

QColor RichTextBox::fieldShade() const
{
    // Light grey over the page, as word processors shade fields, whatever the colours.
    const QColor page = palette().color(QPalette::Base);
    const QColor ink = palette().color(QPalette::Text);
    // Integer mix of 85 parts page and 15 parts ink: a white page (255) with black ink (0) gives
    // 21675 / 100 = 216 for each channel.
    const auto mix = [](int a, int b) { return (a * 85 + b * 15) / 100; };
    return QColor(mix(page.red(), ink.red()), mix(page.green(), ink.green()),
                  mix(page.blue(), ink.blue()));
}

void RichTextBox::paintEvent(QPaintEvent* e)
{
    {
        // The shading goes on the viewport first so that the text is drawn over it. This painter
        // must be gone before QTextEdit opens its own on the same viewport, hence the inner block.
        QPainter p(viewport());
        const QPoint offset(horizontalScrollBar()->value(), verticalScrollBar()->value());
        p.translate(-offset);
        kepttext::paintFieldShading(p, *document(), QRectF(e->rect().translated(offset)),
                                    fieldShade());
    }
    QTextEdit::paintEvent(e);
}

void RichTextBox::keyPressEvent(QKeyEvent* e)
{
    if (!isReadOnly() && (deleteAsUnit(*e) || typeOverKeptPart(*e))) {
        e->accept();
        return;
    }
    // The caret and the revision from before the key let keepKeptPartsWhole, which runs from the
    // signals raised during the base call, tell a caret movement from an edit and find its
    // direction. The rollback clears the flag on every way out.
    positionBeforeKey = textCursor().position();
    revisionBeforeKey = document()->revision();
    const QScopedValueRollback<bool> byKey(movingByKey, true);
    QTextEdit::keyPressEvent(e);
}

// Returns true when it has deleted something itself. False leaves the key to the editor, in one
// case after moving the caret past invisible markers. An existing selection is left to the editor
// at once.
bool RichTextBox::deleteAsUnit(const QKeyEvent& e)
{
    QTextCursor c = textCursor();
    if (c.hasSelection())
        return false;
    const QTextDocument& doc = *document();
    const bool back = e.key() == Qt::Key_Backspace && !(e.modifiers() & ~Qt::ShiftModifier);
    const bool forward = e.matches(QKeySequence::Delete);
    const bool wordBack = e.matches(QKeySequence::DeleteStartOfWord);
    const bool wordForward = e.matches(QKeySequence::DeleteEndOfWord);
    const int p = c.position();
    std::optional<kepttext::Range> range;
    if (back || forward) {
        // The key deletes the next character the user sees, not an invisible marker before it.
        const QTextBlock block = c.block();
        const int first = block.position();
        // The block length includes the paragraph end, so this is the caret position after the
        // last character: a block at 10 with length 6 gives 15.
        const int last = block.position() + block.length() - 1;
        int q = p;
        while (back ? q > first && kepttext::isInvisibleMarkerAt(doc, q - 1)
                    : q < last && kepttext::isInvisibleMarkerAt(doc, q))
            q += back ? -1 : 1;
        if (q == (back ? first : last)) {
            // Joining paragraphs is the editor's own.
            if (q == p)
                return false;
            // Only invisible markers lie between the caret and the paragraph's edge. Moving to the
            // edge first makes the editor join the paragraphs; from the old place the key would
            // take a marker instead.
            c.setPosition(q);
            setTextCursor(c);
            return false;
        }
        // A field goes as a whole. An ordinary character with no markers skipped leaves the range
        // empty, and the editor deletes it in its usual way.
        if (const std::optional<kepttext::Range> f = kepttext::fieldAt(doc, back ? q - 1 : q)) {
            range = f;
        } else if (q != p) {
            // Just the visible character is taken and the skipped markers stay. With the caret at
            // 10 and an invisible marker at 9, Backspace stops q at 9 and removes the range from 8
            // to 9.
            c.setPosition(q);
            c.movePosition(back ? QTextCursor::PreviousCharacter : QTextCursor::NextCharacter,
                           QTextCursor::KeepAnchor);
            range = kepttext::Range{c.selectionStart(), c.selectionEnd()};
        }
    } else if (wordBack || wordForward) {
        QTextCursor word = c;
        word.movePosition(wordBack ? QTextCursor::PreviousWord : QTextCursor::NextWord,
                          QTextCursor::KeepAnchor);
        // The word deletion is taken over only when widening it to whole fields changes the range,
        // that is, when the editor's own would cut a field. Otherwise the range stays empty and
        // the key goes on.
        const kepttext::Range plain{word.selectionStart(), word.selectionEnd()};
        const kepttext::Range whole = kepttext::wholeFields(doc, plain);
        if (whole.start != plain.start || whole.end != plain.end)
            range = whole;
    }
    if (!range)
        return false;
    c.setPosition(range->start);
    c.setPosition(range->end, QTextCursor::KeepAnchor);
    c.removeSelectedText();
    setTextCursor(c);
    return true;
}

bool RichTextBox::typeOverKeptPart(const QKeyEvent& e)
{
    QTextCursor c = textCursor();
    const QString text = e.text();
    // Acts on keys that insert text, which are printable characters and Tab. Backspace, Enter and
    // Escape carry control characters as their text and so go on to the editor.
    if (!c.hasSelection() || text.isEmpty() || !(text.at(0).isPrint() || text.at(0) == u'\t'))
        return false;
    QTextCharFormat f = c.charFormat();
    if (!kepttext::carriesKeptPart(f))
        return false;
    // What replaces a selected field is plain text, not more of a field.
    kepttext::dropKeptParts(f);
    // Inserting through a cursor with a selection replaces that selection, and the explicit format
    // keeps the new text from taking over the field's properties.
    c.insertText(text, f);
    setTextCursor(c);
    return true;
}

// Moves the caret or the selection's ends out of fields. The rule depends on the cause: a key
// gives a direction to follow, while a mouse click, a call from code or an edit gives none, and
// then the caret goes to the nearer edge or the selection widens.
void RichTextBox::keepKeptPartsWhole()
{
    // The setTextCursor call below raises the signals this method is connected to, and the flag
    // ends that recursion. notifySelection still runs for the inner signal and reports the
    // corrected selection; the outer signal then finds nothing new to tell.
    if (snapping)
        return;
    const QScopedValueRollback<bool> guard(snapping, true);
    const QTextDocument& doc = *document();
    QTextCursor c = textCursor();
    // A changed revision means the key edited the text, so the caret moved because of the edit and
    // there is no direction to follow.
    const bool byKey = movingByKey && doc.revision() == revisionBeforeKey;
    if (byKey && c.position() != positionBeforeKey) {
        // A key that moved the caret only over invisible markers moves it on by one more step.
        const bool ahead = c.position() > positionBeforeKey;
        const auto onlyInvisible = [&] {
            const int from = std::min(positionBeforeKey, c.position());
            const int to = std::max(positionBeforeKey, c.position());
            for (int i = from; i < to; ++i) {
                if (!kepttext::isInvisibleMarkerAt(doc, i))
                    return false;
            }
            return true;
        };
        const QTextCursor::MoveMode mode =
            c.hasSelection() ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor;
        // From 5, with invisible markers at 5 and 6, the Right key reaches 6. The loop goes on to
        // 7 and then to 8, where the visible character at 7 has been crossed, and stops. At either
        // end of the document movePosition fails and ends it too.
        while (onlyInvisible() &&
               c.movePosition(ahead ? QTextCursor::NextCharacter : QTextCursor::PreviousCharacter,
                              mode)) {
        }
    }
    int anchor = c.anchor();
    int position = c.position();
    // The difference of the two comparisons is 1 for forwards, -1 for backwards and 0 for no
    // movement.
    const int direction =
        byKey ? (position > positionBeforeKey) - (position < positionBeforeKey) : 0;
    if (anchor == position) {
        if (const std::optional<kepttext::Range> f = kepttext::fieldAround(doc, position)) {
            // Without a direction the nearer edge wins, and the start on a tie. In a field from 10
            // to 20, a caret at 16 goes to 20 (4 < 6) and one at 15 goes to 10 (5 is not less than
            // 5).
            const bool toEnd =
                direction != 0 ? direction > 0 : f->end - position < position - f->start;
            anchor = position = toEnd ? f->end : f->start;
        }
    } else if (direction != 0) {
        // The moving end steps over a field the way it goes; the anchor keeps a field it cuts.
        if (const std::optional<kepttext::Range> f = kepttext::fieldAround(doc, position))
            position = direction > 0 ? f->end : f->start;
        // Compared with the position as already moved, so the anchor goes to the field's edge
        // farther from it and the field stays inside the selection.
        if (const std::optional<kepttext::Range> f = kepttext::fieldAround(doc, anchor))
            anchor = anchor < position ? f->start : f->end;
    } else {
        const bool forwards = anchor < position;
        const kepttext::Range whole =
            kepttext::wholeFields(doc, {std::min(anchor, position), std::max(anchor, position)});
        // The range is ordered but the selection may run backwards, so the ends are put back the
        // way they were and the caret stays on the same side.
        anchor = forwards ? whole.start : whole.end;
        position = forwards ? whole.end : whole.start;
    }
    // Compared with the editor's own cursor, not with c, which the loop above may have moved. When
    // nothing differs, no further signals are raised.
    if (anchor != textCursor().anchor() || position != textCursor().position()) {
        c.setPosition(anchor);
        c.setPosition(position, QTextCursor::KeepAnchor);
        setTextCursor(c);
    }
    // At the edge of a field the caret can take its format from the field's text. Without this,
    // what is typed next would carry the field's kept properties.
    if (!c.hasSelection()) {
        QTextCharFormat f = c.charFormat();
        if (kepttext::carriesKeptPart(f)) {
            kepttext::dropKeptParts(f);
            setCurrentCharFormat(f);
        }
    }
}

// One walk over the fragments inside the selection answers all three styles, so a small
// selection in a big document is cheap and the mirror's reads do not walk again.
const RichTextBox::SelectionSummary& RichTextBox::selectionSummary() const
{
    const QTextCursor c = textCursor();
    const int start = c.selectionStart();
    const int end = c.selectionEnd();
    // Holds for the same range until something clears the flag: an edit, a new insertion format, a
    // style set here or another document. Which end is the anchor makes no difference.
    if (summary.valid && summary.start == start && summary.end == end)
        return summary;
    summary = SelectionSummary();
    summary.start = start;
    summary.end = end;
    summary.valid = true;

    enum : unsigned { Bold = 1, Italic = 2, Underline = 4 };
    const auto styles = [](const QTextCharFormat& f) {
        return (isBold(f) ? Bold : 0u) | (isItalic(f) ? Italic : 0u) |
               (isUnderline(f) ? Underline : 0u);
    };
    // Bits seen set gather in one mask and bits seen unset in the other; a style in both is mixed.
    // For a bold run (1) followed by a bold italic one (3), on is 3 and off lacks only bit 1, so
    // bold is Set, italic Mixed and underline Unset.
    unsigned on = 0;
    unsigned off = 0;
    if (!c.hasSelection()) {
        on = styles(c.charFormat());
        off = ~on;
    } else {
        // Fragments with the same format index share one format, so its styles are worked out once
        // per index.
        std::unordered_map<int, unsigned> byFormat;
        const unsigned all = Bold | Italic | Underline;
        // Stops early once all three styles are mixed, since further text cannot change that. A
        // selection of empty paragraphs has no fragments, leaves both masks at 0 and reads as
        // Unset.
        for (QTextBlock b = document()->findBlock(start);
             b.isValid() && b.position() < end && (on & off) != all; b = b.next()) {
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                const QTextFragment frag = it.fragment();
                const int fs = frag.position();
                if (fs + frag.length() <= start)
                    continue;
                if (fs >= end)
                    break;
                const auto [known, added] = byFormat.try_emplace(frag.charFormatIndex(), 0u);
                if (added)
                    known->second = styles(frag.charFormat());
                on |= known->second;
                off |= ~known->second;
            }
        }
    }
    const auto state = [&](unsigned style) {
        if ((on & style) && (off & style))
            return TriState::Mixed;
        return (on & style) ? TriState::Set : TriState::Unset;
    };
    summary.bold = state(Bold);
    summary.italic = state(Italic);
    summary.underline = state(Underline);

    QTextBlock b = document()->findBlock(start);
    const QTextBlock last = document()->findBlock(lastSelectedPosition(c));
    summary.alignment = alignmentOf(b.blockFormat());
    // Compares paragraphs with the first one up to the last that holds selected text. A justified
    // first paragraph or the first difference gives nullopt, which also ends the walk.
    while (summary.alignment && b.isValid() && b != last) {
        b = b.next();
        if (b.isValid() && alignmentOf(b.blockFormat()) != summary.alignment)
            summary.alignment = std::nullopt;
    }
    return summary;
}

// Mixed can be read but not set. The format passed on holds a single property, so merging it
// leaves the font, the colour and the other styles of the selection as they are.
void RichTextBox::applyCharState(TriState value, void (*set)(QTextCharFormat&, bool))
{
    if (value == TriState::Mixed)
        refuse(QStringLiteral("mixed"));
    QTextCharFormat f;
    set(f, value == TriState::Set);
    mergeCurrentCharFormat(f);
    summary.valid = false;
}

TriState RichTextBox::SelBold() const
{
    return selectionSummary().bold;
}
TriState RichTextBox::SelItalic() const
{
    return selectionSummary().italic;
}
TriState RichTextBox::SelUnderline() const
{
    return selectionSummary().underline;
}
void RichTextBox::setSelBold(TriState v)
{
    applyCharState(v, setBold);
}
void RichTextBox::setSelItalic(TriState v)
{
    applyCharState(v, setItalic);
}
void RichTextBox::setSelUnderline(TriState v)
{
    applyCharState(v, setUnderline);
}

SelAlignmentValue RichTextBox::SelAlignment() const
{
    return selectionSummary().alignment;
}

void RichTextBox::setSelAlignment(Alignment value)
{
    QTextBlockFormat f;
    f.setAlignment(toQt(value));
    const QTextCursor selection = textCursor();
    // A separate cursor leaves the user's selection alone. It ends at the last selected character,
    // so a paragraph at whose start the selection merely stops keeps its alignment, in line with
    // what SelAlignment reads.
    QTextCursor c(document());
    c.setPosition(selection.selectionStart());
    c.setPosition(lastSelectedPosition(selection), QTextCursor::KeepAnchor);
    c.mergeBlockFormat(f);
}

void RichTextBox::setSelAlignment(int code)
{
    // Codes 0 to 2 pass on as Alignment; others are refused before the cast, so no value outside
    // that range reaches the setter.
    if (code < 0 || code > 2)
        refuse(QString::number(code));
    setSelAlignment(static_cast<Alignment>(code));
}

QString RichTextBox::SelRTF() const
{
    // Each byte becomes the character with the same value, which setSelRTF turns back into the
    // same byte.
    return QString::fromLatin1(rtf::writeSelection(textCursor()));
}

void RichTextBox::setSelRTF(const QString& text)
{
    // RTF is made of bytes; text of single-byte characters carries them unchanged.
    bool latin1 = true;
    for (QChar ch : text) {
        if (ch.unicode() > 0xFF) {
            latin1 = false;
            break;
        }
    }
    if (!rtf::isRtf(text.toUtf8())) {
        textCursor().insertText(text);
        return;
    }
    // As Latin-1, a character such as U+00E9 stays the single byte E9, where UTF-8 would make it
    // C3 A9. UTF-8 is used only when some character does not fit in one byte.
    setSelRTF(latin1 ? text.toLatin1() : text.toUtf8());
}

void RichTextBox::setSelRTF(const QByteArray& rtfText)
{
    QTextCursor c = textCursor();
    // Bytes that are not RTF are inserted as plain UTF-8 text and raise no error. Only content
    // recognised as RTF can fail to be read and throw.
    if (!rtf::isRtf(rtfText)) {
        c.insertText(QString::fromUtf8(rtfText));
        return;
    }
    const rtf::Result r = rtf::insertAt(c, rtfText);
    if (!r.ok())
        throw ControlError(ControlError::InvalidValue, readFailure(r.error));
    setTextCursor(c);
}

QString RichTextBox::SelText() const
{
    return textCursor().selection().toPlainText();
}

void RichTextBox::setSelText(const QString& text)
{
    textCursor().insertText(text);
}

std::unique_ptr<RtfMimeData> RichTextBox::copySelection() const
{
    // The callback shares ownership of the snapshot, so the RTF can still be made after the
    // selection has changed or the document has been replaced. The plain text is made right here.
    auto snapshot = std::make_shared<const SelectionSnapshot>(textCursor());
    return std::make_unique<RtfMimeData>([snapshot] { return rtf::write(*snapshot->document()); },
                                         snapshot->plainText());
}

QMimeData* RichTextBox::createMimeDataFromSelection() const
{
    // Qt takes ownership of the returned object, so the smart pointer has to let go of it.
    return copySelection().release();
}

bool RichTextBox::canInsertFromMimeData(const QMimeData* source) const
{
    // Asked on every move of a drag: the content is not fetched here.
    return RtfMimeData::offersRtf(*source) || QTextEdit::canInsertFromMimeData(source);
}

void RichTextBox::insertFromMimeData(const QMimeData* source)
{
    // A drop places the cursor without telling: it must not land inside a field.
    keepKeptPartsWhole();
    // RTF is preferred, then text, then whatever QTextEdit itself can insert. Text goes through
    // setSelRTF as well, so RTF source copied as plain text is inserted as formatted content.
    try {
        if (const std::optional<QByteArray> bytes = RtfMimeData::rtfOf(*source))
            setSelRTF(*bytes);
        else if (source->hasText())
            setSelRTF(source->text());
        else
            QTextEdit::insertFromMimeData(source);
    } catch (const ControlError&) {
        // RTF that cannot be read inserts nothing, as the Paste command does.
    }
}

int RichTextBox::SelLength() const
{
    const QTextCursor c = textCursor();
    return c.selectionEnd() - c.selectionStart();
}

namespace {

// The section that holds the paragraph; the first one when the setup has none.
size_t sectionOf(const rtf::DocumentSetup& setup, int block)
{
    // The last section that starts at or before the block wins: with starts at 0, 4 and 9, block 5
    // gives index 1. For an empty list the result 0 is no valid index, so callers check for that
    // first.
    size_t found = 0;
    for (size_t i = 0; i < setup.sections.size(); ++i) {
        if (setup.sections[i].firstBlock <= block)
            found = i;
    }
    return found;
}

// Page sizes are compared by measure and not by name, and margins play no part.
bool samePaper(const QPageLayout& a, const QPageLayout& b)
{
    return a.pageSize().isEquivalentTo(b.pageSize()) && a.orientation() == b.orientation();
}

} // namespace

// An invalid layout means that the document states no paper; SelPrint tests for this before
// comparing with the printer.
QPageLayout RichTextBox::documentPaper() const
{
    const rtf::DocumentSetup setup = rtf::documentSetup(*document());
    if (!setup.hasPageSetup || setup.sections.empty())
        return {};
    // What prints first: the selection's section, or the document's first.
    const QTextCursor c = textCursor();
    const int block =
        c.hasSelection() ? document()->findBlock(c.selectionStart()).blockNumber() : 0;
    const size_t section = sectionOf(setup, block);
    return pages::paperLayout(pages::checkedGeometry(setup.sections[section].page, nullptr));
}

void RichTextBox::SelPrint(QPrinter& printer, const std::function<bool(int, int)>& progress)
{
    const QTextCursor c = textCursor();
    rtf::DocumentSetup setup = rtf::documentSetup(*document());
    std::vector<rtf::Note> notes = rtf::notes(*document());
    // Points at the editor's document or at the part made below, which therefore has to live until
    // printing is done.
    const QTextDocument* printed = document();
    std::unique_ptr<QTextDocument> part;
    if (c.hasSelection()) {
        // The selection prints as a document of its own, with its pictures, its section's page
        // setup and the notes whose references it holds.
        part = SelectionSnapshot(c).document();
        const int block = document()->findBlock(c.selectionStart()).blockNumber();
        if (!setup.sections.empty()) {
            // The part has its own block numbers, so the section that holds the selection's start
            // becomes its only section and starts at block 0.
            rtf::Section section = setup.sections[sectionOf(setup, block)];
            section.firstBlock = 0;
            setup.sections = {section};
        }
        std::vector<rtf::Note> inside;
        for (rtf::Note note : notes) {
            // Note positions count from the start of the document and are shifted to the part's.
            // For a selection from 100 to 200, a note at 150 moves to 50 and one at 200 is left
            // out.
            if (note.position >= c.selectionStart() && note.position < c.selectionEnd()) {
                note.position -= c.selectionStart();
                inside.push_back(note);
            }
        }
        notes = inside;
        printed = part.get();
    }
    pages::PrintOptions options;
    options.progress = progress;
    const QPageLayout paper = documentPaper();
    options.devicePaper = paper.isValid() && !samePaper(paper, printer.pageLayout());

    pages::PrintResult result = pages::PrintResult::Printed;
    QString error;
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
        const pages::PdfResult pdf = pages::writePdfFile(printer.outputFileName(), *printed, setup,
                                                         notes, options, printer.pageLayout());
        result = pdf.result;
        error = pdf.error;
    } else {
        result = pages::print(*printed, setup, notes, printer, options);
        if (result == pages::PrintResult::Cancelled)
            printer.abort();
    }
    // Cancelling is not an error: the method then returns as it does after a finished print, and
    // only a failure throws.
    if (result == pages::PrintResult::Failed) {
        throw ControlError(ControlError::FileError,
                           error.isEmpty() ? tr("Stampa non riuscita") : error);
    }
}

// The file is read into a new document before the old one is replaced, so a file that cannot be
// opened or parsed leaves the editor's text as it was.
void RichTextBox::LoadFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw ControlError(ControlError::FileError, f.errorString());
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw ControlError(ControlError::FileError, f.errorString());

    auto* doc = new QTextDocument(this);
    doc->setDefaultFont(document()->defaultFont());
    useLeftToRight(*doc);
    const rtf::Result r = rtf::readInto(*doc, bytes);
    if (!r.ok()) {
        // Deleted by hand, since as a child of the control it would otherwise stay in memory until
        // the control goes.
        delete doc;
        throw ControlError(ControlError::FileError, readFailure(r.error));
    }
    // The editor deletes the document it made itself when another takes its place; one that an
    // earlier load gave it is ours to delete.
    QTextDocument* old = document();
    // Asked before setDocument, which may delete the old document; its parent could not be read
    // afterwards.
    const bool ours = old && old->parent() == this;
    setDocument(doc);
    watchDocument();
    if (ours)
        old->deleteLater();
    // No real position is -1, so the next call emits SelChange even if the caret stands at 0 as it
    // did before the load.
    lastAnchor = lastPosition = -1;
    notifySelection();
}

namespace {

// "2 note a piè di pagina, 1 commento": what a save would lose, for the user.
QString lostPartsText(const rtf::WriteReport& report)
{
    struct Name
    {
        const char* one;
        const char* many;
    };
    using Place = rtf::WriteReport::Place;
    using Kind = rtf::kept::MarkerKind;
    const auto nameOf = [](const rtf::WriteReport::Lost& lost) -> Name {
        switch (lost.place) {
        case Place::Field:
            return {QT_TR_NOOP("campo"), QT_TR_NOOP("campi")};
        case Place::Run:
            return {QT_TR_NOOP("formato di carattere"), QT_TR_NOOP("formati di carattere")};
        case Place::Paragraph:
            return {QT_TR_NOOP("formato di paragrafo"), QT_TR_NOOP("formati di paragrafo")};
        case Place::Section:
            return {QT_TR_NOOP("sezione"), QT_TR_NOOP("sezioni")};
        case Place::Frame:
            return {QT_TR_NOOP("casella di testo"), QT_TR_NOOP("caselle di testo")};
        case Place::Document:
            return {QT_TR_NOOP("proprietà del documento"), QT_TR_NOOP("proprietà del documento")};
        case Place::Marker:
            break;
        }
        // Reached only for markers. The start and end kinds share a name with their whole, so they
        // are counted together with it, and a kind without a name of its own falls to the last
        // return.
        switch (Kind(lost.markerKind)) {
        case Kind::Footnote:
            return {QT_TR_NOOP("nota a piè di pagina"), QT_TR_NOOP("note a piè di pagina")};
        case Kind::Endnote:
            return {QT_TR_NOOP("nota di chiusura"), QT_TR_NOOP("note di chiusura")};
        case Kind::Annotation:
        case Kind::AnnotationStart:
        case Kind::AnnotationEnd:
            return {QT_TR_NOOP("commento"), QT_TR_NOOP("commenti")};
        case Kind::Object:
            return {QT_TR_NOOP("oggetto"), QT_TR_NOOP("oggetti")};
        case Kind::BookmarkStart:
        case Kind::BookmarkEnd:
            return {QT_TR_NOOP("segnalibro"), QT_TR_NOOP("segnalibri")};
        case Kind::Hidden:
            return {QT_TR_NOOP("testo nascosto"), QT_TR_NOOP("testi nascosti")};
        case Kind::Other:
            break;
        }
        return {QT_TR_NOOP("parte non riconosciuta"), QT_TR_NOOP("parti non riconosciute")};
    };
    // A vector and not a map, so that the message lists the sorts in the order in which they first
    // turn up in the report.
    std::vector<std::pair<Name, int>> counts;
    for (const rtf::WriteReport::Lost& lost : report.lost) {
        const Name name = nameOf(lost);
        // Compares pointers, not text: lost parts of one sort get their name from the same return
        // statement and so point to the same literal.
        auto it = std::find_if(counts.begin(), counts.end(),
                               [&](const auto& c) { return c.first.one == name.one; });
        if (it == counts.end())
            counts.emplace_back(name, 1);
        else
            ++it->second;
    }
    QStringList parts;
    for (const auto& [name, count] : counts)
        parts << QStringLiteral("%1 %2").arg(count).arg(
            RichTextBox::tr(count == 1 ? name.one : name.many));
    return RichTextBox::tr("Il documento contiene parti che non si possono salvare (%1); "
                           "il file non è stato modificato.")
        .arg(parts.join(QStringLiteral(", ")));
}

} // namespace

void RichTextBox::SaveFile(const QString& path)
{
    rtf::WriteReport report;
    const QByteArray bytes = rtf::write(*document(), report);
    // Never saved short: the old file stays as it was.
    if (!report.lost.empty())
        throw ControlError(ControlError::FileError, lostPartsText(report));
    // The bytes go to a temporary file that commit() puts in place of the target. A throw before
    // that leaves the old file intact, except when the fallback below writes to it directly.
    QSaveFile f(path);
    // Where the folder refuses the temporary file, a file the user may write is written in
    // place: not atomic, but it is what the user asked for.
    f.setDirectWriteFallback(true);
    // Unbuffered, so that every failed write is seen here: commit() does not check what its own
    // flush of a buffer wrote, and would put a cut-off file in place of the old one.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw ControlError(ControlError::FileError, f.errorString());
    // A write may take fewer bytes than offered: if 4096 of 10000 are taken, the next call offers
    // the remaining 5904. A result of 0 counts as a failure, or the loop would not end.
    for (qsizetype done = 0; done < bytes.size();) {
        const qint64 n = f.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0)
            throw ControlError(ControlError::FileError, f.errorString());
        done += n;
    }
    if (!f.commit())
        throw ControlError(ControlError::FileError, f.errorString());
}

void RichTextBox::setRightMargin(double twipsValue)
{
    if (twipsValue < 0)
        refuse(QString::number(twipsValue));
    rightMarginTwips = twipsValue;
    // Zero means no fixed margin and wraps the text at the control's own width. A positive value
    // is converted to pixels here and stays fixed when the control is resized.
    if (twipsValue == 0) {
        setLineWrapMode(QTextEdit::WidgetWidth);
    } else {
        setLineWrapMode(QTextEdit::FixedPixelWidth);
        setLineWrapColumnOrWidth(twips::toPixelsX(twipsValue));
    }
}

void RichTextBox::Move(double left, double top, double width, double height)
{
    // Only the size is checked; a negative left or top is passed on, as a control may lie partly
    // outside its parent.
    if (width < 0 || height < 0)
        refuse(QStringLiteral("size %1 x %2").arg(width).arg(height));
    setGeometry(twips::toPixels(left, top, width, height));
}

// This and the three getters below convert whole pixels back to twips, so they can differ slightly
// from the values given to Move.
double RichTextBox::Left() const
{
    return twips::fromPixelsX(x());
}
double RichTextBox::Top() const
{
    return twips::fromPixelsY(y());
}
double RichTextBox::Width() const
{
    return twips::fromPixelsX(width());
}
double RichTextBox::Height() const
{
    return twips::fromPixelsY(height());
}
