/*
 * Breaks a formatted document into printed pages with headers, footers, footnotes and endnotes,
 * and paints them. Layout works on a clone: it reads the setup, gives every section a body
 * document, cuts each body into unsplittable units and places these on pages as slices, footnotes
 * reserving room at the bottom. Page numbers and per-page note marks depend on the result, so
 * layout may repeat a few times. Painting uses the pages, flows and documents left by layout,
 * which must therefore succeed first, with the device still alive. Lengths of the setup are twips,
 * laid-out ones are device pixels.
 */
#include "Paginator.h"

#include "KeptMarkerHandler.h"
#include "PageFormat.h"
#include "rtf/KeptParts.h"
#include "rtf/Rtf.h"

#include <QAbstractTextDocumentLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextTable>

#include <algorithm>
#include <array>
#include <limits>

namespace pages {
namespace {

constexpr int kinds = rtf::headerFooterKinds;
constexpr int minBody = 720;        // twips: a body squeezed by its header below this is not
constexpr int endnoteGap = 240;     // twips above the endnotes when text precedes them
constexpr int separatorAbove = 120; // twips between the text and the footnote separator
constexpr int separatorBelow = 60;  // twips between the separator and the first footnote
constexpr int separatorLength = 2880;
constexpr int separatorWidth = 10;
// Page numbers count up from a section's start value, so the cap sits well below the largest int
// (about 2147 million) and leaves room for the increments.
constexpr int maxPageNumber = 1000000000;
// Page fields in the text and marks of notes numbered per page are filled in from a first
// layout and laid out again; a number that gets longer can move text to another page, so a few
// rounds settle it.
constexpr int layoutRounds = 3;

int kindIndex(rtf::HeaderFooterKind kind)
{
    return int(kind);
}

// One piece of a flow that a page break never splits unless it is taller than a page: a line,
// a table row (with the rows its cells span), an embedded frame.
struct Unit
{
    // Vertical extent in the coordinates of the unit's own document, in device pixels, not
    // relative to a page.
    qreal top = 0;
    qreal bottom = 0;
    int start = 0; // document positions the piece holds
    int end = 0;
    bool breakBefore = false;
    // Stays -1 for tables, frames and paragraphs without lines, which are never continued line by
    // line.
    int block = -1; // of a line of a top-level paragraph: the paragraph's number
    int line = 0;   // and the line's number in it
};

// A document laid out at one width whose units pages take in order: a section's body or one
// endnote.
struct Flow
{
    // Not owned: it points to a section's body or to an entry of endnoteDocs, which must live as
    // long as the flow.
    QTextDocument* doc = nullptr;
    int section = 0;
    bool endnote = false;
    std::vector<Unit> units;
    // Parallel to units: placeFlow adds one entry per placed unit, and pageOf looks positions up
    // through it.
    std::vector<int> unitPages; // the page each unit starts on
};

// Part of a flow shown on a page: flow coordinates y0..y1 at pageY below the body's top.
struct Slice
{
    int flow = 0;
    qreal y0 = 0;
    qreal y1 = 0;
    // Flow position y is painted at bodyTop + pageY + (y - y0), so one slice can grow downwards
    // with more units without moving what it already holds.
    qreal pageY = 0;
    // A slice that starts inside a paragraph: that paragraph and the line it starts at.
    int splitBlock = -1;
    int firstLine = 0;
};

struct Page
{
    // The section that opened the page. A continuous section that starts lower down keeps this
    // value, so the header, footer and paper stay those of the opening section.
    int section = 0;
    int numberInSection = 1;
    // The printed number, which can jump or repeat when a section restarts numbering; the index in
    // pages is the physical position.
    int number = 1;
    int header = -1; // kind index, -1 for none
    int footer = -1;
    qreal bodyTop = 0;
    qreal bodyHeight = 0;
    // Height filled by text from the body's top down. notesHeight grows from the bottom up, and a
    // unit fits while both together stay within bodyHeight.
    qreal used = 0;
    qreal notesHeight = 0; // the separator included
    // Tells a fresh page from a used one: a fresh page takes no further page break, and an
    // oversized unit is cut up only when it starts on one.
    bool hasContent = false;
    std::vector<Slice> slices;
    std::vector<int> footnotes;
};

// A header or footer of one kind, read once and laid out at its section's width.
struct Part
{
    QByteArray rtf;
    qreal width = 0;
    std::unique_ptr<QTextDocument> doc;
    bool pageFields = false;
    qreal height = 0;
};

struct SectionData
{
    rtf::Section setup;
    rtf::PageGeometry page;
    QTextDocument* body = nullptr;
    std::unique_ptr<QTextDocument> ownBody;
    // Shared, because a section that shows the same header at the same width as the section before
    // uses the same laid-out part.
    std::array<std::shared_ptr<Part>, kinds> parts;
    std::vector<int> footnotes; // note numbers, in the order of their references
    std::vector<int> endnotes;
    bool pageFields = false; // the body holds PAGE, NUMPAGES or SECTIONPAGES
};

struct NoteData
{
    rtf::Note note;
    int section = 0;
    int bodyPosition = 0;
    // A cursor rather than a number, so that Qt moves it along when filled-in fields make the text
    // before it longer or shorter; bodyPosition is refreshed from it.
    QTextCursor reference; // in its section's body, before the reference mark
    int number = 0;        // of an automatic note; 0 for one with its own mark
    QString shownMark;
    // Kept between layout rounds and rebuilt when the note's mark changes. It is made for
    // footnotes; endnotes get their documents in endnoteDocs.
    std::unique_ptr<QTextDocument> doc;
    qreal height = 0;
};

} // namespace

struct Paginator::Impl
{
    // Before the documents whose layouts draw markers with it.
    KeptMarkerHandler markers{nullptr};
    rtf::DocumentSetup setup;
    std::vector<rtf::Note> sourceNotes;
    PrintOptions options;
    std::unique_ptr<QTextDocument> working;
    std::vector<QTextCursor> noteCursors;
    std::vector<QTextCursor> sectionCursors;
    std::vector<SectionData> sections;
    std::vector<NoteData> notes;
    std::vector<std::unique_ptr<QTextDocument>> endnoteDocs;
    std::vector<Flow> flows;
    std::vector<Page> pages;
    QStringList warnings;
    QPagedPaintDevice* device = nullptr;
    qreal scale = 1; // device pixels per twip
    int progressTick = 0;

    qreal px(qreal twips) const { return twips * scale; }

    // Asks the progress callback once in 256 calls, which keeps the check cheap inside loops. The
    // callback gets 0, 0 because no page count is known yet, and false from it cancels the layout.
    bool keepGoing()
    {
        if (!options.progress || ++progressTick % 256 != 0)
            return true;
        return options.progress(0, 0);
    }

    // Collects the hidden ranges first and deletes them afterwards, since deleting would disturb
    // the iteration over blocks and fragments. Fragments do not contain paragraph separators, so a
    // wholly hidden paragraph remains as an empty one.
    void removeHidden(QTextDocument& doc) const
    {
        if (!options.hidden)
            return;
        std::vector<std::pair<int, int>> ranges;
        for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                if (!options.hidden(fragment.charFormat()))
                    continue;
                const int start = fragment.position();
                const int end = start + fragment.length();
                // Hidden text in several formats is several fragments that touch: 5..8 and 8..12
                // become one range 5..12.
                if (!ranges.empty() && ranges.back().second == start)
                    ranges.back().second = end;
                else
                    ranges.emplace_back(start, end);
            }
        }
        // From the last range to the first, so that a deletion does not shift the ranges still to
        // come: with 5..8 and 20..23, removing 20..23 leaves 5..8 correct.
        for (auto it = ranges.rbegin(); it != ranges.rend(); ++it) {
            QTextCursor cursor(&doc);
            cursor.setPosition(it->first);
            cursor.setPosition(it->second, QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
        }
    }

    FieldValues fixedValues() const
    {
        FieldValues values;
        values.now = options.now;
        return values;
    }

    // Must run before anything of a document is measured or drawn. The paint device gives the
    // layout the printer's font metrics, so line breaks and heights are those of the printed page.
    void prepare(QTextDocument& doc, qreal width)
    {
        doc.setDocumentMargin(0);
        doc.documentLayout()->setPaintDevice(device);
        // Once per layout: each registration connects the handler again.
        if (doc.documentLayout()->handlerForObject(rtf::kept::markerObjectType) != &markers)
            doc.documentLayout()->registerHandler(rtf::kept::markerObjectType, &markers);
        doc.setTextWidth(width);
    }

    // Builds the document of a header, footer or note. Empty bytes give an empty document. Dates
    // are filled in here; page fields stay, as their values are known only when pages exist.
    std::unique_ptr<QTextDocument> readPart(const QByteArray& bytes)
    {
        auto doc = std::make_unique<QTextDocument>();
        doc->setDefaultFont(working->defaultFont());
        if (!bytes.isEmpty())
            rtf::readInto(*doc, bytes);
        removeHidden(*doc);
        fillFields(*doc, options.fieldInstruction, FieldKind::Date, fixedValues());
        return doc;
    }

    qreal bodyWidth(const rtf::PageGeometry& g) const
    {
        // For paper 12240 wide with margins of 1440 and no gutter this is 9360 twips, which is
        // 7800 pixels at 1200 dpi (scale 1200 / 1440).
        return px(g.paperWidth - g.marginLeft - g.marginRight - g.gutter);
    }

    // The gutter is on the binding side: the left of right-hand pages, the right of left-hand
    // pages when pages face each other.
    qreal bodyLeft(const rtf::PageGeometry& g, int pageNumber) const
    {
        // With a left margin of 1440, a gutter of 360 and facing pages, text starts at 1800 twips
        // on page 3 and at 1440 on page 4. The printed number decides the side, not the physical
        // position.
        const bool gutterRight = setup.facingPages && pageNumber % 2 == 0;
        return px(g.marginLeft + (gutterRight ? 0 : g.gutter));
    }

    void readSetup()
    {
        // Later steps use sections.front() and expect at least one page, so a setup without
        // sections gets a default one.
        if (setup.sections.empty())
            setup.sections.emplace_back();
        const QPageLayout paper = device->pageLayout();
        for (const rtf::Section& section : setup.sections) {
            SectionData data;
            data.setup = section;
            // A start of 0 means that numbering continues from the section before; newPage
            // restarts only on a value above 0.
            data.setup.pageNumberStart = std::clamp(section.pageNumberStart, 0, maxPageNumber);
            // Without a page setup the device's paper is used with default side margins; with
            // devicePaper the section's own margins are put on the device's paper; otherwise the
            // section's geometry stands as it is. All three go through checkedGeometry.
            if (!setup.hasPageSetup) {
                rtf::PageGeometry plain;
                plain.marginLeft = plain.marginRight = defaultMargin;
                data.page = checkedGeometry(withPaper(plain, paper), &warnings);
            } else if (options.devicePaper) {
                data.page = checkedGeometry(withPaper(section.page, paper), &warnings);
            } else {
                data.page = checkedGeometry(section.page, &warnings);
            }
            sections.push_back(std::move(data));
        }
        // Sections with the same bad value each add the same warning.
        warnings.removeDuplicates();
    }

    // The working copy: hidden text out, dates of printing in, one document per section.
    void prepareBodies()
    {
        const int last = std::max(0, working->characterCount() - 1);
        // Notes and section starts are given as positions in the untouched text. They become
        // cursors before hidden text goes and dates come in, because both change the length of the
        // text and only cursors follow.
        for (const rtf::Note& note : sourceNotes) {
            QTextCursor cursor(working.get());
            cursor.setPosition(std::clamp(note.position, 0, last));
            noteCursors.push_back(cursor);
        }
        int previousBlock = 0;
        for (const SectionData& section : sections) {
            // Section starts may not run backwards: first blocks 0, 12, 7 become 0, 12, 12. Each
            // result is at most the last block, so the lower bound of the next clamp never exceeds
            // its upper bound.
            const int number = std::clamp(section.setup.firstBlock, previousBlock,
                                          std::max(0, working->blockCount() - 1));
            previousBlock = number;
            QTextCursor cursor(working.get());
            cursor.setPosition(working->findBlockByNumber(number).position());
            sectionCursors.push_back(cursor);
        }
        removeHidden(*working);
        fillFields(*working, options.fieldInstruction, FieldKind::Date, fixedValues());

        // Read only now, when hidden text and dates no longer move anything.
        std::vector<int> starts;
        for (const QTextCursor& cursor : sectionCursors)
            starts.push_back(cursor.position());
        // Text before the first section's start would otherwise belong to no section.
        starts.front() = 0;
        if (sections.size() == 1) {
            sections.front().body = working.get();
        } else {
            for (size_t i = 0; i < sections.size(); ++i) {
                // The separator before the next section is left out, since the copy ends its last
                // paragraph by itself: with starts 0 and 50, section 0 copies 0 up to 49, without
                // the separator at 49. The max keeps the range from turning round when two
                // sections start at the same place.
                const int end = i + 1 < sections.size() ? std::max(starts[i], starts[i + 1] - 1)
                                                        : working->characterCount() - 1;
                sections[i].ownBody = copyRange(starts[i], end);
                sections[i].body = sections[i].ownBody.get();
            }
        }
        for (size_t n = 0; n < sourceNotes.size(); ++n) {
            NoteData data;
            data.note = sourceNotes[n];
            const int at = noteCursors[n].position();
            // Finds the last section that starts at or before the note: with starts 0, 50, 120 and
            // a note at 70, the first start above 70 is the third, so the note is in section 1 at
            // position 20 of its body.
            const auto after = std::upper_bound(starts.begin(), starts.end(), at);
            data.section = int(std::max<std::ptrdiff_t>(0, after - starts.begin() - 1));
            data.bodyPosition = at - starts[size_t(data.section)];
            // Set in the section's body, not in the working copy, because page fields are filled
            // in there and each copy counts positions from 0.
            data.reference = QTextCursor(sections[size_t(data.section)].body);
            data.reference.setPosition(data.bodyPosition);
            notes.push_back(std::move(data));
        }
    }

    std::unique_ptr<QTextDocument> copyRange(int start, int end) const
    {
        auto doc = std::make_unique<QTextDocument>();
        doc->setDefaultFont(working->defaultFont());
        QTextCursor from(working.get());
        from.setPosition(start);
        from.setPosition(end, QTextCursor::KeepAnchor);
        QTextCursor(doc.get()).insertFragment(from.selection());
        // Pictures live in the document's resources, which a fragment does not carry.
        for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextCharFormat format = it.fragment().charFormat();
                if (!format.isImageFormat())
                    continue;
                const QUrl name(format.toImageFormat().name());
                const QVariant image = working->resource(QTextDocument::ImageResource, name);
                if (image.isValid())
                    doc->addResource(QTextDocument::ImageResource, name, image);
            }
        }
        return doc;
    }

    void readParts()
    {
        for (size_t i = 0; i < sections.size(); ++i) {
            SectionData& section = sections[i];
            const qreal width = bodyWidth(section.page);
            for (int k = 0; k < kinds; ++k) {
                // A kind the section does not define is taken over from the section before. As
                // that one's parts already include what it took over itself, a header carries on
                // through any number of sections.
                QByteArray bytes = section.setup.headersFooters[size_t(k)];
                if (bytes.isEmpty() && i > 0 && sections[i - 1].parts[size_t(k)])
                    bytes = sections[i - 1].parts[size_t(k)]->rtf;
                if (bytes.isEmpty())
                    continue;
                const std::shared_ptr<Part>& previous =
                    i > 0 ? sections[i - 1].parts[size_t(k)] : nullptr;
                // Width matters as well as text, since another width breaks lines differently and
                // can change the height.
                if (previous && previous->rtf == bytes && qFuzzyCompare(previous->width, width)) {
                    section.parts[size_t(k)] = previous;
                    continue;
                }
                auto part = std::make_shared<Part>();
                part->rtf = bytes;
                part->width = width;
                part->doc = readPart(bytes);
                part->pageFields = hasFields(*part->doc, options.fieldInstruction, FieldKind::Page);
                prepare(*part->doc, width);
                // Measured with the page fields unfilled. This height moves the body in newPage
                // and stays the same for all pages that show the part.
                part->height = part->doc->documentLayout()->documentSize().height();
                section.parts[size_t(k)] = part;
            }
        }
    }

    // Gives automatic notes their numbers in the order the notes came in, and hands each note to
    // its section's list. Marks restarted per page are provisional here; footnoteHeight replaces
    // them once the page is known.
    void numberNotes()
    {
        std::array<int, 2> counters{setup.footnotes.start, setup.endnotes.start};
        int section = -1;
        for (size_t n = 0; n < notes.size(); ++n) {
            NoteData& note = notes[n];
            const bool end = note.note.endnote;
            const rtf::NoteSettings& settings = end ? setup.endnotes : setup.footnotes;
            if (note.section != section) {
                section = note.section;
                if (setup.footnotes.restart == rtf::NoteRestart::EachSection)
                    counters[0] = setup.footnotes.start;
                if (setup.endnotes.restart == rtf::NoteRestart::EachSection)
                    counters[1] = setup.endnotes.start;
            }
            // A note with its own mark uses up no number: automatic, "*", automatic with a start
            // of 1 gives 1, *, 2.
            if (note.note.mark.isEmpty())
                note.number = counters[end ? 1 : 0]++;
            note.shownMark = note.note.mark.isEmpty() ? formatNumber(note.number, settings.format)
                                                      : note.note.mark;
            (end ? sections[size_t(note.section)].endnotes
                 : sections[size_t(note.section)].footnotes)
                .push_back(int(n));
        }
        // Pages take footnotes in the order of their references, whatever order they came in.
        for (SectionData& data : sections) {
            // placeFlow walks this list once alongside the units, so an unsorted entry would hold
            // back the notes after it. The stable sort keeps notes at one position in the order
            // they came in.
            std::stable_sort(data.footnotes.begin(), data.footnotes.end(), [this](int a, int b) {
                return notes[size_t(a)].bodyPosition < notes[size_t(b)].bodyPosition;
            });
        }
    }

    // Reads the note's content and puts the mark in superscript and a plain space before it. The
    // mark is part of the laid-out text, so a changed mark needs a new document.
    std::unique_ptr<QTextDocument> noteDocument(const NoteData& note, qreal width)
    {
        std::unique_ptr<QTextDocument> doc = readPart(note.note.content);
        QTextCursor cursor(doc.get());
        QTextCharFormat mark = cursor.charFormat();
        mark.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
        cursor.insertText(note.shownMark, mark);
        cursor.insertText(QStringLiteral(" "), QTextCharFormat());
        prepare(*doc, width);
        return doc;
    }

    // The footnote's document with the mark it has on this page, after the page's notes and
    // `before` more numbered notes that go on it with this one.
    qreal footnoteHeight(int n, const Page& page, int before = 0)
    {
        NoteData& note = notes[size_t(n)];
        if (setup.footnotes.restart == rtf::NoteRestart::EachPage && note.note.mark.isEmpty()) {
            // With a start of 1, two automatic notes already on the page and one earlier in the
            // same unit, the number is 1 + 1 + 2 = 4. Notes with their own marks do not count.
            int number = setup.footnotes.start + before;
            for (const int placed : page.footnotes)
                number += notes[size_t(placed)].note.mark.isEmpty() ? 1 : 0;
            // A unit that did not fit is tried again on the next page, where its note may go from
            // 3 to 1; the document is rebuilt then, as its height may differ too. With an
            // unchanged number the laid-out document is used again.
            if (number != note.number || !note.doc) {
                note.number = number;
                note.shownMark = formatNumber(number, setup.footnotes.format);
                note.doc.reset();
            }
        }
        if (!note.doc) {
            note.doc = noteDocument(note, bodyWidth(sections[size_t(note.section)].page));
            note.height = note.doc->documentLayout()->documentSize().height();
        }
        return note.height;
    }

    // Cuts a prepared document into units from top to bottom, with ascending positions as pageOf's
    // search needs. Returns false when the user cancels.
    bool collectUnits(Flow& flow)
    {
        QTextDocument& doc = *flow.doc;
        QAbstractTextDocumentLayout* layout = doc.documentLayout();
        bool breakNext = false;
        for (auto it = doc.rootFrame()->begin(); !it.atEnd(); ++it) {
            if (!keepGoing())
                return false;
            if (QTextFrame* frame = it.currentFrame()) {
                if (auto* table = qobject_cast<QTextTable*>(frame)) {
                    if (!tableUnits(doc, *table, flow.units))
                        return false;
                } else {
                    const QRectF r = layout->frameBoundingRect(frame);
                    flow.units.push_back({r.top(), r.bottom(), frame->firstPosition(),
                                          frame->lastPosition(), false});
                }
                continue;
            }
            const QTextBlock block = it.currentBlock();
            const QRectF r = layout->blockBoundingRect(block);
            const auto policy = block.blockFormat().pageBreakPolicy();
            const bool before = breakNext || (policy & QTextFormat::PageBreak_AlwaysBefore);
            breakNext = policy & QTextFormat::PageBreak_AlwaysAfter;
            const QTextLayout* lines = block.layout();
            if (!lines || lines->lineCount() == 0) {
                flow.units.push_back({r.top(), r.bottom(), block.position(),
                                      block.position() + block.length(), before});
                continue;
            }
            for (int i = 0; i < lines->lineCount(); ++i) {
                const QTextLine line = lines->lineAt(i);
                const qreal top = r.top() + line.y();
                const int start = block.position() + line.textStart();
                // The last line reaches to the start of the next paragraph, so a note referenced
                // at the very end of the paragraph still falls within this unit.
                const int end = i + 1 == lines->lineCount() ? block.position() + block.length()
                                                            : start + line.textLength();
                // The break belongs to the paragraph's first line; on every line it would put each
                // on a page of its own.
                flow.units.push_back({top, top + line.height(), start, end, before && i == 0,
                                      block.blockNumber(), i});
            }
        }
        return true;
    }

    // Table rows, each with the rows its cells span; breaks fall between rows, on the border.
    bool tableUnits(QTextDocument& doc, QTextTable& table, std::vector<Unit>& units)
    {
        QAbstractTextDocumentLayout* layout = doc.documentLayout();
        const QRectF frame = layout->frameBoundingRect(&table);
        struct Row
        {
            qreal top = std::numeric_limits<qreal>::max();
            qreal bottom = std::numeric_limits<qreal>::lowest();
            int start = std::numeric_limits<int>::max();
            int end = 0;
            int spanEnd = 0;
        };
        std::vector<Row> groups;
        // The last row the current group reaches. A cell in row 0 that spans three rows sets it to
        // 2, so rows 1 and 2 join the group and row 3 opens the next.
        int groupEnd = -1;
        for (int r = 0; r < table.rows(); ++r) {
            if (!keepGoing())
                return false;
            if (r > groupEnd)
                groups.emplace_back();
            Row& row = groups.back();
            groupEnd = std::max(groupEnd, r);
            for (int c = 0; c < table.columns(); ++c) {
                const QTextTableCell cell = table.cellAt(r, c);
                // Qt returns a merged cell for each grid position it covers; it is measured once,
                // at its top left position.
                if (!cell.isValid() || cell.row() != r || cell.column() != c)
                    continue;
                groupEnd = std::max(groupEnd, r + cell.rowSpan() - 1);
                row.start = std::min(row.start, cell.firstPosition());
                row.end = std::max(row.end, cell.lastPosition() + 1);
                for (QTextBlock block = doc.findBlock(cell.firstPosition());
                     block.isValid() && block.position() <= cell.lastPosition();
                     block = block.next()) {
                    const QRectF rect = layout->blockBoundingRect(block);
                    row.top = std::min(row.top, rect.top());
                    row.bottom = std::max(row.bottom, rect.bottom());
                }
            }
        }
        // A group in which no cell was measured still has its initial start, the largest int,
        // above its end 0. It has no extent to place.
        std::erase_if(groups, [](const Row& row) { return row.start > row.end; });
        for (size_t g = 0; g < groups.size(); ++g) {
            // Cell text ends above the border and the next row's starts below it, so the cut lies
            // halfway: text ending at 100 and starting at 110 gives 105 to both units, which then
            // meet without a gap. The first and last groups take the frame's outer edges.
            const qreal top = g == 0 ? frame.top() : (groups[g - 1].bottom + groups[g].top) / 2;
            const qreal bottom = g + 1 == groups.size()
                                     ? frame.bottom()
                                     : (groups[g].bottom + groups[g + 1].top) / 2;
            units.push_back({top, std::max(top, bottom), groups[g].start, groups[g].end, false});
        }
        return true;
    }

    int pickPart(const SectionData& section, const Page& page, rtf::HeaderFooterKind plain,
                 rtf::HeaderFooterKind left, rtf::HeaderFooterKind right,
                 rtf::HeaderFooterKind first) const
    {
        const auto present = [&](rtf::HeaderFooterKind kind) {
            return section.parts[size_t(kindIndex(kind))] != nullptr;
        };
        // A title page without a first-page part shows none; it does not fall back to the ordinary
        // one.
        if (section.setup.titlePage && page.numberInSection == 1)
            return present(first) ? kindIndex(first) : -1;
        // The side is chosen by the printed number, even for left. A side without a part of its
        // own falls back to the plain one.
        if (setup.facingPages) {
            const rtf::HeaderFooterKind side = page.number % 2 == 0 ? left : right;
            if (present(side))
                return kindIndex(side);
        }
        return present(plain) ? kindIndex(plain) : -1;
    }

    // Appends an empty page with its number, header, footer and body area settled. Appending can
    // move the elements of pages, so a reference to a page held from before the call must not be
    // used after it.
    void newPage(int sectionIndex)
    {
        using K = rtf::HeaderFooterKind;
        Page page;
        page.section = sectionIndex;
        const SectionData& section = sections[size_t(sectionIndex)];
        if (!pages.empty()) {
            const Page& previous = pages.back();
            page.numberInSection =
                previous.section == sectionIndex ? previous.numberInSection + 1 : 1;
            page.number = previous.number + 1;
        }
        // Otherwise the number goes on from the page before, also across sections.
        if (page.numberInSection == 1 && section.setup.pageNumberStart > 0)
            page.number = section.setup.pageNumberStart;
        page.header =
            pickPart(section, page, K::Header, K::HeaderLeft, K::HeaderRight, K::HeaderFirst);
        page.footer =
            pickPart(section, page, K::Footer, K::FooterLeft, K::FooterRight, K::FooterFirst);
        const rtf::PageGeometry& g = section.page;
        const qreal headerHeight =
            page.header >= 0 ? section.parts[size_t(page.header)]->height : 0;
        const qreal footerHeight =
            page.footer >= 0 ? section.parts[size_t(page.footer)]->height : 0;
        // A header taller than the top margin pushes the text down, unless it would leave no
        // room for text: then it is clipped.
        qreal top = std::max(px(g.marginTop), px(g.headerDistance) + headerHeight);
        qreal bottom =
            px(g.paperHeight) - std::max(px(g.marginBottom), px(g.footerDistance) + footerHeight);
        // Both edges go back to the plain margins together, even if only the header or only the
        // footer is too tall.
        if (bottom - top < px(minBody)) {
            top = px(g.marginTop);
            bottom = px(g.paperHeight - g.marginBottom);
        }
        page.bodyTop = top;
        page.bodyHeight = bottom - top;
        pages.push_back(std::move(page));
    }

    // Leaves pages.back() as the page on which the section's text goes on. A continuous section
    // shares the current page only when the paper is the same size, since one sheet cannot have
    // two.
    void startSection(int index)
    {
        const SectionData& section = sections[size_t(index)];
        using B = rtf::SectionBreak;
        const bool samePaper =
            !pages.empty() &&
            sections[size_t(pages.back().section)].page.paperWidth == section.page.paperWidth &&
            sections[size_t(pages.back().section)].page.paperHeight == section.page.paperHeight;
        if (!pages.empty() && section.setup.breakBefore == B::Continuous && samePaper)
            return;
        // A page opened but not filled is taken back before the new one is added, so it neither
        // prints blank nor uses up a number.
        if (!pages.empty() && !pages.back().hasContent)
            pages.pop_back();
        newPage(index);
        const B kind = section.setup.breakBefore;
        if ((kind == B::OddPage && pages.back().number % 2 == 0) ||
            (kind == B::EvenPage && pages.back().number % 2 != 0)) {
            pages.back().hasContent = true; // the blank page that puts the section on its side
            newPage(index);
        }
    }

    static Slice startSlice(int flowIndex, const Unit& unit, qreal y1, qreal pageY)
    {
        Slice slice{flowIndex, unit.top, y1, pageY};
        // Starting at a paragraph's first line needs no special drawing, so only a later line is
        // recorded.
        if (unit.line > 0) {
            slice.splitBlock = unit.block;
            slice.firstLine = unit.line;
        }
        return slice;
    }

    // Returns the page the unit starts on.
    int placeUnit(int flowIndex, const Unit& unit, const std::vector<int>& unitNotes)
    {
        const Flow& flow = flows[size_t(flowIndex)];
        // Tries the unit with its footnotes on the current page; if they do not fit together, a
        // new page is opened and they are tried again there. Only a unit that does not fit on an
        // empty page is cut.
        for (;;) {
            Page& page = pages.back();
            const bool extend = !page.slices.empty() && page.slices.back().flow == flowIndex;
            // A flow already on the page extends its slice, which keeps the spacing between units
            // as laid out: with y0 300 and pageY 0, a unit ending at 420 ends 120 below the body's
            // top.
            const qreal y0 = extend ? page.slices.back().y0 : unit.top;
            // An endnote is a flow of its own, so the gap also separates two endnotes that share a
            // page.
            const qreal pageY =
                extend ? page.slices.back().pageY
                       : page.used + (flow.endnote && page.hasContent ? px(endnoteGap) : 0);
            const qreal bottom = pageY + (unit.bottom - y0);
            qreal notesHeight = page.notesHeight;
            // The separator takes room once, with the first footnotes of a page.
            if (!unitNotes.empty() && page.footnotes.empty())
                notesHeight += px(separatorAbove + separatorBelow + separatorWidth);
            int numbered = 0;
            for (const int n : unitNotes) {
                // Notes of this unit are not in page.footnotes yet, so the count of automatic ones
                // among them is passed along for numbering per page.
                notesHeight += footnoteHeight(n, page, numbered);
                numbered += notes[size_t(n)].note.mark.isEmpty() ? 1 : 0;
            }
            // The small tolerance keeps rounding in the sums from pushing a unit that fits exactly
            // to the next page.
            if (bottom + notesHeight <= page.bodyHeight + 0.01) {
                if (extend)
                    page.slices.back().y1 = unit.bottom;
                else
                    page.slices.push_back(startSlice(flowIndex, unit, unit.bottom, pageY));
                page.used = bottom;
                page.notesHeight = notesHeight;
                page.footnotes.insert(page.footnotes.end(), unitNotes.begin(), unitNotes.end());
                page.hasContent = true;
                return int(pages.size()) - 1;
            }
            if (page.hasContent) {
                newPage(flow.section);
                continue;
            }
            // Taller than a whole page: sliced across pages; its notes go with the first piece
            // and what of them does not fit is clipped.
            page.notesHeight = std::min(notesHeight, page.bodyHeight / 2);
            page.footnotes.insert(page.footnotes.end(), unitNotes.begin(), unitNotes.end());
            const int first = int(pages.size()) - 1;
            qreal at = unit.top;
            qreal room = page.bodyHeight - page.notesHeight;
            for (;;) {
                Page& current = pages.back();
                current.hasContent = true;
                // A unit 2500 high on pages of 1000 without notes gives pieces 0..1000, 1000..2000
                // and 2000..2500. The last page has 500 used, and the next unit follows there.
                if (unit.bottom - at <= room) {
                    current.slices.push_back({flowIndex, at, unit.bottom, 0, -1, 0});
                    current.used = unit.bottom - at;
                    return first;
                }
                current.slices.push_back(at == unit.top
                                             ? startSlice(flowIndex, unit, at + room, 0)
                                             : Slice{flowIndex, at, at + room, 0, -1, 0});
                current.used = room;
                at += room;
                newPage(flow.section);
                // Its notes went on the first page, so later pages offer their whole body.
                room = pages.back().bodyHeight;
            }
        }
    }

    // Places the units of one flow in order, each with the footnotes whose references it holds.
    // The flow must already be in flows, as slices refer to it by index.
    void placeFlow(int flowIndex)
    {
        const Flow& flow = flows[size_t(flowIndex)];
        const std::vector<int>& footnotes =
            flow.endnote ? std::vector<int>() : sections[size_t(flow.section)].footnotes;
        size_t next = 0;
        std::vector<int> unitNotes;
        for (const Unit& unit : flow.units) {
            unitNotes.clear();
            // Both lists ascend, so a single pass is enough and each note is handed out once.
            while (next < footnotes.size() &&
                   notes[size_t(footnotes[next])].bodyPosition < unit.end) {
                unitNotes.push_back(footnotes[next++]);
            }
            // A break at the top of an empty page is already fulfilled; another page would leave a
            // blank one.
            if (unit.breakBefore && pages.back().hasContent)
                newPage(flow.section);
            const int page = placeUnit(flowIndex, unit, unitNotes);
            flows[size_t(flowIndex)].unitPages.push_back(page);
        }
        // Notes whose reference lies past the last line go on the last page.
        for (; next < footnotes.size(); ++next) {
            Page& page = pages.back();
            if (page.footnotes.empty())
                page.notesHeight += px(separatorAbove + separatorBelow + separatorWidth);
            page.notesHeight += footnoteHeight(footnotes[next], page);
            page.footnotes.push_back(footnotes[next]);
        }
    }

    // Lays the endnotes out at the width of the section they are printed in, which for notes at
    // the document's end is the last section, not the one that refers to them.
    bool addEndnotes(const std::vector<int>& numbers, int sectionIndex)
    {
        for (const int n : numbers) {
            // Held by pointer, so a document stays at its address for the flows while this vector
            // grows.
            endnoteDocs.push_back(
                noteDocument(notes[size_t(n)], bodyWidth(sections[size_t(sectionIndex)].page)));
            Flow flow{endnoteDocs.back().get(), sectionIndex, true, {}, {}};
            if (!collectUnits(flow))
                return false;
            flows.push_back(std::move(flow));
            placeFlow(int(flows.size()) - 1);
        }
        return true;
    }

    // Runs one complete layout round over all sections. Endnotes at section end are placed before
    // the next section starts, so a continuous section goes on below them. Returns false when
    // cancelled.
    bool paginate()
    {
        for (size_t i = 0; i < sections.size(); ++i) {
            SectionData& section = sections[i];
            prepare(*section.body, bodyWidth(section.page));
            Flow flow{section.body, int(i), false, {}, {}};
            if (!collectUnits(flow))
                return false;
            startSection(int(i));
            flows.push_back(std::move(flow));
            placeFlow(int(flows.size()) - 1);
            if (setup.endnotesAtSectionEnd) {
                if (!addEndnotes(section.endnotes, int(i)))
                    return false;
            }
        }
        if (!setup.endnotesAtSectionEnd) {
            std::vector<int> all;
            for (const SectionData& section : sections)
                all.insert(all.end(), section.endnotes.begin(), section.endnotes.end());
            // The lists hold note indexes, so sorting restores the order in which the notes came
            // in and were numbered.
            std::sort(all.begin(), all.end());
            if (!addEndnotes(all, int(sections.size()) - 1))
                return false;
        }
        return true;
    }

    void drawDocument(QPainter& painter, QTextDocument& doc, QPointF origin, QRectF clip,
                      const Slice* slice = nullptr) const
    {
        if (clip.height() <= 0)
            return;
        // After the translation the painter works in the document's own coordinates, so clip is
        // given in those and not in page coordinates.
        painter.save();
        painter.translate(origin);
        painter.setClipRect(clip, Qt::IntersectClip);
        QAbstractTextDocumentLayout::PaintContext context;
        // Lines that only touch the clip's edges belong to the neighbouring page; inside the
        // painter's clip they would be invisible but still be text of this page.
        const qreal edge = std::min(px(40), clip.height() / 4);
        // At most 40 twips, and at most a quarter of the height so that a very low slice keeps
        // half of it. The painter's own clip stays the full rectangle, so nothing visible is cut
        // off.
        context.clip = clip.adjusted(0, edge, 0, -edge);
        // Qt draws a paragraph from the line before the clip's top: the paragraph that this
        // page starts inside is drawn here line by line, the layout draws from the next one.
        if (slice && slice->splitBlock >= 0) {
            const QTextBlock block = doc.findBlockByNumber(slice->splitBlock);
            const QTextLayout* lines = block.layout();
            for (int i = slice->firstLine; i < lines->lineCount(); ++i) {
                const QTextLine line = lines->lineAt(i);
                if (lines->position().y() + line.y() >= context.clip.bottom())
                    break;
                line.draw(&painter, lines->position());
            }
            const qreal below = doc.documentLayout()->blockBoundingRect(block).bottom() + edge;
            // The layout must not draw this paragraph a second time. If the paragraph fills the
            // rest of the slice, the top stops at the bottom and the rectangle does not turn over.
            context.clip.setTop(std::min(below, context.clip.bottom()));
        }
        context.palette.setColor(QPalette::Text, Qt::black);
        doc.documentLayout()->draw(&painter, context);
        painter.restore();
    }

    void drawPart(QPainter& painter, const Part& part, const FieldValues& values, QPointF at,
                  qreal height)
    {
        // Reaches from the paper's left edge over 200 inches, so in practice the height alone
        // limits a header or footer.
        const QRectF clip(-at.x(), 0, px(1440 * 200), height);
        if (!part.pageFields) {
            drawDocument(painter, *part.doc, at, clip);
            return;
        }
        // Filled in a clone, as the part serves other pages and perhaps other sections with other
        // numbers. A clone has a layout of its own, which must be prepared again.
        std::unique_ptr<QTextDocument> filled(part.doc->clone());
        fillFields(*filled, options.fieldInstruction, FieldKind::Page, values);
        prepare(*filled, part.width);
        drawDocument(painter, *filled, at, clip);
    }

    FieldValues valuesOf(int index) const
    {
        const Page& page = pages[size_t(index)];
        FieldValues values = fixedValues();
        values.page = page.number;
        // Counts physical pages, while page is the printed number; with a restarted section the
        // two need not agree.
        values.pages = int(pages.size());
        // Pages count for the section that opened them.
        values.sectionPages = int(std::count_if(
            pages.begin(), pages.end(), [&](const Page& p) { return p.section == page.section; }));
        values.pageFormat = sections[size_t(page.section)].setup.pageNumberFormat;
        return values;
    }

    // The page that shows the body's position.
    int pageOf(const Flow& flow, int position) const
    {
        // Takes the last unit that starts at or before the position: with starts 0, 40, 80 and
        // position 55 that is the second. Positions before the first unit count as the first.
        const auto after = std::upper_bound(flow.units.begin(), flow.units.end(), position,
                                            [](int p, const Unit& unit) { return p < unit.start; });
        const size_t unit =
            after == flow.units.begin() ? 0 : size_t(after - flow.units.begin()) - 1;
        return unit < flow.unitPages.size() ? flow.unitPages[unit] : 0;
    }

    // Each reference mark in the text shows its note's printed number. True when any changed.
    bool labelReferences()
    {
        bool changed = false;
        for (NoteData& note : notes) {
            note.bodyPosition = note.reference.position();
            QTextCursor cursor = note.reference;
            cursor.setPosition(note.bodyPosition);
            // The cursor stands before the mark, and charFormat describes the character before the
            // cursor's position, so the mark is selected to read and change its format.
            cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
            const QTextCharFormat format = cursor.charFormat();
            // Skipping marks that already show the right label is what lets a round report no
            // change and end the layout loop.
            if (!cursor.hasSelection() || format.objectType() != rtf::kept::markerObjectType ||
                format.stringProperty(rtf::kept::MarkerLabelProperty) == note.shownMark)
                continue;
            QTextCharFormat label;
            // Merged with this one property, so that the mark keeps the rest of its format.
            label.setProperty(rtf::kept::MarkerLabelProperty, note.shownMark);
            cursor.mergeCharFormat(label);
            changed = true;
        }
        return changed;
    }

    // Page fields of the text and marks numbered per page, filled in from the pages as laid
    // out. True when any text changed, and so the pages must be laid out again.
    bool fillPageValues()
    {
        bool changed = false;
        for (const Flow& flow : flows) {
            if (flow.endnote || !sections[size_t(flow.section)].pageFields)
                continue;
            changed |=
                fillFields(*flow.doc, options.fieldInstruction, FieldKind::Page,
                           [&](int position) { return valuesOf(pageOf(flow, position)); }) > 0;
        }
        if (setup.footnotes.restart == rtf::NoteRestart::EachPage)
            changed |= labelReferences();
        // Filled-in fields may have moved the references, and the next round assigns footnotes to
        // units by these positions.
        for (NoteData& note : notes)
            note.bodyPosition = note.reference.position();
        return changed;
    }

    bool layOutPages()
    {
        for (SectionData& section : sections)
            section.pageFields =
                hasFields(*section.body, options.fieldInstruction, FieldKind::Page);
        // Marks get their numbers before the first round, so that lines are already broken with
        // labels of about the final width.
        labelReferences();
        for (int round = 1;; ++round) {
            if (!paginate())
                return false;
            // The last round does not fill in values: that would change the text under pages
            // already laid out. With three rounds, values are filled in at most twice.
            if (round == layoutRounds || !fillPageValues())
                return true;
            // Pages and flows are built anew from the changed text; the sections' bodies and the
            // footnotes' documents are kept.
            flows.clear();
            pages.clear();
            endnoteDocs.clear();
        }
    }

    void paint(QPainter& painter, int index)
    {
        const Page& page = pages[size_t(index)];
        const SectionData& section = sections[size_t(page.section)];
        const rtf::PageGeometry& g = section.page;
        const FieldValues values = valuesOf(index);
        const qreal left = bodyLeft(g, page.number);
        const qreal paperWidth = px(g.paperWidth);

        if (page.header >= 0) {
            const qreal top = px(g.headerDistance);
            drawPart(painter, *section.parts[size_t(page.header)], values, {left, top},
                     page.bodyTop - top);
        }
        for (const Slice& slice : page.slices) {
            const Flow& flow = flows[size_t(slice.flow)];
            // The left edge comes from the flow's own section, since a continuous section can have
            // other margins than the section that opened the page.
            const qreal x = bodyLeft(sections[size_t(flow.section)].page, page.number);
            // The origin puts y0 at its place on the page: with y0 5000, pageY 0 and bodyTop 1200
            // it is -3800, so 5000 is painted at 1200. The clip hides the parts of the flow that
            // belong to other pages.
            drawDocument(painter, *flow.doc, {x, page.bodyTop + slice.pageY - slice.y0},
                         QRectF(-x, slice.y0, paperWidth, slice.y1 - slice.y0), &slice);
        }
        const qreal bodyBottom = page.bodyTop + page.bodyHeight;
        if (!page.footnotes.empty()) {
            // Footnotes stand at the bottom of the body, so a page with little text has its free
            // space above the separator.
            qreal y = bodyBottom - page.notesHeight + px(separatorAbove);
            painter.save();
            painter.setPen(QPen(Qt::black, px(separatorWidth)));
            const qreal length = std::min(px(separatorLength), bodyWidth(g) / 3);
            painter.drawLine(QPointF(left, y), QPointF(left + length, y));
            painter.restore();
            y += px(separatorWidth + separatorBelow);
            for (const int n : page.footnotes) {
                const NoteData& note = notes[size_t(n)];
                // A note that runs past the body is cut there. For notes after it the height is
                // zero or negative, and drawDocument paints nothing.
                const qreal height = std::min(note.height, bodyBottom - y);
                drawDocument(painter, *note.doc, {left, y}, QRectF(-left, 0, paperWidth, height));
                y += note.height;
            }
        }
        if (page.footer >= 0) {
            const Part& part = *section.parts[size_t(page.footer)];
            const qreal bottom = px(g.paperHeight - g.footerDistance);
            // A footer grows upwards from its distance to the paper's edge, but not into the body;
            // a taller one starts at the body's bottom and is clipped.
            const qreal top = std::max(bottom - part.height, bodyBottom);
            drawPart(painter, part, values, {left, top}, bottom - top);
        }
    }
};

Paginator::Paginator(const QTextDocument& doc, const rtf::DocumentSetup& setup,
                     const std::vector<rtf::Note>& notes, PrintOptions options)
    : d(std::make_unique<Impl>())
{
    d->setup = setup;
    d->sourceNotes = notes;
    d->options = std::move(options);
    // Fixed once, so that all date and time fields of the printout agree however long it takes.
    if (!d->options.now.isValid())
        d->options.now = QDateTime::currentDateTime();
    // Layout removes hidden text and fills in fields, which must not happen to the caller's
    // document.
    d->working.reset(doc.clone());
}

Paginator::~Paginator() = default;

// The order matters: parts need the sections' widths, notes need the section found in
// prepareBodies, and pages need both. Results are appended to what is there, so a Paginator lays
// out once. Returns false when the progress callback cancels. The device is kept for painting as
// well.
bool Paginator::layout(QPagedPaintDevice& device)
{
    d->device = &device;
    d->scale = device.logicalDpiY() / 1440.0;
    d->readSetup();
    d->prepareBodies();
    d->readParts();
    d->numberNotes();
    return d->layOutPages();
}

int Paginator::pageCount() const
{
    return int(d->pages.size());
}

// The index counts from 0 and is not checked; it must be below pageCount after a successful
// layout.
QPageLayout Paginator::pageLayout(int page) const
{
    return paperLayout(d->sections[size_t(d->pages[size_t(page)].section)].page);
}

void Paginator::paint(QPainter& painter, int page)
{
    d->paint(painter, page);
}

QStringList Paginator::warnings() const
{
    return d->warnings;
}

PrintResult print(const QTextDocument& doc, const rtf::DocumentSetup& setup,
                  const std::vector<rtf::Note>& notes, QPagedPaintDevice& device,
                  const PrintOptions& options, QStringList* warnings)
{
    Paginator paginator(doc, setup, notes, options);
    const bool laidOut = paginator.layout(device);
    // Passed on before the result is looked at, so the caller gets them for a cancelled job too.
    if (warnings)
        *warnings = paginator.warnings();
    if (!laidOut)
        return PrintResult::Cancelled;
    const int count = paginator.pageCount();
    // Page 0 exists after a complete layout, since there is at least one section and the first one
    // opens a page. The paper is set before the painter begins, because beginning starts the first
    // page.
    device.setPageLayout(paginator.pageLayout(0));
    QPainter painter;
    if (!painter.begin(&device))
        return PrintResult::Failed;
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            // Set before newPage, as a paged device applies a changed layout to the page it starts
            // next. This lets sections differ in paper and orientation.
            device.setPageLayout(paginator.pageLayout(i));
            if (!device.newPage()) {
                painter.end();
                return PrintResult::Failed;
            }
        }
        paginator.paint(painter, i);
        // Called after each painted page with the pages done and the total. A false after the last
        // page still counts as cancelled.
        if (options.progress && !options.progress(i + 1, count)) {
            painter.end();
            return PrintResult::Cancelled;
        }
    }
    // Ending the painter can fail as well, so the job counts as printed only when that succeeds.
    return painter.end() ? PrintResult::Printed : PrintResult::Failed;
}

// Takes the page setup and the notes from the document itself, for callers that do not hold them
// separately.
PrintResult print(const QTextDocument& doc, QPagedPaintDevice& device, const PrintOptions& options,
                  QStringList* warnings)
{
    return print(doc, rtf::documentSetup(doc), rtf::notes(doc), device, options, warnings);
}

} // namespace pages
