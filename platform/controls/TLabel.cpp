#include "controls/TLabel.h"

#include "graphics/Colors.h"

#include <QFontMetrics>
#include <QHash>
#include <QPainter>

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// The caption as read aloud: access-key marks removed, "&&" as one "&".
QString withoutAccessKeys(const QString& caption)
{
    QString text;
    text.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption.at(i) == u'&' && i + 1 < caption.size())
            ++i;
        text.append(caption.at(i));
    }
    return text;
}

// Whether `control` is one a user can focus, and so one that a label can
// name.
bool takesFocus(const TControl* control)
{
    return qobject_cast<const TWinControl*>(control) && control->widget()->focusPolicy() != Qt::NoFocus;
}

} // namespace

TLabel::TLabel(TComponent* AOwner)
    : TGraphicControl(AOwner)
{
    connect(Font(), &TFont::changed, this, &TLabel::adjustBounds);
    SetBounds(0, 0, 65, 17);
    // A label made while its owner is read is one the reader makes, and it
    // is sized once loaded, from its caption and font: measuring it here too
    // would lay its text out for nothing.
    if (!AOwner || !AOwner->Loading())
        adjustBounds();
}

TLabel::~TLabel()
{
    if (m_focusControl)
        m_focusControl->setAccessibleLabel(QString());
}

void TLabel::SetAlignment(TAlignment value)
{
    m_alignment = value;
    Invalidate();
}

void TLabel::SetAutoSize(bool value)
{
    m_autoSize = value;
    adjustBounds();
}

void TLabel::SetCaption(const QString& value)
{
    if (value == m_caption)
        return;
    m_caption = value;
    updateAccessibleName();
    nameFocusControl();
    adjustBounds();
    nameControlAbove();
    Invalidate();
}

void TLabel::SetFocusControl(TWinControl* value)
{
    if (value == m_focusControl)
        return;
    if (m_focusControl)
        m_focusControl->setAccessibleLabel(QString());
    m_focusControl = value;
    nameFocusControl();
    nameControlAbove();
}

void TLabel::SetTransparent(bool value)
{
    m_transparent = value;
    Invalidate();
}

void TLabel::SetWordWrap(bool value)
{
    m_wordWrap = value;
    adjustBounds();
    Invalidate();
}

void TLabel::Loaded()
{
    TGraphicControl::Loaded();
    adjustBounds();
    nameFocusControl();
    nameControlAbove();
}

int TLabel::textFlags() const
{
    int flags = Qt::AlignTop | Qt::TextShowMnemonic | Qt::TextExpandTabs;
    switch (m_alignment) {
    case taLeftJustify: flags |= Qt::AlignLeft; break;
    case taRightJustify: flags |= Qt::AlignRight; break;
    case taCenter: flags |= Qt::AlignHCenter; break;
    }
    if (m_wordWrap)
        flags |= Qt::TextWordWrap;
    return flags;
}

// An empty caption still measures one line high.
QString TLabel::measuredText() const
{
    return m_caption.isEmpty() || m_caption == u"&"_s ? m_caption + u' ' : m_caption;
}

void TLabel::adjustBounds()
{
    if (!m_autoSize || Loading())
        return;
    const QFontMetrics metrics(textFont());
    const int wrapWidth = m_wordWrap ? std::max(Width(), 1) : std::numeric_limits<short>::max();
    const QRect extent = metrics.boundingRect(QRect(0, 0, wrapWidth, std::numeric_limits<short>::max()),
        textFlags() & ~(Qt::AlignRight | Qt::AlignHCenter), measuredText());
    const int width = m_wordWrap ? Width() : extent.width();
    // A right-justified label keeps its right edge where it was placed.
    const int left = m_alignment == taRightJustify && !m_wordWrap ? Left() + Width() - width : Left();
    SetBounds(left, Top(), width, extent.height());
}

void TLabel::Paint(QPainter& painter)
{
    const QRect area(0, 0, Width(), Height());
    if (!m_transparent)
        painter.fillRect(area, ColorToQColor(Color()));
    painter.setFont(textFont());
    const int flags = textFlags();
    if (widget()->isEnabled()) {
        painter.setPen(ColorToQColor(Font()->Color()));
        painter.drawText(area, flags, m_caption);
        return;
    }
    // Greyed as engraved text: a light copy one pixel down and right, the
    // shadow colour on top.
    painter.setPen(ColorToQColor(clBtnHighlight));
    painter.drawText(area.translated(1, 1), flags, m_caption);
    painter.setPen(ColorToQColor(clBtnShadow));
    painter.drawText(area, flags, m_caption);
}

QString TLabel::accessibleName() const
{
    return withoutAccessKeys(m_caption);
}

// The one place where a label names the control it describes.
void TLabel::nameFocusControl()
{
    if (m_focusControl && !Loading())
        m_focusControl->setAccessibleLabel(accessibleName());
}

void TLabel::nameControlAbove()
{
    if (Parent())
        nameControlsAbove(Parent());
}

TWinControl* TLabel::controlAbove(qint64& gap) const
{
    if (m_focusControl || !Visible() || accessibleName().isEmpty())
        return nullptr;
    // Edges are counted in 64 bits: a form may place controls anywhere.
    const QRect label = widget()->geometry();
    const qint64 labelTop = label.top();
    const qint64 labelBottom = labelTop + label.height();
    const TControl* nearest = nullptr;
    qint64 gapAbove = std::numeric_limits<qint64>::max();
    qint64 gapBelow = std::numeric_limits<qint64>::max();
    qint64 widestOverlap = 0;
    for (int i = 0; i < Parent()->ControlCount(); ++i) {
        const TControl* sibling = Parent()->Controls(i);
        const QRect other = sibling->widget()->geometry();
        if (sibling == this || !sibling->Visible() || other.isEmpty())
            continue;
        const qint64 overlap = std::min(qint64(label.left()) + label.width(), qint64(other.left()) + other.width())
            - std::max(label.left(), other.left());
        if (overlap <= 0)
            continue;
        const qint64 otherTop = other.top();
        const qint64 otherBottom = otherTop + other.height();
        if (otherBottom <= labelTop) {
            const qint64 distance = labelTop - otherBottom;
            if (distance < gapAbove || (distance == gapAbove && overlap > widestOverlap)) {
                nearest = sibling;
                gapAbove = distance;
                widestOverlap = overlap;
            }
        } else if (otherTop >= labelBottom && takesFocus(sibling)) {
            gapBelow = std::min(gapBelow, otherTop - labelBottom);
        }
    }
    // A label as near to a control below it is more likely that one's.
    if (!nearest || !takesFocus(nearest) || gapAbove > 2 * qint64(label.height()) || gapBelow <= gapAbove)
        return nullptr;
    gap = gapAbove;
    return qobject_cast<TWinControl*>(const_cast<TControl*>(nearest));
}

void TLabel::nameControlsAbove(TWinControl* parent)
{
    if (parent->Loading())
        return;
    // Where two labels lie under one control, the nearer names it.
    QHash<TControl*, std::pair<qint64, const TLabel*>> captions;
    for (int i = 0; i < parent->ControlCount(); ++i) {
        const auto* label = qobject_cast<const TLabel*>(parent->Controls(i));
        qint64 gap = 0;
        TWinControl* above = label ? label->controlAbove(gap) : nullptr;
        if (!above)
            continue;
        const auto found = captions.constFind(above);
        if (found == captions.cend() || gap < found->first)
            captions.insert(above, {gap, label});
    }
    for (int i = 0; i < parent->ControlCount(); ++i) {
        TControl* child = parent->Controls(i);
        if (!qobject_cast<TWinControl*>(child))
            continue;
        const auto found = captions.constFind(child);
        child->setAccessibleCaptionBelow(found == captions.cend() ? QString() : found->second->accessibleName());
    }
}
