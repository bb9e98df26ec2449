#pragma once

#include "RtfReaderState.h"

#include <QString>
#include <QStringView>

#include <QByteArray>

#include <unordered_map>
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
    const QString& instruction(int field) const { return instructions[size_t(field)]; }
    // The field's own controls (\fldlock …), kept as read.
    void addControl(int field, QByteArrayView word, bool hasParam, int param);
    QByteArray controls(int field) const;
    void addControlRtf(int field, QByteArrayView rtf) { fieldControls[field].append(rtf); }
    void setInstructionRtf(int field, QByteArrayView rtf)
    {
        instructionRtf[field] = rtf.toByteArray();
    }
    QByteArray instructionRtfOf(int field) const;

private:
    std::vector<QString> instructions;
    std::unordered_map<int, QByteArray> fieldControls;
    std::unordered_map<int, QByteArray> instructionRtf;
    std::vector<QString> links;
};

namespace fieldWords {
void field(Parser& p, const Word& w);
void instruction(Parser& p, const Word& w);
void result(Parser& p, const Word& w);
} // namespace fieldWords

} // namespace rtf
