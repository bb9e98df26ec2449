/*
 * Collects the instruction text of RTF fields and turns that of a HYPERLINK into the link its
 * result shows. The keyword handlers work in order: field opens an entry, instruction directs its
 * group's text to that entry, and result asks for the link, so the instruction has to be complete
 * by then. The field's number travels in GroupState, and the texts and addresses stay in Fields
 * under their index.
 */
#include "RtfFields.h"

#include "RtfKeywords.h"
#include "RtfParser.h"

namespace rtf {
namespace {

// Splits a field instruction into its words; quoted strings are one word, and a doubled
// backslash is one backslash, as in Word's field syntax.
std::vector<QString> fieldWords(const QString& inst)
{
    std::vector<QString> words;
    qsizetype i = 0;
    const qsizetype n = inst.size();
    while (i < n) {
        while (i < n && inst[i].isSpace())
            ++i;
        if (i >= n)
            break;
        QString word;
        const bool quoted = inst[i] == u'"';
        if (quoted)
            ++i;
        // Of a doubled backslash the first is stepped over, so "C:\\a" gives C:\a. A quote left
        // open takes the rest of the instruction.
        while (i < n && (quoted ? inst[i] != u'"' : !inst[i].isSpace())) {
            if (inst[i] == u'\\' && i + 1 < n && inst[i + 1] == u'\\')
                ++i;
            word += inst[i++];
        }
        if (quoted && i < n)
            ++i;
        words.push_back(word);
    }
    return words;
}

// The address of a HYPERLINK field instruction (a \l bookmark as "#name"), or empty.
QString hyperlinkTarget(const QString& inst)
{
    const std::vector<QString> words = fieldWords(inst);
    if (words.empty() || words[0].compare(u"HYPERLINK", Qt::CaseInsensitive) != 0)
        return {};
    QString address;
    QString bookmark;
    for (size_t i = 1; i < words.size(); ++i) {
        const QString& w = words[i];
        // HYPERLINK "a.htm" \l "top" \o "tip" gives a.htm#top: \l takes the next word, while \o
        // and \t step over theirs, which could otherwise be taken for the address.
        if (w.size() == 2 && w[0] == u'\\') {
            const QChar s = w[1].toLower();
            if (s == u'l' && i + 1 < words.size())
                bookmark = words[++i];
            else if ((s == u'o' || s == u't') && i + 1 < words.size())
                ++i;
        } else if (address.isEmpty()) {
            address = w;
        }
    }
    if (!bookmark.isEmpty())
        address += u'#' + bookmark;
    return address;
}

} // namespace

int Fields::open()
{
    instructions.emplace_back();
    return int(instructions.size()) - 1;
}

void Fields::appendInstruction(int field, QStringView text)
{
    instructions[size_t(field)] += text;
}

int Fields::linkFor(int field)
{
    QString target = hyperlinkTarget(instructions[size_t(field)]);
    if (target.isEmpty())
        return -1;
    links.push_back(std::move(target));
    return int(links.size()) - 1;
}

namespace fieldWords {

void field(Parser& p, const Word&)
{
    GroupState& s = p.state.top();
    if (s.dest == Dest::Body)
        s.field = p.fields.open();
}

void instruction(Parser& p, const Word&)
{
    GroupState& s = p.state.top();
    // FieldInst is set only together with a field number that indexes instructions; the text of
    // any other instruction is skipped.
    s.dest = s.dest == Dest::Body && s.field >= 0 ? Dest::FieldInst : Dest::Skip;
}

void result(Parser& p, const Word&)
{
    const GroupState& s = p.state.top();
    if (s.dest != Dest::Body || s.field < 0)
        return;
    if (const int link = p.fields.linkFor(s.field); link >= 0)
        p.state.changeChars().link = link;
}

} // namespace fieldWords

} // namespace rtf
