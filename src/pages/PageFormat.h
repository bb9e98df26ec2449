#pragma once

#include "rtf/DocumentSetup.h"

#include <QPageLayout>
#include <QStringList>

// Page geometry as printing uses it: checked for sense, and numbers in the document's styles.
namespace pages {

constexpr int defaultMargin = 1440; // twips: a document without a page setup has 1-inch margins

// The geometry with every value that makes no sense (zero or negative, absurdly large, margins
// that leave no room for text) replaced by its default; each replacement adds one warning. The
// result is oriented: landscape exactly when it is wider than tall.
rtf::PageGeometry checkedGeometry(const rtf::PageGeometry& page, QStringList* warnings);

// The paper of an oriented geometry, for a paged device; margins are zero so that painting is
// in paper coordinates.
QPageLayout paperLayout(const rtf::PageGeometry& page);

// The geometry's paper and orientation set from a device's page layout, margins kept.
rtf::PageGeometry withPaper(rtf::PageGeometry page, const QPageLayout& paper);

// A page or note number as the document shows it: 4, IV, iv, D, d, or the Chicago marks.
QString formatNumber(int n, rtf::NumberFormat format);

} // namespace pages
