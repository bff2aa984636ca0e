#include "controls/PasteGuard.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextEdit>

using namespace Qt::StringLiterals;

namespace {

bool hasSomethingToPaste(QClipboard::Mode mode)
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(mode);
    return data && !data->formats().isEmpty();
}

bool isEditor(const QObject* object)
{
    if (qobject_cast<const QPlainTextEdit*>(object) || qobject_cast<const QTextEdit*>(object)
        || qobject_cast<const QLineEdit*>(object))
        return true;
    // An editable combo box hands the keys it receives to its line editor.
    const auto* combo = qobject_cast<const QComboBox*>(object);
    return combo && combo->lineEdit();
}

// The editor `object` belongs to: the editor itself or, for a scrolling
// editor, its viewport, which gets its mouse events and parents its menu.
QWidget* editorOf(QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget)
        return nullptr;
    if (isEditor(widget))
        return widget;
    auto* area = qobject_cast<QAbstractScrollArea*>(widget->parentWidget());
    if (area && area->viewport() == widget && isEditor(area))
        return area;
    return nullptr;
}

// The editors name their menu's paste action differently: the scrolling
// ones by its icon name, the line editor only by its text.
QAction* pasteActionOf(const QMenu* menu)
{
    const QString lineEditText = QLineEdit::tr("&Paste");
    for (QAction* action : menu->actions()) {
        if (action->objectName() == u"edit-paste"_s
            || (qobject_cast<QLineEdit*>(editorOf(menu->parentWidget()))
                && action->text().section(u'\t', 0, 0) == lineEditText))
            return action;
    }
    return nullptr;
}

} // namespace

void PasteGuard::install()
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || application->findChild<PasteGuard*>(QString(), Qt::FindDirectChildrenOnly))
        return;
    application->installEventFilter(new PasteGuard(application));
}

bool PasteGuard::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::MouseButtonRelease && type != QEvent::Show)
        return false;
    if (auto* menu = qobject_cast<QMenu*>(watched); menu && editorOf(menu->parentWidget())) {
        if (type == QEvent::Show)
            guardMenu(menu);
        else
            withdrawEmptyPaste(menu);
        return false;
    }
    if (type == QEvent::KeyPress)
        return static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste) && isEditor(watched)
            && !hasSomethingToPaste(QClipboard::Clipboard);
    // On X11 the middle button pastes the selection.
    if (type == QEvent::MouseButtonRelease)
        return static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton && editorOf(watched)
            && QGuiApplication::clipboard()->supportsSelection() && !hasSomethingToPaste(QClipboard::Selection);
    return false;
}

void PasteGuard::guardMenu(QMenu* menu)
{
    QAction* paste = pasteActionOf(menu);
    if (!paste)
        return;
    // While the menu is open its paste action follows the clipboard, as the
    // editor would have set it had it made the menu just then. An action the
    // editor did not offer stays as it is.
    if (!paste->isEnabled())
        return;
    const auto follow = [paste] { paste->setEnabled(hasSomethingToPaste(QClipboard::Clipboard)); };
    follow();
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, paste, follow);
}

void PasteGuard::withdrawEmptyPaste(QMenu* menu)
{
    // The clipboard's owner may have gone since the menu last looked, with
    // no word from the window system yet; the action is judged again just
    // before the click or key that could choose it.
    QAction* paste = pasteActionOf(menu);
    if (paste && !hasSomethingToPaste(QClipboard::Clipboard))
        paste->setEnabled(false);
}
