// screenshot starts a program on the X server named by DISPLAY, waits for
// its window, types the given text into it, and writes the window's client
// area as a PNG once it has stopped changing. It talks to the server with
// libxcb alone, as a user's keyboard and a screen grabber would, so the
// picture is the program's own window in its own style.
//
//   screenshot <program> <output.png> [text]
//
// In the text, a tab stands for the Tab key, and {Down}, {Up}, {Home} and
// {End} for those keys, which type nothing. A blinking caret makes the
// window alternate between two pictures; the darker one, caret shown, is
// kept, so that every run writes the same file.

#include "x11/Connection.h"
#include "x11/KeyboardMapping.h"
#include "x11/Window.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QList>
#include <QProcess>
#include <QString>
#include <QThread>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int waitMs = 10000;

// The keys that type `text`, with the named keys of the header comment.
QList<xcb_keysym_t> keysymsOf(const QString& text)
{
    static const QList<std::pair<QString, xcb_keysym_t>> named = {
        {QStringLiteral("{Down}"), 0xff54},
        {QStringLiteral("{Up}"), 0xff52},
        {QStringLiteral("{Home}"), 0xff50},
        {QStringLiteral("{End}"), 0xff57},
    };
    QList<xcb_keysym_t> keys;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const auto key = std::find_if(named.begin(), named.end(),
            [&](const auto& entry) { return QStringView(text).sliced(i).startsWith(entry.first); });
        if (key != named.end()) {
            keys.append(key->second);
            i += key->first.size() - 1;
        } else {
            keys.append(text.at(i) == u'\t' ? 0xff09 : text.at(i).unicode());
        }
    }
    return keys;
}

// Presses and releases the key that gives `keysym`, with Shift held when the
// keysym is on the key's shifted level.
bool sendKey(X11::Connection& x, xcb_window_t window, xcb_keysym_t keysym)
{
    const auto key = X11::KeyboardMapping(x.get()).find(keysym, 2);
    if (!key)
        return false;
    X11::sendKey(x, window, key->code, key->level == 1 ? uint16_t(XCB_MOD_MASK_SHIFT) : uint16_t(0));
    return true;
}

qint64 darkness(const QImage& image)
{
    qint64 sum = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int i = 0; i < image.width(); ++i)
            sum += 765 - qRed(line[i]) - qGreen(line[i]) - qBlue(line[i]);
    }
    return sum;
}

// Waits until the window shows the same picture twice in a row, then keeps
// watching for a while for a caret's blink: at most two pictures may take
// turns. Returns the darker one, or a null image if the window never settles.
QImage settledPicture(X11::Connection& x, xcb_window_t window)
{
    QImage last = X11::capture(x, window);
    const QDeadlineTimer deadline(waitMs);
    while (!deadline.hasExpired()) {
        QThread::msleep(200);
        const QImage next = X11::capture(x, window);
        if (!next.isNull() && next == last)
            break;
        last = next;
    }
    if (deadline.hasExpired() || last.isNull())
        return QImage();
    QList<QImage> seen{last};
    for (int i = 0; i < 15; ++i) {
        QThread::msleep(100);
        const QImage next = X11::capture(x, window);
        if (!seen.contains(next))
            seen << next;
    }
    if (seen.size() > 2)
        return QImage();
    return seen.size() == 1 || darkness(seen.at(0)) >= darkness(seen.at(1)) ? seen.at(0) : seen.at(1);
}

int fail(const char* message, const char* detail = "")
{
    std::fprintf(stderr, "screenshot: %s%s\n", message, detail);
    return 1;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: screenshot <program> <output.png> [text]\n");
        return 2;
    }
    X11::Connection x;
    if (!x.isValid())
        return fail("cannot connect to the X server named by DISPLAY");

    QProcess program;
    program.setProgram(QString::fromLocal8Bit(argv[1]));
    program.setStandardInputFile(QProcess::nullDevice());
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start();
    if (!program.waitForStarted())
        return fail("cannot start ", argv[1]);

    xcb_window_t window = XCB_WINDOW_NONE;
    const QDeadlineTimer mapped(waitMs);
    while (window == XCB_WINDOW_NONE && !mapped.hasExpired() && !program.waitForFinished(50))
        window = X11::mappedTopLevelsOf(x, program.processId()).value(0, XCB_WINDOW_NONE);
    if (window == XCB_WINDOW_NONE)
        return fail("no window of the program showed: ", argv[1]);

    // The window gets the keyboard, as a window manager would give it, once
    // it has painted its first frame.
    xcb_set_input_focus(x.get(), XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
    xcb_flush(x.get());
    if (settledPicture(x, window).isNull())
        return fail("the window did not settle: ", argv[1]);
    const QString text = argc == 4 ? QString::fromUtf8(argv[3]) : QString();
    for (const xcb_keysym_t keysym : keysymsOf(text)) {
        if (!sendKey(x, window, keysym))
            return fail("the X server has no key for a character of the text");
        // Each key is handled before the next, as when a person types.
        QThread::msleep(60);
    }

    const QImage picture = settledPicture(x, window);
    if (picture.isNull())
        return fail("the window did not settle after the text: ", argv[1]);
    if (!picture.save(QString::fromLocal8Bit(argv[2]), "PNG"))
        return fail("cannot write ", argv[2]);

    if (!X11::requestClose(x, window))
        return fail("the X server refused the close request to ", argv[1]);
    if (!program.waitForFinished(waitMs) || program.exitCode() != 0)
        return fail("the program did not end cleanly after its close request: ", argv[1]);
    return 0;
}
