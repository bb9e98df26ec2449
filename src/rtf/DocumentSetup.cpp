#include "DocumentSetup.h"

#include <QTextCharFormat>
#include <QTextDocument>

namespace rtf {

DocumentSetup documentSetup(const QTextDocument&)
{
    DocumentSetup setup;
    setup.sections.emplace_back();
    return setup;
}

std::vector<Note> notes(const QTextDocument&)
{
    return {};
}

QString fieldInstruction(const QTextCharFormat&)
{
    return {};
}

bool isHidden(const QTextCharFormat&)
{
    return false;
}

} // namespace rtf
