#pragma once

#include "controls/TWidget.h"

#include <QBasicTimer>
#include <QLineEdit>

class QProxyStyle;
class QStyleOptionFrame;
class QTextLayout;

// A one-line editor that can mask its text. Masked, it keeps the text in
// Qt's password mode, which holds it back from the clipboard and from drags,
// and shows one mask character for every character of the text: an emoji,
// two UTF-16 units, shows as one mask like a letter. Qt would draw one mask
// for each unit and let the caret, the mouse and Delete stop between the two
// halves of such a pair; here they move over whole characters.
//
// What assistive technology and input methods learn of a masked editor is
// the masked text and positions in it (see MaskedAccessible.h). A masked
// editor keeps its process's memory private, and leaves behind no copy of
// a text it has replaced: it holds on to the text it shows, so that Qt
// changes a copy of it rather than the text itself, and overwrites the one
// replaced once Qt has let go of it.
class MaskedLineEdit : public TWidget<QLineEdit> {
public:
    MaskedLineEdit();
    ~MaskedLineEdit() override;

    QChar mask() const { return m_mask; }
    // A null character shows the text as it is.
    void setMask(QChar mask);
    bool isMasked() const { return !m_mask.isNull(); }

    // The text as it shows: one mask character for each character of text().
    QString maskedText() const;
    int maskedLength() const;
    // A position in text(), in UTF-16 units, as a position in maskedText(),
    // and back; a position inside a pair counts as the one after it.
    int maskedPosition(int position) const;
    int textPosition(int maskedPosition) const;
    // Where the masked character at `index` is drawn, in the editor's
    // coordinates, and the masked position nearest to `point`.
    QRect maskedCharacterRect(int index) const;
    int maskedPositionAt(QPoint point) const;

    // The characters in `text`, a pair of UTF-16 surrogates counting as one.
    static int characterCount(QStringView text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    QAccessibleInterface* accessibleInterface() override;

private:
    // Where the masked text lies: the layout of what shows (the masks with
    // those of an input method's unfinished text at the caret), the rectangle
    // it is clipped to, and where its line starts, scrolled so that the caret
    // shows.
    struct Placement;
    Placement place(QTextLayout& layout) const;
    QStyleOptionFrame frameOption() const;
    // Positions in what shows, which holds the unfinished text's masks.
    int shownPosition(int maskedPosition) const;
    int maskedFromShown(int shownPosition) const;
    int caretShownPosition() const;

    // Qt's caret stops inside a pair of surrogates; it is moved on past it.
    void stepOverPair(int from, int to);
    void extendSelectionTo(int position);
    void restartCaret();
    void holdText();
    void wipeReplaced();

    QChar m_mask;
    QProxyStyle* m_style = nullptr;
    // The characters of an input method's unfinished text, and the caret's
    // place in them.
    int m_preeditLength = 0;
    int m_preeditCaret = 0;
    bool m_preeditHidesCaret = false;
    mutable int m_scroll = 0;
    bool m_selecting = false;
    int m_anchor = 0;
    bool m_caretShown = true;
    QBasicTimer m_caretBlink;
    QString m_held;
    QList<QString> m_replaced;
    bool m_wipeScheduled = false;
};
