#pragma once

class QWidget;

namespace about {
// Shows the About box modally over its owner; returns when it has closed.
void showModal(QWidget* owner);
} // namespace about
