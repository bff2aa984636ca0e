#pragma once

#include "core/TStrings.h"

#include <QList>

#include <functional>

class QPlainTextEdit;
class TMemoLayout;

// A memo's lines as displayed. Reading entry n gives the text of displayed
// line n; writing it selects that line's text and replaces it, leaving the
// caret at the end of the new text, as typing over a selection would.
// Count leaves out the empty line after a final line break, but the entries
// reach it, since the caret can stand there.
//
// The table of displayed lines is kept between calls: a change of the text
// drops the entries from its paragraph on, a change of the layout's width,
// font or wrapping drops them all, and the table is completed when next
// read. Reading it never changes the memo.
class TMemoStrings : public TStrings {
    Q_OBJECT
public:
    // Gives `edit` a document laid out by TMemoLayout, which the table
    // follows.
    explicit TMemoStrings(QPlainTextEdit* edit, QObject* parent);

    int Count() const override;
    QString Strings(int index) const override;
    void SetStrings(int index, const QString& value) override;
    void Insert(int index, const QString& value) override;
    void Delete(int index) override;
    void Clear() override;
    // The memo's text as it stands: paragraphs, not displayed lines.
    QString Text() const override;
    void SetText(const QString& value) override;
    void Assign(const QStringList& values) override;

    // A displayed line: where it starts in the document and how many
    // characters it holds, without the line break.
    struct Line {
        int start = 0;
        int length = 0;
        bool endsParagraph = true;
    };
    const QList<Line>& lines() const;
    // Which of `lines` holds document position `position`; at a wrap, the
    // position belongs to the line that starts there.
    static int lineOf(const QList<Line>& lines, int position);
    // Called before the whole text is replaced, so that the memo can first
    // give the document the font it is to be laid out in.
    void setBeforeTextReplaced(std::function<void()> callback) { m_beforeTextReplaced = std::move(callback); }

private:
    void dropFrom(int position);

    QPlainTextEdit* m_edit;
    TMemoLayout* m_layout;
    std::function<void()> m_beforeTextReplaced;
    // m_lines holds the lines of the paragraphs before m_validUpTo, a
    // document position where a paragraph starts, or -1 when complete.
    mutable QList<Line> m_lines;
    mutable int m_validUpTo = 0;
    // The wrapping width the table was made for; 0 without wrapping.
    mutable qreal m_width = -1;
    // The paragraph last read by Strings, so that reading a long wrapped
    // paragraph line by line copies it once.
    mutable int m_textBlock = -1;
    mutable QString m_text;
};
