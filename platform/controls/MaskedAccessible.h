#pragma once

#include <QAccessibleWidget>

class MaskedLineEdit;

// What assistive technology learns of a masked editor: its masked text, one
// mask character for each character, in every channel it has. The editor's
// interface gives the masks as its text and its value, and caret,
// selection and character positions in them; and every event Qt sends
// about the editor's text reaches the platform rewritten in the same masks,
// where Qt's own carries the characters typed, pasted or deleted.
//
// The rewriting is an update handler of QAccessible's. One installed before
// the first masked editor is made gets the rewritten events and hands them
// on itself; one installed later takes the rewriting's place.
class MaskedAccessible : public QAccessibleWidget,
                         public QAccessibleTextInterface,
                         public QAccessibleEditableTextInterface {
public:
    explicit MaskedAccessible(MaskedLineEdit* edit);

    // Makes masked editors' events masked, once for the process. A masked
    // editor is known by this interface (MaskedLineEdit::accessibleInterface).
    static void install();
    // Drops the interface `edit` is known by, for one of the right kind to be
    // made when it is next asked for: when the editor is masked or unmasked.
    static void forget(MaskedLineEdit* edit);

    QAccessible::State state() const override;
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text t, const QString& text) override;
    void* interface_cast(QAccessible::InterfaceType t) override;

    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    QString textBeforeOffset(
        int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset, int* endOffset) const override;
    QString textAfterOffset(
        int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset, int* endOffset) const override;
    QString textAtOffset(
        int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset, int* endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString& text) override;
    void replaceText(int startOffset, int endOffset, const QString& text) override;

private:
    MaskedLineEdit* edit() const;
    // Selects the masked range, as positions in the editor's text.
    void selectMasked(int startOffset, int endOffset);
};
