/*
 * Reads a flat OpenDocument text in one forward pass and sorts what it finds into named lists of
 * strings. The constructor does all the reading through a nested object, and callers then ask for
 * one list by name. Styles and page layouts are kept in hashes, because master pages and the body
 * refer to them by name, so they have to come earlier in the input. The methods share one stream
 * reader: a method called on a start element reads up to that element's end and takes its
 * attributes before reading on. A context string marks text that lies outside the body.
 */
#pragma once

#include <QHash>
#include <QMap>
#include <QStringList>
#include <QXmlStreamReader>

#include <utility>

namespace rtftest {

// The parts of a document as LibreOffice's flat OpenDocument text (.fodt) shows them, each as
// lines of text so that two documents compare part by part. What LibreOffice computes itself
// (statistics, the generator, field values, the names it gives comments) is left out.
class OdtParts
{
public:
    // The keys that add() is called with below. Nothing checks them against this list, so a new
    // part has to be entered here too if code that walks the names is to meet it.
    static constexpr const char* names[] = {
        "properties", "pages",  "headers", "sections", "notes", "comments",
        "bookmarks",  "fields", "hidden",  "styles",   "tabs",  "borders",
        "lists",      "frames", "looks",   "cells",    "body"};

    explicit OdtParts(const QByteArray& xml)
    {
        QXmlStreamReader reader(xml);
        Reading r(reader, *this);
        r.document();
        // On malformed XML the reading loops end, and the parts hold what was read up to the
        // error. Look at failed before comparing anything.
        failed = reader.hasError();
        if (failed)
            error = reader.errorString();
    }

    // An unknown name, or a part the document has nothing for, gives an empty list and no error.
    QStringList part(const QString& name) const { return parts.value(name); }
    // The words of field results and hidden spans, which another reader's text shows but which
    // a comparison of visible words sets aside.
    QStringList fieldValues;
    QStringList hiddenTexts;
    // The text of text boxes. Unlike the two lists above it is filled in any context, so a box in
    // a header counts as well.
    QStringList frameTexts;
    bool failed = false;
    QString error;

private:
    // What is kept of one style:style element. A string stays empty where the element states
    // nothing, which is how paragraph() knows to fall back to the parent style.
    struct Style
    {
        QString family;
        // The parent's style:name, which is a key of styles, and not its display name.
        QString parent;
        QString display;
        // If set, a paragraph in this style starts on a new page with that page style; paragraph()
        // records it as a section.
        QString masterPage;
        bool hidden = false;
        QString looks; // font, size and colour of a text style
        QString tabs;
        QString borders;
        QString cell; // a table cell's borders, shading, padding and alignment
        // Set for styles from office:automatic-styles. These hold direct formatting under
        // generated names, so comparisons use the parent's name instead.
        bool automatic = false;
    };

    // One pass over the document, alive while the constructor runs. Its state lies in members and
    // not in locals because a comment's range or a field's result may begin in one paragraph and
    // end in another.
    struct Reading
    {
        Reading(QXmlStreamReader& reader, OdtParts& parts) : x(reader), out(parts) {}

        QXmlStreamReader& x;
        OdtParts& out;
        // Keyed by style:name. The body adds nothing to it, so the pointers that paragraph() and
        // resolved() take into it stay valid while the text is read.
        QHash<QString, Style> styles;
        QHash<QString, QString> layouts; // page layout name → geometry
        QStringList openComments;        // comments whose range is being read
        QHash<QString, QString> covered; // comment name → text it covers
        QHash<QString, int> commentLine; // comment name → its line in "comments"
        // Where the text being read is kept outside the body: its looks are compared, since
        // what is kept refers to the document's fonts and colours by number.
        QString keptContext;
        // True between a form field's start and end marks. There is one flag and one value, so a
        // new start mark drops what an unfinished field had collected.
        bool fieldmarkOpen = false;
        QString fieldmarkValue;

        // Gives an empty string for a missing attribute. It looks at the start element the reader
        // stands on, so call it before anything reads further.
        QString attr(const char* name) const
        {
            return x.attributes().value(QLatin1String(name)).toString();
        }

        void add(const char* part, const QString& line) { out.parts[QLatin1String(part)] << line; }

        void document()
        {
            // Going on without skipping makes the next call step into the element, which is how
            // office:document and office:body are entered. The other branches use up their element
            // whole. The end of office:body makes the call return false and ends the loop.
            while (x.readNextStartElement()) {
                const QStringView n = x.qualifiedName();
                if (n == u"office:document" || n == u"office:body")
                    continue;
                if (n == u"office:meta")
                    meta();
                else if (n == u"office:styles" || n == u"office:automatic-styles")
                    styleList(n == u"office:automatic-styles");
                else if (n == u"office:master-styles")
                    masters();
                else if (n == u"office:text")
                    blocks(false);
                else
                    x.skipCurrentElement();
            }
        }

        void meta()
        {
            while (x.readNextStartElement()) {
                const QString n = x.qualifiedName().toString();
                // Computed by LibreOffice on every load, or its own name.
                if (n == u"meta:generator" || n == u"meta:document-statistic") {
                    x.skipCurrentElement();
                    continue;
                }
                // Custom properties share one element name, so the name attribute is added to tell
                // them apart: meta:user-defined:Project=North, but plain dc:title=Report.
                const QString key =
                    n == u"meta:user-defined" ? n + QLatin1Char(':') + attr("meta:name") : n;
                add("properties",
                    key + u'=' + x.readElementText(QXmlStreamReader::IncludeChildElements));
            }
        }

        // Lists the attributes that are present as key=value, in the order of keys and not of the
        // file, so equal formatting gives equal lines. Absent ones leave no trace: asked for size
        // and colour where just the size is given, it returns fo:font-size=12pt.
        static QString join(const QXmlStreamAttributes& a, std::initializer_list<const char*> keys)
        {
            QStringList s;
            for (const char* k : keys) {
                if (a.hasAttribute(QLatin1String(k)))
                    s << QLatin1String(k) + u'=' + a.value(QLatin1String(k)).toString();
            }
            return s.join(u' ');
        }

        // Handles both style sections; the flag is stored with each style for resolved() and
        // content().
        void styleList(bool automatic)
        {
            while (x.readNextStartElement()) {
                const QStringView n = x.qualifiedName();
                if (n == u"style:style")
                    style(automatic);
                else if (n == u"style:page-layout")
                    pageLayout();
                else if (n == u"text:notes-configuration") {
                    // The numbering settings share a part with the notes themselves and come
                    // before them, as styles are read before the body.
                    add("notes",
                        QStringLiteral("settings ") +
                            join(x.attributes(),
                                 {"text:note-class", "style:num-format", "text:start-value",
                                  "text:footnotes-position", "text:start-numbering-at",
                                  "style:num-prefix", "style:num-suffix"}));
                    x.skipCurrentElement();
                } else
                    x.skipCurrentElement();
            }
        }

        void style(bool automatic)
        {
            const QString name = attr("style:name");
            Style s;
            s.automatic = automatic;
            s.family = attr("style:family");
            s.parent = attr("style:parent-style-name");
            s.display = attr("style:display-name");
            // A missing display name means that it equals style:name. Heading_20_1 is shown as
            // Heading 1, for example, while Standard needs no second name.
            if (s.display.isEmpty())
                s.display = name;
            s.masterPage = attr("style:master-page-name");
            while (x.readNextStartElement()) {
                const QStringView n = x.qualifiedName();
                // Paragraph styles have text properties too, but hidden and looks are looked at
                // for spans alone.
                if (n == u"style:text-properties") {
                    s.hidden = attr("text:display") == u"none";
                    s.looks = join(x.attributes(), {"style:font-name", "fo:font-size", "fo:color",
                                                    "fo:font-weight", "fo:font-style"});
                    x.skipCurrentElement();
                } else if (n == u"style:table-cell-properties") {
                    s.cell = join(x.attributes(),
                                  {"fo:border", "fo:border-top", "fo:border-bottom",
                                   "fo:border-left", "fo:border-right", "fo:background-color",
                                   "fo:padding", "fo:padding-top", "fo:padding-bottom",
                                   "fo:padding-left", "fo:padding-right", "style:vertical-align"});
                    x.skipCurrentElement();
                } else if (n == u"style:paragraph-properties") {
                    // The attributes are joined before the loop over the children moves the reader
                    // off this element.
                    s.borders =
                        join(x.attributes(),
                             {"fo:border", "fo:border-top", "fo:border-bottom", "fo:border-left",
                              "fo:border-right", "fo:background-color", "fo:padding"});
                    while (x.readNextStartElement()) {
                        if (x.qualifiedName() == u"style:tab-stops") {
                            QStringList stops;
                            while (x.readNextStartElement()) {
                                stops << join(x.attributes(),
                                              {"style:position", "style:type", "style:char",
                                               "style:leader-style", "style:leader-text"});
                                x.skipCurrentElement();
                            }
                            // A stop reads like style:position=2cm style:type=right, and the next
                            // follows after a semicolon. An empty style:tab-stops gives an empty
                            // string, the same as having none.
                            s.tabs = stops.join(QLatin1String("; "));
                        } else
                            x.skipCurrentElement();
                    }
                } else
                    x.skipCurrentElement();
            }
            styles.insert(name, s);
        }

        // Reduces a page layout to one line, which masters() looks up by name: size and margins,
        // columns, and the header and footer distances, with bars between them.
        void pageLayout()
        {
            const QString name = attr("style:name");
            QStringList g;
            while (x.readNextStartElement()) {
                const QStringView n = x.qualifiedName();
                if (n == u"style:page-layout-properties") {
                    g << join(x.attributes(),
                              {"fo:page-width", "fo:page-height", "style:print-orientation",
                               "fo:margin-top", "fo:margin-bottom", "fo:margin-left",
                               "fo:margin-right", "loext:margin-gutter", "style:num-format"});
                    // The column count sits in a child element, so the children are walked here.
                    // Without style:columns the line has no columns entry.
                    while (x.readNextStartElement()) {
                        if (x.qualifiedName() == u"style:columns")
                            g << QStringLiteral("columns=") + attr("fo:column-count");
                        x.skipCurrentElement();
                    }
                } else if (n == u"style:header-style" || n == u"style:footer-style") {
                    // Copied, because the view n points into the reader and goes stale once the
                    // inner loop reads on.
                    const QString which = n.toString();
                    while (x.readNextStartElement()) {
                        g << which + u' ' +
                                 join(x.attributes(),
                                      {"fo:min-height", "fo:margin-bottom", "fo:margin-top"});
                        x.skipCurrentElement();
                    }
                } else
                    x.skipCurrentElement();
            }
            layouts.insert(name, g.join(QLatin1String(" | ")));
        }

        void masters()
        {
            while (x.readNextStartElement()) {
                if (x.qualifiedName() != u"style:master-page") {
                    x.skipCurrentElement();
                    continue;
                }
                const QString name = attr("style:display-name").isEmpty()
                                         ? attr("style:name")
                                         : attr("style:display-name");
                // Looked up before the children are read, while the attributes of the master page
                // are still at hand. An unknown layout leaves nothing after the colon.
                add("pages",
                    name + QStringLiteral(": ") + layouts.value(attr("style:page-layout-name")));
                while (x.readNextStartElement()) {
                    // The local name without its prefix, so the test below also takes header-left
                    // and header-first, and each gets a line of its own.
                    const QString kind = x.name().toString();
                    if (kind.startsWith(u"header") || kind.startsWith(u"footer")) {
                        // While this is set, content() records the looks of spans and keeps field
                        // values and hidden text out of the body's lists. It is cleared below, or
                        // the body would be taken for a header.
                        keptContext = name + u' ' + kind;
                        QString text;
                        while (x.readNextStartElement()) {
                            if (x.qualifiedName() == u"text:p" || x.qualifiedName() == u"text:h")
                                text += content(true) + u'\n';
                            else
                                x.skipCurrentElement();
                        }
                        // An empty header still adds its line, so that its presence is compared as
                        // well.
                        add("headers", name + u' ' + kind + QStringLiteral(": ") + text.trimmed());
                        keptContext.clear();
                    } else
                        x.skipCurrentElement();
                }
            }
        }

        // The paragraph style's name as the user sees it, through an automatic style.
        const Style* resolved(const QString& name) const
        {
            // Returns null for an unknown name; paragraph() then shows the name as the file has
            // it.
            auto it = styles.constFind(name);
            if (it == styles.cend())
                return nullptr;
            // P1 with the parent Heading_20_1 gives the style shown as Heading 1. One step up is
            // taken, and an automatic style without a known parent stands for itself.
            if (it->automatic && !it->parent.isEmpty()) {
                auto parent = styles.constFind(it->parent);
                if (parent != styles.cend())
                    return &*parent;
            }
            return &*it;
        }

        // Walks block content, hands each paragraph on and calls itself for containers. level
        // counts the lists around the current place: a list in the body passes 1, a list inside
        // one of its items 2, and items, sections and table elements pass on what they got.
        void blocks(bool inList, int level = 0)
        {
            while (x.readNextStartElement()) {
                const QStringView n = x.qualifiedName();
                if (n == u"text:p" || n == u"text:h") {
                    paragraph(inList, level);
                } else if (n == u"text:list") {
                    blocks(true, level + 1);
                } else if (n == u"text:list-item" || n == u"text:list-header" ||
                           n == u"text:section" || n.startsWith(u"table:")) {
                    // Columns hold formatting and no text. The other table elements are entered,
                    // down to the paragraphs in the cells.
                    if (n == u"table:table-column" || n == u"table:table-columns") {
                        x.skipCurrentElement();
                        continue;
                    }
                    if (n == u"table:table-cell") {
                        const QString name = attr("table:style-name");
                        const auto cell = styles.constFind(name);
                        // A cell whose style is unknown adds an empty line, so the lines stay in
                        // step with the table:table-cell elements.
                        add("cells", cell == styles.cend() ? QString() : cell->cell);
                    }
                    blocks(inList, level);
                } else
                    x.skipCurrentElement();
            }
        }

        void paragraph(bool inList, int level)
        {
            const QString styleName = attr("text:style-name");
            // contains() is asked first because operator[] would insert an empty style under an
            // unknown name.
            const Style* own = styles.contains(styleName) ? &styles[styleName] : nullptr;
            const Style* common = resolved(styleName);
            // Recorded before the text is read, so a change of page style on an empty paragraph
            // counts too.
            if (own && !own->masterPage.isEmpty())
                add("sections", own->masterPage);
            // content() appends the character styles it meets to this same part, so the place for
            // the paragraph's line is noted first. With 4 lines there and one character style
            // inside, that style lands at index 4 and moves to 5 when the paragraph goes in at 4.
            const qsizetype at = out.parts.value(QStringLiteral("styles")).size();
            const QString text = content(false).trimmed();
            // A paragraph that is blank or holds nothing but hidden text ends here, but what
            // content() met in it, such as a bookmark or a frame, is already recorded.
            if (text.isEmpty())
                return;
            // Before the character styles its text uses.
            out.parts[QStringLiteral("styles")].insert(
                at, QStringLiteral("paragraph ") + (common ? common->display : styleName));
            // The paragraph's own style wins, then the common style behind it. Values are taken
            // whole: own tab stops replace the parent's and are not added to them.
            auto pick = [&](QString Style::*field) {
                return own && !(own->*field).isEmpty()         ? own->*field
                       : common && !(common->*field).isEmpty() ? common->*field
                                                               : QString();
            };
            // The first 20 characters of the text show which paragraph the stops belong to.
            if (const QString tabs = pick(&Style::tabs); !tabs.isEmpty())
                add("tabs", text.left(20) + QStringLiteral(": ") + tabs);
            if (const QString borders = pick(&Style::borders); !borders.isEmpty())
                add("borders", text.left(20) + QStringLiteral(": ") + borders);
            if (inList)
                add("lists", QString::number(level) + u' ' + text);
            add("body", text);
        }

        // The text of the current element up to its end; fields stand as [kind] in it, notes,
        // comments and frames go to their own parts. Hidden spans are left out of the text.
        QString content(bool inHeader, bool hidden = false)
        {
            QString text;
            // Each branch for a child reads up to that child's end, so an end element seen here
            // belongs to the element content() was called on. Malformed XML makes atEnd() true and
            // ends the loop.
            while (!x.atEnd()) {
                x.readNext();
                if (x.isEndElement())
                    break;
                if (x.isCharacters()) {
                    append(text, x.text().toString(), hidden);
                    continue;
                }
                if (!x.isStartElement())
                    continue;
                const QString n = x.qualifiedName().toString();
                if (n == u"text:s") {
                    // text:s stands for a run of spaces. Without text:c, toInt() gives 0 and
                    // qMax() makes it one space; a text:c of 3 gives three.
                    append(text, QString(qMax(1, attr("text:c").toInt()), u' '), hidden);
                    x.skipCurrentElement();
                } else if (n == u"text:tab") {
                    append(text, QStringLiteral("\t"), hidden);
                    x.skipCurrentElement();
                } else if (n == u"text:line-break") {
                    append(text, QStringLiteral("\n"), hidden);
                    x.skipCurrentElement();
                } else if (n == u"text:span" || n == u"text:a" || n == u"text:meta") {
                    const QString styleName = attr("text:style-name");
                    // An unknown or missing style gives an empty one here, and its blank display
                    // name keeps it out of the styles part.
                    const Style s = styles.value(styleName);
                    if (!s.automatic && !s.display.isEmpty())
                        add("styles", QStringLiteral("character ") + s.display);
                    // Hiding carries down: a span inside a hidden one is hidden whatever its own
                    // style says.
                    const bool h = hidden || s.hidden;
                    const QString inner = content(inHeader, h);
                    if (!keptContext.isEmpty() && !s.looks.isEmpty() && !inner.trimmed().isEmpty())
                        add("looks", keptContext + QStringLiteral(": ") + inner.trimmed() +
                                         QStringLiteral(" | ") + s.looks);
                    // The outermost hidden span is recorded, together with the text of those
                    // inside it: a hidden span with a and a nested one with b gives the single
                    // line ab. Otherwise inner is added directly and not through append(), which
                    // has already seen its characters in the inner call.
                    if (h && !hidden) {
                        add("hidden", inner.trimmed());
                        if (keptContext.isEmpty())
                            out.hiddenTexts << inner;
                    } else
                        text += inner;
                } else if (n == u"text:note") {
                    note();
                } else if (n == u"office:annotation") {
                    comment();
                } else if (n == u"office:annotation-end") {
                    const QString name = attr("office:name");
                    openComments.removeAll(name);
                    // The covered text goes onto the line that comment() wrote. An end mark whose
                    // comment has not been read changes nothing.
                    if (commentLine.contains(name))
                        out.parts[QStringLiteral("comments")][commentLine.value(name)] +=
                            QStringLiteral(" | covers: ") + covered.value(name).trimmed();
                    x.skipCurrentElement();
                } else if (n == u"text:bookmark" || n == u"text:bookmark-start") {
                    // A bookmark counts where it starts; its end mark adds nothing.
                    add("bookmarks", attr("text:name"));
                    x.skipCurrentElement();
                } else if (n == u"draw:frame") {
                    frame();
                } else if (n == u"field:fieldmark-start" || n == u"field:fieldmark") {
                    // A field:fieldmark has no range, so it adds its type here but no value.
                    add("fields", attr("field:type"));
                    // A form field's result runs from its start to its end mark.
                    fieldmarkOpen = n == u"field:fieldmark-start";
                    fieldmarkValue.clear();
                    x.skipCurrentElement();
                } else if (n == u"field:fieldmark-end") {
                    if (fieldmarkOpen && keptContext.isEmpty())
                        out.fieldValues << fieldmarkValue;
                    fieldmarkOpen = false;
                    x.skipCurrentElement();
                } else if (n.startsWith(u"text:") && n != u"text:bookmark-end" &&
                           n != u"text:soft-page-break" && n != u"text:reference-mark-end" &&
                           n != u"text:reference-mark-start") {
                    // Whatever is left of the text namespace is taken for a field. A
                    // text:page-number adds that name to fields and stands as [page-number] in the
                    // text, mid(5) dropping the prefix, so a differing page number does not make
                    // the text differ.
                    const QString value = x.readElementText(QXmlStreamReader::IncludeChildElements);
                    add("fields",
                        n + (inHeader ? QStringLiteral(" (header or footer)") : QString()));
                    // Only the body's: LibreOffice's plain text leaves headers, footers, notes
                    // and comments out.
                    if (keptContext.isEmpty())
                        out.fieldValues << value;
                    append(text, u'[' + n.mid(5) + u']', hidden);
                } else {
                    x.skipCurrentElement();
                }
            }
            return text;
        }

        // Adds to the text and to the ranges open at this point. Hidden characters reach the text
        // alone, so they count neither as a field's result nor as covered by a comment.
        void append(QString& text, const QString& more, bool hidden)
        {
            text += more;
            if (hidden)
                return;
            if (fieldmarkOpen)
                fieldmarkValue += more;
            // Ranges may overlap: with two comments open, the same words count for both.
            for (const QString& c : std::as_const(openComments))
                covered[c] += more;
        }

        // Joins the paragraphs of a note or text box, with those of nested lists, by line ends. It
        // uses content() and not paragraph(), so they do not reach the body, lists or tabs parts.
        // The paragraph a, an empty one and a list of b and c give the lines a, b and c.
        QString paragraphs()
        {
            QStringList lines;
            while (x.readNextStartElement()) {
                if (x.qualifiedName() == u"text:p" || x.qualifiedName() == u"text:h")
                    lines << content(false).trimmed();
                else if (x.qualifiedName() == u"text:list" ||
                         x.qualifiedName() == u"text:list-item")
                    lines << paragraphs();
                else
                    x.skipCurrentElement();
            }
            lines.removeAll(QString());
            return lines.join(u'\n');
        }

        // Writes one line such as footnote 1: text, and adds nothing to the paragraph that holds
        // the note.
        void note()
        {
            const QString cls = attr("text:note-class");
            QString citation;
            QString body;
            while (x.readNextStartElement()) {
                if (x.qualifiedName() == u"text:note-citation")
                    citation = x.readElementText();
                else if (x.qualifiedName() == u"text:note-body") {
                    // The previous context is put back afterwards, since the note may itself sit
                    // in text that has one.
                    const QString outer = std::exchange(keptContext, cls);
                    body = paragraphs();
                    keptContext = outer;
                } else
                    x.skipCurrentElement();
            }
            add("notes", cls + u' ' + citation + QStringLiteral(": ") + body);
        }

        void comment()
        {
            const QString name = attr("office:name");
            QString author;
            QString initials;
            QString body;
            while (x.readNextStartElement()) {
                const QStringView n = x.qualifiedName();
                if (n == u"dc:creator")
                    author = x.readElementText();
                else if (n == u"meta:creator-initials")
                    initials = x.readElementText();
                else if (n == u"text:p" || n == u"text:list") {
                    const QString outer = std::exchange(keptContext, QStringLiteral("comment"));
                    body += content(false).trimmed() + u' ';
                    keptContext = outer;
                } else
                    x.skipCurrentElement();
            }
            add("comments",
                author + QStringLiteral(" (") + initials + QStringLiteral("): ") + body.trimmed());
            // The range is opened after the body was read, so a comment's own words do not count
            // as covered. The stored index stays right because lines are added to this part at its
            // end. Without a name no end mark could be matched, so nothing is opened.
            if (!name.isEmpty()) {
                openComments << name;
                commentLine.insert(name, int(out.parts[QStringLiteral("comments")].size()) - 1);
            }
        }

        // Text boxes are recorded by their text and pictures by a marker, one for each draw:image.
        // None of it enters the text of the paragraph around the frame.
        void frame()
        {
            while (x.readNextStartElement()) {
                if (x.qualifiedName() == u"draw:text-box") {
                    const QString outer = std::exchange(keptContext, QStringLiteral("frame"));
                    const QString text = paragraphs();
                    keptContext = outer;
                    add("frames", text);
                    out.frameTexts << text;
                } else if (x.qualifiedName() == u"draw:image") {
                    add("frames", QStringLiteral("[image]"));
                    x.skipCurrentElement();
                } else
                    x.skipCurrentElement();
            }
        }
    };

    QMap<QString, QStringList> parts;
};

} // namespace rtftest
