#include "controls/TMemoLayout.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

TMemoLayout::TMemoLayout(QTextDocument* document, QPlainTextEdit* edit)
    : QPlainTextDocumentLayout(document)
    , m_edit(edit)
    , m_blockCount(document->blockCount())
{
}

TMemoLayout* TMemoLayout::install(QPlainTextEdit* edit)
{
    auto* document = new QTextDocument(edit);
    auto* layout = new TMemoLayout(document, edit);
    document->setDocumentLayout(layout);
    // As for the document Qt makes for the editor: measured on its viewport.
    layout->setPaintDevice(edit->viewport());
    document->setDefaultFont(edit->font());
    // The editor's own document belongs to its text control, which frees it.
    edit->setDocument(document);
    return layout;
}

qreal TMemoLayout::wrapWidth() const
{
    const QWidget* viewport = m_edit->viewport();
    if (!m_edit->testAttribute(Qt::WA_PendingResizeEvent) && !viewport->testAttribute(Qt::WA_PendingResizeEvent))
        return viewport->width();
    // The viewport will fill the frame's contents, less a scroll bar that
    // is always shown; the layer gives memos no viewport margins.
    int width = m_edit->contentsRect().width();
    if (m_edit->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn)
        width -= m_edit->verticalScrollBar()->sizeHint().width();
    return std::max(0, width);
}

void TMemoLayout::relayout()
{
    for (QTextBlock block = document()->firstBlock(); block.isValid(); block = block.next()) {
        block.clearLayout();
        block.setLineCount(block.isVisible() ? 1 : 0);
    }
    emit linesChanged(0);
    requestUpdate();
}

bool TMemoLayout::breaksLinesItself() const
{
    const QTextOption option = document()->defaultTextOption();
    return option.wrapMode() == QTextOption::WrapAtWordBoundaryOrAnywhere
        && !(option.flags() & QTextOption::ShowLineAndParagraphSeparators);
}

QRectF TMemoLayout::blockBoundingRect(const QTextBlock& block) const
{
    ensureLaidOut(block);
    return QPlainTextDocumentLayout::blockBoundingRect(block);
}

void TMemoLayout::ensureLaidOut(const QTextBlock& block) const
{
    if (!block.isValid() || block.layout()->lineCount() > 0)
        return;
    if (!breaksLinesItself()) {
        ensureBlockLayout(block);
        return;
    }
    const int before = block.lineCount();
    layOut(block);
    // Qt lays blocks out on demand from inside its own scroll-bar update,
    // where a size report must not re-enter it; the report follows later.
    if (block.lineCount() != before)
        reportSizeLater();
}

void TMemoLayout::reportSizeLater() const
{
    if (m_sizeReportPending)
        return;
    m_sizeReportPending = true;
    auto* self = const_cast<TMemoLayout*>(this);
    QTimer::singleShot(0, self, [self] {
        self->m_sizeReportPending = false;
        emit self->documentSizeChanged(self->documentSize());
    });
}

void TMemoLayout::documentChanged(int from, int charsRemoved, int charsAdded)
{
    QTextDocument* doc = document();
    const int blockCount = doc->blockCount();
    const QTextBlock first = doc->findBlock(from);
    const QTextBlock last = doc->findBlock(std::max(0, from + charsRemoved + charsAdded - 1));
    const bool withinOneBlock = first.isValid() && first == last && blockCount == m_blockCount;
    m_blockCount = blockCount;
    if (!breaksLinesItself() || !withinOneBlock) {
        // Qt only clears the blocks of such a change; they are laid out
        // here on demand.
        QPlainTextDocumentLayout::documentChanged(from, charsRemoved, charsAdded);
        emit linesChanged(from);
        return;
    }
    // A change within one block Qt lays out at once with its own breaker.
    // Reported as reaching into the next block, or past the end of the last
    // one, the same change is only cleared, and this layout lays it out.
    // A wider range than what changed is always safe: it only redoes more.
    const int lineCount = doc->lineCount();
    const QTextBlock next = first.next();
    const int reach = next.isValid() ? next.position() + 1 : doc->characterCount() + 1;
    QPlainTextDocumentLayout::documentChanged(from, charsRemoved, std::max(charsAdded, reach - from - charsRemoved));
    for (QTextBlock block = first; block.isValid(); block = block.next()) {
        if (block.layout()->lineCount() == 0)
            layOut(block);
        if (block == next)
            break;
    }
    if (doc->lineCount() != lineCount)
        emit documentSizeChanged(documentSize());
    emit linesChanged(from);
}

void TMemoLayout::layOut(const QTextBlock& block) const
{
    QTextDocument* doc = document();
    QTextLayout* layout = block.layout();
    const QTextOption option = doc->defaultTextOption();
    QTextOption anywhere = option;
    anywhere.setWrapMode(QTextOption::WrapAnywhere);
    const qreal margin = doc->documentMargin();
    const qreal available = (wrapWidth() > 0 ? wrapWidth() : qreal(INT_MAX)) - 2 * margin;

    // Where a line may end at a word boundary: before a breakable space or
    // at a line-break opportunity, as Qt's breaker sees them, in the text
    // the layout holds (with any input-method text being composed).
    QString text = block.text();
    if (!layout->preeditAreaText().isEmpty())
        text.insert(layout->preeditAreaPosition(), layout->preeditAreaText());
    std::vector<int> breaks;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isSpace() && c.decompositionTag() != QChar::NoBreak)
            breaks.push_back(i);
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text);
    for (int position = finder.toNextBoundary(); position > 0; position = finder.toNextBoundary())
        breaks.push_back(position);
    std::sort(breaks.begin(), breaks.end());

    layout->beginLayout();
    qreal height = 0;
    for (;;) {
        layout->setTextOption(anywhere);
        QTextLine line = layout->createLine();
        if (!line.isValid())
            break;
        line.setLeadingIncluded(true);
        line.setLineWidth(available);
        const int start = line.textStart();
        const int end = start + line.textLength();
        const auto candidate = std::upper_bound(breaks.begin(), breaks.end(), start);
        if (candidate != breaks.end() && *candidate <= end) {
            layout->setTextOption(option);
            line.setLineWidth(available);
        }
        line.setPosition(QPointF(margin, height));
        height += line.height();
        if (line.leading() < 0)
            height += std::ceil(line.leading());
    }
    layout->endLayout();
    layout->setTextOption(option);
    const_cast<QTextBlock&>(block).setLineCount(block.isVisible() ? layout->lineCount() : 0);
}
