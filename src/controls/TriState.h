#pragma once

#include <optional>

// A character style over a selection: every character has it, none has, or some have.
enum class TriState { Unset, Set, Mixed };

// Paragraph alignment codes, as the toolbar and the files use them.
enum class Alignment { Left = 0, Right = 1, Center = 2 };

// std::nullopt stands for a mixed alignment.
using SelAlignmentValue = std::optional<Alignment>;
