#include "forms/X11IconName.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {

xcb_atom_t internAtom(xcb_connection_t* connection, const char* name)
{
    const auto cookie = xcb_intern_atom(connection, 0, uint16_t(qstrlen(name)), name);
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

void writeIconName(xcb_connection_t* connection, xcb_window_t window, const QString& text)
{
    // The property is text in the ICCCM's sense: Latin-1 as STRING covers
    // every name made of a file name's usual letters; anything else goes as
    // UTF8_STRING, which the X libraries read as text too.
    QByteArray bytes;
    xcb_atom_t type = XCB_ATOM_STRING;
    bool latin1 = true;
    for (const QChar c : text)
        latin1 = latin1 && c.unicode() < 0x100;
    if (latin1) {
        bytes = text.toLatin1();
    } else {
        bytes = text.toUtf8();
        type = internAtom(connection, "UTF8_STRING");
    }
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_ICON_NAME, type, 8,
        uint32_t(bytes.size()), bytes.constData());
    xcb_flush(connection);
}

} // namespace

void X11IconName::install()
{
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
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
    if (!widget || !widget->isWindow() || !widget->testAttribute(Qt::WA_WState_Created)
        || widget->windowIconText().isEmpty())
        return false;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 && x11->connection())
        writeIconName(x11->connection(), xcb_window_t(widget->winId()), widget->windowIconText());
    return false;
}
