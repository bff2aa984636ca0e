#pragma once

#include <QPlainTextDocumentLayout>

class QPlainTextEdit;

// A memo's document layout. Lines wrap at word boundaries and a word longer
// than a line is broken anywhere, as with Qt's WrapAtWordBoundaryOrAnywhere,
// but without that mode's cost on long words: for every line Qt's breaker
// first collects the whole word that crosses the right edge, so a paragraph
// of n characters with no break opportunity costs O(n) per displayed line
// and O(n^2) per keystroke (0.5 s at 100,000 characters). Here each line is
// first laid out breaking anywhere, which costs only the line itself; Qt's
// word breaker is then asked for that line only when a break opportunity
// lies within it, which is the only case in which its answer differs.
class TMemoLayout : public QPlainTextDocumentLayout {
    Q_OBJECT
public:
    // Puts a fresh document with this layout into `edit`.
    static TMemoLayout* install(QPlainTextEdit* edit);

    // The width lines wrap at: the viewport's, or while the memo waits for
    // the resize Qt holds back until it is shown, the width that resize
    // will give the viewport.
    qreal wrapWidth() const;
    // Drops the lines of every block, as Qt does when the width changes.
    void relayout();

    QRectF blockBoundingRect(const QTextBlock& block) const override;
    // Lays `block` out unless it already is.
    void ensureLaidOut(const QTextBlock& block) const;

signals:
    // The lines of the blocks from the one holding `position` on may have
    // changed: the text changed there, or the whole layout was redone.
    void linesChanged(int position);

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;

private:
    TMemoLayout(QTextDocument* document, QPlainTextEdit* edit);

    bool breaksLinesItself() const;
    void layOut(const QTextBlock& block) const;
    void reportSizeLater() const;

    QPlainTextEdit* m_edit;
    int m_blockCount = 1;
    mutable bool m_sizeReportPending = false;
};
