#pragma once

#include "RtfModel.h"

class QTextDocument;

// A pasted document's kept parts name its own tables' numbers. Before it goes into another
// document, the tables are merged into that document's (fonts and styles by name, colours by
// value, lists appended) and every kept reference of the paste renumbered to match.
namespace rtf {

void mergeKeptTables(model::Document& pasted, QTextDocument& target);

} // namespace rtf
