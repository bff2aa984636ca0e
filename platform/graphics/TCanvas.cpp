/*
 * Measures text with a QFont built from m_font at each call, so font changes show at once.
 */
#include "graphics/TCanvas.h"

#include <QFontMetrics>

TCanvas::TCanvas(QObject* parent)
    : TPersistent(parent)
    , m_font(new TFont(this))
{
}

int TCanvas::TextHeight(const QString& text) const
{
    // Line breaks count as spaces here.
    return QFontMetrics(m_font->ToQFont()).size(Qt::TextSingleLine, text).height();
}

int TCanvas::TextWidth(const QString& text) const
{
    return QFontMetrics(m_font->ToQFont()).horizontalAdvance(text);
}
