/*
 * Cuts RTF input into tokens for a reader that calls next() until it gets an End token. All state
 * is the position, which only moves forward. Plain bytes up to the next stop byte form one Text
 * token; a stop byte starts a group, tab or escape, or is skipped, and a backslash before a letter
 * hands over to controlWord().
 */
#include "RtfTokenizer.h"

#include "RtfHex.h"

#include <array>
#include <climits>

namespace rtf {
namespace {

// Bytes that end a run of plain text.
constexpr std::array<bool, 256> stopTable()
{
    // Entries start false, so bytes from 0x80 up count as text and pass through undecoded.
    std::array<bool, 256> table{};
    for (int c = 0; c < 0x20; ++c)
        table[c] = true;
    table['\\'] = true;
    table['{'] = true;
    table['}'] = true;
    return table;
}
constexpr std::array<bool, 256> stops = stopTable();

// Compares ASCII ranges only, so neither the locale nor high bytes can lengthen a control word.
bool isLetter(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

Token typed(Token::Type type)
{
    Token t;
    t.type = type;
    return t;
}

} // namespace

Token RtfTokenizer::next()
{
    const qsizetype size = input.size();
    const auto* bytes = reinterpret_cast<const unsigned char*>(input.data());
    while (pos < size) {
        const unsigned char c = bytes[pos];
        if (!stops[c]) {
            const qsizetype start = pos;
            while (pos < size && !stops[bytes[pos]])
                ++pos;
            Token t;
            t.type = Token::Type::Text;
            t.data = input.sliced(start, pos - start);
            return t;
        }
        ++pos;
        switch (c) {
        case '{':
            return typed(Token::Type::GroupStart);
        case '}':
            return typed(Token::Type::GroupEnd);
        case '\t':
            return typed(Token::Type::Tab);
        case '\\': {
            if (pos >= size)
                return Token{};
            const unsigned char s = bytes[pos];
            if (isLetter(s))
                return controlWord();
            ++pos;
            if (s == '\'') {
                const int hi = pos < size ? hexDigitValue(bytes[pos]) : -1;
                const int lo = pos + 1 < size ? hexDigitValue(bytes[pos + 1]) : -1;
                // Negative means no hex digit. \'e9 gives 14 * 16 + 9 = 233; \'4g drops the 4 and
                // reads g as text.
                if (hi < 0 || lo < 0) {
                    // A broken escape is dropped with the hex digit it has, if any.
                    if (hi >= 0)
                        ++pos;
                    continue;
                }
                pos += 2;
                Token t;
                t.type = Token::Type::Hex;
                t.symbol = static_cast<unsigned char>(hi * 16 + lo);
                return t;
            }
            Token t;
            t.type = Token::Type::Symbol;
            // For a backslash before CR LF, the CR makes the symbol and the LF is skipped on the
            // next call, so one break results.
            t.symbol = (s == '\r' || s == '\n') ? '\n' : s;
            return t;
        }
        default:
            continue; // CR, LF and other control bytes are not text
        }
    }
    return Token{};
}

Token RtfTokenizer::controlWord()
{
    const qsizetype size = input.size();
    const auto* bytes = reinterpret_cast<const unsigned char*>(input.data());
    const qsizetype start = pos;
    while (pos < size && isLetter(bytes[pos]))
        ++pos;
    Token t;
    t.type = Token::Type::Word;
    t.name = input.sliced(start, pos - start);
    bool negative = false;
    // A hyphen belongs to the parameter only when a digit follows; otherwise it stays in the input
    // as text.
    if (pos + 1 < size && bytes[pos] == '-' && isDigit(bytes[pos + 1])) {
        negative = true;
        ++pos;
    }
    if (pos < size && isDigit(bytes[pos])) {
        long long value = 0;
        while (pos < size && isDigit(bytes[pos])) {
            // Stops adding once past INT_MAX, so `value` cannot overflow, while the remaining
            // digits are still consumed: 12345678901 ends as 2147483647.
            if (value <= INT_MAX)
                value = value * 10 + (bytes[pos] - '0');
            ++pos;
        }
        if (negative)
            value = -value;
        t.hasParam = true;
        t.param = static_cast<int>(value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : value);
    }
    if (pos < size && bytes[pos] == ' ')
        ++pos;
    if (t.name == "bin") {
        // Raw data may hold braces and backslashes, so it is skipped by count. A missing or
        // negative count means 0, and \bin5 with 3 bytes left takes 3.
        const qsizetype wanted = t.hasParam && t.param > 0 ? t.param : 0;
        const qsizetype length = wanted < size - pos ? wanted : size - pos;
        t.type = Token::Type::Binary;
        t.data = input.sliced(pos, length);
        pos += length;
    }
    return t;
}

} // namespace rtf
