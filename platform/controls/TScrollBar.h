#pragma once

#include "controls/TWinControl.h"

class QScrollBar;

// A stand-alone scroll bar. Position runs from Min to Max less PageSize
// (less one), and OnChange is called on every change of Position, whatever
// moved it: the mouse, the keyboard, code, or a new range.
//
// The arrows and the arrow keys move by SmallChange, whichever modifier is
// held; a click in the trough and Page Up or Page Down by LargeChange; Home
// and End go to the ends. The trough held down repeats its move until the
// thumb reaches the pointer. A notch of the mouse wheel moves by as many
// SmallChange steps as the desktop scrolls lines per notch. The thumb's
// length shows PageSize alone: with a PageSize of 0 it has the style's
// usual length, whatever LargeChange is. A focused bar is framed.
//
// Min, Max, Position and PageSize are checked against each other; while a
// form description is read they are kept as stored and checked once the
// bar is loaded, so their order in the description does not matter.
class TScrollBar : public TWinControl {
    Q_OBJECT
    Q_PROPERTY(Platform::TScrollBarKind Kind READ Kind WRITE SetKind)
    Q_PROPERTY(int Min READ Min WRITE SetMin)
    Q_PROPERTY(int Max READ Max WRITE SetMax)
    Q_PROPERTY(int PageSize READ PageSize WRITE SetPageSize)
    Q_PROPERTY(int Position READ Position WRITE SetPosition)
    Q_PROPERTY(int SmallChange READ SmallChange WRITE SetSmallChange)
    Q_PROPERTY(int LargeChange READ LargeChange WRITE SetLargeChange)
    Q_PROPERTY(TNotifyEvent OnChange READ OnChange WRITE SetOnChange)
public:
    Q_INVOKABLE explicit TScrollBar(TComponent* AOwner);

    TScrollBarKind Kind() const { return m_kind; }
    void SetKind(TScrollBarKind value);

    int Min() const { return m_min; }
    void SetMin(int value);
    // Raises EInvalidOperation, changing nothing, when `value` is below Min
    // or below PageSize.
    int Max() const { return m_max; }
    void SetMax(int value);
    int PageSize() const { return m_pageSize; }
    void SetPageSize(int value);
    int Position() const;
    // Kept within the range.
    void SetPosition(int value);
    // Sets the three at once, checked as one change.
    void SetParams(int position, int min, int max);

    int SmallChange() const { return m_smallChange; }
    void SetSmallChange(int value);
    int LargeChange() const { return m_largeChange; }
    void SetLargeChange(int value);

    TNotifyEvent OnChange() const { return m_onChange; }
    void SetOnChange(const TNotifyEvent& value) { m_onChange = value; }

    void Loaded() override;
    bool beforeEvent(QWidget* receiver, QEvent* event) override;
    void afterEvent(QWidget* receiver, QEvent* event) override;

protected:
    virtual void Change();
    bool takesInput() const override { return true; }
    bool drawsText() const override { return false; }

private:
    class Bar;

    Bar* bar() const;
    void checkRange(int min, int max, int pageSize) const;
    void applyRange();
    void pageAction(int action);
    void followPointer(QEvent* event);
    void describeKind();

    TScrollBarKind m_kind = sbHorizontal;
    int m_min = 0;
    int m_max = 100;
    int m_pageSize = 0;
    int m_position = 0;
    int m_smallChange = 1;
    int m_largeChange = 1;
    bool m_applying = false;
    // The part of the trough a held mouse button pressed (or SC_None), and
    // where the pointer is.
    int m_heldTrough = 0;
    QPoint m_pointer;
    TNotifyEvent m_onChange;
};
