#include "AboutBox.h"

// Filled in by the About box work.
namespace about {
void showModal(QWidget*) {}
} // namespace about
