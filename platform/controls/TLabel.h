#pragma once

#include "controls/TGraphicControl.h"
#include "controls/TWinControl.h"

#include <QPointer>

// Text painted on its parent's surface. By default it sizes itself to its
// caption; with WordWrap it keeps its width and grows to the wrapped lines.
// An ampersand in the caption marks the access key, "&&" is a plain one.
// A disabled label is drawn greyed. The label names its FocusControl for
// assistive technology, so that the control it describes is announced by
// what the user reads beside it. A label with no FocusControl that lies
// directly under a control that takes the focus names that control: the
// label is the nearest thing below it, overlapping it sideways, at most two
// of the label's heights away, and nearer to it than to anything below the
// label.
class TLabel : public TGraphicControl {
    Q_OBJECT
    Q_PROPERTY(Platform::TAlignment Alignment READ Alignment WRITE SetAlignment)
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(TWinControl* FocusControl READ FocusControl WRITE SetFocusControl)
    Q_PROPERTY(bool Transparent READ Transparent WRITE SetTransparent)
    Q_PROPERTY(bool WordWrap READ WordWrap WRITE SetWordWrap)
public:
    Q_INVOKABLE explicit TLabel(TComponent* AOwner);
    ~TLabel() override;

    TAlignment Alignment() const { return m_alignment; }
    void SetAlignment(TAlignment value);
    bool AutoSize() const { return m_autoSize; }
    void SetAutoSize(bool value);
    QString Caption() const { return m_caption; }
    void SetCaption(const QString& value);
    TWinControl* FocusControl() const { return m_focusControl; }
    void SetFocusControl(TWinControl* value);
    bool Transparent() const { return m_transparent; }
    void SetTransparent(bool value);
    bool WordWrap() const { return m_wordWrap; }
    void SetWordWrap(bool value);

    void Loaded() override;

    // Names each control among `parent`'s children by the label that lies
    // directly under it, if any, and the others by no caption below.
    static void nameControlsAbove(TWinControl* parent);

protected:
    void Paint(QPainter& painter) override;
    QString accessibleName() const override;
    // A label's widget paints itself; it is announced as static text.
    QAccessible::Role accessibleRole() const override { return QAccessible::StaticText; }

private:
    int textFlags() const;
    QString measuredText() const;
    // Sizes the label to its text when AutoSize is on. Caption, font, word
    // wrap and AutoSize all decide the size, so while a description is read
    // this waits until the label is loaded.
    void adjustBounds();
    void nameFocusControl();
    void nameControlAbove();
    // The control this label lies directly under, and how far below it.
    TWinControl* controlAbove(qint64& gap) const;

    TAlignment m_alignment = taLeftJustify;
    bool m_autoSize = true;
    QString m_caption;
    QPointer<TWinControl> m_focusControl;
    bool m_transparent = false;
    bool m_wordWrap = false;
};
