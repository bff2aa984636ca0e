#include "controls/TMemoStrings.h"

#include <QCoreApplication>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

using namespace Qt::StringLiterals;

TMemoStrings::TMemoStrings(QPlainTextEdit* edit, QObject* parent)
    : TStrings(parent)
    , m_edit(edit)
{
}

QList<TMemoStrings::Line> TMemoStrings::lines() const
{
    // Until a memo is shown, Qt holds back its resize, and with it the
    // wrapping width; lines depend on that width, so it is applied now.
    for (QWidget* widget : {static_cast<QWidget*>(m_edit), m_edit->viewport()}) {
        if (widget->testAttribute(Qt::WA_PendingResizeEvent)) {
            QResizeEvent resize(widget->size(), QSize());
            QCoreApplication::sendEvent(widget, &resize);
            widget->setAttribute(Qt::WA_PendingResizeEvent, false);
        }
    }
    QTextDocument* document = m_edit->document();
    auto* layout = qobject_cast<QPlainTextDocumentLayout*>(document->documentLayout());
    QList<Line> result;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (layout)
            layout->ensureBlockLayout(block);
        const QTextLayout* textLayout = block.layout();
        const int count = textLayout ? textLayout->lineCount() : 0;
        if (count == 0) {
            result.append({block.position(), block.length() - 1, true});
            continue;
        }
        for (int i = 0; i < count; ++i) {
            const QTextLine line = textLayout->lineAt(i);
            result.append({block.position() + line.textStart(), line.textLength(), i == count - 1});
        }
    }
    return result;
}

int TMemoStrings::lineOf(const QList<Line>& lines, int position)
{
    int result = 0;
    for (int i = 0; i < lines.size() && lines.at(i).start <= position; ++i)
        result = i;
    return result;
}

int TMemoStrings::Count() const
{
    // An empty last line, after a final line break, is not an entry.
    const QList<Line> all = lines();
    int count = int(all.size());
    if (count > 0 && all.last().length == 0)
        --count;
    return count;
}

QString TMemoStrings::Strings(int index) const
{
    const QList<Line> all = lines();
    checkIndex(index, int(all.size()));
    const Line line = all.at(index);
    const QTextBlock block = m_edit->document()->findBlock(line.start);
    return block.text().mid(line.start - block.position(), line.length);
}

void TMemoStrings::SetStrings(int index, const QString& value)
{
    const QList<Line> all = lines();
    checkIndex(index, int(all.size()));
    QTextCursor cursor(m_edit->document());
    cursor.setPosition(all.at(index).start);
    cursor.setPosition(all.at(index).start + all.at(index).length, QTextCursor::KeepAnchor);
    cursor.insertText(value);
    m_edit->setTextCursor(cursor);
}

void TMemoStrings::Insert(int index, const QString& value)
{
    const QList<Line> all = lines();
    QTextCursor cursor(m_edit->document());
    if (index >= 0 && index < all.size()) {
        cursor.setPosition(all.at(index).start);
        cursor.insertText(value + u"\n"_s);
    } else if (index == all.size()) {
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(u"\n"_s + value);
    } else {
        checkIndex(index, int(all.size()) + 1);
    }
}

void TMemoStrings::Delete(int index)
{
    const QList<Line> all = lines();
    checkIndex(index, int(all.size()));
    QTextCursor cursor(m_edit->document());
    const Line line = all.at(index);
    cursor.setPosition(line.start);
    // A line that ends a paragraph goes with its line break: the one after
    // it, or for the last paragraph the one before it. A wrapped piece has
    // no break of its own.
    const int end = line.start + line.length;
    if (!line.endsParagraph) {
        cursor.setPosition(end, QTextCursor::KeepAnchor);
    } else if (index + 1 < all.size()) {
        cursor.setPosition(end + 1, QTextCursor::KeepAnchor);
    } else {
        const bool breakBefore = index > 0 && all.at(index - 1).endsParagraph;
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
    m_edit->setPlainText(value);
}
