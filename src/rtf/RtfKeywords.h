#pragma once

#include "RtfReaderState.h"

#include <QByteArrayView>

#include <array>
#include <cstdint>

namespace rtf {

class Parser;

// A control word as its handler sees it: the word's parameter, and the argument its row in the
// keyword table gives (which flag, which character, which alignment …).
struct Word
{
    int param = 0;
    bool hasParam = false;
    int arg = 0;

    // A toggle: on, unless the parameter is 0 (\b, \b1 on; \b0 off).
    bool on() const { return !hasParam || param != 0; }
};

using WordHandler = void (*)(Parser&, const Word&);

// The destinations a word acts in, one bit each; in any other it is ignored.
using Scope = std::uint16_t;

constexpr Scope scopeOf(Dest dest)
{
    return Scope(1u << unsigned(dest));
}

// Every destination but a skipped one: the words that open destinations.
constexpr Scope anyDestination = Scope(((1u << unsigned(Dest::Count)) - 1) & ~scopeOf(Dest::Skip));
// Also inside a skipped destination (\ud, \result end a skipped \upr or \object).
constexpr Scope evenSkipped = anyDestination | scopeOf(Dest::Skip);
// The destinations that carry formatting: the body and the ones whose state is kept or whose
// words are the body's (style sheet entries, field instructions).
constexpr Scope formatting = scopeOf(Dest::Body) | scopeOf(Dest::StyleSheet) |
                             scopeOf(Dest::StyleEntry) | scopeOf(Dest::FieldInst) |
                             scopeOf(Dest::ListTable) | scopeOf(Dest::ListOverrideTable);

// One row of the keyword table. A known word without a handler does nothing, but is not unknown:
// after \* it does not skip its group.
struct KeywordInfo
{
    WordHandler handler = nullptr;
    int arg = 0;
    Scope scope = formatting;
};

// The row of a control word, or null for a word the reader does not know.
const KeywordInfo* lookupKeyword(QByteArrayView name);

// What a destination does with the text in it and when its group closes.
struct DestinationInfo
{
    void (*text)(Parser&, QByteArrayView bytes) = nullptr;
    // Called with the closed group once the one around it is the innermost again.
    void (*close)(Parser&, GroupState& closed) = nullptr;
};

extern const std::array<DestinationInfo, size_t(Dest::Count)> destinations;

inline const DestinationInfo& destinationInfo(Dest dest)
{
    return destinations[size_t(dest)];
}

} // namespace rtf
