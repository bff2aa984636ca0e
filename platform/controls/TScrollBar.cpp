#include "controls/TScrollBar.h"

#include "controls/TWidget.h"
#include "core/Exception.h"

#include <QKeyEvent>
#include <QScrollBar>

using namespace Qt::StringLiterals;

TScrollBar::TScrollBar(TComponent* AOwner)
    : TWinControl(AOwner, new TWidget<QScrollBar>(Qt::Horizontal))
{
    SetTabStop(true);
    describeKind();
    QScrollBar* b = bar();
    b->setTracking(true);
    applyRange();
    b->setSingleStep(m_smallChange);
    connect(b, &QAbstractSlider::valueChanged, this, [this] {
        if (!m_applying)
            Change();
    });
    connect(b, &QAbstractSlider::actionTriggered, this, &TScrollBar::pageAction);
    SetBounds(0, 0, 121, 17);
}

QScrollBar* TScrollBar::bar() const
{
    return static_cast<QScrollBar*>(widget());
}

void TScrollBar::SetKind(TScrollBarKind value)
{
    if (value == m_kind)
        return;
    m_kind = value;
    bar()->setOrientation(value == sbVertical ? Qt::Vertical : Qt::Horizontal);
    describeKind();
    // A bar turned in code keeps its thickness; a stored one has its size
    // stored too.
    if (!Loading())
        SetBounds(Left(), Top(), Height(), Width());
}

void TScrollBar::checkRange(int min, int max, int pageSize) const
{
    if (max < min || max < pageSize || pageSize < 0)
        throw EInvalidOperation(u"Scrollbar property out of range"_s);
}

// Qt's page step is the thumb's length alone here; the trough and the page
// keys move by LargeChange in pageAction().
void TScrollBar::applyRange()
{
    QScrollBar* b = bar();
    const int last = std::max(m_min, m_max - std::max(m_pageSize - 1, 0));
    b->setPageStep(m_pageSize);
    b->setRange(m_min, last);
}

void TScrollBar::SetParams(int position, int min, int max)
{
    if (Loading()) {
        m_position = position;
        m_min = min;
        m_max = max;
        return;
    }
    checkRange(min, max, m_pageSize);
    m_min = min;
    m_max = max;
    // A new range that moves the position is a change like any other.
    applyRange();
    bar()->setValue(position);
}

void TScrollBar::SetMin(int value)
{
    SetParams(Position(), value, m_max);
}

void TScrollBar::SetMax(int value)
{
    SetParams(Position(), m_min, value);
}

void TScrollBar::SetPageSize(int value)
{
    if (!Loading()) {
        checkRange(m_min, m_max, value);
        m_pageSize = value;
        applyRange();
    } else {
        m_pageSize = value;
    }
}

int TScrollBar::Position() const
{
    return Loading() ? m_position : bar()->value();
}

void TScrollBar::SetPosition(int value)
{
    SetParams(value, m_min, m_max);
}

void TScrollBar::SetSmallChange(int value)
{
    m_smallChange = value;
    bar()->setSingleStep(value);
}

void TScrollBar::SetLargeChange(int value)
{
    m_largeChange = value;
}

void TScrollBar::Loaded()
{
    TWinControl::Loaded();
    checkRange(m_min, m_max, m_pageSize);
    // The stored position is where the bar starts, not a change.
    m_applying = true;
    applyRange();
    bar()->setValue(m_position);
    m_applying = false;
}

void TScrollBar::pageAction(int action)
{
    if (action != QAbstractSlider::SliderPageStepAdd && action != QAbstractSlider::SliderPageStepSub)
        return;
    // Qt has moved the slider by its page step and applies the slider's
    // position once this returns: the move by LargeChange replaces it.
    QScrollBar* b = bar();
    const qint64 step = action == QAbstractSlider::SliderPageStepAdd ? m_largeChange : -qint64(m_largeChange);
    b->setSliderPosition(int(std::clamp<qint64>(b->value() + step, b->minimum(), b->maximum())));
}

bool TScrollBar::beforeEvent(QWidget* receiver, QEvent* event)
{
    // Up and Left step towards Min, Down and Right towards Max, whichever
    // way the bar lies; Qt's own mapping reverses Left and Right.
    if (event->type() == QEvent::KeyPress && receiver == widget()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!(key->modifiers() & ~Qt::KeypadModifier)) {
            switch (key->key()) {
            case Qt::Key_Up:
            case Qt::Key_Left:
                bar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
                event->accept();
                return true;
            case Qt::Key_Down:
            case Qt::Key_Right:
                bar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
                event->accept();
                return true;
            default: break;
            }
        }
    }
    return TWinControl::beforeEvent(receiver, event);
}

void TScrollBar::Change()
{
    m_onChange(this);
}

// A form may hold two bars side by side; their direction tells them apart.
void TScrollBar::describeKind()
{
    setAccessibleDescription(
        m_kind == sbVertical ? u"Вертикальная полоса прокрутки"_s : u"Горизонтальная полоса прокрутки"_s);
}
