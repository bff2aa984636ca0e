#pragma once

#include "controls/TWinControl.h"

class QPushButton;

// A push button. Pressing it (a click, Space while it has the focus, or
// Enter and Esc as its form hands them on) sets the form's ModalResult to
// the button's and then calls OnClick. The Default button is drawn as the
// default while no other button has the focus; a focused button is drawn
// as the default itself, as Enter would press it.
class TButton : public TWinControl {
    Q_OBJECT
    Q_PROPERTY(bool Cancel READ Cancel WRITE SetCancel)
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(bool Default READ Default WRITE SetDefault)
    Q_PROPERTY(int ModalResult READ ModalResult WRITE SetModalResult)
    Q_PROPERTY(TNotifyEvent OnClick READ OnClick WRITE SetOnClick)
public:
    Q_INVOKABLE explicit TButton(TComponent* AOwner);

    bool Cancel() const { return m_cancel; }
    void SetCancel(bool value) { m_cancel = value; }
    QString Caption() const;
    void SetCaption(const QString& value);
    bool Default() const { return m_default; }
    void SetDefault(bool value);
    int ModalResult() const { return m_modalResult; }
    void SetModalResult(int value) { m_modalResult = value; }

    TNotifyEvent OnClick() const { return m_onClick; }
    void SetOnClick(const TNotifyEvent& value) { m_onClick = value; }

    // Presses the button as the user would: nothing happens while it is
    // disabled or hidden.
    void press();

    bool takeDialogKey(DialogKey key, bool focused) override;
    void afterEvent(QWidget* receiver, QEvent* event) override;

protected:
    virtual void Click();
    bool takesInput() const override { return true; }
    QPalette::ColorRole colorRole() const override { return QPalette::Button; }
    QString accessibleName() const override;

private:
    QPushButton* button() const;
    // Marks which button of the form Enter would press.
    void updateDefaultLook();
    void showAsDefault(bool value);

    bool m_cancel = false;
    bool m_default = false;
    int m_modalResult = 0;
    TNotifyEvent m_onClick;
};
