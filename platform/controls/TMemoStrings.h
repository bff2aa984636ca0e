#pragma once

#include "core/TStrings.h"

#include <QList>

class QPlainTextEdit;

// A memo's lines as displayed. Reading entry n gives the text of displayed
// line n; writing it selects that line's text and replaces it, leaving the
// caret at the end of the new text, as typing over a selection would.
// Count leaves out the empty line after a final line break, but the entries
// reach it, since the caret can stand there.
class TMemoStrings : public TStrings {
    Q_OBJECT
public:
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

    // A displayed line: where it starts in the document and how many
    // characters it holds, without the line break.
    struct Line {
        int start = 0;
        int length = 0;
        bool endsParagraph = true;
    };
    QList<Line> lines() const;
    // Which of `lines` holds document position `position`; at a wrap, the
    // position belongs to the line that starts there.
    static int lineOf(const QList<Line>& lines, int position);

private:
    QPlainTextEdit* m_edit;
};
