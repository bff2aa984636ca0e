/*
 * Presents a plain-text editor whose text passes through m_lines, which also keeps the table of
 * displayed lines. Layout settings are stored here and pushed to the editor at once. They decide
 * where lines wrap, and so the line and column CaretPos reads from that table.
 */
#include "controls/TMemo.h"

#include "controls/TMemoStrings.h"
#include "controls/TWidget.h"

#include <QPlainTextEdit>
#include <QScrollBar>

using namespace Qt::StringLiterals;

TMemo::TMemo(TComponent* AOwner)
    : TWinControl(AOwner, new TScrollWidget<QPlainTextEdit>)
    , m_lines(new TMemoStrings(edit(), this))
{
    initInputControl();
    setAccessibleDescription(u"Текстовое поле"_s);
    QPlainTextEdit* e = edit();
    // Constructing m_lines gave the editor a new document, so document settings must follow it.
    e->document()->setDocumentMargin(2);
    e->setTabChangesFocus(true);
    SetBounds(0, 0, 185, 89);
    SetScrollBars(ssNone);
    SetWordWrap(true);
    // Lines read with the memo are laid out in the font read before them,
    // rather than in the one it had until loaded and then again.
    m_lines->setBeforeTextReplaced([this] {
        if (Loading())
            textFont();
    });
}

QPlainTextEdit* TMemo::edit() const
{
    return static_cast<QPlainTextEdit*>(widget());
}

QWidget* TMemo::clientWidget() const
{
    return edit()->viewport();
}

QString TMemo::Text() const
{
    return m_lines->Text();
}

void TMemo::SetText(const QString& value)
{
    m_lines->SetText(value);
}

bool TMemo::ReadOnly() const
{
    return edit()->isReadOnly();
}

void TMemo::SetReadOnly(bool value)
{
    edit()->setReadOnly(value);
}

void TMemo::SetScrollBars(TScrollStyle value)
{
    m_scrollBars = value;
    const bool vertical = value == ssVertical || value == ssBoth;
    const bool horizontal = value == ssHorizontal || value == ssBoth;
    // Never as needed: while a resize is pending, TMemoLayout::wrapWidth allows for the vertical
    // bar only if it is always on.
    edit()->setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    edit()->setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

void TMemo::SetWantTabs(bool value)
{
    m_wantTabs = value;
    edit()->setTabChangesFocus(!value);
}

void TMemo::SetWordWrap(bool value)
{
    m_wordWrap = value;
    edit()->setLineWrapMode(value ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

TPoint TMemo::CaretPos() const
{
    const QList<TMemoStrings::Line> lines = m_lines->lines();
    const int position = edit()->textCursor().selectionEnd();
    const int line = TMemoStrings::lineOf(lines, position);
    return TPoint{position - lines.at(line).start, line};
}

bool TMemo::caretPosition(QPoint& position) const
{
    position = edit()->cursorRect().topLeft();
    return true;
}

void TMemo::Loaded()
{
    TWinControl::Loaded();
    // Assigning Lines leaves the caret at the end. textCursor() returns a copy, so the move takes
    // effect only once set back.
    QTextCursor cursor = edit()->textCursor();
    cursor.movePosition(QTextCursor::Start);
    edit()->setTextCursor(cursor);
}
