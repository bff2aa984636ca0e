#include "controls/TMemoStrings.h"

#include "controls/TMemoLayout.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

TMemoStrings::TMemoStrings(QPlainTextEdit* edit, QObject* parent)
    : TStrings(parent)
    , m_edit(edit)
    , m_layout(TMemoLayout::install(edit))
{
    connect(m_layout, &TMemoLayout::linesChanged, this, &TMemoStrings::dropFrom);
}

void TMemoStrings::dropFrom(int position)
{
    const int start = m_edit->document()->findBlock(position).position();
    if (m_validUpTo < 0 || start < m_validUpTo)
        m_validUpTo = std::max(0, start);
    m_textBlock = -1;
}

const QList<TMemoStrings::Line>& TMemoStrings::lines() const
{
    // Qt lays a memo out again when its viewport is resized; a memo that
    // has not been shown, or was resized while hidden, is laid out here at
    // the width it will have.
    const qreal width = m_edit->lineWrapMode() == QPlainTextEdit::WidgetWidth ? m_layout->wrapWidth() : 0;
    if (m_width != width) {
        m_layout->relayout();
        m_width = width;
    }
    if (m_validUpTo < 0)
        return m_lines;

    const auto stale = std::lower_bound(m_lines.begin(), m_lines.end(), m_validUpTo,
        [](const Line& line, int position) { return line.start < position; });
    m_lines.erase(stale, m_lines.end());
    QTextDocument* document = m_edit->document();
    for (QTextBlock block = document->findBlock(m_validUpTo); block.isValid(); block = block.next()) {
        m_layout->ensureLaidOut(block);
        const QTextLayout* textLayout = block.layout();
        const int count = textLayout ? textLayout->lineCount() : 0;
        if (count == 0) {
            m_lines.append({block.position(), block.length() - 1, true});
            continue;
        }
        for (int i = 0; i < count; ++i) {
            const QTextLine line = textLayout->lineAt(i);
            m_lines.append({block.position() + line.textStart(), line.textLength(), i == count - 1});
        }
    }
    m_validUpTo = -1;
    return m_lines;
}

int TMemoStrings::lineOf(const QList<Line>& lines, int position)
{
    const auto after = std::upper_bound(
        lines.begin(), lines.end(), position, [](int value, const Line& line) { return value < line.start; });
    return std::max(0, int(after - lines.begin()) - 1);
}

int TMemoStrings::Count() const
{
    // An empty last line, after a final line break, is not an entry.
    const QList<Line>& all = lines();
    int count = int(all.size());
    if (count > 0 && all.last().length == 0)
        --count;
    return count;
}

QString TMemoStrings::Strings(int index) const
{
    const QList<Line>& all = lines();
    checkIndex(index, int(all.size()));
    const Line line = all.at(index);
    if (m_textBlock < 0 || line.start < m_textBlock || line.start > m_textBlock + m_text.size()) {
        const QTextBlock block = m_edit->document()->findBlock(line.start);
        m_textBlock = block.position();
        m_text = block.text();
    }
    return m_text.mid(line.start - m_textBlock, line.length);
}

void TMemoStrings::SetStrings(int index, const QString& value)
{
    const QList<Line>& all = lines();
    checkIndex(index, int(all.size()));
    const Line line = all.at(index);
    QTextCursor cursor(m_edit->document());
    cursor.setPosition(line.start);
    cursor.setPosition(line.start + line.length, QTextCursor::KeepAnchor);
    cursor.insertText(value);
    m_edit->setTextCursor(cursor);
}

void TMemoStrings::Insert(int index, const QString& value)
{
    const QList<Line>& all = lines();
    const int size = int(all.size());
    QTextCursor cursor(m_edit->document());
    if (index >= 0 && index < size) {
        cursor.setPosition(all.at(index).start);
        cursor.insertText(value + u"\n"_s);
    } else if (index == size) {
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(u"\n"_s + value);
    } else {
        checkIndex(index, size + 1);
    }
}

void TMemoStrings::Delete(int index)
{
    const QList<Line>& all = lines();
    checkIndex(index, int(all.size()));
    const Line line = all.at(index);
    const bool last = index + 1 == all.size();
    const bool breakBefore = index > 0 && all.at(index - 1).endsParagraph;
    QTextCursor cursor(m_edit->document());
    cursor.setPosition(line.start);
    // A line that ends a paragraph goes with its line break: the one after
    // it, or for the last paragraph the one before it. A wrapped piece has
    // no break of its own.
    const int end = line.start + line.length;
    if (!line.endsParagraph) {
        cursor.setPosition(end, QTextCursor::KeepAnchor);
    } else if (!last) {
        cursor.setPosition(end + 1, QTextCursor::KeepAnchor);
    } else {
        cursor.setPosition(breakBefore ? line.start - 1 : line.start);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
    }
    cursor.removeSelectedText();
}

void TMemoStrings::Clear()
{
    m_edit->clear();
}

QString TMemoStrings::Text() const
{
    return m_edit->toPlainText();
}

void TMemoStrings::SetText(const QString& value)
{
    if (m_beforeTextReplaced)
        m_beforeTextReplaced();
    m_edit->setPlainText(value);
}

void TMemoStrings::Assign(const QStringList& values)
{
    // The text that adding the values one by one to an empty memo gives,
    // each followed by a line break, with the caret after the last, in one
    // change of the document.
    QString text = values.join(u'\n');
    if (!values.isEmpty())
        text += u'\n';
    if (m_beforeTextReplaced)
        m_beforeTextReplaced();
    m_edit->setPlainText(text);
    m_edit->moveCursor(QTextCursor::End);
}
