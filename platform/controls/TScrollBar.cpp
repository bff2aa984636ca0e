#include "controls/TScrollBar.h"

#include "controls/TWidget.h"
#include "core/Exception.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {

// Qt repeats a held scroll bar's action every 50 ms; a repeat that resumes
// waits as long before its next move.
constexpr int RepeatInterval = 50;
constexpr int FocusFrameWidth = 2;

} // namespace

// The bar's widget: Qt's scroll bar, with a wheel that moves by SmallChange
// steps whatever the page, and a focus frame, which Qt's styles leave out.
class TScrollBar::Bar : public TWidget<QScrollBar> {
public:
    using QScrollBar::repeatAction;
    using QScrollBar::setRepeatAction;
    using TWidget::TWidget;

    // The part of the bar at `point`.
    QStyle::SubControl partAt(QPoint point) const;
    // The position that puts the middle of the thumb at `point`.
    int positionAt(QPoint point) const;

protected:
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QStyleOptionSlider styleOption() const;

    // Wheel turns not yet worth a whole step, in steps times 120 (Qt's
    // units of one notch).
    qint64 m_wheelRest = 0;
};

QStyleOptionSlider TScrollBar::Bar::styleOption() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    return option;
}

QStyle::SubControl TScrollBar::Bar::partAt(QPoint point) const
{
    const QStyleOptionSlider option = styleOption();
    return style()->hitTestComplexControl(QStyle::CC_ScrollBar, &option, point, this);
}

int TScrollBar::Bar::positionAt(QPoint point) const
{
    const QStyleOptionSlider option = styleOption();
    const QRect groove = style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarGroove, this);
    const QRect thumb = style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
    const bool horizontal = orientation() == Qt::Horizontal;
    const int length = horizontal ? thumb.width() : thumb.height();
    const int start = horizontal ? groove.left() : groove.top();
    const int span = (horizontal ? groove.width() : groove.height()) - length;
    const int at = (horizontal ? point.x() : point.y()) - length / 2 - start;
    // A horizontal bar laid out from right to left has its minimum at the
    // right.
    const bool upsideDown = option.upsideDown != (horizontal && isRightToLeft());
    return QStyle::sliderValueFromPosition(minimum(), maximum(), at, std::max(span, 0), upsideDown);
}

void TScrollBar::Bar::wheelEvent(QWheelEvent* event)
{
    // The wheel moves the bar along whichever axis it turns most, turned
    // away from the user or to the left towards the minimum. Qt's own
    // wheel handling moves a bar by at most its page, which is 0 without
    // a PageSize; modifiers change nothing here.
    event->ignore();
    const QPoint turn = event->angleDelta();
    const int delta = std::abs(turn.x()) > std::abs(turn.y()) ? turn.x() : turn.y();
    if (delta == 0)
        return;
    if ((delta > 0) != (m_wheelRest > 0))
        m_wheelRest = 0;
    // Far more than any range holds, and far from overflowing.
    constexpr double Limit = 1e15;
    const double turned = double(delta) * QApplication::wheelScrollLines() * singleStep();
    m_wheelRest += qint64(std::clamp(turned, -Limit, Limit));
    const qint64 steps = m_wheelRest / 120;
    m_wheelRest -= steps * 120;
    const int target = int(std::clamp<qint64>(qint64(value()) - steps, minimum(), maximum()));
    const bool canMove = delta > 0 ? value() > minimum() : value() < maximum();
    if (!canMove) {
        m_wheelRest = 0;
        return;
    }
    event->accept();
    setValue(target);
}

void TScrollBar::Bar::paintEvent(QPaintEvent* event)
{
    QScrollBar::paintEvent(event);
    if (!hasFocus())
        return;
    // The keyboard moves the focused bar. It is framed two pixels wide in
    // the highlight colour, which stands out from the bar in either look,
    // whether the focus came by key or by click.
    QPainter painter(this);
    painter.setPen(QPen(palette().color(QPalette::Highlight), FocusFrameWidth));
    painter.setBrush(Qt::NoBrush);
    const qreal inset = FocusFrameWidth / 2.0;
    painter.drawRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset));
}

TScrollBar::TScrollBar(TComponent* AOwner)
    : TWinControl(AOwner, new Bar(Qt::Horizontal))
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

TScrollBar::Bar* TScrollBar::bar() const
{
    return static_cast<Bar*>(widget());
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
    Bar* b = bar();
    const bool up = action == QAbstractSlider::SliderPageStepAdd;
    const qint64 step = up ? m_largeChange : -qint64(m_largeChange);
    int target = int(std::clamp<qint64>(b->value() + step, b->minimum(), b->maximum()));
    // A trough held down repeats the move until the thumb reaches the
    // pointer, and no move takes the thumb past it. Qt would stop the
    // repeat there only with a page step, which a PageSize of 0 is not.
    const QStyle::SubControl towards = up ? QStyle::SC_ScrollBarAddPage : QStyle::SC_ScrollBarSubPage;
    if (m_heldTrough == int(towards) && b->repeatAction() == action) {
        const int underPointer = b->positionAt(m_pointer);
        target = up ? std::min(target, underPointer) : std::max(target, underPointer);
        if (b->partAt(m_pointer) != towards || (up ? target <= b->value() : target >= b->value())) {
            b->setRepeatAction(QAbstractSlider::SliderNoAction);
            target = b->value();
        }
    }
    b->setSliderPosition(target);
}

void TScrollBar::followPointer(QEvent* event)
{
    Bar* b = bar();
    const auto* mouse = static_cast<QMouseEvent*>(event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (mouse->button() != Qt::LeftButton)
            return;
        m_pointer = mouse->position().toPoint();
        m_heldTrough = b->partAt(m_pointer);
        if (m_heldTrough != QStyle::SC_ScrollBarAddPage && m_heldTrough != QStyle::SC_ScrollBarSubPage)
            m_heldTrough = QStyle::SC_None;
        break;
    case QEvent::MouseMove:
        if (m_heldTrough == QStyle::SC_None || !(mouse->buttons() & Qt::LeftButton))
            return;
        m_pointer = mouse->position().toPoint();
        break;
    case QEvent::MouseButtonRelease:
        if (!(mouse->buttons() & Qt::LeftButton))
            m_heldTrough = QStyle::SC_None;
        break;
    default: break;
    }
}

bool TScrollBar::beforeEvent(QWidget* receiver, QEvent* event)
{
    if (receiver == widget()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease: followPointer(event); break;
        case QEvent::KeyPress:
            // Up and Left step towards Min, Down and Right towards Max,
            // whichever way the bar lies and whatever modifier is held;
            // Qt's own mapping reverses Left and Right.
            switch (static_cast<QKeyEvent*>(event)->key()) {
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
            break;
        default: break;
        }
    }
    return TWinControl::beforeEvent(receiver, event);
}

void TScrollBar::afterEvent(QWidget* receiver, QEvent* event)
{
    TWinControl::afterEvent(receiver, event);
    // Qt resumes a held trough's repeat when the pointer comes back into the
    // trough from the thumb; a pointer that leaps past the thumb, where the
    // repeat stopped, is in the trough again as well.
    if (receiver != widget() || event->type() != QEvent::MouseMove || m_heldTrough == QStyle::SC_None)
        return;
    Bar* b = bar();
    if (b->repeatAction() != QAbstractSlider::SliderNoAction || int(b->partAt(m_pointer)) != m_heldTrough)
        return;
    const auto action = m_heldTrough == QStyle::SC_ScrollBarAddPage ? QAbstractSlider::SliderPageStepAdd
                                                                    : QAbstractSlider::SliderPageStepSub;
    b->setRepeatAction(action, RepeatInterval, RepeatInterval);
    b->triggerAction(action);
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
