#pragma once

#include "DocumentFormat.h"

#include <QStringList>

#include <atomic>
#include <optional>

// One file's conversion, as the converter runs it for each of its inputs (in parallel in a
// batch, each on a document of its own).
namespace convert {

struct Job
{
    QString input;  // "-" for standard input
    QString output; // "-" or empty for standard output
    std::optional<DocumentFormat> from;
    DocumentFormat to = DocumentFormat::Txt;
};

// What a running conversion has done, read by another thread for the progress line.
struct JobProgress
{
    std::atomic<int> pagesDone{0};
    std::atomic<int> pages{0}; // 0 until the pages are laid out
    std::atomic<bool> started{false};
    std::atomic<bool> finished{false};
};

struct Outcome
{
    bool ok = true;
    QString error; // one line, naming the file
    QStringList warnings;
};

// Reads, converts and writes; the output is written whole or not at all.
Outcome run(const Job& job, JobProgress* progress = nullptr);

// The name of an input in messages.
QString inputName(const QString& input);

} // namespace convert
