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

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QList>
#include <QProcess>
#include <QString>
#include <QThread>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr int waitMs = 10000;

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};

template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

xcb_atom_t atom(xcb_connection_t* x, const char* name)
{
    const Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(x, xcb_intern_atom(x, 0, uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// Without a window manager a program's top-level windows are children of the
// root, told apart by _NET_WM_PID.
xcb_window_t mappedWindowOf(xcb_connection_t* x, xcb_window_t root, qint64 pid)
{
    const Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(x, xcb_query_tree(x, root), nullptr));
    if (!tree)
        return XCB_WINDOW_NONE;
    const xcb_atom_t pidAtom = atom(x, "_NET_WM_PID");
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        const Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(x, xcb_get_window_attributes(x, children[i]), nullptr));
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
            continue;
        const Reply<xcb_get_property_reply_t> owner(
            xcb_get_property_reply(x, xcb_get_property(x, 0, children[i], pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr));
        if (owner && xcb_get_property_value_length(owner.get()) == 4
            && *static_cast<const quint32*>(xcb_get_property_value(owner.get())) == pid)
            return children[i];
    }
    return XCB_WINDOW_NONE;
}

// The client area as the server holds it, in the 24-bit depth of the screen.
QImage capture(xcb_connection_t* x, xcb_window_t window)
{
    const Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(x, xcb_get_geometry(x, window), nullptr));
    if (!geometry)
        return QImage();
    const Reply<xcb_get_image_reply_t> reply(xcb_get_image_reply(
        x, xcb_get_image(x, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, geometry->width, geometry->height, ~0u), nullptr));
    if (!reply || reply->depth != 24)
        return QImage();
    const int length = xcb_get_image_data_length(reply.get());
    if (length != geometry->width * geometry->height * 4)
        return QImage();
    const QImage view(
        xcb_get_image_data(reply.get()), geometry->width, geometry->height, geometry->width * 4, QImage::Format_RGB32);
    return view.copy();
}

// Presses and releases the key that gives `keysym`, with Shift held when the
// keysym is on the key's shifted level.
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

bool sendKey(xcb_connection_t* x, xcb_window_t root, xcb_window_t window, xcb_keysym_t keysym)
{
    const xcb_setup_t* setup = xcb_get_setup(x);
    const uint8_t count = setup->max_keycode - setup->min_keycode + 1;
    const Reply<xcb_get_keyboard_mapping_reply_t> mapping(
        xcb_get_keyboard_mapping_reply(x, xcb_get_keyboard_mapping(x, setup->min_keycode, count), nullptr));
    if (!mapping)
        return false;
    const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(mapping.get());
    const int perCode = mapping->keysyms_per_keycode;
    for (int i = 0; i < count * perCode; ++i) {
        if (keysyms[i] != keysym || i % perCode > 1)
            continue;
        for (const uint8_t type : {uint8_t(XCB_KEY_PRESS), uint8_t(XCB_KEY_RELEASE)}) {
            xcb_key_press_event_t key{};
            key.response_type = type;
            key.detail = xcb_keycode_t(setup->min_keycode + i / perCode);
            key.time = XCB_CURRENT_TIME;
            key.root = root;
            key.event = window;
            key.child = XCB_WINDOW_NONE;
            key.state = i % perCode == 1 ? uint16_t(XCB_MOD_MASK_SHIFT) : uint16_t(0);
            key.same_screen = 1;
            xcb_send_event(x, 0, window, XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE,
                reinterpret_cast<const char*>(&key));
        }
        xcb_flush(x);
        return true;
    }
    return false;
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
QImage settledPicture(xcb_connection_t* x, xcb_window_t window)
{
    QImage last = capture(x, window);
    const QDeadlineTimer deadline(waitMs);
    while (!deadline.hasExpired()) {
        QThread::msleep(200);
        const QImage next = capture(x, window);
        if (!next.isNull() && next == last)
            break;
        last = next;
    }
    if (deadline.hasExpired() || last.isNull())
        return QImage();
    QList<QImage> seen{last};
    for (int i = 0; i < 15; ++i) {
        QThread::msleep(100);
        const QImage next = capture(x, window);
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
    int screenNumber = 0;
    xcb_connection_t* x = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(x))
        return fail("cannot connect to the X server named by DISPLAY");
    auto screens = xcb_setup_roots_iterator(xcb_get_setup(x));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&screens);
    const xcb_window_t root = screens.data->root;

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
        window = mappedWindowOf(x, root, program.processId());
    if (window == XCB_WINDOW_NONE)
        return fail("no window of the program showed: ", argv[1]);

    // The window gets the keyboard, as a window manager would give it, once
    // it has painted its first frame.
    xcb_set_input_focus(x, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
    xcb_flush(x);
    if (settledPicture(x, window).isNull())
        return fail("the window did not settle: ", argv[1]);
    const QString text = argc == 4 ? QString::fromUtf8(argv[3]) : QString();
    for (const xcb_keysym_t keysym : keysymsOf(text)) {
        if (!sendKey(x, root, window, keysym))
            return fail("the X server has no key for a character of the text");
        // Each key is handled before the next, as when a person types.
        QThread::msleep(60);
    }

    const QImage picture = settledPicture(x, window);
    if (picture.isNull())
        return fail("the window did not settle after the text: ", argv[1]);
    if (!picture.save(QString::fromLocal8Bit(argv[2]), "PNG"))
        return fail("cannot write ", argv[2]);

    xcb_client_message_event_t close{};
    close.response_type = XCB_CLIENT_MESSAGE;
    close.format = 32;
    close.window = window;
    close.type = atom(x, "WM_PROTOCOLS");
    close.data.data32[0] = atom(x, "WM_DELETE_WINDOW");
    close.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(x, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&close));
    xcb_flush(x);
    xcb_disconnect(x);
    if (!program.waitForFinished(waitMs) || program.exitCode() != 0)
        return fail("the program did not end cleanly after its close request: ", argv[1]);
    return 0;
}
