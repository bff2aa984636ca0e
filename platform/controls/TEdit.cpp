/*
 * Wraps a MaskedLineEdit that holds the text itself, routing its textChanged signal through Change
 * to OnChange and sending font changes, AutoSize and the end of loading to adjustHeight.
 */
#include "controls/TEdit.h"

#include "controls/MaskedLineEdit.h"

#include <QFontMetrics>

using namespace Qt::StringLiterals;

namespace {

// The frame of a sunken field around a line of text.
constexpr int FrameHeight = 8;

} // namespace

TEdit::TEdit(TComponent* AOwner)
    : TWinControl(AOwner, new MaskedLineEdit)
{
    initColor(clWindow, false);
    SetTabStop(true);
    setAccessibleDescription(u"Поле ввода"_s);
    SetBounds(0, 0, 121, 21);
    connect(edit(), &QLineEdit::textChanged, this, &TEdit::Change);
    connect(Font(), &TFont::changed, this, &TEdit::adjustHeight);
    // One made while its owner is read gets its height once loaded.
    if (!AOwner || !AOwner->Loading())
        adjustHeight();
}

MaskedLineEdit* TEdit::edit() const
{
    return static_cast<MaskedLineEdit*>(widget());
}

void TEdit::SetAutoSize(bool value)
{
    m_autoSize = value;
    adjustHeight();
}

// A font 13 pixels high gives a field 21 high; with AutoSize off, or while loading, the height
// stays as it is.
void TEdit::adjustHeight()
{
    if (m_autoSize && !Loading())
        SetHeight(QFontMetrics(textFont()).height() + FrameHeight);
}

void TEdit::SetPasswordChar(QChar value)
{
    m_passwordChar = value;
    edit()->setMask(value);
}

QString TEdit::Text() const
{
    return edit()->text();
}

void TEdit::SetText(const QString& value)
{
    edit()->setText(value);
}

void TEdit::Loaded()
{
    // Comes first, since adjustHeight does nothing while Loading() holds.
    TWinControl::Loaded();
    adjustHeight();
}

// Text set while loading does not reach OnChange.
void TEdit::Change()
{
    if (!Loading())
        m_onChange(this);
}
