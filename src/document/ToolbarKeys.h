#pragma once

// The keys of the main toolbar's buttons, which are also the keys of their pictures. The
// toolbar's layout, its dispatch and the document windows' mirror find the buttons by these.
namespace toolkeys {

inline constexpr char New[] = "New";
inline constexpr char Open[] = "Open";
inline constexpr char Save[] = "Save";
inline constexpr char Print[] = "Print";
inline constexpr char Cut[] = "Cut";
inline constexpr char Copy[] = "Copy";
inline constexpr char Paste[] = "Paste";
inline constexpr char Bold[] = "Bold";
inline constexpr char Italic[] = "Italic";
inline constexpr char Underline[] = "Underline";
inline constexpr char AlignLeft[] = "Align Left";
inline constexpr char Center[] = "Center";
inline constexpr char AlignRight[] = "Align Right";

} // namespace toolkeys
