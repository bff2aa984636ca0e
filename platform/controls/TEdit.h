#pragma once

#include "controls/TWinControl.h"

class MaskedLineEdit;

// A one-line text field. With AutoSize on, its height follows its font; off,
// it keeps the height it was given. A PasswordChar other than #0 shows every
// character as that one while Text stays the real text; the masked text
// cannot be copied or dragged out, and assistive technology learns only the
// masks (see MaskedLineEdit). OnChange follows every change of the text,
// whatever made it.
class TEdit : public TWinControl {
    Q_OBJECT
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
    Q_PROPERTY(QChar PasswordChar READ PasswordChar WRITE SetPasswordChar)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(TNotifyEvent OnChange READ OnChange WRITE SetOnChange)
public:
    Q_INVOKABLE explicit TEdit(TComponent* AOwner);

    bool AutoSize() const { return m_autoSize; }
    void SetAutoSize(bool value);
    QChar PasswordChar() const { return m_passwordChar; }
    void SetPasswordChar(QChar value);
    QString Text() const;
    void SetText(const QString& value);

    TNotifyEvent OnChange() const { return m_onChange; }
    void SetOnChange(const TNotifyEvent& value) { m_onChange = value; }

    void Loaded() override;

protected:
    virtual void Change();
    bool takesInput() const override { return true; }
    QPalette::ColorRole colorRole() const override { return QPalette::Base; }

private:
    MaskedLineEdit* edit() const;
    // The height follows the font, which a description may set after
    // AutoSize, so while it is read this waits until the edit is loaded.
    void adjustHeight();

    bool m_autoSize = true;
    QChar m_passwordChar;
    TNotifyEvent m_onChange;
};
