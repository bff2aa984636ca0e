#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QSize>
#include <QTemporaryDir>
#include <QTest>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr int windowTimeoutMs = 10000;
constexpr int exitTimeoutMs = 10000;
constexpr int pollIntervalMs = 50;

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};

template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

struct Property {
    xcb_atom_t type = XCB_ATOM_NONE;
    QByteArray value;

    bool exists() const { return type != XCB_ATOM_NONE; }
};

Property readProperty(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t name)
{
    // The length is in 32-bit units and the server trims it to what the property holds.
    const auto cookie = xcb_get_property(connection, 0, window, name, XCB_GET_PROPERTY_TYPE_ANY, 0, 1u << 24);
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection, cookie, nullptr));
    Property property;
    if (reply) {
        property.type = reply->type;
        property.value = QByteArray(
            static_cast<const char*>(xcb_get_property_value(reply.get())), xcb_get_property_value_length(reply.get()));
    }
    return property;
}

QList<quint32> cardinals(const Property& property)
{
    QList<quint32> values(property.value.size() / int(sizeof(quint32)));
    std::memcpy(values.data(), property.value.constData(), values.size() * sizeof(quint32));
    return values;
}

// Every entry under root with its size and modification time; the root itself
// is included so that a file created and removed again still shows up.
QMap<QString, QString> listing(const QString& root)
{
    QMap<QString, QString> entries;
    const auto describe = [](const QFileInfo& info) {
        return QStringLiteral("%1 bytes, modified %2")
            .arg(info.size())
            .arg(info.fileTime(QFileDevice::FileModificationTime).toMSecsSinceEpoch());
    };
    entries.insert(QStringLiteral("."), describe(QFileInfo(root)));
    QDirIterator it(
        root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info = it.nextFileInfo();
        entries.insert(QDir(root).relativeFilePath(info.filePath()), describe(info));
    }
    return entries;
}

QStringList differences(const QString& root, const QMap<QString, QString>& before, const QMap<QString, QString>& after)
{
    QStringList found;
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (!after.contains(it.key()))
            found << QStringLiteral("removed %1/%2").arg(root, it.key());
        else if (after.value(it.key()) != it.value())
            found << QStringLiteral("changed %1/%2 (%3 -> %4)").arg(root, it.key(), it.value(), after.value(it.key()));
    }
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        if (!before.contains(it.key()))
            found << QStringLiteral("created %1/%2").arg(root, it.key());
    }
    return found;
}

// Qt itself reports, once, that a bare X session lacks a runtime directory; a
// user starting the program from such a session sees the same line, and the
// program has no say in it.
QString stderrWithoutQtNotices(const QByteArray& output)
{
    QStringList kept;
    for (const QString& line : QString::fromUtf8(output).split(u'\n')) {
        if (!line.isEmpty()
            && !line.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set, defaulting to '")))
            kept << line;
    }
    return kept.join(u'\n');
}

// A program under test; whatever happens to the test, it does not outlive it.
class RunningProgram : public QProcess {
public:
    ~RunningProgram() override
    {
        if (state() != QProcess::NotRunning) {
            kill();
            waitForFinished();
        }
    }
};

} // namespace

class tst_Programs : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void program_data();
    void program();
    void programWithoutMainFormReportsAndFails();

private:
    xcb_atom_t atom(const char* name);
    QList<xcb_window_t> mappedTopLevelsOf(qint64 pid);
    void start(QProcess& process, const QString& path, const QString& home, const QString& work);
    xcb_window_t waitForWindow(QProcess& process);
    void requestClose(xcb_window_t window);

    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    xcb_atom_t m_utf8String = XCB_ATOM_NONE;
    xcb_atom_t m_netWmName = XCB_ATOM_NONE;
    xcb_atom_t m_netWmIconName = XCB_ATOM_NONE;
    xcb_atom_t m_netWmIcon = XCB_ATOM_NONE;
    xcb_atom_t m_netWmPid = XCB_ATOM_NONE;
    xcb_atom_t m_wmProtocols = XCB_ATOM_NONE;
    xcb_atom_t m_wmDeleteWindow = XCB_ATOM_NONE;
};

xcb_atom_t tst_Programs::atom(const char* name)
{
    const auto cookie = xcb_intern_atom(m_connection, 0, uint16_t(qstrlen(name)), name);
    const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(m_connection, cookie, nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

void tst_Programs::initTestCase()
{
    QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"),
        "DISPLAY is not set: run this test through ctest, which starts it under xvfb-run");
    int screenNumber = 0;
    m_connection = xcb_connect(nullptr, &screenNumber);
    QVERIFY2(!xcb_connection_has_error(m_connection), "cannot connect to the X server named by DISPLAY");
    auto screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&screens);
    m_root = screens.data->root;

    m_utf8String = atom("UTF8_STRING");
    m_netWmName = atom("_NET_WM_NAME");
    m_netWmIconName = atom("_NET_WM_ICON_NAME");
    m_netWmIcon = atom("_NET_WM_ICON");
    m_netWmPid = atom("_NET_WM_PID");
    m_wmProtocols = atom("WM_PROTOCOLS");
    m_wmDeleteWindow = atom("WM_DELETE_WINDOW");
    QVERIFY(m_utf8String && m_netWmName && m_netWmIconName && m_netWmIcon && m_netWmPid && m_wmProtocols
        && m_wmDeleteWindow);
}

void tst_Programs::cleanupTestCase()
{
    if (m_connection)
        xcb_disconnect(m_connection);
}

// Without a window manager a program's top-level windows are children of the
// root; _NET_WM_PID tells them apart from any other client's.
QList<xcb_window_t> tst_Programs::mappedTopLevelsOf(qint64 pid)
{
    QList<xcb_window_t> found;
    const Reply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_root), nullptr));
    if (!tree)
        return found;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        const Reply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
            m_connection, xcb_get_window_attributes(m_connection, children[i]), nullptr));
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
            continue;
        const QList<quint32> owner = cardinals(readProperty(m_connection, children[i], m_netWmPid));
        if (owner.size() == 1 && owner.first() == pid)
            found << children[i];
    }
    return found;
}

void tst_Programs::program_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QSize>("clientSize");
    QTest::addColumn<QString>("title");

    QTest::newRow("dotpick") << QStringLiteral(DOTPICK_PATH) << QStringLiteral("Завершение кода") << QSize(467, 200)
                             << QStringLiteral("Dotpick");
    QTest::newRow("colshow") << QStringLiteral(COLSHOW_PATH)
                             << QStringLiteral("Форма, показывающая примеры окон списков") << QSize(610, 275)
                             << QStringLiteral("Colshow");
}

void tst_Programs::program()
{
    QFETCH(QString, path);
    QFETCH(QString, caption);
    QFETCH(QSize, clientSize);
    QFETCH(QString, title);

    const QFileInfo executable(path);
    QVERIFY2(executable.isExecutable(), qPrintable(path + QLatin1String(" is not an executable file")));

    QTemporaryDir home;
    QTemporaryDir work;
    QVERIFY(home.isValid() && work.isValid());
    const QDir homeDir(home.path());
    QVERIFY(homeDir.mkpath(QStringLiteral(".config")) && homeDir.mkpath(QStringLiteral(".cache"))
        && homeDir.mkpath(QStringLiteral(".local/share")));

    const QStringList watched{executable.absolutePath(), work.path(), home.path()};
    QList<QMap<QString, QString>> before;
    for (const QString& folder : watched)
        before << listing(folder);

    RunningProgram process;
    start(process, executable.absoluteFilePath(), home.path(), work.path());
    QVERIFY2(process.waitForStarted(), qPrintable(process.errorString()));

    const xcb_window_t window = waitForWindow(process);
    if (QTest::currentTestFailed())
        return;

    const Property name = readProperty(m_connection, window, m_netWmName);
    QCOMPARE(name.type, m_utf8String);
    QCOMPARE(QString::fromUtf8(name.value), caption);

    // A window manager prefers the EWMH icon name and falls back to the ICCCM one.
    Property iconName = readProperty(m_connection, window, m_netWmIconName);
    if (!iconName.exists())
        iconName = readProperty(m_connection, window, XCB_ATOM_WM_ICON_NAME);
    QVERIFY2(iconName.exists(), "neither _NET_WM_ICON_NAME nor WM_ICON_NAME is set");
    // STRING and escape-free COMPOUND_TEXT are both Latin-1.
    const QString iconText
        = iconName.type == m_utf8String ? QString::fromUtf8(iconName.value) : QString::fromLatin1(iconName.value);
    QCOMPARE(iconText, title);

    const QList<QByteArray> wmClass = readProperty(m_connection, window, XCB_ATOM_WM_CLASS).value.split('\0');
    QVERIFY2(wmClass.size() >= 2, "WM_CLASS does not hold an instance and a class name");
    QCOMPARE(QString::fromLatin1(wmClass.at(1)), title);

    const Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr));
    QVERIFY(geometry);
    QCOMPARE(QSize(geometry->width, geometry->height), clientSize);

    // _NET_WM_ICON holds images one after another, each as width, height and ARGB pixels.
    const Property iconProperty = readProperty(m_connection, window, m_netWmIcon);
    QVERIFY2(iconProperty.exists(), "_NET_WM_ICON is not set");
    QCOMPARE(iconProperty.type, xcb_atom_t(XCB_ATOM_CARDINAL));
    const QList<quint32> icon = cardinals(iconProperty);
    QVERIFY2(icon.size() >= 2, "_NET_WM_ICON holds no image");
    QCOMPARE(QSize(int(icon.at(0)), int(icon.at(1))), QSize(32, 32));
    QVERIFY2(icon.size() >= 2 + 32 * 32, "_NET_WM_ICON is shorter than its first image");
    const auto pixels = icon.mid(2, 32 * 32);
    QVERIFY2(std::any_of(pixels.cbegin(), pixels.cend(), [](quint32 argb) { return (argb >> 24) != 0; }),
        "the icon is fully transparent");

    // A window manager only asks politely when the window says it will listen.
    const QList<quint32> protocols = cardinals(readProperty(m_connection, window, m_wmProtocols));
    QVERIFY2(protocols.contains(m_wmDeleteWindow), "WM_PROTOCOLS does not offer WM_DELETE_WINDOW");

    requestClose(window);
    if (QTest::currentTestFailed())
        return;

    QVERIFY2(process.waitForFinished(exitTimeoutMs), "the program did not exit after the close request");
    // What the program printed comes first: it tells why an exit failed.
    const QString printed = stderrWithoutQtNotices(process.readAllStandardError());
    if (!printed.isEmpty())
        qWarning().noquote() << printed;
    QCOMPARE(printed, QString());
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);

    QStringList written;
    for (qsizetype i = 0; i < watched.size(); ++i)
        written << differences(watched.at(i), before.at(i), listing(watched.at(i)));
    QVERIFY2(written.isEmpty(), qPrintable(written.join(u'\n')));
}

// Starts the program as a fresh user would, in the given home and working
// folders.
void tst_Programs::start(QProcess& process, const QString& path, const QString& home, const QString& work)
{
    // A fresh user's session: nothing is inherited from whoever runs the test
    // except what reaching the X server and finding tools takes. A UTF-8
    // locale is set because every desktop session has one and Qt warns without it.
    const QProcessEnvironment inherited = QProcessEnvironment::systemEnvironment();
    QProcessEnvironment environment;
    // The sanitizers' settings pass through too, for the sanitized build.
    for (const QString& name : {QStringLiteral("DISPLAY"), QStringLiteral("XAUTHORITY"), QStringLiteral("PATH"),
             QStringLiteral("ASAN_OPTIONS"), QStringLiteral("LSAN_OPTIONS"), QStringLiteral("UBSAN_OPTIONS")}) {
        if (inherited.contains(name))
            environment.insert(name, inherited.value(name));
    }
    environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QDir(home).filePath(QStringLiteral(".config")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), QDir(home).filePath(QStringLiteral(".cache")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), QDir(home).filePath(QStringLiteral(".local/share")));

    process.setProgram(path);
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(work);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start();
}

// The one top-level window the program maps, once it is up; fails the test
// and returns none when the program exits first or shows no single window.
xcb_window_t tst_Programs::waitForWindow(QProcess& process)
{
    QList<xcb_window_t> windows;
    const QDeadlineTimer mapDeadline(windowTimeoutMs);
    while (windows.isEmpty() && !mapDeadline.hasExpired()) {
        // Waiting on the process also drains its output and notices an early exit.
        if (process.waitForFinished(pollIntervalMs)) {
            QTest::qFail(qPrintable(QStringLiteral(
                             "the program exited (status %1, code %2) before showing a window; stderr:\n%3")
                                        .arg(process.exitStatus())
                                        .arg(process.exitCode())
                                        .arg(QString::fromUtf8(process.readAllStandardError()))),
                __FILE__, __LINE__);
            return XCB_WINDOW_NONE;
        }
        windows = mappedTopLevelsOf(process.processId());
    }
    if (windows.size() != 1) {
        QTest::qFail(windows.isEmpty() ? "no top-level window of the program was mapped in time"
                                       : "the program mapped more than one top-level window",
            __FILE__, __LINE__);
        return XCB_WINDOW_NONE;
    }
    return windows.first();
}

// Asks the window to close, the way a window manager does.
void tst_Programs::requestClose(xcb_window_t window)
{
    xcb_client_message_event_t close{};
    close.response_type = XCB_CLIENT_MESSAGE;
    close.format = 32;
    close.window = window;
    close.type = m_wmProtocols;
    close.data.data32[0] = m_wmDeleteWindow;
    close.data.data32[1] = XCB_CURRENT_TIME;
    const Reply<xcb_generic_error_t> sendError(xcb_request_check(m_connection,
        xcb_send_event_checked(
            m_connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&close))));
    if (sendError)
        QTest::qFail("the X server refused the close request", __FILE__, __LINE__);
}

void tst_Programs::programWithoutMainFormReportsAndFails()
{
    QTemporaryDir home;
    QTemporaryDir work;
    QVERIFY(home.isValid() && work.isValid());
    RunningProgram process;
    start(process, QStringLiteral(BROKENFORM_PATH), home.path(), work.path());
    QVERIFY2(process.waitForStarted(), qPrintable(process.errorString()));

    // The only window is the error box, captioned with the program's title.
    const xcb_window_t box = waitForWindow(process);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(QString::fromUtf8(readProperty(m_connection, box, m_netWmName).value), QStringLiteral("Brokenform"));
    requestClose(box);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(process.waitForFinished(exitTimeoutMs), "the program did not exit after its error box closed");
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QVERIFY(process.exitCode() != 0);
}

QTEST_GUILESS_MAIN(tst_Programs)
#include "tst_programs.moc"
