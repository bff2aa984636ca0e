#pragma once

#include "controls/TControl.h"

#include <QList>

class QInputMethodEvent;
class QKeyEvent;

// A control that can hold other controls, take the keyboard focus and
// receive typed characters. Its children sit in its client widget and are
// clipped by it; the ones that can be focused form its tab order.
//
// Every character typed into the control, by a key or through an input
// method, is offered to OnKeyPress before the control takes it, and the
// control takes exactly what the handler leaves. Keys held with Alt, and
// keys held with Ctrl that would type a printable character, are commands
// and type nothing (Ctrl+Alt excepted, which some keyboards type characters
// with); Ctrl with a letter types the control character the control takes
// as its command. Tab and Shift+Tab move the focus on in the form's tab
// order, as Ctrl+Tab and Ctrl+Shift+Tab do even out of a control that takes
// Tab as a character.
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
    // Gives the focus to the control after `current` (before it, going
    // back) among this control's descendants in tab order, coming round at
    // the end; with `checkTabStop`, controls whose TabStop is off are passed
    // over. Disabled and hidden controls always are.
    void SelectNext(TWinControl* current, bool goForward, bool checkTabStop);

    TKeyPressEvent OnKeyPress() const { return m_onKeyPress; }
    void SetOnKeyPress(const TKeyPressEvent& value) { m_onKeyPress = value; }

    // The widget that child controls are placed in; their Left and Top are
    // relative to it.
    virtual QWidget* clientWidget() const { return widget(); }
    // The widget that the control's typed keys arrive at. A composite
    // control returns its editable part, whose keys then take the same path
    // as a simple control's.
    virtual QWidget* inputWidget() const { return widget(); }

    void Loaded() override;

    // Where this control's caret stands, in its client coordinates; false
    // for a control that shows no caret.
    virtual bool caretPosition(QPoint& position) const;

    // This control's focusable descendants in tab order, depth first.
    QList<TWinControl*> tabOrderedDescendants() const;

    // The keys a top-level container offers its controls before the
    // focused one sees them.
    enum class DialogKey { Enter, Escape };
    // Takes `key` as a dialog key, offered by the top-level container: Enter
    // first to the control that has the focus (`focused`), then each key to
    // every control in tab order until one takes it. True when this control
    // took it; by default no control does.
    virtual bool takeDialogKey(DialogKey /*key*/, bool /*focused*/) { return false; }

    // The hooks that a top-level container (a form) answers for the
    // controls on it, which find it through topLevelContainer(). By
    // default they do nothing.

    // Offered every key pressed in `focused`, a control on this container,
    // before that control sees it, except Enter in a control that takes it
    // as a character (wantsReturns()); true when the container took the key.
    virtual bool dialogKey(TWinControl* /*focused*/, QKeyEvent* /*event*/) { return false; }
    // Hands Qt the tab order of every control on this container, when that
    // order has changed.
    virtual void updateFocusChain() {}
    // Takes the modal result of a control on this container that was
    // pressed, such as a button's.
    virtual void takeModalResult(int /*value*/) {}

    bool beforeEvent(QWidget* receiver, QEvent* event) override;
    void afterEvent(QWidget* receiver, QEvent* event) override;

protected:
    TWinControl(TComponent* AOwner, QWidget* widget);

    // Called for each typed character before the control takes it; `key`
    // may be changed, or set to 0 to drop the character.
    virtual void KeyPress(QChar& key);
    // Takes a typed character that KeyPress left, for a control that types
    // it itself rather than its widget; false leaves it to the widget. Like
    // a handler, it may free the control.
    virtual bool takeCharacter(QChar /*key*/) { return false; }
    // Whether a typed Tab is a character for this control rather than a
    // move to the next control.
    virtual bool wantsTabs() const { return false; }
    // Whether a typed Enter is a character (a line break) for this control
    // rather than a dialog key for its top-level container.
    virtual bool wantsReturns() const { return false; }
    // Whether the control takes keyboard input of its own, and so the focus
    // when clicked.
    virtual bool takesInput() const { return m_takesInput; }

    // The set-up of a control that a user types or chooses in: the window
    // colour, a place in the tab order, a sunken frame where the widget is
    // a frame, and the focus when clicked.
    void initInputControl();

    void tabOrderChanged();

    // Whether this control is a top-level container that answers the hooks
    // above for the controls on it; a form is.
    virtual bool isTopLevelContainer() const { return false; }

    // Called when a child control is placed here or taken away, or moves,
    // resizes, shows or hides.
    virtual void controlsChanged() {}

private:
    void insertControl(TControl* control);
    void removeControl(TControl* control);
    // A child was placed here or taken away, moved, resized, shown or
    // hidden: the labels under the children may name others now.
    void childrenChanged();
    void propagateToChildren();
    void moveInTabList(int index);
    void settleTabOrder();
    bool handleKeyPress(QWidget* receiver, QKeyEvent* event);
    bool handleInputMethod(QWidget* receiver, QInputMethodEvent* event);
    bool offerCharacters(const QString& typed, QString& result);
    bool replay(QWidget* receiver, QEvent* event);

    QList<TControl*> m_controls;
    QList<TWinControl*> m_tabList;
    int m_pendingTabOrder = -1;
    bool m_tabStop = false;
    bool m_takesInput = false;
    bool m_replayingKey = false;
    bool m_destroying = false;
    TKeyPressEvent m_onKeyPress;

    friend class TControl;
};
