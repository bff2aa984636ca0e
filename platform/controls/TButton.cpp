#include "controls/TButton.h"

#include "controls/TWidget.h"

#include <QEvent>
#include <QPushButton>

TButton::TButton(TComponent* AOwner)
    : TWinControl(AOwner, new TWidget<QPushButton>)
{
    SetTabStop(true);
    SetBounds(0, 0, 75, 25);
    button()->setAutoDefault(false);
    connect(button(), &QPushButton::clicked, this, &TButton::Click);
}

QPushButton* TButton::button() const
{
    return static_cast<QPushButton*>(widget());
}

QString TButton::Caption() const
{
    return button()->text();
}

void TButton::SetCaption(const QString& value)
{
    button()->setText(value);
    updateAccessibleName();
}

QString TButton::accessibleName() const
{
    // Qt reads the caption without its access-key mark.
    return QString();
}

void TButton::SetDefault(bool value)
{
    m_default = value;
    updateDefaultLook();
}

void TButton::press()
{
    if (CanFocus())
        button()->click();
}

void TButton::Click()
{
    if (m_modalResult != 0) {
        if (TWinControl* container = topLevelContainer())
            container->takeModalResult(m_modalResult);
    }
    m_onClick(this);
}

bool TButton::takeDialogKey(DialogKey key, bool focused)
{
    // The focused button takes Enter; otherwise the Default button takes
    // Enter and the Cancel button Esc, while they can be pressed.
    if (focused ? key != DialogKey::Enter : !((key == DialogKey::Enter ? m_default : m_cancel) && CanFocus()))
        return false;
    press();
    return true;
}

void TButton::updateDefaultLook()
{
    TWinControl* container = topLevelContainer();
    if (!container) {
        showAsDefault(m_default);
        return;
    }
    auto* focused = qobject_cast<TButton*>(TWidgetBase::controlOf(container->widget()->focusWidget()));
    for (TWinControl* control : container->tabOrderedDescendants()) {
        if (auto* b = qobject_cast<TButton*>(control))
            b->showAsDefault(focused ? b == focused : b->m_default);
    }
}

void TButton::showAsDefault(bool value)
{
    // The classic style frames only an auto-default button as the default,
    // and draws every auto-default button inset to leave room for that
    // frame; so the one button drawn as the default is the auto-default one.
    QPushButton* b = button();
    b->setAutoDefault(value);
    b->setDefault(value);
}

void TButton::afterEvent(QWidget* receiver, QEvent* event)
{
    if (receiver == widget() && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        updateDefaultLook();
    TWinControl::afterEvent(receiver, event);
}
