#pragma once

#include <QTextFormat>

// Tab stops: the reader puts them in QTextBlockFormat::tabPositions() (positions in pixels,
// 15 twips each); the leader of each, which Qt cannot draw, is kept beside them so that the
// writer puts it back.
namespace rtf {

// On a block format: QString, one character per tab position: ' ' none, '.' \tldot,
// '-' \tlhyph, '_' \tlul, 't' \tlth, '=' \tleq, 'm' \tlmdot. Absent when no stop has one.
constexpr int tabLeadersProperty = QTextFormat::UserProperty + 0x200;

} // namespace rtf
