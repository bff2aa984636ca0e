#pragma once

#include "controls/TMemoStrings.h"
#include "controls/TWinControl.h"

class QPlainTextEdit;

// A multi-line text editor. Its Lines are the lines as displayed: with
// word wrap on, each wrapped piece of a paragraph is a line of its own.
class TMemo : public TWinControl {
    Q_OBJECT
    Q_PROPERTY(TStrings* Lines READ Lines)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(Platform::TScrollStyle ScrollBars READ ScrollBars WRITE SetScrollBars)
    Q_PROPERTY(bool WantTabs READ WantTabs WRITE SetWantTabs)
    Q_PROPERTY(bool WordWrap READ WordWrap WRITE SetWordWrap)
public:
    Q_INVOKABLE explicit TMemo(TComponent* AOwner);

    TStrings* Lines() const { return m_lines; }
    QString Text() const;
    void SetText(const QString& value);

    bool ReadOnly() const;
    void SetReadOnly(bool value);
    TScrollStyle ScrollBars() const { return m_scrollBars; }
    void SetScrollBars(TScrollStyle value);
    bool WantTabs() const { return m_wantTabs; }
    void SetWantTabs(bool value);
    bool WordWrap() const { return m_wordWrap; }
    void SetWordWrap(bool value);

    // Column and line (from 0, as displayed) of the end of the selection,
    // which is where the caret stands.
    TPoint CaretPos() const;

    QWidget* clientWidget() const override;
    bool caretPosition(QPoint& position) const override;
    void Loaded() override;

protected:
    bool wantsTabs() const override { return m_wantTabs; }
    bool wantsReturns() const override { return true; }
    QPalette::ColorRole colorRole() const override { return QPalette::Base; }

private:
    QPlainTextEdit* edit() const;

    TMemoStrings* m_lines;
    TScrollStyle m_scrollBars = ssNone;
    bool m_wantTabs = false;
    bool m_wordWrap = true;
};
