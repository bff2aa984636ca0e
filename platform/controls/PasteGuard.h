#pragma once

#include <QObject>

class QMenu;

// Keeps Qt's text editors from pasting clipboard data that holds no format
// at all, which is what X11 offers when nobody owns the clipboard: the
// plain-text and rich-text editors take the first format of such data
// without looking and crash. Installed once on the application, the guard
// covers every plain-text, rich-text and one-line editor, including the one
// inside an editable combo box, whoever made it, for each way a user pastes:
// the paste keys, the middle button and the context menu. With nothing to
// paste nothing is pasted and the event goes no further.
class PasteGuard : public QObject {
    Q_OBJECT
public:
    // Installs the guard on the running application, once.
    static void install();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
    void guardMenu(QMenu* menu);
    void withdrawEmptyPaste(QMenu* menu);
};
