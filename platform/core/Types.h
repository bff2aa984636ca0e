#pragma once

#include <QMetaType>
#include <QObject>

#include <algorithm>

// Enumerations and sets that forms store by name. They live in one
// namespace so that Qt's meta-object system can name their values for the
// form reader, and are brought to global scope below, where the programs
// use them as plain identifiers (clRed, bsSingle).
namespace Platform {
Q_NAMESPACE

// Colours as the forms store them: 0x00BBGGRR for a fixed colour, or a
// system colour (high byte 0xFF) whose low byte picks a role of the desktop
// palette.
enum TColor : int {
    clBlack = 0x000000,
    clMaroon = 0x000080,
    clGreen = 0x008000,
    clOlive = 0x008080,
    clNavy = 0x800000,
    clPurple = 0x800080,
    clTeal = 0x808000,
    clGray = 0x808080,
    clSilver = 0xC0C0C0,
    clRed = 0x0000FF,
    clLime = 0x00FF00,
    clYellow = 0x00FFFF,
    clBlue = 0xFF0000,
    clFuchsia = 0xFF00FF,
    clAqua = 0xFFFF00,
    clWhite = 0xFFFFFF,

    clScrollBar = -0x01000000 + 0x00,
    clBackground = -0x01000000 + 0x01,
    clActiveCaption = -0x01000000 + 0x02,
    clInactiveCaption = -0x01000000 + 0x03,
    clMenu = -0x01000000 + 0x04,
    clWindow = -0x01000000 + 0x05,
    clWindowFrame = -0x01000000 + 0x06,
    clMenuText = -0x01000000 + 0x07,
    clWindowText = -0x01000000 + 0x08,
    clCaptionText = -0x01000000 + 0x09,
    clHighlight = -0x01000000 + 0x0D,
    clHighlightText = -0x01000000 + 0x0E,
    clBtnFace = -0x01000000 + 0x0F,
    clBtnShadow = -0x01000000 + 0x10,
    clGrayText = -0x01000000 + 0x11,
    clBtnText = -0x01000000 + 0x12,
    clBtnHighlight = -0x01000000 + 0x14,
    clInfoText = -0x01000000 + 0x17,
    clInfoBk = -0x01000000 + 0x18,
};
Q_ENUM_NS(TColor)

// Character sets are kept as stored; text is Unicode throughout, so they do
// not change how text is shown.
enum TFontCharset : int {
    ANSI_CHARSET = 0,
    DEFAULT_CHARSET = 1,
    SYMBOL_CHARSET = 2,
    MAC_CHARSET = 77,
    SHIFTJIS_CHARSET = 128,
    HANGEUL_CHARSET = 129,
    JOHAB_CHARSET = 130,
    GB2312_CHARSET = 134,
    CHINESEBIG5_CHARSET = 136,
    GREEK_CHARSET = 161,
    TURKISH_CHARSET = 162,
    VIETNAMESE_CHARSET = 163,
    HEBREW_CHARSET = 177,
    ARABIC_CHARSET = 178,
    BALTIC_CHARSET = 186,
    RUSSIAN_CHARSET = 204,
    THAI_CHARSET = 222,
    EASTEUROPE_CHARSET = 238,
    OEM_CHARSET = 255,
};
Q_ENUM_NS(TFontCharset)

enum TFontStyle {
    fsBold = 0x1,
    fsItalic = 0x2,
    fsUnderline = 0x4,
    fsStrikeOut = 0x8,
};
Q_DECLARE_FLAGS(TFontStyles, TFontStyle)
Q_FLAG_NS(TFontStyles)

enum TFormBorderStyle {
    bsNone,
    bsSingle,
    bsSizeable,
    bsDialog,
    bsToolWindow,
    bsSizeToolWin,
};
Q_ENUM_NS(TFormBorderStyle)

enum TBorderIcon {
    biSystemMenu = 0x1,
    biMinimize = 0x2,
    biMaximize = 0x4,
    biHelp = 0x8,
};
Q_DECLARE_FLAGS(TBorderIcons, TBorderIcon)
Q_FLAG_NS(TBorderIcons)

enum TScrollStyle {
    ssNone,
    ssHorizontal,
    ssVertical,
    ssBoth,
};
Q_ENUM_NS(TScrollStyle)

enum TScrollBarKind {
    sbHorizontal,
    sbVertical,
};
Q_ENUM_NS(TScrollBarKind)
enum TAlignment {
    taLeftJustify,
    taRightJustify,
    taCenter,
};
Q_ENUM_NS(TAlignment)

} // namespace Platform

Q_DECLARE_OPERATORS_FOR_FLAGS(Platform::TFontStyles)
Q_DECLARE_OPERATORS_FOR_FLAGS(Platform::TBorderIcons)

using Platform::TAlignment;
using Platform::TBorderIcon;
using Platform::TBorderIcons;
using Platform::TColor;
using Platform::TFontCharset;
using Platform::TFontStyle;
using Platform::TFontStyles;
using Platform::TFormBorderStyle;
using Platform::TScrollBarKind;
using Platform::TScrollStyle;
using enum Platform::TColor;
using enum Platform::TFontCharset;
using enum Platform::TFontStyle;
using enum Platform::TFormBorderStyle;
using enum Platform::TBorderIcon;
using enum Platform::TScrollStyle;
using enum Platform::TScrollBarKind;
using enum Platform::TAlignment;

// A point in pixels, as the programs' code reads it (Pt.X, Pt.Y).
struct TPoint {
    int X = 0;
    int Y = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

namespace Platform {

// The values an integer property is held to, both ends included.
struct IntRange {
    int min;
    int max;

    bool contains(qint64 value) const { return value >= min && value <= max; }
    int clamp(qint64 value) const { return int(std::clamp<qint64>(value, min, max)); }
};

// Where a control may lie and how large it may be, in pixels. The X window
// system keeps a window's place and size in 16 bits, and Qt holds every
// window to 32767 pixels each way, so no window lies or reaches further.
inline constexpr IntRange CoordinateRange{-32768, 32767};
inline constexpr IntRange SizeRange{0, 32767};
// A font's height in pixels, negative for the character height and positive
// for the cell's: far more than any text a screen shows.
inline constexpr IntRange FontHeightRange{-4096, 4096};

} // namespace Platform
