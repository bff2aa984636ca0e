#pragma once

#include "core/TPersistent.h"
#include "graphics/TFont.h"

// A drawing surface's measuring side: text extents in the canvas's font.
class TCanvas : public TPersistent {
    Q_OBJECT
    Q_PROPERTY(TFont* Font READ Font)
public:
    explicit TCanvas(QObject* parent = nullptr);

    TFont* Font() const { return m_font; }

    int TextHeight(const QString& text) const;
    int TextWidth(const QString& text) const;

private:
    TFont* m_font;
};
