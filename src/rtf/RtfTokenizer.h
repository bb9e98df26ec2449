#pragma once

#include <QByteArrayView>

#include <cstdint>

namespace rtf {

// One lexical unit of RTF. Views point into the input; nothing is allocated per token.
struct Token
{
    enum class Type : std::uint8_t {
        End,
        GroupStart,
        GroupEnd,
        Word,   // name, hasParam, param
        Symbol, // symbol: the character after the backslash ('\n' for a backslash before CR/LF)
        Hex,    // symbol: the byte of \'hh
        Text,   // data: bytes of plain text, no control characters
        Tab,    // a raw TAB byte
        Binary, // data: the bytes after \binN, at most what remains of the input
    };

    Type type = Type::End;
    bool hasParam = false;
    unsigned char symbol = 0;
    int param = 0;
    QByteArrayView name;
    QByteArrayView data;
};

// Splits RTF into tokens in one forward pass. Control words keep their whole name whatever its
// length (the reader treats names it does not know as unknown); parameters saturate at the
// limits of int; only a space after a control word is eaten as its delimiter.
class RtfTokenizer
{
public:
    explicit RtfTokenizer(QByteArrayView source) : input(source) {}

    Token next();
    qsizetype position() const { return pos; }

private:
    Token controlWord();

    QByteArrayView input;
    qsizetype pos = 0;
};

} // namespace rtf
