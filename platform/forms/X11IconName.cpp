/*
 * An event filter on the application object watches events bound for widgets and copies a window's
 * icon text into an X11 property, letting the events pass on.
 */
#include "forms/X11IconName.h"

#include "x11/Property.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

void X11IconName::install()
{
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    // The filter is the application's direct child, so finding one there makes a repeated call do
    // nothing.
    if (!application || !application->nativeInterface<QNativeInterface::QX11Application>()
        || application->findChild<X11IconName*>(QString(), Qt::FindDirectChildrenOnly))
        return;
    application->installEventFilter(new X11IconName(application));
}

bool X11IconName::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Show && event->type() != QEvent::IconTextChange)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    // Calling winId() would force a native window into being, so a widget without one is passed
    // over.
    if (!widget || !widget->isWindow() || !widget->testAttribute(Qt::WA_WState_Created)
        || widget->windowIconText().isEmpty())
        return false;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 && x11->connection())
        X11::writeText(
            x11->connection(), xcb_window_t(widget->winId()), XCB_ATOM_WM_ICON_NAME, widget->windowIconText());
    return false;
}
