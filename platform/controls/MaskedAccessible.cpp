/*
 * Rewrites a masked editor's accessibility events and answers queries about it in mask characters.
 * Events enter at maskEvent, which builds a masked copy and passes it to handOn, and that reaches
 * the earlier handler or the platform. Queries and edits convert between two counts: units of the
 * editor's text, where a surrogate pair takes two, and masked positions, where it takes one. The
 * editor does the conversion with maskedPosition and textPosition.
 */
#include "controls/MaskedAccessible.h"

#include "controls/MaskedLineEdit.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The handler that was in place before maskEvent, or null when there was none; install sets it
// once.
QAccessible::UpdateHandler handedOnTo = nullptr;
void maskEvent(QAccessibleEvent* event);

void handOn(QAccessibleEvent* event)
{
    if (handedOnTo) {
        handedOnTo(event);
        return;
    }
    // Qt has applied a table's model change to its accessible table before
    // calling the handler, and would apply it again; the platform's bridge
    // does nothing with it.
    if (event->type() == QAccessible::TableModelChanged)
        return;
    // With a handler installed Qt calls only the handler: the platform gets
    // the event while there is none.
    QAccessible::installUpdateHandler(nullptr);
    // This call finds no handler and goes to the platform. maskEvent must be put back right after
    // it, or later events would pass with their real text.
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(&maskEvent);
}

// Qt tells of an insertion or a removal before it makes it, in positions of
// the text as it is; and of the text that code gives an editor after it has
// changed, from position 0. A pair of surrogates that Qt takes apart unit by
// unit is one character, told of once.
void maskEvent(QAccessibleEvent* event)
{
    auto* edit = dynamic_cast<MaskedLineEdit*>(event->object());
    if (!edit || !edit->isMasked()) {
        handOn(event);
        return;
    }
    const QString text = edit->text();
    const QChar mask = edit->mask();
    const auto masks = [mask](int count) { return QString(std::max(count, 0), mask); };
    switch (event->type()) {
    case QAccessible::TextInserted: {
        const auto* inserted = dynamic_cast<QAccessibleTextInsertEvent*>(event);
        if (!inserted)
            return;
        const int at = std::clamp<int>(inserted->changePosition(), 0, int(text.size()));
        const QString& added = inserted->textInserted();
        int count = MaskedLineEdit::characterCount(added);
        // A low surrogate arriving behind its high half completes a character already told of, so
        // its count drops from 1 to 0 and nothing is sent.
        if (at > 0 && !added.isEmpty() && text.at(at - 1).isHighSurrogate() && added.front().isLowSurrogate())
            --count;
        if (count <= 0)
            return;
        const int position = edit->maskedPosition(at);
        QAccessibleTextInsertEvent masked(edit, position, masks(count));
        handOn(&masked);
        return;
    }
    case QAccessible::TextRemoved: {
        const auto* removed = dynamic_cast<QAccessibleTextRemoveEvent*>(event);
        if (!removed)
            return;
        const int at = removed->changePosition();
        const QString& gone = removed->textRemoved();
        int position = 0;
        int count = MaskedLineEdit::characterCount(gone);
        // If the text still holds the removed part, the count is the difference of two masked
        // positions. With a letter and a pair, taking the pair's second unit at 2 gives 2 - 2 = 0,
        // so no event; taking its first at 1 gives 2 - 1 = 1. Otherwise the whole removed string
        // is counted, from position 0.
        if (at >= 0 && QStringView(text).mid(at, gone.size()) == gone) {
            position = edit->maskedPosition(at);
            count = edit->maskedPosition(at + int(gone.size())) - position;
        }
        if (count <= 0)
            return;
        QAccessibleTextRemoveEvent masked(edit, position, masks(count));
        handOn(&masked);
        return;
    }
    case QAccessible::TextUpdated: {
        const auto* updated = dynamic_cast<QAccessibleTextUpdateEvent*>(event);
        if (!updated)
            return;
        QAccessibleTextUpdateEvent masked(edit, edit->maskedPosition(updated->changePosition()),
            masks(MaskedLineEdit::characterCount(updated->textRemoved())),
            masks(MaskedLineEdit::characterCount(updated->textInserted())));
        masked.setCursorPosition(edit->maskedPosition(updated->cursorPosition()));
        handOn(&masked);
        return;
    }
    case QAccessible::TextCaretMoved: {
        const auto* moved = dynamic_cast<QAccessibleTextCursorEvent*>(event);
        if (!moved)
            return;
        QAccessibleTextCursorEvent masked(edit, edit->maskedPosition(moved->cursorPosition()));
        handOn(&masked);
        return;
    }
    case QAccessible::TextSelectionChanged: {
        const auto* selected = dynamic_cast<QAccessibleTextSelectionEvent*>(event);
        if (!selected)
            return;
        // A negative position is kept as it is, since maskedPosition would clamp it to 0.
        const auto position = [edit](int p) { return p < 0 ? p : edit->maskedPosition(p); };
        QAccessibleTextSelectionEvent masked(
            edit, position(selected->selectionStart()), position(selected->selectionEnd()));
        masked.setCursorPosition(edit->maskedPosition(selected->cursorPosition()));
        handOn(&masked);
        return;
    }
    case QAccessible::ValueChanged: {
        // The event's own value is dropped and the masked text is read afresh from the editor.
        QAccessibleValueChangeEvent masked(edit, edit->maskedText());
        handOn(&masked);
        return;
    }
    default: handOn(event); return;
    }
}

} // namespace

MaskedAccessible::MaskedAccessible(MaskedLineEdit* edit)
    : QAccessibleWidget(edit, QAccessible::EditableText)
{
}

// The static's initialiser runs at the first call only. Installing maskEvent twice would put it
// into handedOnTo as its own predecessor, and it would call itself without end.
void MaskedAccessible::install()
{
    [[maybe_unused]] static const bool installed = [] {
        handedOnTo = QAccessible::installUpdateHandler(&maskEvent);
        return true;
    }();
}

// Qt caches one interface for an object, so without this a change between masked and plain would
// leave the old kind in use.
void MaskedAccessible::forget(MaskedLineEdit* edit)
{
    if (QAccessibleInterface* known = QAccessible::queryAccessibleInterface(edit))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(known));
}

MaskedLineEdit* MaskedAccessible::edit() const
{
    return static_cast<MaskedLineEdit*>(widget());
}

QAccessible::State MaskedAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.readOnly = edit()->isReadOnly();
    state.editable = !state.readOnly;
    state.passwordEdit = true;
    state.selectableText = true;
    return state;
}

QString MaskedAccessible::text(QAccessible::Text t) const
{
    return t == QAccessible::Value ? edit()->maskedText() : QAccessibleWidget::text(t);
}

void MaskedAccessible::setText(QAccessible::Text t, const QString& text)
{
    if (t != QAccessible::Value) {
        QAccessibleWidget::setText(t, text);
        return;
    }
    // This takes real text, not masks, and a read-only editor ignores it.
    if (!edit()->isReadOnly())
        edit()->setText(text);
}

// The caller gets an untyped pointer, so each cast must pick the exact base class: with several
// bases, their addresses within the object differ.
void* MaskedAccessible::interface_cast(QAccessible::InterfaceType t)
{
    if (t == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    if (t == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
}

// There is at most one selection, index 0; another index, or no selection, gives the empty range 0
// to 0.
void MaskedAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const
{
    *startOffset = *endOffset = 0;
    if (selectionIndex != 0 || !edit()->hasSelectedText())
        return;
    *startOffset = edit()->maskedPosition(edit()->selectionStart());
    *endOffset = edit()->maskedPosition(edit()->selectionEnd());
}

int MaskedAccessible::selectionCount() const
{
    return edit()->hasSelectedText() ? 1 : 0;
}

void MaskedAccessible::addSelection(int startOffset, int endOffset)
{
    setSelection(0, startOffset, endOffset);
}

void MaskedAccessible::removeSelection(int selectionIndex)
{
    if (selectionIndex == 0)
        edit()->deselect();
}

void MaskedAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex == 0)
        selectMasked(startOffset, endOffset);
}

// Both offsets are converted because a pair makes lengths differ: in a letter, a pair and a
// letter, masks 1 to 3 are units 1 to 4, a length of 3. textPosition limits offsets outside the
// text.
void MaskedAccessible::selectMasked(int startOffset, int endOffset)
{
    const int start = edit()->textPosition(startOffset);
    edit()->setSelection(start, edit()->textPosition(endOffset) - start);
}

int MaskedAccessible::cursorPosition() const
{
    return edit()->maskedPosition(edit()->cursorPosition());
}

void MaskedAccessible::setCursorPosition(int position)
{
    edit()->setCursorPosition(edit()->textPosition(position));
}

QString MaskedAccessible::text(int startOffset, int endOffset) const
{
    const int length = characterCount();
    const int start = std::clamp(startOffset, 0, length);
    const int end = std::clamp(endOffset, start, length);
    return QString(end - start, edit()->mask());
}

int MaskedAccessible::characterCount() const
{
    return edit()->maskedLength();
}

// Masks are told apart by nothing but their place: a masked text is one
// word, one sentence and one line, and its characters are the masks.
QString MaskedAccessible::textAtOffset(
    int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset, int* endOffset) const
{
    const int length = characterCount();
    if (offset == -2)
        offset = cursorPosition();
    // An offset at the very end is good for a word or a line but has no character: with 5 masks, 5
    // gives 0 to 5 for a word and -1 for a character.
    if (offset < 0 || offset > length || (boundaryType == QAccessible::CharBoundary && offset == length)) {
        *startOffset = *endOffset = -1;
        return QString();
    }
    if (boundaryType == QAccessible::CharBoundary) {
        *startOffset = offset;
        *endOffset = offset + 1;
    } else {
        *startOffset = 0;
        *endOffset = length;
    }
    return text(*startOffset, *endOffset);
}

QString MaskedAccessible::textBeforeOffset(
    int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset, int* endOffset) const
{
    if (offset == -2)
        offset = cursorPosition();
    // Only characters have neighbours, the whole text being a single word and line. Offset 5 of 5
    // gives the last mask, 4 to 5.
    if (boundaryType == QAccessible::CharBoundary && offset > 0 && offset <= characterCount())
        return textAtOffset(offset - 1, boundaryType, startOffset, endOffset);
    *startOffset = *endOffset = -1;
    return QString();
}

QString MaskedAccessible::textAfterOffset(
    int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset, int* endOffset) const
{
    if (offset == -2)
        offset = cursorPosition();
    // The next mask must exist: of 5, offset 3 gives 4 to 5 and offset 4 gives nothing.
    if (boundaryType == QAccessible::CharBoundary && offset >= 0 && offset + 1 < characterCount())
        return textAtOffset(offset + 1, boundaryType, startOffset, endOffset);
    *startOffset = *endOffset = -1;
    return QString();
}

QRect MaskedAccessible::characterRect(int offset) const
{
    const QRect r = edit()->maskedCharacterRect(offset);
    return r.isNull() ? QRect() : QRect(edit()->mapToGlobal(r.topLeft()), r.size());
}

int MaskedAccessible::offsetAtPoint(const QPoint& point) const
{
    const QPoint local = edit()->mapFromGlobal(point);
    return edit()->rect().contains(local) ? edit()->maskedPositionAt(local) : -1;
}

// The editor scrolls only as far as its caret needs, so moving the caret is what brings the
// range's end into view; this also drops a selection.
void MaskedAccessible::scrollToSubstring(int /*startIndex*/, int endIndex)
{
    setCursorPosition(endIndex);
}

QString MaskedAccessible::attributes(int offset, int* startOffset, int* endOffset) const
{
    *startOffset = *endOffset = offset;
    return QString();
}

void MaskedAccessible::deleteText(int startOffset, int endOffset)
{
    // An empty range must stop here, since del without a selection would remove the character
    // after the caret.
    if (edit()->isReadOnly() || startOffset >= endOffset)
        return;
    selectMasked(startOffset, endOffset);
    edit()->del();
}

void MaskedAccessible::insertText(int offset, const QString& text)
{
    if (edit()->isReadOnly())
        return;
    // Setting the caret clears the selection, so the insertion replaces nothing.
    setCursorPosition(offset);
    edit()->insert(text);
}

void MaskedAccessible::replaceText(int startOffset, int endOffset, const QString& text)
{
    if (edit()->isReadOnly())
        return;
    selectMasked(startOffset, endOffset);
    edit()->insert(text);
}
