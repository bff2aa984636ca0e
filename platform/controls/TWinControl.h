#pragma once

#include "controls/TControl.h"

#include <QList>

class QKeyEvent;

// A control that can hold other controls, take the keyboard focus and
// receive typed characters. Its children sit in its client widget and are
// clipped by it; the ones that can be focused form its tab order.
//
// Destroying a TWinControl destroys its child controls first, whoever owns
// them, so that no child widget outlives the control it was drawn in.
class TWinControl : public TControl {
    Q_OBJECT
    Q_PROPERTY(int TabOrder READ TabOrder WRITE SetTabOrder)
    Q_PROPERTY(bool TabStop READ TabStop WRITE SetTabStop)
    Q_PROPERTY(TKeyPressEvent OnKeyPress READ OnKeyPress WRITE SetOnKeyPress)
public:
    ~TWinControl() override;

    int ControlCount() const { return int(m_controls.size()); }
    TControl* Controls(int index) const;

    int TabOrder() const;
    void SetTabOrder(int value);
    bool TabStop() const { return m_tabStop; }
    void SetTabStop(bool value);

    bool CanFocus() const;
    bool Focused() const;
    void SetFocus();

    TKeyPressEvent OnKeyPress() const { return m_onKeyPress; }
    void SetOnKeyPress(const TKeyPressEvent& value) { m_onKeyPress = value; }

    // The widget that child controls are placed in; their Left and Top are
    // relative to it.
    virtual QWidget* clientWidget() const { return widget(); }
    // The widget that receives the control's typed characters: its own
    // widget, or the inner field of a composite one.
    virtual QWidget* inputWidget() const { return widget(); }

    void Loaded() override;

    // Where this control's caret stands, in its client coordinates; false
    // for a control that shows no caret.
    virtual bool caretPosition(QPoint& position) const;

    // This control's focusable descendants in tab order, depth first.
    QList<TWinControl*> tabOrderedDescendants() const;

    bool beforeEvent(QWidget* receiver, QEvent* event) override;
    void afterEvent(QWidget* receiver, QEvent* event) override;

protected:
    TWinControl(TComponent* AOwner, QWidget* widget);

    // Called for each typed character before the control takes it; `key`
    // may be changed, or set to 0 to drop the character.
    virtual void KeyPress(QChar& key);
    // Whether a typed Tab is a character for this control rather than a
    // move to the next control.
    virtual bool wantsTabs() const { return false; }
    // Whether the control takes keyboard input of its own, and so the focus
    // when clicked.
    virtual bool takesInput() const { return false; }

    void tabOrderChanged();

private:
    void insertControl(TControl* control);
    void removeControl(TControl* control);
    void propagateToChildren();
    void moveInTabList(int index);
    bool handleKeyPress(QWidget* receiver, QKeyEvent* event);

    QList<TControl*> m_controls;
    QList<TWinControl*> m_tabList;
    int m_pendingTabOrder = -1;
    bool m_tabStop = false;
    bool m_replayingKey = false;
    TKeyPressEvent m_onKeyPress;

    friend class TControl;
};
