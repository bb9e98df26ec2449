#pragma once

#include "Fields.h"
#include "rtf/DocumentSetup.h"

#include <QDateTime>
#include <QPageLayout>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QPagedPaintDevice;
class QPainter;
class QTextDocument;

// Lays a document out page by page as its page setup says, once, and paints each page on any
// paged device (a PDF writer or a printer).
namespace pages {

// Called now and then while laying out (total 0) and after each page painted; false cancels.
using Progress = std::function<bool(int done, int total)>;

struct PrintOptions
{
    FieldLookup fieldInstruction = rtf::fieldInstruction;
    std::function<bool(const QTextCharFormat&)> hidden = rtf::isHidden;
    QDateTime now; // of DATE and TIME fields; invalid: when printing starts
    // Every page on the device's paper and orientation, whatever the sections say (the user
    // chose another paper for this printing).
    bool devicePaper = false;
    Progress progress;
};

class Paginator
{
public:
    // The document is copied: printing changes nothing of it.
    Paginator(const QTextDocument& doc, const rtf::DocumentSetup& setup,
              const std::vector<rtf::Note>& notes, PrintOptions options = {});
    ~Paginator();
    Paginator(const Paginator&) = delete;
    Paginator& operator=(const Paginator&) = delete;

    // Lays the pages out at the device's resolution; a document without a page setup takes the
    // device's paper. False when the progress callback cancelled.
    bool layout(QPagedPaintDevice& device);
    int pageCount() const;
    // The page's paper, with zero margins: painting is in paper coordinates.
    QPageLayout pageLayout(int page) const;
    void paint(QPainter& painter, int page);
    // Values of the page setup that made no sense and were replaced by defaults.
    QStringList warnings() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

enum class PrintResult { Printed, Cancelled, Failed };

// Lays out and paints every page on the device, each page with its own paper.
PrintResult print(const QTextDocument& doc, const rtf::DocumentSetup& setup,
                  const std::vector<rtf::Note>& notes, QPagedPaintDevice& device,
                  const PrintOptions& options = {}, QStringList* warnings = nullptr);
// The same with the page setup and notes that the document keeps.
PrintResult print(const QTextDocument& doc, QPagedPaintDevice& device,
                  const PrintOptions& options = {}, QStringList* warnings = nullptr);

} // namespace pages
