#include "controls/TWinControl.h"

#include "controls/TLabel.h"
#include "core/Exception.h"
#include "core/Secrets.h"

#include <QCoreApplication>
#include <QFrame>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QScopeGuard>
#include <QWidget>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// How a key press reaches a control. A key types characters (text keys,
// and Backspace, Enter, Esc, Ctrl with a letter and, where the control
// takes it, Tab as control characters), moves the focus (Tab), or is a
// command of the control's (arrows, Delete, function keys, other keys held
// with Ctrl or Alt), which types nothing.
struct KeyMeaning {
    enum Kind { Command, Typing, FocusMove } kind = Command;
    // The characters typed.
    QString text;
    // Whether the widget, given the key as it is, takes exactly `text`; if
    // not, it is given the characters in a key of their own.
    bool widgetTakesIt = true;
    bool forward = true;
};

KeyMeaning meaningOf(const QKeyEvent* event, bool wantsTabs)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const Qt::KeyboardModifiers chord = modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const bool shifted = modifiers.testFlag(Qt::ShiftModifier);
    switch (event->key()) {
    case Qt::Key_Backspace: return {KeyMeaning::Typing, QString(QChar(0x08))};
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter types a line break whatever the modifiers, as a plain Enter.
        return {KeyMeaning::Typing, QString(QChar(0x0D)), !(modifiers & ~Qt::KeypadModifier)};
    case Qt::Key_Escape: return {KeyMeaning::Typing, QString(QChar(0x1B))};
    case Qt::Key_Tab:
    case Qt::Key_Backtab: {
        const bool backward = event->key() == Qt::Key_Backtab || shifted;
        if (chord & (Qt::AltModifier | Qt::MetaModifier))
            return {};
        if (wantsTabs && !chord) {
            const bool plainTab = !backward && modifiers == Qt::NoModifier && event->text() == u"\t"_s;
            return {KeyMeaning::Typing, QString(QChar(0x09)), plainTab};
        }
        return {KeyMeaning::FocusMove, {}, true, !backward};
    }
    case Qt::Key_Delete: return {};
    default: break;
    }
    QString text = event->text();
    text.removeIf([](QChar c) { return c == QChar(0x7F); });
    if (text.isEmpty())
        return {};
    if (chord && chord != (Qt::ControlModifier | Qt::AltModifier)) {
        // Ctrl with a letter types a control character, which the control
        // takes as its command (Ctrl+V pastes) and the handler may drop.
        const bool controlCharacters
            = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x20; });
        if (chord == Qt::ControlModifier && controlCharacters)
            return {KeyMeaning::Typing, text};
        // Qt's text widgets insert the text of a key held with Alt; only a
        // plain Ctrl (with or without Shift) keeps them from it.
        const bool inserts = (modifiers & ~Qt::ShiftModifier) != Qt::ControlModifier;
        return {KeyMeaning::Command, {}, !inserts};
    }
    return {KeyMeaning::Typing, text};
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
    m_destroying = true;
    while (!m_controls.isEmpty())
        delete m_controls.takeLast();
}

TControl* TWinControl::Controls(int index) const
{
    if (index < 0 || index >= m_controls.size())
        throw EListError(u"Control index out of bounds (%1)"_s.arg(index));
    return m_controls.at(index);
}

void TWinControl::insertControl(TControl* control)
{
    m_controls.append(control);
    if (auto* win = qobject_cast<TWinControl*>(control)) {
        m_tabList.append(win);
        tabOrderChanged();
    }
    childrenChanged();
}

void TWinControl::removeControl(TControl* control)
{
    m_controls.removeOne(control);
    if (m_tabList.removeIf([control](TWinControl* w) { return static_cast<TControl*>(w) == control; }))
        tabOrderChanged();
    childrenChanged();
}

void TWinControl::childrenChanged()
{
    // As this control goes its children are taken away one by one, and
    // there is nothing left to name or to fit.
    if (m_destroying)
        return;
    TLabel::nameControlsAbove(this);
    controlsChanged();
}

void TWinControl::propagateToChildren()
{
    for (TControl* child : std::as_const(m_controls))
        child->inheritFromParent();
}

int TWinControl::TabOrder() const
{
    if (m_pendingTabOrder >= 0)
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
    settleTabOrder();
    TLabel::nameControlsAbove(this);
    // A control read into a parent that is not being read itself has no
    // one to settle its place but itself.
    if (m_pendingTabOrder >= 0 && !(Parent() && Parent()->Loading())) {
        const int order = std::exchange(m_pendingTabOrder, -1);
        moveInTabList(order);
    }
}

void TWinControl::settleTabOrder()
{
    // The stored places are one order, read all at once: applied as moves
    // one after another, a later move would shift the places earlier ones
    // took. Each child with a stored place takes it, or the next free one
    // when another took it first; the others fill the places left over in
    // the order they were created.
    const qsizetype count = m_tabList.size();
    QList<TWinControl*> stored;
    for (TWinControl* child : std::as_const(m_tabList)) {
        if (child->m_pendingTabOrder >= 0)
            stored.append(child);
    }
    if (stored.isEmpty())
        return;
    std::stable_sort(stored.begin(), stored.end(),
        [](const TWinControl* a, const TWinControl* b) { return a->m_pendingTabOrder < b->m_pendingTabOrder; });
    QList<TWinControl*> order(count, nullptr);
    for (TWinControl* child : std::as_const(stored)) {
        qsizetype place = std::min<qsizetype>(std::exchange(child->m_pendingTabOrder, -1), count - 1);
        while (order.at(place))
            place = (place + 1) % count;
        order[place] = child;
    }
    qsizetype free = 0;
    for (TWinControl* child : std::as_const(m_tabList)) {
        if (stored.contains(child))
            continue;
        while (order.at(free))
            ++free;
        order[free] = child;
    }
    m_tabList = order;
    tabOrderChanged();
}

void TWinControl::tabOrderChanged()
{
    if (TWinControl* container = topLevelContainer(); container && !container->Loading())
        container->updateFocusChain();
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

void TWinControl::initInputControl()
{
    m_takesInput = true;
    initColor(clWindow, false);
    SetTabStop(true);
    if (auto* frame = qobject_cast<QFrame*>(widget()))
        frame->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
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

void TWinControl::SelectNext(TWinControl* current, bool goForward, bool checkTabStop)
{
    const QList<TWinControl*> order = tabOrderedDescendants();
    const qsizetype count = order.size();
    const qsizetype from = order.indexOf(current);
    for (qsizetype step = 1; step <= count; ++step) {
        // From no current control, forward starts at the first and back at
        // the last.
        const qsizetype start = from >= 0 ? from : (goForward ? -1 : count);
        const qsizetype index = ((start + (goForward ? step : -step)) % count + count) % count;
        TWinControl* candidate = order.at(index);
        if (candidate == current)
            break;
        if ((candidate->TabStop() || !checkTabStop) && candidate->CanFocus()) {
            candidate->widget()->setFocus(goForward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
    }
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

bool TWinControl::offerCharacters(const QString& typed, QString& result)
{
    // A handler may destroy this control; then the characters are gone
    // with it.
    const QPointer<TWinControl> alive = this;
    // Grown a character at a time, the result would leave copies behind.
    result.reserve(typed.size());
    for (QChar c : typed) {
        QChar key = c;
        KeyPress(key);
        if (!alive)
            return false;
        if (key.isNull())
            continue;
        if (!takeCharacter(key))
            result.append(key);
        else if (!alive)
            return false;
    }
    return true;
}

bool TWinControl::replay(QWidget* receiver, QEvent* event)
{
    const QPointer<TWinControl> alive = this;
    m_replayingKey = true;
    QCoreApplication::sendEvent(receiver, event);
    if (!alive)
        return false;
    m_replayingKey = false;
    return true;
}

bool TWinControl::handleKeyPress(QWidget* receiver, QKeyEvent* event)
{
    KeyMeaning meaning = meaningOf(event, wantsTabs());
    // What the layer copies of typed characters, which may be a password's,
    // is wiped once the key is through.
    QString result;
    const auto wipe = qScopeGuard([&] {
        Platform::WipeText(meaning.text);
        Platform::WipeText(result);
    });
    if (meaning.kind == KeyMeaning::FocusMove) {
        TWinControl* root = this;
        while (root->Parent())
            root = root->Parent();
        root->SelectNext(this, meaning.forward, true);
        event->accept();
        return true;
    }
    if (meaning.kind == KeyMeaning::Command) {
        if (meaning.widgetTakesIt)
            return false;
        // The widget would insert the command's text: it gets the key
        // without it.
        QKeyEvent command(QEvent::KeyPress, event->key(), event->modifiers(), QString(), event->isAutoRepeat());
        replay(receiver, &command);
        event->accept();
        return true;
    }
    if (!offerCharacters(meaning.text, result)) {
        event->accept();
        return true;
    }
    if (result == meaning.text && meaning.widgetTakesIt)
        return false;
    // The widget gets the characters the handler left, as a key of their
    // own, in place of the original key.
    if (!result.isEmpty()) {
        const Qt::Key key = result.size() == 1 ? keyFor(result.front()) : Qt::Key_unknown;
        QKeyEvent replacement(QEvent::KeyPress, key, Qt::NoModifier, result);
        replay(receiver, &replacement);
    }
    event->accept();
    return true;
}

bool TWinControl::handleInputMethod(QWidget* receiver, QInputMethodEvent* event)
{
    // An input method commits what dead keys, compose sequences and input
    // methods' candidate lists type; each character is offered to the
    // handler as a typed one is.
    const QString typed = event->commitString();
    if (typed.isEmpty())
        return false;
    QString result;
    const auto wipe = qScopeGuard([&] { Platform::WipeText(result); });
    if (!offerCharacters(typed, result)) {
        event->accept();
        return true;
    }
    if (result == typed)
        return false;
    QInputMethodEvent replacement(event->preeditString(), event->attributes());
    replacement.setCommitString(result, event->replacementStart(), event->replacementLength());
    replay(receiver, &replacement);
    event->accept();
    return true;
}

bool TWinControl::beforeEvent(QWidget* receiver, QEvent* event)
{
    if (receiver == inputWidget() && !m_replayingKey) {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
            TWinControl* container = topLevelContainer();
            if (container && !(enter && wantsReturns()) && container->dialogKey(this, key))
                return true;
            return handleKeyPress(receiver, key);
        }
        if (event->type() == QEvent::InputMethod)
            return handleInputMethod(receiver, static_cast<QInputMethodEvent*>(event));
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
