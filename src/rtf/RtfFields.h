#pragma once

#include "RtfReaderState.h"

#include <QString>
#include <QStringView>

#include <vector>

namespace rtf {

class Parser;
struct Word;

// Fields: the instruction of each, and the hyperlinks their results become.
class Fields
{
public:
    // A new field; its number.
    int open();
    void appendInstruction(int field, QStringView text);
    // The link the field's result shows, or -1 when the field is not a HYPERLINK.
    int linkFor(int field);
    const QString& link(int n) const { return links[size_t(n)]; }

private:
    std::vector<QString> instructions;
    std::vector<QString> links;
};

namespace fieldWords {
void field(Parser& p, const Word& w);
void instruction(Parser& p, const Word& w);
void result(Parser& p, const Word& w);
} // namespace fieldWords

} // namespace rtf
