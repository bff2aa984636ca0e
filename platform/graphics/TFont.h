#pragma once

#include "core/TPersistent.h"
#include "core/Types.h"

#include <QFont>
#include <QString>

// A control's or a canvas's font. Heights are in pixels at 96 pixels per
// inch: a negative height is the character height (-11 is 8 points), a
// positive one the cell height, which adds the internal leading above the
// characters (a cell of 13 holds characters of about 11).
//
// A face this machine lacks falls back to an installed one of the same kind
// (monospaced, serif or sans), with the same metrics where such a face is
// known, whatever the machine's font configuration.
class TFont : public TPersistent {
    Q_OBJECT
    Q_PROPERTY(Platform::TFontCharset Charset READ Charset WRITE SetCharset)
    Q_PROPERTY(Platform::TColor Color READ Color WRITE SetColor)
    Q_PROPERTY(int Height READ Height WRITE SetHeight)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(int Size READ Size WRITE SetSize)
    Q_PROPERTY(Platform::TFontStyles Style READ Style WRITE SetStyle)
public:
    // The sizes in points a font can have: those whose height in pixels is
    // within Platform::FontHeightRange.
    static constexpr Platform::IntRange PointSizeRange{
        -Platform::FontHeightRange.max * 72 / 96, Platform::FontHeightRange.max * 72 / 96};

    explicit TFont(QObject* parent = nullptr);

    TFontCharset Charset() const { return m_charset; }
    void SetCharset(TFontCharset value);
    TColor Color() const { return m_color; }
    void SetColor(TColor value);
    // Held to Platform::FontHeightRange.
    int Height() const { return m_height; }
    void SetHeight(int value);
    QString Name() const { return m_name; }
    void SetName(const QString& value);
    // Held to PointSizeRange.
    int Size() const;
    void SetSize(int points);
    TFontStyles Style() const { return m_style; }
    void SetStyle(TFontStyles value);

    std::optional<Platform::IntRange> propertyRange(const char* name) const override;

    void Assign(const TFont& other);
    // The font as Qt draws it, with the installed faces to fall back to
    // where this one is missing.
    QFont ToQFont() const;
    // The same font without asking the machine's font configuration, whose
    // set-up costs more than all else a window without text does at start.
    // Until the faces to fall back to for this name have been looked up once,
    // the font names this face alone and `complete` is set to false.
    QFont toQFontWithoutLookup(bool* complete) const;

    friend bool operator==(const TFont& a, const TFont& b);

signals:
    void changed();

private:
    QFont toQFont(bool lookUp, bool* complete) const;
    template <class T>
    void update(T& field, const T& value);

    TFontCharset m_charset = DEFAULT_CHARSET;
    TColor m_color = clWindowText;
    int m_height = -11;
    QString m_name;
    TFontStyles m_style;
};
