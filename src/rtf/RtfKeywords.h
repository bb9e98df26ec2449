#pragma once

#include <QByteArrayView>

#include <cstdint>

namespace rtf {

// The control words the reader acts on. Any other word is ignored, or skips its group when it
// follows \* or is a known non-body destination.
enum class Keyword : std::uint16_t {
    Unknown,
    SkipDestination,
    // document
    Rtf,
    Ansi,
    Mac,
    Pc,
    Pca,
    AnsiCpg,
    Deff,
    Uc,
    U,
    Upr,
    Ud,
    // destinations
    FontTable,
    ColorTable,
    StyleSheet,
    ListTable,
    ListOverrideTable,
    List,
    ListLevel,
    ListOverride,
    Pict,
    ShpPict,
    NonShpPict,
    Object,
    Result,
    Field,
    FieldInst,
    FieldResult,
    Pn,
    NestTableProps,
    // font and colour tables, styles, lists
    FontCharset,
    CodePage,
    Red,
    Green,
    Blue,
    ParaStyle,
    CharStyle,
    OtherStyle,
    ListId,
    LevelNfc,
    LevelStartAt,
    // character formatting
    Plain,
    Font,
    FontSize,
    Bold,
    Italic,
    Underline,
    UnderlineNone,
    Strike,
    Super,
    Sub,
    NoSuperSub,
    Foreground,
    Background,
    Caps,
    SmallCaps,
    Hidden,
    // paragraph formatting
    Pard,
    AlignLeft,
    AlignCenter,
    AlignRight,
    AlignJustify,
    LeftIndent,
    RightIndent,
    FirstIndent,
    SpaceBefore,
    SpaceAfter,
    LineSpacing,
    LineMultiple,
    PageBreakBefore,
    InTable,
    Itap,
    ListOverrideNumber,
    ListLevelNumber,
    // legacy lists
    PnLevelBullet,
    PnLevelBody,
    PnLevelCont,
    PnLevel,
    PnDecimal,
    PnUpperRoman,
    PnLowerRoman,
    PnUpperLetter,
    PnLowerLetter,
    // tables
    RowDefaults,
    CellRight,
    CellMergeFirst,
    CellMerged,
    CellVMergeFirst,
    CellVMerged,
    RowCenter,
    RowRight,
    RowLeft,
    Cell,
    Row,
    NestCell,
    NestRow,
    // pictures
    PngBlip,
    JpegBlip,
    OtherBlip,
    PicWidth,
    PicHeight,
    PicWidthGoal,
    PicHeightGoal,
    PicScaleX,
    PicScaleY,
    // breaks and special characters
    Par,
    Sect,
    Line,
    Tab,
    Page,
    Character,
};

struct KeywordInfo
{
    Keyword keyword = Keyword::Unknown;
    char16_t character = 0; // for Keyword::Character
};

KeywordInfo lookupKeyword(QByteArrayView name);

} // namespace rtf
