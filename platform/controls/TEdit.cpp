#include "controls/TEdit.h"

#include "controls/TWidget.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLineEdit>
#include <QProxyStyle>
#include <QStyleFactory>

using namespace Qt::StringLiterals;

namespace {

// The look of the application's style with the edit's own mask character,
// shown at once rather than after a delay.
class PasswordStyle : public QProxyStyle {
public:
    PasswordStyle(QChar mask, QObject* parent)
        : QProxyStyle(QStyleFactory::create(QApplication::style()->name()))
        , m_mask(mask)
    {
        setParent(parent);
    }

    int styleHint(
        StyleHint hint, const QStyleOption* option, const QWidget* widget, QStyleHintReturn* returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return m_mask.unicode();
        if (hint == SH_LineEdit_PasswordMaskDelay)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

private:
    QChar m_mask;
};

// The frame of a sunken field around a line of text.
constexpr int FrameHeight = 8;

} // namespace

TEdit::TEdit(TComponent* AOwner)
    : TWinControl(AOwner, new TWidget<QLineEdit>)
{
    initColor(clWindow, false);
    SetTabStop(true);
    setAccessibleDescription(u"Поле ввода"_s);
    SetBounds(0, 0, 121, 21);
    connect(edit(), &QLineEdit::textChanged, this, &TEdit::Change);
    connect(Font(), &TFont::changed, this, &TEdit::adjustHeight);
    adjustHeight();
}

QLineEdit* TEdit::edit() const
{
    return static_cast<QLineEdit*>(widget());
}

void TEdit::SetAutoSize(bool value)
{
    m_autoSize = value;
    adjustHeight();
}

void TEdit::adjustHeight()
{
    if (m_autoSize && !Loading())
        SetHeight(QFontMetrics(textFont()).height() + FrameHeight);
}

void TEdit::SetPasswordChar(QChar value)
{
    if (value == m_passwordChar)
        return;
    m_passwordChar = value;
    QLineEdit* e = edit();
    // Qt's password mode is what keeps the text from the clipboard, drags
    // and assistive technology; the style only chooses the mask.
    delete m_passwordStyle;
    m_passwordStyle = nullptr;
    if (value.isNull()) {
        e->setStyle(nullptr);
        e->setEchoMode(QLineEdit::Normal);
        return;
    }
    m_passwordStyle = new PasswordStyle(value, this);
    e->setStyle(m_passwordStyle);
    e->setEchoMode(QLineEdit::Password);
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
    TWinControl::Loaded();
    adjustHeight();
}

void TEdit::Change()
{
    if (!Loading())
        m_onChange(this);
}
