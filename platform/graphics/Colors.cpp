/*
 * Turns a TColor into a QColor by its top byte: 0xFF marks a system colour, whose low byte picks a
 * palette role at each call, and any other value is read as stored red, green and blue.
 */
#include "graphics/Colors.h"

#include <QGuiApplication>
#include <QPalette>

namespace {

QPalette::ColorRole systemRole(int index)
{
    switch (index) {
    case 0x05: return QPalette::Base; // clWindow
    case 0x08: return QPalette::Text; // clWindowText
    case 0x0D: return QPalette::Highlight; // clHighlight
    case 0x0E: return QPalette::HighlightedText; // clHighlightText
    case 0x0F: return QPalette::Button; // clBtnFace
    case 0x10: return QPalette::Dark; // clBtnShadow
    case 0x12: return QPalette::ButtonText; // clBtnText
    case 0x14: return QPalette::Light; // clBtnHighlight
    case 0x17: return QPalette::ToolTipText; // clInfoText
    case 0x18: return QPalette::ToolTipBase; // clInfoBk
    case 0x02: return QPalette::Highlight; // clActiveCaption
    case 0x09: return QPalette::HighlightedText; // clCaptionText
    case 0x06: return QPalette::Shadow; // clWindowFrame
    case 0x07: return QPalette::WindowText; // clMenuText
    default: return QPalette::Window; // clMenu, clBackground, clScrollBar, ...
    }
}

} // namespace

QColor ColorToQColor(TColor color)
{
    const auto value = static_cast<quint32>(color);
    if ((value & 0xFF000000u) == 0xFF000000u) {
        const int index = int(value & 0xFFu);
        // Greyed text differs by colour group, not by role, so systemRole, which returns a role
        // alone, cannot express it.
        if (index == 0x11) // clGrayText
            return QGuiApplication::palette().color(QPalette::Disabled, QPalette::Text);
        return QGuiApplication::palette().color(QPalette::Active, systemRole(index));
    }
    // Red is the lowest byte: 0x00FF8000 gives red 0, green 128, blue 255. The top byte is
    // dropped.
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}
