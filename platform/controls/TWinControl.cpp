#include "controls/TWinControl.h"

#include "core/Exception.h"
#include "forms/TForm.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The characters a key press types, as a window receives them: text keys,
// and Backspace, Enter, Esc and (where the control takes it) Tab as control
// characters. Arrows, Delete and function keys type nothing.
QString typedText(const QKeyEvent* event, bool wantsTabs)
{
    switch (event->key()) {
    case Qt::Key_Backspace: return QString(QChar(0x08));
    case Qt::Key_Return:
    case Qt::Key_Enter: return QString(QChar(0x0D));
    case Qt::Key_Escape: return QString(QChar(0x1B));
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return wantsTabs ? QString(QChar(0x09)) : QString();
    case Qt::Key_Delete: return {};
    default: break;
    }
    QString text = event->text();
    text.removeIf([](QChar c) { return c == QChar(0x7F); });
    return text;
}

Qt::Key keyFor(QChar c)
{
    switch (c.unicode()) {
    case 0x08: return Qt::Key_Backspace;
    case 0x09: return Qt::Key_Tab;
    case 0x0D: return Qt::Key_Return;
    case 0x1B: return Qt::Key_Escape;
    default: break;
    }
    const QChar upper = c.toUpper();
    if (upper.unicode() >= 0x20 && upper.unicode() < 0x7F)
        return Qt::Key(upper.unicode());
    return Qt::Key_unknown;
}

} // namespace

TWinControl::TWinControl(TComponent* AOwner, QWidget* widget)
    : TControl(AOwner, widget)
{
    widget->setFocusPolicy(Qt::NoFocus);
}

TWinControl::~TWinControl()
{
    while (!m_controls.isEmpty())
        delete m_controls.takeLast();
}

TControl* TWinControl::Controls(int index) const
{
    if (index < 0 || index >= m_controls.size())
        throw EStringListError(u"List index out of bounds (%1)"_s.arg(index));
    return m_controls.at(index);
}

void TWinControl::insertControl(TControl* control)
{
    m_controls.append(control);
    if (auto* win = qobject_cast<TWinControl*>(control)) {
        m_tabList.append(win);
        tabOrderChanged();
    }
}

void TWinControl::removeControl(TControl* control)
{
    m_controls.removeOne(control);
    if (m_tabList.removeIf([control](TWinControl* w) { return static_cast<TControl*>(w) == control; }))
        tabOrderChanged();
}

void TWinControl::propagateToChildren()
{
    for (TControl* child : std::as_const(m_controls))
        child->inheritFromParent();
}

int TWinControl::TabOrder() const
{
    if (Loading() && m_pendingTabOrder >= 0)
        return m_pendingTabOrder;
    return Parent() ? int(Parent()->m_tabList.indexOf(const_cast<TWinControl*>(this))) : -1;
}

void TWinControl::SetTabOrder(int value)
{
    // While a form is read, the tab order is settled once every sibling
    // exists, so that a control may name a place that a later one fills.
    if (Loading())
        m_pendingTabOrder = value;
    else
        moveInTabList(value);
}

void TWinControl::moveInTabList(int index)
{
    TWinControl* parent = Parent();
    if (!parent)
        return;
    QList<TWinControl*>& list = parent->m_tabList;
    const qsizetype current = list.indexOf(this);
    const qsizetype target = std::clamp<qsizetype>(index, 0, list.size() - 1);
    if (current < 0 || current == target)
        return;
    list.move(current, target);
    parent->tabOrderChanged();
}

void TWinControl::Loaded()
{
    TControl::Loaded();
    if (m_pendingTabOrder >= 0) {
        const int order = m_pendingTabOrder;
        m_pendingTabOrder = -1;
        moveInTabList(order);
    }
}

void TWinControl::tabOrderChanged()
{
    if (TForm* f = form(); f && !f->Loading())
        f->updateFocusChain();
}

QList<TWinControl*> TWinControl::tabOrderedDescendants() const
{
    QList<TWinControl*> result;
    for (TWinControl* child : m_tabList) {
        result.append(child);
        result.append(child->tabOrderedDescendants());
    }
    return result;
}

void TWinControl::SetTabStop(bool value)
{
    m_tabStop = value;
    // A control that takes input is focused by a click even when Tab skips
    // it; a container such as the form is not.
    const Qt::FocusPolicy clicked = takesInput() ? Qt::ClickFocus : Qt::NoFocus;
    widget()->setFocusPolicy(value ? Qt::StrongFocus : clicked);
}

bool TWinControl::CanFocus() const
{
    return widget()->isVisible() && widget()->isEnabled();
}

bool TWinControl::Focused() const
{
    return widget()->hasFocus();
}

void TWinControl::SetFocus()
{
    if (!CanFocus())
        throw EInvalidOperation(u"Cannot focus a disabled or invisible window"_s);
    widget()->setFocus(Qt::OtherFocusReason);
}

bool TWinControl::caretPosition(QPoint& /*position*/) const
{
    return false;
}

void TWinControl::KeyPress(QChar& key)
{
    // A handler that fails has not decided what to do with the character,
    // so the control does not take it.
    if (!m_onKeyPress(this, key))
        key = QChar();
}

bool TWinControl::handleKeyPress(QWidget* receiver, QKeyEvent* event)
{
    const QString typed = typedText(event, wantsTabs());
    if (typed.isEmpty())
        return false;
    // A handler may destroy this control; then the key is gone with it.
    const QPointer<TWinControl> alive = this;
    QString result;
    for (QChar c : typed) {
        QChar key = c;
        KeyPress(key);
        if (!alive) {
            event->accept();
            return true;
        }
        if (!key.isNull())
            result.append(key);
    }
    // Enter types a line break whatever the modifiers, as a plain Enter.
    const bool modifiedEnter = typed == u"\r"_s && (event->modifiers() & ~Qt::KeypadModifier);
    if (result == typed && !modifiedEnter)
        return false;
    // The handler dropped or changed the character: the widget gets the
    // characters that are left instead of the original key.
    if (!result.isEmpty()) {
        const Qt::Key key = result.size() == 1 ? keyFor(result.front()) : Qt::Key_unknown;
        QKeyEvent replacement(QEvent::KeyPress, key, Qt::NoModifier, result);
        m_replayingKey = true;
        QCoreApplication::sendEvent(receiver, &replacement);
        if (!alive) {
            event->accept();
            return true;
        }
        m_replayingKey = false;
    }
    event->accept();
    return true;
}

bool TWinControl::beforeEvent(QWidget* receiver, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && !m_replayingKey && receiver == inputWidget()) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (TForm* f = form(); f && f->dialogKey(this, key))
            return true;
        return handleKeyPress(receiver, key);
    }
    return TControl::beforeEvent(receiver, event);
}

void TWinControl::afterEvent(QWidget* receiver, QEvent* event)
{
    // Keys typed into a control stay with it; Qt would otherwise pass an
    // unused key on to the parent widget, such as a list's Enter to the
    // editor the list lies in.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
        event->accept();
    TControl::afterEvent(receiver, event);
}
