#pragma once

#include "core/TComponent.h"
#include "core/TEvent.h"
#include "core/Types.h"
#include "graphics/TFont.h"

#include <QAccessible>
#include <QPalette>
#include <QPointer>
#include <QRect>
#include <QWidget>

class QEvent;
class TWinControl;

// A visible component shown by one Qt widget. What every control shares
// lives here: position and size in its parent's client coordinates,
// visibility, enabling, font and colour with their inheritance from the
// parent, the name assistive technology announces, and double-click
// notifications.
//
// The parent is the control the widget is drawn inside and clipped by; it
// is independent of the owner that frees the control. A control without a
// parent is never shown.
//
// A handler may free the control whose event it handles; nothing reaches
// the control after that, and its widget goes once Qt is done with the
// event.
class TControl : public TComponent {
    Q_OBJECT
    Q_PROPERTY(int Left READ Left WRITE SetLeft)
    Q_PROPERTY(int Top READ Top WRITE SetTop)
    Q_PROPERTY(int Width READ Width WRITE SetWidth)
    Q_PROPERTY(int Height READ Height WRITE SetHeight)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(Platform::TColor Color READ Color WRITE SetColor)
    Q_PROPERTY(bool ParentColor READ ParentColor WRITE SetParentColor)
    Q_PROPERTY(TFont* Font READ Font)
    Q_PROPERTY(bool ParentFont READ ParentFont WRITE SetParentFont)
    Q_PROPERTY(TNotifyEvent OnDblClick READ OnDblClick WRITE SetOnDblClick)
public:
    ~TControl() override;

    TWinControl* Parent() const { return m_parent; }
    virtual void SetParent(TWinControl* parent);

    int Left() const { return m_bounds.x(); }
    void SetLeft(int value) { SetBounds(value, Top(), Width(), Height()); }
    int Top() const { return m_bounds.y(); }
    void SetTop(int value) { SetBounds(Left(), value, Width(), Height()); }
    int Width() const { return m_bounds.width(); }
    void SetWidth(int value) { SetBounds(Left(), Top(), value, Height()); }
    int Height() const { return m_bounds.height(); }
    void SetHeight(int value) { SetBounds(Left(), Top(), Width(), value); }
    // Each value is held to what a window can have: Left and Top to
    // Platform::CoordinateRange, Width and Height to Platform::SizeRange.
    void SetBounds(int left, int top, int width, int height);

    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool value);
    bool Visible() const { return m_visible; }
    virtual void SetVisible(bool value);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }

    TColor Color() const { return m_color; }
    void SetColor(TColor value);
    bool ParentColor() const { return m_parentColor; }
    void SetParentColor(bool value);
    TFont* Font() const { return m_font; }
    bool ParentFont() const { return m_parentFont; }
    void SetParentFont(bool value);

    TNotifyEvent OnDblClick() const { return m_onDblClick; }
    void SetOnDblClick(const TNotifyEvent& value) { m_onDblClick = value; }

    void Loaded() override;
    std::optional<Platform::IntRange> propertyRange(const char* name) const override;

    // The Qt widget that shows this control.
    QWidget* widget() const { return m_widget; }
    // The top-level container (the form) this control lies on, at the top
    // of its parent chain, or null while that chain ends in no such
    // container. The control reaches it only through the hooks TWinControl
    // declares for it.
    TWinControl* topLevelContainer() const;

    // What assistive technology announces the control as: what a user sees
    // of it. By default that is the text of the label that names it (see
    // setAccessibleLabel), else the description its class gives of what it
    // is (a list, a text editor); a control that shows a caption of its own
    // returns that caption. The component name is never announced.
    virtual QString accessibleName() const;
    // Names this control by the text of the label that names it: a TLabel
    // whose FocusControl this control is calls it with its caption as shown
    // (without the accelerator mark), and with an empty text when it stops
    // naming the control.
    void setAccessibleLabel(const QString& text);
    QString accessibleLabel() const { return m_accessibleLabel; }
    // The role assistive technology knows the control's widget by where Qt
    // would describe that widget wrongly (a widget that paints itself is no
    // more than a widget to Qt); NoRole leaves the widget to Qt.
    virtual QAccessible::Role accessibleRole() const { return QAccessible::NoRole; }
    // Names this control by the caption of a label that lies directly
    // under it and names no control of its own (see TLabel); the label
    // whose FocusControl it is comes first.
    void setAccessibleCaptionBelow(const QString& text);

    // Called for every event of the control's widget (or viewport) before and
    // after Qt handles it; returning true from beforeEvent swallows it.
    virtual bool beforeEvent(QWidget* receiver, QEvent* event);
    virtual void afterEvent(QWidget* receiver, QEvent* event);

protected:
    // `widget` is the control's widget, made by the subclass; the control
    // owns it from here on and destroys it with itself.
    TControl(TComponent* AOwner, QWidget* widget);

    virtual void DblClick();

    // Moves the widget to the control's bounds; a form maps its outer size
    // to a client size here.
    virtual void applyBounds();
    // Shows or hides the widget as Visible and the parent allow.
    virtual void applyVisibility();
    // The palette role that Color paints.
    virtual QPalette::ColorRole colorRole() const { return QPalette::Window; }
    // Whether the widget draws text in the control's font. One that draws
    // none leaves the font configuration alone (see textFont()).
    virtual bool drawsText() const { return true; }
    // What a user is told the control is when no caption or label names it.
    void setAccessibleDescription(const QString& text);
    // Hands assistive technology the current accessibleName(); a class calls
    // it whenever what that name depends on changes. A control made of
    // several widgets names the part that takes the focus too.
    virtual void updateAccessibleName();

    // Sets the colour a class starts with, as its constructor wants it.
    void initColor(TColor color, bool parentColor);

    // Takes the parent's font and colour where this control inherits them.
    void inheritFromParent();

    // The widget's font, complete with the faces it falls back to, for
    // measuring text the way the widget draws it.
    QFont textFont() const;

    QRect m_bounds;

private:
    void applyFont();
    void applyFontNow();
    void setWidgetFont(bool complete) const;
    void applyColor();

    QPointer<QWidget> m_widget;
    TWinControl* m_parent = nullptr;
    TFont* m_font;
    TColor m_color = clBtnFace;
    bool m_parentColor = true;
    bool m_parentFont = true;
    bool m_inheriting = false;
    // Font settings read while loading, not yet given to the widget.
    bool m_fontPending = false;
    // Whether the widget's font has its faces to fall back to; it gets them
    // when first polished or measured (see TFont::toQFontWithoutLookup).
    mutable bool m_fontComplete = false;
    bool m_enabled = true;
    bool m_visible = true;
    QString m_accessibleLabel;
    QString m_accessibleCaptionBelow;
    QString m_accessibleDescription;
    TNotifyEvent m_onDblClick;

    friend class TWinControl;
};
