/*
 * Draws and edits a line of text as mask characters while the base class keeps the real text.
 * Three counts run through it: units of the text, where a surrogate pair takes two; masked
 * positions, one for a character; and shown positions, which add the input method's preedit at the
 * caret. place lays out the masks and fixes the scroll, and painting and hit testing rely on it.
 * Signals from the base class drive the caret, and replaced texts are held until wipeReplaced
 * handles them.
 */
#include "controls/MaskedLineEdit.h"

#include "controls/MaskedAccessible.h"
#include "core/Secrets.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleHints>
#include <QStyleOptionFrame>
#include <QTextLayout>

#include <algorithm>

namespace {

// The room Qt's line editor leaves between its contents rectangle and the
// text, across and (for text aligned to the top or bottom) down.
constexpr int HorizontalMargin = 2;
constexpr int VerticalMargin = 1;

// The application's style with the editor's mask character, which Qt uses
// for the text it reports as displayed, shown at once rather than after a
// delay.
class MaskStyle : public QProxyStyle {
public:
    // QProxyStyle takes ownership of its base style, so it gets a new one made by name; the
    // application's own style must not be handed over.
    MaskStyle(QChar mask, QObject* parent)
        : QProxyStyle(QStyleFactory::create(QApplication::style()->name()))
        , m_mask(mask)
    {
        setParent(parent);
    }

    int styleHint(
        StyleHint hint, const QStyleOption* option, const QWidget* widget, QStyleHintReturn* returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return m_mask.unicode();
        if (hint == SH_LineEdit_PasswordMaskDelay)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

private:
    QChar m_mask;
};

bool isPairAt(QStringView text, qsizetype i)
{
    return i >= 0 && i + 1 < text.size() && text.at(i).isHighSurrogate() && text.at(i + 1).isLowSurrogate();
}

} // namespace

// The result of place: the area the masks may be painted in, the top left of the line with the
// scroll taken off, and the caret as a shown position, not a pixel.
struct MaskedLineEdit::Placement {
    QRect clip;
    QPoint origin;
    int caret = 0;
};

// The base class's signals keep the masked view in step however the text changes. They fire in
// plain mode too, hence the test in each handler.
MaskedLineEdit::MaskedLineEdit()
{
    MaskedAccessible::install();
    connect(this, &QLineEdit::cursorPositionChanged, this, [this](int from, int to) {
        if (!isMasked())
            return;
        stepOverPair(from, to);
        restartCaret();
    });
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (!isMasked())
            return;
        holdText();
        restartCaret();
    });
    connect(this, &QLineEdit::selectionChanged, this, [this] {
        if (isMasked())
            update();
    });
}

// A queued wipe no longer runs once the object is gone, so what is still waiting is wiped here.
MaskedLineEdit::~MaskedLineEdit()
{
    wipeReplaced();
}

QAccessibleInterface* MaskedLineEdit::accessibleInterface()
{
    // The widget answers for itself, with or without its control, so that
    // no channel ever tells a masked text.
    return isMasked() ? new MaskedAccessible(this) : TWidget::accessibleInterface();
}

void MaskedLineEdit::setMask(QChar mask)
{
    if (mask == m_mask)
        return;
    const bool wasMasked = isMasked();
    m_mask = mask;
    // The old style is deleted only after setStyle has moved the widget off it. With no mask
    // m_style is null, which returns the widget to the application's style.
    QProxyStyle* replaced = std::exchange(m_style, isMasked() ? new MaskStyle(mask, this) : nullptr);
    setStyle(m_style);
    delete replaced;
    setEchoMode(isMasked() ? QLineEdit::Password : QLineEdit::Normal);
    if (wasMasked != isMasked())
        MaskedAccessible::forget(this);
    if (isMasked()) {
        Platform::KeepMemoryPrivate();
        // Holding the present text at once lets the first change put it on the list for wiping.
        m_held = text();
    } else {
        m_held = QString();
        wipeReplaced();
    }
    m_scroll = 0;
    restartCaret();
}

// m_held is the text as it was before this change; it moves to m_replaced and the new text takes
// its place. The wipe is queued, so it runs after the signal has returned, and the flag lets
// several changes share one call.
void MaskedLineEdit::holdText()
{
    m_replaced.append(std::exchange(m_held, text()));
    if (!m_wipeScheduled) {
        m_wipeScheduled = true;
        QMetaObject::invokeMethod(
            this, [this] { wipeReplaced(); }, Qt::QueuedConnection);
    }
}

void MaskedLineEdit::wipeReplaced()
{
    m_wipeScheduled = false;
    for (QString& text : m_replaced)
        Platform::WipeText(text);
    m_replaced.clear();
}

// A complete pair counts once and a lone half counts as one: a letter, a pair and a letter are 4
// units and 3 characters.
int MaskedLineEdit::characterCount(QStringView text)
{
    qsizetype count = text.size();
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isPairAt(text, i))
            --count;
    }
    return int(count);
}

QString MaskedLineEdit::maskedText() const
{
    return QString(maskedLength(), m_mask);
}

int MaskedLineEdit::maskedLength() const
{
    return characterCount(text());
}

// Positions outside the text are clamped. In a letter, a pair and a letter, position 3 gives 2;
// position 2, between the halves, also gives 2, since the lone half counts.
int MaskedLineEdit::maskedPosition(int position) const
{
    const QString t = text();
    return characterCount(QStringView(t).left(std::clamp<qsizetype>(position, 0, t.size())));
}

// The way back from maskedPosition, never landing inside a pair: in the same text 2 gives 3. Past
// the end it gives the text's size, below 0 it gives 0.
int MaskedLineEdit::textPosition(int maskedPosition) const
{
    const QString t = text();
    qsizetype i = 0;
    for (int n = 0; n < maskedPosition && i < t.size(); ++n)
        i += isPairAt(t, i) ? 2 : 1;
    return int(i);
}

QStyleOptionFrame MaskedLineEdit::frameOption() const
{
    QStyleOptionFrame option;
    initStyleOption(&option);
    return option;
}

// The preedit stands at the caret, so only positions beyond it are pushed along. With the caret at
// 2 and a preedit of 3, 2 stays 2 and 4 becomes 7.
int MaskedLineEdit::shownPosition(int maskedPosition) const
{
    const int caret = this->maskedPosition(cursorPosition());
    return maskedPosition <= caret ? maskedPosition : maskedPosition + m_preeditLength;
}

// Undoes shownPosition; a place inside the preedit falls back to the caret. With the caret at 2
// and a preedit of 3, 7 gives 4, and 4 gives max(2, 1) = 2.
int MaskedLineEdit::maskedFromShown(int shownPosition) const
{
    const int caret = maskedPosition(cursorPosition());
    if (shownPosition <= caret)
        return shownPosition;
    return std::max(caret, shownPosition - m_preeditLength);
}

int MaskedLineEdit::caretShownPosition() const
{
    return maskedPosition(cursorPosition()) + (m_preeditLength > 0 ? m_preeditCaret : 0);
}

// Lays the masks out anew at each call and may change m_scroll, although the method is const, so
// the scroll follows the caret whenever painting or hit testing asks. The caller owns the layout
// and must keep it for as long as it uses the line.
MaskedLineEdit::Placement MaskedLineEdit::place(QTextLayout& layout) const
{
    layout.setText(QString(maskedLength() + m_preeditLength, m_mask));
    layout.setFont(font());
    QTextOption option;
    option.setTextDirection(layoutDirection());
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    layout.setTextOption(option);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();

    const QStyleOptionFrame frame = frameOption();
    Placement placement;
    const QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &frame, this).marginsRemoved(textMargins());
    placement.clip = r;
    placement.caret = caretShownPosition();

    // The line sits where Qt's line editor puts its text, scrolled across
    // the same way: as aligned while it fits, else just far enough to show
    // the caret, and never leaving room after the text's end.
    const QFontMetrics metrics = fontMetrics();
    const Qt::Alignment aligned = QStyle::visualAlignment(layoutDirection(), alignment());
    int top = r.y() + (r.height() - metrics.height() + 1) / 2;
    if (aligned & Qt::AlignTop)
        top = r.y() + VerticalMargin;
    else if (aligned & Qt::AlignBottom)
        top = r.y() + r.height() - metrics.height() - VerticalMargin;
    const QRect lineRect(r.x() + HorizontalMargin, top, r.width() - 2 * HorizontalMargin, metrics.height());
    const int caretX = qRound(line.cursorToX(placement.caret));
    const int used = qRound(line.naturalTextWidth()) + 1;
    // A text that fits gets a scroll of 0 or less, which moves it right: at width 100 with 60
    // used, right alignment gives -39 and centring -20.
    if (used <= lineRect.width()) {
        if (aligned & Qt::AlignRight)
            m_scroll = used - lineRect.width() + 1;
        else if (aligned & Qt::AlignHCenter)
            m_scroll = (used - lineRect.width()) / 2;
        else
            m_scroll = 0;
    } else if (caretX - m_scroll >= lineRect.width()) {
        // The caret has passed the right edge and becomes the last column: at width 100, caretX
        // 150 gives 51, so it shows at 99.
        m_scroll = caretX - lineRect.width() + 1;
    } else if (caretX < m_scroll && m_scroll < used) {
        m_scroll = caretX;
    } else if (used - m_scroll < lineRect.width()) {
        // Room has opened after the text's end: width 100, scroll 60 and 130 used give 31.
        m_scroll = used - lineRect.width() + 1;
    } else {
        m_scroll = std::max(m_scroll, 0);
    }
    placement.origin = lineRect.topLeft() - QPoint(m_scroll, qRound(line.ascent()) - metrics.ascent());
    return placement;
}

QRect MaskedLineEdit::maskedCharacterRect(int index) const
{
    if (index < 0 || index >= maskedLength())
        return QRect();
    QTextLayout layout;
    const Placement placement = place(layout);
    const QTextLine line = layout.lineAt(0);
    const int shown = shownPosition(index);
    const qreal from = line.cursorToX(shown);
    const qreal to = line.cursorToX(shown + 1);
    return QRectF(placement.origin.x() + std::min(from, to), placement.origin.y(), std::abs(to - from), line.height())
        .toAlignedRect();
}

int MaskedLineEdit::maskedPositionAt(QPoint point) const
{
    QTextLayout layout;
    const Placement placement = place(layout);
    return maskedFromShown(layout.lineAt(0).xToCursor(point.x() - placement.origin.x()));
}

void MaskedLineEdit::paintEvent(QPaintEvent* event)
{
    if (!isMasked()) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter painter(this);
    const QStyleOptionFrame frame = frameOption();
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &frame, &painter, this);
    QTextLayout layout;
    const Placement placement = place(layout);
    painter.setClipRect(placement.clip);

    const QPalette& colours = palette();
    QList<QTextLayout::FormatRange> formats;
    if (hasSelectedText()) {
        QTextLayout::FormatRange selection;
        selection.start = shownPosition(maskedPosition(selectionStart()));
        selection.length = shownPosition(maskedPosition(selectionEnd())) - selection.start;
        selection.format.setBackground(colours.brush(QPalette::Highlight));
        selection.format.setForeground(colours.brush(QPalette::HighlightedText));
        formats.append(selection);
    }
    if (m_preeditLength > 0) {
        QTextLayout::FormatRange preedit;
        preedit.start = maskedPosition(cursorPosition());
        preedit.length = m_preeditLength;
        preedit.format.setFontUnderline(true);
        formats.append(preedit);
    }
    painter.setPen(colours.text().color());
    layout.draw(&painter, placement.origin, formats, placement.clip);
    if (hasFocus() && m_caretShown && !isReadOnly() && !(m_preeditLength > 0 && m_preeditHidesCaret))
        layout.drawCursor(&painter, placement.origin, placement.caret,
            style()->pixelMetric(QStyle::PM_TextCursorWidth, &frame, this));
}

// A caret that has landed between the halves of a pair goes on in the direction it was moving. For
// a pair at units 3 and 4, a move from 3 to 4 goes on to 5, and one from 5 to 4 on to 3. The
// signal this raises finds the caret outside the pair and stops.
void MaskedLineEdit::stepOverPair(int from, int to)
{
    if (!isPairAt(text(), to - 1))
        return;
    const int past = to > from ? to + 1 : to - 1;
    if (hasSelectedText())
        extendSelectionTo(past);
    else
        setCursorPosition(past);
}

// The anchor is the end opposite the caret. With 2 to 5 selected and the caret at 5, extending to
// 7 calls setSelection(2, 5); a negative length puts the caret at the left.
void MaskedLineEdit::extendSelectionTo(int position)
{
    int anchor = cursorPosition();
    if (hasSelectedText())
        anchor = anchor == selectionStart() ? selectionEnd() : selectionStart();
    setSelection(anchor, position - anchor);
}

void MaskedLineEdit::restartCaret()
{
    m_caretShown = true;
    // The flash time covers a whole cycle, so half of it is one phase: 1000 ms toggles every 500.
    // Zero leaves the caret steadily lit.
    const int flashTime = QApplication::styleHints()->cursorFlashTime();
    if (isMasked() && hasFocus() && flashTime > 0)
        m_caretBlink.start(flashTime / 2, this);
    else
        m_caretBlink.stop();
    update();
}

void MaskedLineEdit::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_caretBlink.timerId()) {
        QLineEdit::timerEvent(event);
        return;
    }
    m_caretShown = !m_caretShown;
    update();
}

void MaskedLineEdit::keyPressEvent(QKeyEvent* event)
{
    // Qt's Delete takes one unit of a pair; the whole character goes.
    if (isMasked() && event->matches(QKeySequence::Delete) && !hasSelectedText() && isPairAt(text(), cursorPosition()))
        setSelection(cursorPosition(), 2);
    QLineEdit::keyPressEvent(event);
}

void MaskedLineEdit::inputMethodEvent(QInputMethodEvent* event)
{
    // The base class goes first, so committed text is already in place when the preedit is
    // measured.
    QLineEdit::inputMethodEvent(event);
    if (!isMasked())
        return;
    const QString preedit = event->preeditString();
    m_preeditLength = characterCount(preedit);
    // Without a cursor attribute the caret stands after the whole preedit; a cursor of length 0
    // asks for it to be hidden.
    m_preeditCaret = m_preeditLength;
    m_preeditHidesCaret = false;
    for (const QInputMethodEvent::Attribute& attribute : event->attributes()) {
        if (attribute.type == QInputMethodEvent::Cursor) {
            m_preeditCaret
                = characterCount(QStringView(preedit).left(std::clamp<qsizetype>(attribute.start, 0, preedit.size())));
            m_preeditHidesCaret = attribute.length == 0;
        }
    }
    update();
}

QVariant MaskedLineEdit::inputMethodQuery(Qt::InputMethodQuery query) const
{
    if (!isMasked())
        return QLineEdit::inputMethodQuery(query);
    switch (query) {
    case Qt::ImCursorRectangle:
    case Qt::ImAnchorRectangle: {
        QTextLayout layout;
        const Placement placement = place(layout);
        const QTextLine line = layout.lineAt(0);
        int position = placement.caret;
        if (query == Qt::ImAnchorRectangle && hasSelectedText()) {
            const int anchor = cursorPosition() == selectionStart() ? selectionEnd() : selectionStart();
            position = shownPosition(maskedPosition(anchor));
        }
        const int x = placement.origin.x() + qRound(line.cursorToX(position));
        return QRect(x, placement.origin.y(), 1, qRound(line.height()));
    }
    // An input method hears nothing of the text it is typing into.
    case Qt::ImSurroundingText:
    case Qt::ImCurrentSelection:
    case Qt::ImTextBeforeCursor:
    case Qt::ImTextAfterCursor: return QString();
    case Qt::ImCursorPosition:
    case Qt::ImAnchorPosition: return 0;
    default: return QLineEdit::inputMethodQuery(query);
    }
}

void MaskedLineEdit::mousePressEvent(QMouseEvent* event)
{
    if (!isMasked() || event->button() == Qt::RightButton) {
        QLineEdit::mousePressEvent(event);
        return;
    }
    m_preeditLength = 0;
    const int position = textPosition(maskedPositionAt(event->position().toPoint()));
    if (event->modifiers() & Qt::ShiftModifier) {
        extendSelectionTo(position);
        // The anchor is read back from the selection after extending, so that a drag following a
        // shift-click keeps the same fixed end; with nothing selected it is the clicked position.
        m_anchor = !hasSelectedText()              ? position
            : cursorPosition() == selectionStart() ? selectionEnd()
                                                   : selectionStart();
    } else {
        setCursorPosition(position);
        m_anchor = position;
    }
    m_selecting = event->button() == Qt::LeftButton;
    restartCaret();
    event->accept();
}

void MaskedLineEdit::mouseMoveEvent(QMouseEvent* event)
{
    if (!isMasked()) {
        QLineEdit::mouseMoveEvent(event);
        return;
    }
    if (m_selecting && (event->buttons() & Qt::LeftButton)) {
        const int position = textPosition(maskedPositionAt(event->position().toPoint()));
        // Dragging left gives a negative length: from 5 to 2 it is -3, and the caret follows the
        // mouse to 2.
        setSelection(m_anchor, position - m_anchor);
    }
    event->accept();
}

void MaskedLineEdit::mouseReleaseEvent(QMouseEvent* event)
{
    m_selecting = false;
    // Qt's own release pastes the X11 selection at the caret for the middle
    // button, which the press has put where the mouse is.
    QLineEdit::mouseReleaseEvent(event);
}

void MaskedLineEdit::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (!isMasked() || event->button() != Qt::LeftButton) {
        QLineEdit::mouseDoubleClickEvent(event);
        return;
    }
    // A masked text is one word.
    selectAll();
    event->accept();
}

void MaskedLineEdit::dragMoveEvent(QDragMoveEvent* event)
{
    if (!isMasked()) {
        QLineEdit::dragMoveEvent(event);
        return;
    }
    if (isReadOnly() || !event->mimeData()->hasText())
        return;
    event->acceptProposedAction();
    setCursorPosition(textPosition(maskedPositionAt(event->position().toPoint())));
}

void MaskedLineEdit::dropEvent(QDropEvent* event)
{
    if (!isMasked()) {
        QLineEdit::dropEvent(event);
        return;
    }
    QString dropped = event->mimeData()->text();
    if (isReadOnly() || dropped.isEmpty()) {
        event->ignore();
        return;
    }
    // Moving the caret also clears the selection, so the drop inserts and replaces nothing.
    setCursorPosition(textPosition(maskedPositionAt(event->position().toPoint())));
    event->acceptProposedAction();
    insert(dropped);
    Platform::WipeText(dropped);
}

void MaskedLineEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    restartCaret();
}

void MaskedLineEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // An unfinished preedit and a drag end with the focus; restartCaret then stops the blinking,
    // as hasFocus is false.
    m_preeditLength = 0;
    m_selecting = false;
    restartCaret();
}
