#include "controls/TButton.h"

#include "controls/TWidget.h"
#include "forms/TForm.h"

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
        if (TForm* f = form())
            f->SetModalResult(m_modalResult);
    }
    m_onClick(this);
}

void TButton::updateDefaultLook()
{
    TForm* f = form();
    if (!f) {
        button()->setDefault(m_default);
        return;
    }
    auto* focused = qobject_cast<TButton*>(TWidgetBase::controlOf(f->widget()->focusWidget()));
    for (TWinControl* control : f->tabOrderedDescendants()) {
        if (auto* b = qobject_cast<TButton*>(control))
            b->button()->setDefault(focused ? b == focused : b->m_default);
    }
}

void TButton::afterEvent(QWidget* receiver, QEvent* event)
{
    if (receiver == widget() && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        updateDefaultLook();
    TWinControl::afterEvent(receiver, event);
}
