// RTF reader and writer benchmarks against QTextDocument::setPlainText of the same text.
#include "RtfDocumentGenerator.h"

#include "rtf/Rtf.h"
#include "rtf/RtfTokenizer.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>

namespace {

// Builds each scale's document once and hands out a reference that stays valid, since std::map
// does not move its elements when others are added. The benchmarks call it before their loops,
// which keeps generation out of their timings.
const benchdocs::GeneratedRtf& document(int scale)
{
    static std::map<int, benchdocs::GeneratedRtf> documents;
    auto it = documents.find(scale);
    if (it == documents.end())
        it = documents.emplace(scale, benchdocs::wordProcessorDocument(20000 * scale)).first;
    return it->second;
}

// The best of a few runs of setPlainText, the yardstick the other figures are divided by.
double plainTextSeconds(int scale)
{
    static std::map<int, double> seconds;
    auto it = seconds.find(scale);
    if (it != seconds.end())
        return it->second;
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        QTextDocument doc;
        QElapsedTimer timer;
        timer.start();
        // This lookup is inside the timed span. read() and write() have both fetched the same
        // scale already, so it finds the cached document and does not generate one.
        doc.setPlainText(document(scale).text);
        best = std::min(best, timer.nsecsElapsed() / 1e9);
    }
    return seconds.emplace(scale, best).first->second;
}

void setPlainText(benchmark::State& state)
{
    const int scale = int(state.range(0));
    const QString& text = document(scale).text;
    for (auto _ : state) {
        QTextDocument doc;
        doc.setPlainText(text);
        benchmark::DoNotOptimize(doc.characterCount());
    }
    // text.size() counts UTF-16 units of two bytes each, so this rate is over the decoded text,
    // while the reader's is over RTF bytes.
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size() * 2);
}

void read(benchmark::State& state)
{
    const int scale = int(state.range(0));
    // The variable shares its name with the namespace. Before :: the compiler looks only for
    // namespaces, types and templates, so rtf::readInto still resolves.
    const QByteArray& rtf = document(scale).rtf;
    double total = 0;
    for (auto _ : state) {
        QTextDocument doc;
        QElapsedTimer timer;
        // Only readInto() falls within this timer, for the ratio below; the benchmark's own time
        // also covers creating and destroying the document.
        timer.start();
        const rtf::Result result = rtf::readInto(doc, rtf);
        total += timer.nsecsElapsed() / 1e9;
        if (!result.ok())
            state.SkipWithError("the document was not read");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * rtf.size());
    state.counters["MB"] = rtf.size() / 1e6;
    // Mean seconds per read over the best plain-text time: 6 s in 3 iterations against 0.5 s would
    // give 6 / 3 / 0.5 = 4.
    state.counters["x_setPlainText"] = total / state.iterations() / plainTextSeconds(scale);
}

void write(benchmark::State& state)
{
    const int scale = int(state.range(0));
    QTextDocument doc;
    // Read once before the loop, so the iterations save the same document and time the writing
    // alone.
    rtf::readInto(doc, document(scale).rtf);
    qint64 bytes = 0;
    double total = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const QByteArray rtf = rtf::write(doc);
        total += timer.nsecsElapsed() / 1e9;
        bytes = rtf.size();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
    state.counters["MB"] = bytes / 1e6;
    state.counters["x_setPlainText"] = total / state.iterations() / plainTextSeconds(scale);
}

// 20,000 footnotes, bookmarks and fields at scale 1; the time per scale shows whether keeping
// them grows linearly.
const benchdocs::GeneratedRtf& partsDocument(int scale)
{
    static std::map<int, benchdocs::GeneratedRtf> documents;
    auto it = documents.find(scale);
    if (it == documents.end())
        it = documents.emplace(scale, benchdocs::notesBookmarksFields(20000 * scale)).first;
    return it->second;
}

// Reads the document afresh in every iteration.
void readEach(benchmark::State& state, const QByteArray& rtf)
{
    for (auto _ : state) {
        QTextDocument doc;
        const rtf::Result result = rtf::readInto(doc, rtf);
        if (!result.ok())
            state.SkipWithError("the document was not read");
        benchmark::DoNotOptimize(doc.characterCount());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * rtf.size());
}

void readParts(benchmark::State& state)
{
    const QByteArray& rtf = partsDocument(int(state.range(0))).rtf;
    readEach(state, rtf);
    state.counters["MB"] = rtf.size() / 1e6;
}

void writeParts(benchmark::State& state)
{
    QTextDocument doc;
    rtf::readInto(doc, partsDocument(int(state.range(0))).rtf);
    qint64 bytes = 0;
    for (auto _ : state) {
        const QByteArray rtf = rtf::write(doc);
        bytes = rtf.size();
        benchmark::DoNotOptimize(rtf.constData());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
    state.counters["MB"] = bytes / 1e6;
}

void tokenize(benchmark::State& state)
{
    // Registered without an Arg, so there is no range to read and the scale is fixed at 1.
    const QByteArray& rtf = document(1).rtf;
    for (auto _ : state) {
        rtf::RtfTokenizer tokenizer(rtf);
        int tokens = 0;
        while (tokenizer.next().type != rtf::Token::Type::End)
            ++tokens;
        benchmark::DoNotOptimize(tokens);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * rtf.size());
}

void readTrap(benchmark::State& state, QByteArray (*make)(int), int count)
{
    // The input is made once, and the temporary lives until readEach() returns.
    readEach(state, make(count));
}

// The same traps read and saved again, and some of kept parts: what is kept must not make a
// save slower than the reading.
void saveTrap(benchmark::State& state, QByteArray (*make)(int), int count)
{
    const QByteArray rtf = make(count);
    for (auto _ : state) {
        QTextDocument doc;
        if (!rtf::readInto(doc, rtf).ok())
            state.SkipWithError("the document was not read");
        benchmark::DoNotOptimize(rtf::write(doc).size());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * rtf.size());
}

QByteArray unclosedNotes(int count)
{
    // Nothing is closed, not even the document: a count of 2 gives {\rtf1 a{\footnote n{\footnote
    // n, with three groups open at the end.
    return "{\\rtf1 a" + QByteArray("{\\footnote n").repeated(count);
}

QByteArray nestedKeptGroups(int count)
{
    // The braces balance, so b is back at the document's level: a count of 2 gives {\rtf1
    // a{\*\deep{{x}}}b}. The \* lets a reader skip a destination it does not know.
    return "{\\rtf1 a{\\*\\deep" + QByteArray(count, '{') + "x" + QByteArray(count, '}') + "}b}";
}

QByteArray bookmarks(int count)
{
    // Each pair encloses nothing, and all share the name b.
    return "{\\rtf1 " + QByteArray("w{\\*\\bkmkstart b}{\\*\\bkmkend b}").repeated(count) + "}";
}

} // namespace

// Scales 1, 2 and 4 mean 20,000, 40,000 and 80,000 paragraphs, so the time of linear work should
// about double from one to the next.
BENCHMARK(setPlainText)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(read)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(write)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(readParts)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(writeParts)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(tokenize)->Unit(benchmark::kMillisecond)->UseRealTime();

namespace {

// Documents built to defeat a reader: each is read, and read and saved again.
struct Trap
{
    const char* name;
    QByteArray (*make)(int);
    int count;
    bool readAlone; // also timed without the save
};
constexpr Trap traps[] = {
    {"alternatingBoldRuns300k", benchdocs::alternatingBoldRuns, 300000, true},
    {"emptyParagraphs300k", benchdocs::emptyParagraphs, 300000, true},
    {"fonts100k", benchdocs::manyFonts, 100000, true},
    {"tableCells20k", benchdocs::tableCells, 20000, true},
    {"unclosedNotes100k", unclosedNotes, 100000, false},
    {"nestedKeptGroups1M", nestedKeptGroups, 1000000, false},
    {"bookmarks100k", bookmarks, 100000, false},
};

void registerTraps()
{
    for (const Trap& trap : traps) {
        // Four traps are timed both ways and three only with the save, giving eleven benchmarks.
        for (const bool save : {false, true}) {
            if (!save && !trap.readAlone)
                continue;
            const std::string name = std::string(save ? "saveTrap/" : "readTrap/") + trap.name;
            // The arguments after the function are passed on to it behind the state, and the
            // choice between the two functions needs them to share one signature.
            benchmark::RegisterBenchmark(name.c_str(), save ? saveTrap : readTrap, trap.make,
                                         trap.count)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Must be set before QGuiApplication is constructed, which picks its platform then. A value
    // given by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    registerTraps();
    // Initialize() takes the flags it knows out of argv, so what remains beyond the program name
    // is reported as unrecognised.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
