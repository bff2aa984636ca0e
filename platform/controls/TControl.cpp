#include "controls/TControl.h"

#include "controls/TWidget.h"
#include "controls/TWinControl.h"
#include "core/Exception.h"
#include "graphics/Colors.h"

#include <QAbstractScrollArea>
#include <QMouseEvent>
#include <QWidget>

#include <string_view>

using namespace Qt::StringLiterals;

TControl::TControl(TComponent* AOwner, QWidget* widget)
    : TComponent(AOwner)
    , m_widget(widget)
    , m_font(new TFont(this))
{
    // A widget that does not pass its events through its control would
    // leave every handler of the control silently unheard.
    auto* base = dynamic_cast<TWidgetBase*>(widget);
    if (!base) {
        const QString kind = widget ? QString::fromLatin1(widget->metaObject()->className()) : u"no widget"_s;
        delete widget;
        throw EInvalidOperation(u"A control needs a widget that routes its events to it, not %1"_s.arg(kind));
    }
    base->setControl(this);
    // A click belongs to the control it lands on; Qt would otherwise pass
    // one the widget leaves unused on to the parent control.
    m_widget->setAttribute(Qt::WA_NoMousePropagation);
    if (auto* area = qobject_cast<QAbstractScrollArea*>(widget))
        area->viewport()->setAttribute(Qt::WA_NoMousePropagation);
    m_widget->hide();
    m_bounds = QRect(0, 0, m_widget->width(), m_widget->height());
    connect(m_font, &TFont::changed, this, [this] {
        if (!m_inheriting)
            m_parentFont = false;
        applyFont();
        if (auto* self = qobject_cast<TWinControl*>(this))
            self->propagateToChildren();
    });
    // A control made while its owner is read is one the reader makes: it
    // takes its font once loaded, as its text is laid out and measured in
    // the font it is given.
    if (AOwner && AOwner->Loading())
        m_fontPending = true;
    else
        applyFont();
}

TControl::~TControl()
{
    if (m_parent)
        m_parent->removeControl(this);
    if (!m_widget)
        return;
    // The widget, and every part of it such as a combo box's field and
    // list, lets go of this control at once: none of their events, signals
    // or filtered events may reach it from here on.
    QList<QObject*> parts = m_widget->findChildren<QObject*>();
    parts.prepend(m_widget);
    for (QObject* part : std::as_const(parts)) {
        if (auto* base = dynamic_cast<TWidgetBase*>(part); base && base->control() == this)
            base->setControl(nullptr);
        part->disconnect(this);
        part->removeEventFilter(this);
    }
    // A handler that frees its control runs inside one of the widget's own
    // events or signals, which Qt finishes after the handler returns; the
    // widget goes once that is done.
    if (Platform::HandlerRunning()) {
        m_widget->hide();
        m_widget->deleteLater();
    } else {
        delete m_widget;
    }
}

void TControl::SetParent(TWinControl* parent)
{
    if (parent == m_parent)
        return;
    for (TWinControl* p = parent; p; p = p->Parent()) {
        if (p == this)
            throw EInvalidOperation(QStringLiteral("A control cannot be its own parent"));
    }
    if (m_parent)
        m_parent->removeControl(this);
    m_parent = parent;
    m_widget->setParent(parent ? parent->clientWidget() : nullptr);
    if (parent)
        parent->insertControl(this);
    inheritFromParent();
    applyBounds();
    applyVisibility();
    // By now the control is complete, and accessibleName() is its class's.
    updateAccessibleName();
}

TWinControl* TControl::topLevelContainer() const
{
    const TControl* control = this;
    while (control->m_parent)
        control = control->m_parent;
    auto* top = qobject_cast<TWinControl*>(const_cast<TControl*>(control));
    return top && top->isTopLevelContainer() ? top : nullptr;
}

void TControl::SetBounds(int left, int top, int width, int height)
{
    using Platform::CoordinateRange, Platform::SizeRange;
    const QRect bounds(
        CoordinateRange.clamp(left), CoordinateRange.clamp(top), SizeRange.clamp(width), SizeRange.clamp(height));
    if (bounds == m_bounds)
        return;
    m_bounds = bounds;
    applyBounds();
    if (m_parent)
        m_parent->childrenChanged();
}

std::optional<Platform::IntRange> TControl::propertyRange(const char* name) const
{
    const std::string_view property(name);
    if (property == "Left" || property == "Top")
        return Platform::CoordinateRange;
    if (property == "Width" || property == "Height")
        return Platform::SizeRange;
    return TComponent::propertyRange(name);
}

void TControl::applyBounds()
{
    m_widget->setGeometry(m_bounds);
}

void TControl::SetEnabled(bool value)
{
    m_enabled = value;
    m_widget->setEnabled(value);
}

void TControl::SetVisible(bool value)
{
    const bool changed = value != m_visible;
    m_visible = value;
    // While a form is read, nothing shows before the whole form exists.
    if (!Loading())
        applyVisibility();
    if (changed && m_parent)
        m_parent->childrenChanged();
}

void TControl::Loaded()
{
    TComponent::Loaded();
    if (m_fontPending)
        applyFont();
    applyVisibility();
}

void TControl::applyVisibility()
{
    m_widget->setVisible(m_visible && m_parent);
}

void TControl::SetColor(TColor value)
{
    m_color = value;
    if (!m_inheriting)
        m_parentColor = false;
    applyColor();
    if (auto* self = qobject_cast<TWinControl*>(this))
        self->propagateToChildren();
}

void TControl::SetParentColor(bool value)
{
    m_parentColor = value;
    if (value)
        inheritFromParent();
}

void TControl::SetParentFont(bool value)
{
    m_parentFont = value;
    if (value)
        inheritFromParent();
}

void TControl::initColor(TColor color, bool parentColor)
{
    m_color = color;
    m_parentColor = parentColor;
    applyColor();
}

void TControl::inheritFromParent()
{
    if (!m_parent)
        return;
    m_inheriting = true;
    if (m_parentFont)
        m_font->Assign(*m_parent->Font());
    if (m_parentColor && m_color != m_parent->Color())
        SetColor(m_parent->Color());
    m_inheriting = false;
}

void TControl::applyFont()
{
    // While a description is read, a control in a parent takes its font
    // once loaded, rather than the parent's first and its own then, each
    // setting of which Qt would pass on to every widget inside.
    if (Loading() && m_parent) {
        m_fontPending = true;
        return;
    }
    applyFontNow();
}

void TControl::applyFontNow()
{
    m_fontPending = false;
    setWidgetFont(drawsText() && m_widget->testAttribute(Qt::WA_WState_Polished));
    QPalette palette = m_widget->palette();
    const QColor color = ColorToQColor(m_font->Color());
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Active, role, color), palette.setColor(QPalette::Inactive, role, color);
    m_widget->setPalette(palette);
}

// A widget that is not yet polished for showing, or that draws no text, may
// go without its faces to fall back to until its text is measured: a window
// that shows no text then never sets up the font configuration.
void TControl::setWidgetFont(bool complete) const
{
    if (complete) {
        m_widget->setFont(m_font->ToQFont());
        m_fontComplete = true;
    } else {
        m_widget->setFont(m_font->toQFontWithoutLookup(&m_fontComplete));
    }
}

QFont TControl::textFont() const
{
    if (m_fontPending)
        const_cast<TControl*>(this)->applyFontNow();
    if (!m_fontComplete)
        setWidgetFont(true);
    return m_widget->font();
}

void TControl::applyColor()
{
    QPalette palette = m_widget->palette();
    palette.setColor(colorRole(), ColorToQColor(m_color));
    m_widget->setPalette(palette);
}

QString TControl::accessibleName() const
{
    if (!m_accessibleLabel.isEmpty())
        return m_accessibleLabel;
    return m_accessibleCaptionBelow.isEmpty() ? m_accessibleDescription : m_accessibleCaptionBelow;
}

void TControl::setAccessibleLabel(const QString& text)
{
    m_accessibleLabel = text;
    updateAccessibleName();
}

void TControl::setAccessibleCaptionBelow(const QString& text)
{
    if (text == m_accessibleCaptionBelow)
        return;
    m_accessibleCaptionBelow = text;
    updateAccessibleName();
}

void TControl::setAccessibleDescription(const QString& text)
{
    m_accessibleDescription = text;
    updateAccessibleName();
}

void TControl::updateAccessibleName()
{
    const QString name = accessibleName();
    if (m_widget->accessibleName() != name)
        m_widget->setAccessibleName(name);
}

void TControl::DblClick()
{
    m_onDblClick(this);
}

bool TControl::beforeEvent(QWidget* receiver, QEvent* event)
{
    // A font still to come once loaded is given complete then.
    if (event->type() == QEvent::Polish && receiver == m_widget && !m_fontComplete && !m_fontPending && drawsText())
        setWidgetFont(true);
    // Put in its parent while read, the widget takes the parent's font until
    // its own replaces it once loaded: it lays out no text in that one.
    if (event->type() == QEvent::FontChange && receiver == m_widget && m_fontPending && Loading())
        return true;
    // Qt drops a disabled widget's mouse input only after this point.
    if (event->type() == QEvent::MouseButtonDblClick && receiver->isEnabled()
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        DblClick();
    return false;
}

void TControl::afterEvent(QWidget* receiver, QEvent* event)
{
    // A control stays where it was placed: when its parent scrolls its
    // contents, Qt moves the child widgets along, and they move back.
    if (event->type() == QEvent::Move && receiver == m_widget && !m_widget->isWindow()
        && m_widget->pos() != m_bounds.topLeft())
        applyBounds();
}
