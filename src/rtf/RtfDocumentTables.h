#pragma once

#include "CodePages.h"
#include "RtfReaderState.h"

#include <QByteArray>
#include <QColor>
#include <QString>

#include <unordered_map>
#include <vector>

namespace rtf {

class Parser;
struct Word;

// The tables a document declares before its text: fonts (with their code pages), colours and
// styles, and the document's own code page and default font.
class DocumentTables
{
public:
    struct Style
    {
        CharState chars;
        BlockState block;
    };

    DocumentTables() { colors.push_back(QColor()); }

    // The code page of text in the given character state.
    int codePageFor(const CharState& chars) const;
    // The font table's name of the state's font, or null when it names none.
    const QString* fontName(const CharState& chars) const;
    // Colour table entry n; invalid for the automatic colour, a missing entry or 0.
    QColor color(int n) const;
    const Style* style(int number) const;
    void defineStyle(int number, const Style& style) { styles[number] = style; }

    void setDocumentCodePage(int codePage) { documentCodePage = codePage; }
    int codePage() const { return documentCodePage; }
    void setDefaultFont(int number) { defaultFont = number; }
    CodePages& decoders() { return codePages; }

    // The font table: \fN starts an entry, its text up to ';' is the name.
    void beginFont(int number);
    void setFontCharset(int charset);
    void setFontCodePage(int codePage);
    void fontText(QByteArrayView bytes);
    void endFontTable();

    // The colour table: components, then ';' ends an entry; an entry without any is automatic.
    void beginColorTable();
    void setColorComponent(int which, int value); // 0 red, 1 green, 2 blue
    void colorText(QByteArrayView bytes);

private:
    void finishFontName();

    CodePages codePages;
    int documentCodePage = 1252;
    int defaultFont = -1;
    struct Font
    {
        QString name;
        int codePage = 0;
    };
    std::unordered_map<int, Font> fonts;
    int currentFont = -1;
    QByteArray pendingName;
    std::vector<QColor> colors;
    int components[3] = {-1, -1, -1};
    std::unordered_map<int, Style> styles;
};

// Control words of the font, colour and style tables and of the document's character set.
namespace documentWords {
void fontTable(Parser& p, const Word& w);
void colorTable(Parser& p, const Word& w);
void styleSheet(Parser& p, const Word& w);
void characterSet(Parser& p, const Word& w); // arg: the code page of \ansi, \mac, \pc, \pca
void ansiCodePage(Parser& p, const Word& w);
void defaultFont(Parser& p, const Word& w);
void font(Parser& p, const Word& w);
void fontCharset(Parser& p, const Word& w);
void fontCodePage(Parser& p, const Word& w);
void colorComponent(Parser& p, const Word& w); // arg: 0 red, 1 green, 2 blue
void paragraphStyle(Parser& p, const Word& w);
void otherStyle(Parser& p, const Word& w);

void fontTableText(Parser& p, QByteArrayView bytes);
void colorTableText(Parser& p, QByteArrayView bytes);
void closeFontTable(Parser& p, GroupState& closed);
void closeStyleEntry(Parser& p, GroupState& closed);
} // namespace documentWords

} // namespace rtf
