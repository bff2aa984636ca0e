#include "x11/Connection.h"
#include "x11/KeyboardMapping.h"
#include "x11/Property.h"
#include "x11/Reply.h"
#include "x11/Window.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QScopeGuard>
#include <QSettings>
#include <QSize>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTest>

#include "ProgramsUnderTest.h"

#include <sys/resource.h>
#include <xcb/xcb.h>

#include <linux/capability.h>
#include <sys/prctl.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>

namespace {

constexpr int windowTimeoutMs = 10000;
constexpr int exitTimeoutMs = 10000;
constexpr int pollIntervalMs = 50;

using X11::cardinals;
using X11::Property;
using X11::readProperty;
using X11::Reply;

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

// A fresh user's folders, as a desktop session gives them to a program:
// home, working folder and a private runtime folder.
class Session {
public:
    Session()
    {
        const QDir home(m_home.path());
        m_valid = m_home.isValid() && m_work.isValid() && m_runtime.isValid() && home.mkpath(QStringLiteral(".config"))
            && home.mkpath(QStringLiteral(".cache")) && home.mkpath(QStringLiteral(".local/share"));
    }

    bool isValid() const { return m_valid; }
    QString work() const { return m_work.path(); }
    QStringList folders() const { return {m_home.path(), m_work.path(), m_runtime.path()}; }

    // Nothing is inherited from whoever runs the test except what reaching
    // the X server, the session bus and the tools takes. A UTF-8 locale is
    // set because every desktop session has one and Qt warns without it.
    QProcessEnvironment environment() const
    {
        const QProcessEnvironment inherited = QProcessEnvironment::systemEnvironment();
        QProcessEnvironment environment;
        // The sanitizers' settings pass through too, for the sanitized build.
        for (const char* name : {"DISPLAY", "XAUTHORITY", "DBUS_SESSION_BUS_ADDRESS", "PATH", "ASAN_OPTIONS",
                 "LSAN_OPTIONS", "UBSAN_OPTIONS"}) {
            if (inherited.contains(QLatin1String(name)))
                environment.insert(QLatin1String(name), inherited.value(QLatin1String(name)));
        }
        const QDir home(m_home.path());
        environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral(".cache")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral(".local/share")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        return environment;
    }

private:
    QTemporaryDir m_home;
    QTemporaryDir m_work;
    QTemporaryDir m_runtime;
    bool m_valid = false;
};

// Every program under test, by name, for the tables that hold for all.
const QList<std::pair<const char*, QString>>& everyProgram()
{
    static const QList<std::pair<const char*, QString>> programs = [] {
        QList<std::pair<const char*, QString>> list;
        for (const ProgramUnderTest& program : programsUnderTest)
            list.append({program.name, QString::fromUtf8(program.path)});
        return list;
    }();
    return programs;
}

// What a program printed, for a failure message.
QString printedBy(QProcess& process)
{
    return QString::fromUtf8(process.readAllStandardError()).trimmed();
}

// The bounding box of the connected area of one colour around `seed`.
QRect sameColourRegion(const QImage& image, QPoint seed)
{
    if (!image.rect().contains(seed))
        return QRect();
    const QRgb colour = image.pixel(seed) & 0xffffff;
    QList<bool> seen(image.width() * image.height(), false);
    QList<QPoint> todo{seed};
    seen[seed.y() * image.width() + seed.x()] = true;
    QRect box(seed, seed);
    while (!todo.isEmpty()) {
        const QPoint p = todo.takeLast();
        box |= QRect(p, p);
        for (const QPoint step : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
            const QPoint q = p + step;
            if (!image.rect().contains(q) || seen[q.y() * image.width() + q.x()]
                || (image.pixel(q) & 0xffffff) != colour)
                continue;
            seen[q.y() * image.width() + q.x()] = true;
            todo << q;
        }
    }
    return box;
}

// Where the window fails to show `picture` with its top-left corner at the
// logical point `at`, each picture pixel as a square of scale x scale, over
// the part `shown` of the picture; empty when it shows it exactly.
QString pictureMismatch(const QImage& window, const QImage& picture, QPoint at, int scale, const QRect& shown)
{
    for (int y = shown.top(); y <= shown.bottom(); ++y) {
        for (int x = shown.left(); x <= shown.right(); ++x) {
            const QRgb expected = picture.pixel(x, y) & 0xffffff;
            for (int j = 0; j < scale; ++j) {
                for (int i = 0; i < scale; ++i) {
                    const QPoint device((at.x() + x) * scale + i, (at.y() + y) * scale + j);
                    if (!window.rect().contains(device) || (window.pixel(device) & 0xffffff) != expected)
                        return QStringLiteral("the picture's pixel %1, %2 is not shown at %3, %4")
                            .arg(x)
                            .arg(y)
                            .arg(device.x())
                            .arg(device.y());
                }
            }
        }
    }
    return QString();
}

QRect scaled(const QRect& r, int factor)
{
    return QRect(r.topLeft() * factor, r.size() * factor);
}

int runTool(const QString& program, const QStringList& arguments, QByteArray* output = nullptr,
    const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(120000))
        return -1;
    if (output)
        *output = process.readAll();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// What the installed test knows of each program that may be shipped: its
// caption and the files it reads beside its executable.
struct Shipped {
    QString caption;
    QStringList beside;
};

const QHash<QString, Shipped>& shippable()
{
    static const QHash<QString, Shipped> programs = [] {
        QHash<QString, Shipped> table;
        for (const ProgramUnderTest& program : programsUnderTest)
            table.insert(QString::fromUtf8(program.name),
                {QString::fromUtf8(program.caption),
                    QString::fromUtf8(program.shipped).split(u' ', Qt::SkipEmptyParts)});
        return table;
    }();
    return programs;
}

// The names of the programs that are installed, in the order of the build.
QStringList shippedPrograms()
{
    QStringList names;
    for (const ProgramUnderTest& program : programsUnderTest)
        names << QString::fromUtf8(program.name);
    return names;
}

// For the scale test, a logical point inside the plain background of one
// control of each program that has one: ListBox1, Edit1, the combo box's
// field, the star in the middle of overlabel's picture.
const QHash<QByteArray, QPoint>& backgroundPoints()
{
    static const QHash<QByteArray, QPoint> points = [] {
        QHash<QByteArray, QPoint> table;
        for (const ProgramUnderTest& program : programsUnderTest) {
            if (program.background)
                table.insert(program.name, *program.background);
        }
        return table;
    }();
    return points;
}

// An accessibility event listener as the registry lists it, and a reference
// to an accessible object: the D-Bus structures the program's bridge asks for.
struct EventListener {
    QString bus;
    QString event;
};

struct ObjectReference {
    QString bus;
    QDBusObjectPath path;
};

QDBusArgument& operator<<(QDBusArgument& argument, const EventListener& listener)
{
    argument.beginStructure();
    argument << listener.bus << listener.event;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, EventListener& listener)
{
    argument.beginStructure();
    argument >> listener.bus >> listener.event;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const ObjectReference& reference)
{
    argument.beginStructure();
    argument << reference.bus << reference.path;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, ObjectReference& reference)
{
    argument.beginStructure();
    argument >> reference.bus >> reference.path;
    argument.endStructure();
    return argument;
}

} // namespace

Q_DECLARE_METATYPE(EventListener)
Q_DECLARE_METATYPE(ObjectReference)

namespace {

// Every string a D-Bus value holds, however deeply nested.
void collectStrings(const QVariant& value, QStringList& strings)
{
    if (value.metaType() == QMetaType::fromType<QString>()) {
        strings << value.toString();
    } else if (value.metaType() == QMetaType::fromType<QDBusVariant>()) {
        collectStrings(value.value<QDBusVariant>().variant(), strings);
    } else if (value.metaType() == QMetaType::fromType<QDBusArgument>()) {
        const QDBusArgument argument = value.value<QDBusArgument>();
        switch (argument.currentType()) {
        case QDBusArgument::ArrayType:
            argument.beginArray();
            while (!argument.atEnd())
                collectStrings(argument.asVariant(), strings);
            argument.endArray();
            break;
        case QDBusArgument::StructureType:
            argument.beginStructure();
            while (!argument.atEnd())
                collectStrings(argument.asVariant(), strings);
            argument.endStructure();
            break;
        case QDBusArgument::MapType:
            argument.beginMap();
            while (!argument.atEnd()) {
                argument.beginMapEntry();
                collectStrings(argument.asVariant(), strings);
                collectStrings(argument.asVariant(), strings);
                argument.endMapEntry();
            }
            argument.endMap();
            break;
        default: collectStrings(argument.asVariant(), strings); break;
        }
    }
}

QStringList stringsOf(const QDBusMessage& message)
{
    QStringList strings;
    for (const QVariant& argument : message.arguments())
        collectStrings(argument, strings);
    return strings;
}

// What a desktop offers a program on its session bus once a screen reader
// runs, here on one bus that is the session's and the accessibility bus
// both: the accessibility bus's address, and its registry, whose one
// listener wants every event of every object and lets every key through.
// The signals the program sends are kept.
class AccessibilityDesktop : public QDBusVirtualObject {
    Q_OBJECT
public:
    AccessibilityDesktop(const QDBusConnection& bus, const QString& address)
        : m_bus(bus)
        , m_address(address)
    {
        qDBusRegisterMetaType<EventListener>();
        qDBusRegisterMetaType<QList<EventListener>>();
        qDBusRegisterMetaType<ObjectReference>();
        m_valid = m_bus.registerVirtualObject(QStringLiteral("/org/a11y"), this, QDBusConnection::SubPath)
            && m_bus.registerService(QStringLiteral("org.a11y.Bus"))
            && m_bus.registerService(QStringLiteral("org.a11y.atspi.Registry"));
        for (const char* kind : {"Object", "Focus", "Window"}) {
            m_valid = m_valid
                && m_bus.connect(QString(), QString(), QStringLiteral("org.a11y.atspi.Event.") + QLatin1String(kind),
                    QString(), this, SLOT(keep(QDBusMessage)));
        }
    }

    bool isValid() const { return m_valid; }
    const QList<QDBusMessage>& signalsSent() const { return m_signals; }

    QString introspect(const QString& /*path*/) const override { return QString(); }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        const QString member = message.member();
        QVariant answer;
        if (member == QLatin1String("GetAddress")) {
            answer = m_address;
        } else if (member == QLatin1String("Get") && message.path() == QLatin1String("/org/a11y/bus")) {
            // The status properties IsEnabled and ScreenReaderEnabled.
            answer = QVariant::fromValue(QDBusVariant(true));
        } else if (member == QLatin1String("GetRegisteredEvents")) {
            answer = QVariant::fromValue(QList<EventListener>{{m_bus.baseService(), QStringLiteral("object:")}});
        } else if (member == QLatin1String("Embed")) {
            answer = QVariant::fromValue(ObjectReference{
                m_bus.baseService(), QDBusObjectPath(QStringLiteral("/org/a11y/atspi/accessible/root"))});
        } else if (member == QLatin1String("NotifyListenersSync")) {
            answer = false;
        } else {
            return false;
        }
        return connection.send(message.createReply(answer));
    }

private slots:
    void keep(const QDBusMessage& message) { m_signals << message; }

private:
    QDBusConnection m_bus;
    QString m_address;
    QList<QDBusMessage> m_signals;
    bool m_valid = false;
};

// Puts each character of a text on a key of its own among those the
// keyboard leaves free, for as long as it lives, so that a program started
// meanwhile reads a keyboard that types them; xdotool presses those keys
// by their keysyms' names. Left to xdotool, a key would be remapped just
// before each press, and a busy program may read the press with the
// keyboard as it was before.
class ExtraKeys {
public:
    ExtraKeys(X11::Connection& x, const QString& text)
        : m_x(x)
    {
        const X11::KeyboardMapping mapping(x.get());
        if (!mapping.isValid())
            return;
        m_perCode = uint8_t(mapping.levels());
        const QList<xcb_keycode_t> free = mapping.freeKeys();
        const QList<uint> characters = text.toUcs4();
        if (free.size() < characters.size())
            return;
        for (qsizetype i = 0; i < characters.size(); ++i) {
            // X11's keysym for any Unicode character.
            const xcb_keysym_t keysym = 0x01000000 | characters.at(i);
            QList<xcb_keysym_t> row(m_perCode, XCB_NO_SYMBOL);
            row[0] = row[1] = keysym;
            xcb_change_keyboard_mapping(x.get(), 1, free.at(i), m_perCode, row.constData());
            m_keys << free.at(i);
            m_names << u'U' + QString::number(characters.at(i), 16).toUpper().rightJustified(4, u'0');
        }
        // The server has changed the keyboard once it has answered.
        X11::sync(x.get());
    }
    ~ExtraKeys()
    {
        const QList<xcb_keysym_t> none(m_perCode, XCB_NO_SYMBOL);
        for (const xcb_keycode_t key : std::as_const(m_keys))
            xcb_change_keyboard_mapping(m_x.get(), 1, key, m_perCode, none.constData());
        xcb_flush(m_x.get());
    }
    ExtraKeys(const ExtraKeys&) = delete;
    ExtraKeys& operator=(const ExtraKeys&) = delete;

    bool isValid() const { return !m_names.isEmpty(); }
    // The keys' names for xdotool, one for each character.
    const QStringList& names() const { return m_names; }

private:
    X11::Connection& m_x;
    uint8_t m_perCode = 0;
    QList<xcb_keycode_t> m_keys;
    QStringList m_names;
};

// Owns the X clipboard with a text, as a program that a user copied from
// does, and hands the text to whoever asks while the event loop runs.
class ClipboardOwner : public QObject {
public:
    explicit ClipboardOwner(const QString& text)
        : m_text(text.toUtf8())
    {
        if (!m_x.isValid())
            return;
        xcb_connection_t* x = m_x.get();
        m_window = xcb_generate_id(x);
        xcb_create_window(x, XCB_COPY_FROM_PARENT, m_window, m_x.root(), 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
            XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_set_selection_owner(x, m_window, m_x.atom("CLIPBOARD"), XCB_CURRENT_TIME);
        const Reply<xcb_get_selection_owner_reply_t> owner(
            xcb_get_selection_owner_reply(x, xcb_get_selection_owner(x, m_x.atom("CLIPBOARD")), nullptr));
        m_valid = owner && owner->owner == m_window;
        m_notifier = new QSocketNotifier(xcb_get_file_descriptor(x), QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &ClipboardOwner::serve);
    }

    bool isValid() const { return m_valid; }

private:
    void serve()
    {
        xcb_connection_t* x = m_x.get();
        while (const Reply<xcb_generic_event_t> event{xcb_poll_for_event(x)}) {
            if ((event->response_type & 0x7f) == XCB_SELECTION_REQUEST) {
                const auto* request = reinterpret_cast<const xcb_selection_request_event_t*>(event.get());
                const xcb_atom_t property = request->property != XCB_ATOM_NONE ? request->property : request->target;
                xcb_selection_notify_event_t notify{};
                notify.response_type = XCB_SELECTION_NOTIFY;
                notify.time = request->time;
                notify.requestor = request->requestor;
                notify.selection = request->selection;
                notify.target = request->target;
                notify.property = property;
                if (request->target == m_x.atom("TARGETS")) {
                    const xcb_atom_t targets[] = {m_x.atom("TARGETS"), m_x.atom("UTF8_STRING")};
                    xcb_change_property(
                        x, XCB_PROP_MODE_REPLACE, request->requestor, property, XCB_ATOM_ATOM, 32, 2, targets);
                } else if (request->target == m_x.atom("UTF8_STRING")) {
                    xcb_change_property(x, XCB_PROP_MODE_REPLACE, request->requestor, property, request->target, 8,
                        uint32_t(m_text.size()), m_text.constData());
                } else {
                    notify.property = XCB_ATOM_NONE;
                }
                xcb_send_event(
                    x, 0, request->requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&notify));
                xcb_flush(x);
            }
        }
    }

    X11::Connection m_x;
    xcb_window_t m_window = XCB_WINDOW_NONE;
    QByteArray m_text;
    QSocketNotifier* m_notifier = nullptr;
    bool m_valid = false;
};

// Keeps a process about to start from tracing others: root's processes
// may trace and read any process, whether it is dumpable or not. Without
// the power to set capabilities a process has none to lose.
void withoutTracing()
{
    prctl(PR_CAPBSET_DROP, CAP_SYS_PTRACE, 0, 0, 0);
}

// Whether another process of the same user, started without the power to
// trace others, may open process `pid`'s memory, which the kernel allows
// unless that process is not dumpable (or is more powerful).
bool readableBySameUser(qint64 pid)
{
    QProcess reader;
    reader.setChildProcessModifier(withoutTracing);
    reader.start(QStringLiteral("sh"),
        {QStringLiteral("-c"), QStringLiteral("exec 3<\"$0\""), QStringLiteral("/proc/%1/mem").arg(pid)});
    return reader.waitForFinished(exitTimeoutMs) && reader.exitStatus() == QProcess::NormalExit
        && reader.exitCode() == 0;
}

const QStringList iconSizes = {QStringLiteral("32x32"), QStringLiteral("64x64"), QStringLiteral("128x128")};

// panview's frame, Panel1, in the form's client area, and the part of the
// picture inside it that no bevel covers.
const QPoint panviewPicture(8, 8);
const QRect panviewPictureShown(2, 2, 293, 213);

} // namespace

class tst_Programs : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void program_data();
    void program();
    void scaledScreenEnlargesTheWholeForm_data();
    void scaledScreenEnlargesTheWholeForm();
    void pasteWithoutClipboardOwnerPastesNothing_data();
    void pasteWithoutClipboardOwnerPastesNothing();
    void maskedFieldsTellTheAccessibilityBusOnlyMasks();
    void pwdformKeepsItsMemoryToItself();
    void lostDisplayEndsWithFailure_data();
    void lostDisplayEndsWithFailure();
    void withoutDisplayReportsInOneLine_data();
    void withoutDisplayReportsInOneLine();
    void failingPlatformPluginReportsQtsReason_data();
    void failingPlatformPluginReportsQtsReason();
    void scarceResourcesEndInOneLineOrNotAtAll_data();
    void scarceResourcesEndInOneLineOrNotAtAll();
    void programWithoutMainFormReportsAndFails();
    void installedTreeHoldsWhatTheProgramsNeed();
    void installedProgramStartsThroughItsLink_data();
    void installedProgramStartsThroughItsLink();
    void installedPwdformReadsTheFileBesideItFirst();
    void programFindsItsFileInAFolderNamedInAnyEncoding_data();
    void programFindsItsFileInAFolderNamedInAnyEncoding();

private:
    QString installedPrefix();
    QImage settledCapture(xcb_window_t window);
    QRect placement(xcb_window_t window, int scale);
    void start(QProcess& process, const QString& path, const Session& session, const QProcessEnvironment& environment);
    xcb_window_t waitForWindow(X11::Connection& x, QProcess& process);
    void requestClose(xcb_window_t window);
    void sendKey(xcb_window_t window, xcb_keysym_t keysym, uint16_t modifiers);

    std::optional<X11::Connection> m_x;
    std::unique_ptr<QTemporaryDir> m_installRoot;
};

void tst_Programs::initTestCase()
{
    QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"),
        "DISPLAY is not set: run this test through ctest, which starts it under xvfb-run");
    // Programs run as a desktop runs them, inside a session bus; one of the
    // test's own keeps them from starting one on demand, which would depend
    // on the machine's packages and write into their home.
    QVERIFY2(qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"),
        "DBUS_SESSION_BUS_ADDRESS is not set: run this test through ctest, which starts it in a session bus");
    m_x.emplace();
    QVERIFY2(m_x->isValid(), "cannot connect to the X server named by DISPLAY");
}

void tst_Programs::program_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QSize>("clientSize");
    QTest::addColumn<QString>("title");

    for (const ProgramUnderTest& program : programsUnderTest) {
        QTest::newRow(program.name) << QString::fromUtf8(program.path) << QString::fromUtf8(program.caption)
                                    << program.clientSize << QString::fromUtf8(program.name);
    }
}

void tst_Programs::program()
{
    QFETCH(QString, path);
    QFETCH(QString, caption);
    QFETCH(QSize, clientSize);
    QFETCH(QString, title);

    const QFileInfo executable(path);
    QVERIFY2(executable.isExecutable(), qPrintable(path + QLatin1String(" is not an executable file")));

    Session session;
    QVERIFY(session.isValid());
    const QStringList watched = QStringList{executable.absolutePath()} + session.folders();
    QList<QMap<QString, QString>> before;
    for (const QString& folder : watched)
        before << listing(folder);

    RunningProgram process;
    start(process, executable.absoluteFilePath(), session, session.environment());
    const xcb_window_t window = waitForWindow(*m_x, process);
    if (QTest::currentTestFailed())
        return;
    xcb_connection_t* x = m_x->get();
    const xcb_atom_t utf8String = m_x->atom("UTF8_STRING");

    const Property name = readProperty(x, window, m_x->atom("_NET_WM_NAME"));
    QCOMPARE(name.type, utf8String);
    QCOMPARE(QString::fromUtf8(name.value), caption);

    // Panels read the title from the EWMH icon name or, following the
    // ICCCM, from WM_ICON_NAME; both are set. STRING and escape-free
    // COMPOUND_TEXT are both Latin-1.
    const Property netIconName = readProperty(x, window, m_x->atom("_NET_WM_ICON_NAME"));
    QVERIFY2(netIconName.exists(), "_NET_WM_ICON_NAME is not set");
    QCOMPARE(netIconName.type, utf8String);
    QCOMPARE(QString::fromUtf8(netIconName.value), title);
    const Property iconName = readProperty(x, window, XCB_ATOM_WM_ICON_NAME);
    QVERIFY2(iconName.exists(), "WM_ICON_NAME is not set");
    QCOMPARE(
        iconName.type == utf8String ? QString::fromUtf8(iconName.value) : QString::fromLatin1(iconName.value), title);

    const QList<QByteArray> wmClass = readProperty(x, window, XCB_ATOM_WM_CLASS).value.split('\0');
    QVERIFY2(wmClass.size() >= 2, "WM_CLASS does not hold an instance and a class name");
    QCOMPARE(QString::fromLatin1(wmClass.at(1)), title);

    const Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(x, xcb_get_geometry(x, window), nullptr));
    QVERIFY(geometry);
    QCOMPARE(QSize(geometry->width, geometry->height), clientSize);

    // _NET_WM_ICON holds images one after another, each as width, height and ARGB pixels.
    const Property iconProperty = readProperty(x, window, m_x->atom("_NET_WM_ICON"));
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
    const QList<quint32> protocols = cardinals(readProperty(x, window, m_x->atom("WM_PROTOCOLS")));
    QVERIFY2(protocols.contains(m_x->atom("WM_DELETE_WINDOW")), "WM_PROTOCOLS does not offer WM_DELETE_WINDOW");

    requestClose(window);
    if (QTest::currentTestFailed())
        return;

    QVERIFY2(process.waitForFinished(exitTimeoutMs), "the program did not exit after the close request");
    // What the program printed comes first: it tells why an exit failed.
    const QString printed = printedBy(process);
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

void tst_Programs::scaledScreenEnlargesTheWholeForm_data()
{
    program_data();
}

// A form's sizes are logical pixels, which Qt's device-pixel scaling maps to
// the screen's.
void tst_Programs::scaledScreenEnlargesTheWholeForm()
{
    QFETCH(QString, path);
    QFETCH(QSize, clientSize);

    Session session;
    QVERIFY(session.isValid());
    QProcessEnvironment environment = session.environment();
    environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
    RunningProgram process;
    start(process, path, session, environment);
    const xcb_window_t window = waitForWindow(*m_x, process);
    if (QTest::currentTestFailed())
        return;
    const Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(m_x->get(), xcb_get_geometry(m_x->get(), window), nullptr));
    QVERIFY(geometry);
    QCOMPARE(QSize(geometry->width, geometry->height), clientSize * 2);

    // panview's picture is drawn 2 : 1, each pixel a square of four of the
    // screen's with nothing blurred into its neighbours.
    if (QLatin1String(QTest::currentDataTag()) == QLatin1String("panview")) {
        const QImage picture(QFileInfo(path).absoluteDir().filePath(QStringLiteral("image.bmp")));
        QVERIFY(!picture.isNull());
        const QImage shown = settledCapture(window);
        const QString mismatch = pictureMismatch(shown, picture, panviewPicture, 2, panviewPictureShown);
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    }
    const QRect atScale2 = placement(window, 2);
    requestClose(window);
    QVERIFY2(process.waitForFinished(exitTimeoutMs), "the program did not exit after the close request");
    QCOMPARE(process.exitCode(), 0);
    const QByteArray tag = QTest::currentDataTag();
    if (QTest::currentTestFailed() || (tag != "dotpick" && !backgroundPoints().contains(tag)))
        return;
    QVERIFY2(!atScale2.isEmpty(), "the control measured was not found at scale 2");

    // The same control at scale 1 is the reference: its rectangle doubles.
    RunningProgram unscaled;
    start(unscaled, path, session, session.environment());
    const xcb_window_t reference = waitForWindow(*m_x, unscaled);
    if (QTest::currentTestFailed())
        return;
    const QRect atScale1 = placement(reference, 1);
    requestClose(reference);
    QVERIFY2(unscaled.waitForFinished(exitTimeoutMs), "the program did not exit after the close request");
    QVERIFY2(!atScale1.isEmpty() && atScale1.width() < clientSize.width() && atScale1.height() < clientSize.height(),
        "the control measured was not found at scale 1");
    // A style draws a border line half a logical pixel either side of its
    // place, which at scale 2 may move an edge of the measured background by
    // one device pixel; a misplaced control moves it by two or more.
    const QRect expected = scaled(atScale1, 2);
    const QMargins off(qAbs(atScale2.left() - expected.left()), qAbs(atScale2.top() - expected.top()),
        qAbs(atScale2.right() - expected.right()), qAbs(atScale2.bottom() - expected.bottom()));
    QVERIFY2(off.left() <= 1 && off.top() <= 1 && off.right() <= 1 && off.bottom() <= 1,
        qPrintable(QStringLiteral("at scale 2 the control is at %1,%2 %3x%4, not %5,%6 %7x%8")
                       .arg(atScale2.x())
                       .arg(atScale2.y())
                       .arg(atScale2.width())
                       .arg(atScale2.height())
                       .arg(expected.x())
                       .arg(expected.y())
                       .arg(expected.width())
                       .arg(expected.height())));
}

// The window once it has stopped changing: two captures in a row are the
// same, or it only takes turns between two pictures, as a blinking caret does.
QImage tst_Programs::settledCapture(xcb_window_t window)
{
    QList<QImage> recent{X11::capture(*m_x, window)};
    const QDeadlineTimer deadline(windowTimeoutMs);
    while (!deadline.hasExpired()) {
        QTest::qWait(100);
        const QImage next = X11::capture(*m_x, window);
        if (!next.isNull() && recent.contains(next))
            return next;
        recent << next;
        if (recent.size() > 2)
            recent.removeFirst();
    }
    QTest::qFail("the window did not stop changing", __FILE__, __LINE__);
    return QImage();
}

// The outer rectangle of what appeared between two pictures: a pop-up over
// an editor, with the editor's own change, its first line pushed along by the
// typed character, above the pop-up and narrower than it. Left, right and
// bottom are the extremes of the change; the top is where the change starts
// in the rightmost column, which only the pop-up reaches.
QRect popUpBounds(const QImage& before, const QImage& after)
{
    if (before.size() != after.size())
        return QRect();
    QRect changed;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x)
            if ((after.pixel(x, y) & 0xffffff) != (before.pixel(x, y) & 0xffffff))
                changed |= QRect(x, y, 1, 1);
    if (changed.isEmpty())
        return QRect();
    int top = changed.top();
    while (top < changed.bottom()
        && (after.pixel(changed.right(), top) & 0xffffff) == (before.pixel(changed.right(), top) & 0xffffff))
        ++top;
    return QRect(QPoint(changed.left(), top), changed.bottomRight());
}

// The device-pixel rectangle of one control of the program whose row runs,
// found in what the window shows: the extent of the control's plain
// background around a point of it, or for dotpick the outer rectangle of its
// member list, shown by typing a full stop. A null rectangle for a program
// with nothing to measure.
QRect tst_Programs::placement(xcb_window_t window, int scale)
{
    const QByteArray tag = QTest::currentDataTag();
    const QImage before = settledCapture(window);
    if (before.isNull())
        return QRect();
    if (tag != "dotpick")
        return backgroundPoints().contains(tag) ? sameColourRegion(before, backgroundPoints().value(tag) * scale)
                                                : QRect();
    xcb_set_input_focus(m_x->get(), XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
    sendKey(window, 0x002e /* period */, 0);
    const QDeadlineTimer deadline(windowTimeoutMs);
    while (X11::capture(*m_x, window) == before && !deadline.hasExpired())
        QTest::qWait(pollIntervalMs);
    return popUpBounds(before, settledCapture(window));
}

void tst_Programs::pasteWithoutClipboardOwnerPastesNothing_data()
{
    QTest::addColumn<QString>("path");
    // A point of the client area inside a text control that has the focus
    // when the window opens.
    QTest::addColumn<QPoint>("editor");

    for (const ProgramUnderTest& program : programsUnderTest) {
        if (program.editor)
            QTest::newRow(program.name) << QString::fromUtf8(program.path) << *program.editor;
    }
}

// Nothing on this display was ever copied, so nobody owns the clipboard or
// the selection; each way of pasting leaves the program running.
void tst_Programs::pasteWithoutClipboardOwnerPastesNothing()
{
    QFETCH(QString, path);
    QFETCH(QPoint, editor);

    for (const char* selection : {"CLIPBOARD", "PRIMARY"}) {
        const Reply<xcb_get_selection_owner_reply_t> owner(xcb_get_selection_owner_reply(
            m_x->get(), xcb_get_selection_owner(m_x->get(), m_x->atom(selection)), nullptr));
        QVERIFY(owner);
        QVERIFY2(owner->owner == XCB_WINDOW_NONE, selection);
    }

    Session session;
    QVERIFY(session.isValid());
    RunningProgram process;
    start(process, path, session, session.environment());
    const xcb_window_t window = waitForWindow(*m_x, process);
    if (QTest::currentTestFailed())
        return;
    // The window gets the keyboard, as a window manager would give it.
    xcb_set_input_focus(m_x->get(), XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
    sendKey(window, 0x0076 /* v */, XCB_MOD_MASK_CONTROL);
    sendKey(window, 0xff63 /* Insert */, XCB_MOD_MASK_SHIFT);
    X11::sendClick(*m_x, window, 2, editor);
    if (QTest::currentTestFailed())
        return;

    // The close request comes after the pastes, so a program that failed on
    // one of them cannot answer it.
    requestClose(window);
    QVERIFY2(process.waitForFinished(exitTimeoutMs), "the program did not exit after the close request");
    QVERIFY2(process.exitStatus() == QProcess::NormalExit, qPrintable(printedBy(process)));
    QCOMPARE(process.exitCode(), 0);
}

// A screen reader's view of the masked fields: with the accessibility bus
// switched on, every event the real pwdform sends is listened to while its
// fields are typed into, pasted into and emptied, and each field's text,
// caret and selection are asked for. All that comes back is masks, one for
// each character, and nothing holds a character typed or pasted.
void tst_Programs::maskedFieldsTellTheAccessibilityBusOnlyMasks()
{
    RunningProgram daemon;
    daemon.setProgram(QStringLiteral(DBUS_DAEMON_PATH));
    daemon.setArguments({QStringLiteral("--config-file=" SESSION_BUS_CONFIG), QStringLiteral("--nofork"),
        QStringLiteral("--print-address=1")});
    daemon.start();
    QVERIFY2(daemon.waitForStarted(), qPrintable(daemon.errorString()));
    QTRY_VERIFY_WITH_TIMEOUT(daemon.canReadLine(), windowTimeoutMs);
    const QString address = QString::fromUtf8(daemon.readLine().trimmed());
    const QString connectionName = QStringLiteral("accessibility desktop");
    const auto disconnect = qScopeGuard([&] { QDBusConnection::disconnectFromBus(connectionName); });
    QDBusConnection bus = QDBusConnection::connectToBus(address, connectionName);
    QVERIFY2(bus.isConnected(), qPrintable(bus.lastError().message()));
    AccessibilityDesktop desktop(bus, address);
    QVERIFY(desktop.isValid());
    const QString typed = QStringLiteral("ЁжΩ😀");
    const QString pasted = QStringLiteral("Ξψ🎉");
    ClipboardOwner clipboard(pasted);
    QVERIFY(clipboard.isValid());
    const ExtraKeys keys(*m_x, typed);
    QVERIFY(keys.isValid());

    Session session;
    QVERIFY(session.isValid());
    QProcessEnvironment environment = session.environment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
    RunningProgram process;
    start(process, QStringLiteral(PWDFORM_PATH), session, environment);
    // The program asks the desktop as it starts and waits for the answers,
    // which come while the test waits with the event loop running.
    QList<xcb_window_t> windows;
    QTRY_VERIFY_WITH_TIMEOUT(!(windows = X11::mappedTopLevelsOf(*m_x, process.processId())).isEmpty(), windowTimeoutMs);
    xcb_set_input_focus(m_x->get(), XCB_INPUT_FOCUS_POINTER_ROOT, windows.first(), XCB_CURRENT_TIME);
    xcb_flush(m_x->get());

    const auto xdotool = [](const QStringList& arguments) {
        QProcess tool;
        tool.start(QStringLiteral(XDOTOOL_PATH), arguments);
        QTRY_VERIFY_WITH_TIMEOUT(tool.state() == QProcess::NotRunning, windowTimeoutMs);
        QVERIFY2(tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0, tool.readAllStandardError());
    };
    // How many changes of the kind the program told of, and how many
    // characters they took in all.
    const auto told = [&](const QString& change, bool characters) {
        int count = 0;
        for (const QDBusMessage& signal : desktop.signalsSent()) {
            if (signal.member() == QLatin1String("TextChanged") && signal.arguments().value(0).toString() == change)
                count += characters ? signal.arguments().value(2).toInt() : 1;
        }
        return count;
    };
    const QString insert = QStringLiteral("insert");
    const QString remove = QStringLiteral("delete");
    QList<QDBusMessage> replies;
    const auto ask
        = [&](const QString& path, const QString& interface, const QString& method, const QVariantList& arguments) {
              QDBusMessage call = QDBusMessage::createMethodCall(
                  desktop.signalsSent().constLast().service(), path, interface, method);
              call.setArguments(arguments);
              const QDBusMessage reply = bus.call(call, QDBus::Block, exitTimeoutMs);
              replies << reply;
              return reply.arguments();
          };
    const auto property = [&](const QString& path, const QString& interface, const QString& name) {
        const QVariant value
            = ask(path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"), {interface, name})
                  .value(0);
        return value.value<QDBusVariant>().variant();
    };
    // Each field the program told of a change of its text, by its name.
    const auto fields = [&] {
        QHash<QString, QString> paths;
        for (const QDBusMessage& signal : desktop.signalsSent()) {
            if (signal.member() == QLatin1String("TextChanged"))
                paths.insert(
                    property(signal.path(), QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("Name"))
                        .toString(),
                    signal.path());
        }
        return paths;
    };

    // Each key typed is one insertion.
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("50"), QStringLiteral("Varnok")});
    QTRY_COMPARE_WITH_TIMEOUT(told(insert, false), 6, windowTimeoutMs);
    xdotool({QStringLiteral("key"), QStringLiteral("Tab")});
    xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("50")} + keys.names());
    QTRY_COMPARE_WITH_TIMEOUT(told(insert, false), 10, windowTimeoutMs);
    // Backspace takes the emoji.
    xdotool({QStringLiteral("key"), QStringLiteral("BackSpace")});
    QTRY_VERIFY_WITH_TIMEOUT(told(remove, false) >= 1, windowTimeoutMs);
    xdotool({QStringLiteral("key"), QStringLiteral("Tab"), QStringLiteral("ctrl+v")});
    QTRY_COMPARE_WITH_TIMEOUT(told(insert, false), 11, windowTimeoutMs);
    const QHash<QString, QString> paths = fields();
    const QString newEntry = QStringLiteral("Введите новый пароль еще раз:");
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a")});
    QTRY_VERIFY_WITH_TIMEOUT(std::any_of(desktop.signalsSent().cbegin(), desktop.signalsSent().cend(),
                                 [&](const QDBusMessage& signal) {
                                     return signal.member() == QLatin1String("TextSelectionChanged")
                                         && signal.path() == paths.value(newEntry);
                                 }),
        windowTimeoutMs);
    const QString text = QStringLiteral("org.a11y.atspi.Text");
    const QVariantList selection = ask(paths.value(newEntry), text, QStringLiteral("GetSelection"), {0});
    const int removals = told(remove, false);
    xdotool({QStringLiteral("key"), QStringLiteral("Delete")});
    QTRY_COMPARE_WITH_TIMEOUT(told(remove, false), removals + 1, windowTimeoutMs);

    // What a screen reader asks of each field: its text, the number of its
    // characters, the caret, the word and the character at the start.
    const QList<std::pair<QString, int>> lengths
        = {{QStringLiteral("Пароль:"), 6}, {QStringLiteral("Новый пароль:"), 3}, {newEntry, 0}};
    QHash<QString, QVariantList> answers;
    for (const auto& [name, length] : lengths) {
        QVERIFY2(paths.contains(name), qPrintable(name));
        const QString path = paths.value(name);
        answers[name] << ask(path, text, QStringLiteral("GetText"), {0, -1}).value(0)
                      << property(path, text, QStringLiteral("CharacterCount"))
                      << property(path, text, QStringLiteral("CaretOffset"))
                      << ask(path, text, QStringLiteral("GetTextAtOffset"), {0, 1u /* word start */}).value(0)
                      << (length > 0 ? ask(path, text, QStringLiteral("GetCharacterAtOffset"), {0}).value(0) : 0);
    }

    QSet<char32_t> secret;
    for (const QString& characters : {typed, pasted})
        for (const char32_t c : characters.toUcs4())
            secret.insert(c);
    secret.insert(U'V');
    QList<QDBusMessage> messages = desktop.signalsSent();
    messages << replies;
    for (const QDBusMessage& message : std::as_const(messages)) {
        const QString where = message.path() + u' ' + message.member();
        for (const QString& string : stringsOf(message)) {
            for (const char32_t c : string.toUcs4())
                QVERIFY2(!secret.contains(c), qPrintable(where + QLatin1String(" tells ") + string));
        }
        if (message.member() == QLatin1String("TextChanged")) {
            const QString data = message.arguments().value(3).value<QDBusVariant>().variant().toString();
            QVERIFY2(data == QString(message.arguments().value(2).toInt(), u'@'), qPrintable(where + u' ' + data));
        }
    }

    // One mask for each character typed, pasted or deleted, and positions
    // counted in characters: the caret of the new password never stood
    // further on than its four characters, as it would in the five UTF-16
    // units they take, and the pasted three are three.
    QCOMPARE(told(insert, true), 6 + 4 + 3);
    QCOMPARE(told(remove, true), 1 + 3);
    for (const QDBusMessage& signal : desktop.signalsSent()) {
        if (signal.member() == QLatin1String("TextCaretMoved")
            && signal.path() == paths.value(QStringLiteral("Новый пароль:")))
            QVERIFY2(signal.arguments().value(1).toInt() <= 4, qPrintable(signal.arguments().value(1).toString()));
    }
    QCOMPARE(selection, (QVariantList{0, 3}));
    for (const auto& [name, length] : lengths) {
        const QString masks(length, u'@');
        QCOMPARE(answers.value(name), (QVariantList{masks, length, length, masks, length > 0 ? int('@') : 0}));
    }

    requestClose(windows.first());
    QTRY_VERIFY_WITH_TIMEOUT(process.state() == QProcess::NotRunning, exitTimeoutMs);
    QCOMPARE(process.exitCode(), 0);
}

// A password typed into pwdform stays in its memory, which no core dump
// takes and no other program of the user may read.
void tst_Programs::pwdformKeepsItsMemoryToItself()
{
    // Any other process of the user may read a dumpable one's memory.
    RunningProgram other;
    other.setChildProcessModifier(withoutTracing);
    other.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    QVERIFY2(other.waitForStarted(), qPrintable(other.errorString()));
    if (!readableBySameUser(other.processId()))
        QSKIP("this system keeps every process's memory from the user's other processes");

    Session session;
    QVERIFY(session.isValid());
    RunningProgram process;
    process.setChildProcessModifier(withoutTracing);
    start(process, QStringLiteral(PWDFORM_PATH), session, session.environment());
    const xcb_window_t window = waitForWindow(*m_x, process);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(!readableBySameUser(process.processId()), "another process of the same user can read pwdform's memory");
    requestClose(window);
    QVERIFY2(process.waitForFinished(exitTimeoutMs), "the program did not exit after the close request");
    QCOMPARE(process.exitCode(), 0);
}

void tst_Programs::lostDisplayEndsWithFailure_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("serverEnds");

    for (const auto& [name, path] : everyProgram()) {
        QTest::addRow("%s: the window is killed", name) << path << false;
        QTest::addRow("%s: the X server ends", name) << path << true;
    }
}

// Losing the display ends the program with a failure status, not a crash.
void tst_Programs::lostDisplayEndsWithFailure()
{
    QFETCH(QString, path);
    QFETCH(bool, serverEnds);

    Session session;
    QVERIFY(session.isValid());
    QProcessEnvironment environment = session.environment();
    X11::Connection* x = &*m_x;

    // A server of this test's own, to end under the program.
    RunningProgram server;
    std::optional<X11::Connection> own;
    if (serverEnds) {
        server.setProgram(QStringLiteral(XVFB_PATH));
        // The server writes its display number to the given descriptor once it takes connections.
        server.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
            QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("800x600x24")});
        server.start();
        QVERIFY2(server.waitForStarted(), qPrintable(server.errorString()));
        const QDeadlineTimer ready(windowTimeoutMs);
        while (!server.canReadLine() && !ready.hasExpired() && server.state() == QProcess::Running)
            server.waitForReadyRead(pollIntervalMs);
        const QByteArray number = server.readLine().trimmed();
        QVERIFY2(!number.isEmpty(), "the X server of the test did not start");
        const QByteArray display = ':' + number;
        own.emplace(display);
        QVERIFY2(own->isValid(), "cannot connect to the X server of the test");
        x = &*own;
        environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
        environment.remove(QStringLiteral("XAUTHORITY"));
    }

    RunningProgram process;
    start(process, path, session, environment);
    const xcb_window_t window = waitForWindow(*x, process);
    if (QTest::currentTestFailed())
        return;
    if (serverEnds) {
        own.reset();
        server.terminate();
        QVERIFY(server.waitForFinished(exitTimeoutMs));
    } else {
        // What xkill does: the server closes the connection of the window's client.
        const Reply<xcb_generic_error_t> error(
            xcb_request_check(m_x->get(), xcb_kill_client_checked(m_x->get(), window)));
        QVERIFY(!error);
    }

    QVERIFY2(process.waitForFinished(exitTimeoutMs), "the program did not exit after losing its display");
    QVERIFY2(process.exitStatus() == QProcess::NormalExit, qPrintable(printedBy(process)));
    QCOMPARE(process.exitCode(), 1);
}

void tst_Programs::withoutDisplayReportsInOneLine_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("display");

    // A display number no server here has taken.
    int unused = 1000;
    while (QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(unused)))
        ++unused;

    for (const auto& [name, path] : everyProgram()) {
        QTest::addRow("%s: no display named", name) << path << QString();
        QTest::addRow("%s: a display that is not there", name) << path << QStringLiteral(":%1").arg(unused);
    }
}

void tst_Programs::withoutDisplayReportsInOneLine()
{
    QFETCH(QString, path);
    QFETCH(QString, display);

    Session session;
    QVERIFY(session.isValid());
    QProcessEnvironment environment = session.environment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    if (!display.isEmpty())
        environment.insert(QStringLiteral("DISPLAY"), display);

    RunningProgram process;
    start(process, path, session, environment);
    QVERIFY2(process.waitForFinished(exitTimeoutMs), "the program did not exit without a display");
    const QString printed = printedBy(process);
    QVERIFY2(process.exitStatus() == QProcess::NormalExit, qPrintable(printed));
    QCOMPARE(process.exitCode(), 1);
    QVERIFY2(!printed.isEmpty() && !printed.contains(u'\n'), qPrintable(printed));
    QVERIFY2(printed.contains(QLatin1String("cannot open a display")), qPrintable(printed));
    if (display.isEmpty())
        QVERIFY2(printed.contains(QLatin1String("DISPLAY")) && printed.contains(QLatin1String("WAYLAND_DISPLAY")),
            qPrintable(printed));
    else
        QVERIFY2(printed.contains(display), qPrintable(printed));
}

void tst_Programs::failingPlatformPluginReportsQtsReason_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QString>("reason");

    for (const auto& [name, path] : everyProgram()) {
        QTest::addRow("%s: a plugin that does not exist", name)
            << path << QStringLiteral("nowhere") << QStringLiteral("Could not find the Qt platform plugin \"nowhere\"");
        QTest::addRow("%s: a plugin that fails", name)
            << path << QStringLiteral("offscreen:configfile=/nonexistent")
            << QStringLiteral("Could not find platform config file /nonexistent");
    }
}

// The display is there; the plugin Qt was told to use is what fails, and
// the program says what Qt says of it, not that the display is missing.
void tst_Programs::failingPlatformPluginReportsQtsReason()
{
    QFETCH(QString, path);
    QFETCH(QString, platform);
    QFETCH(QString, reason);

    Session session;
    QVERIFY(session.isValid());
    QProcessEnvironment environment = session.environment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);

    RunningProgram process;
    start(process, path, session, environment);
    QVERIFY2(process.waitForFinished(exitTimeoutMs), "the program did not exit when its platform plugin failed");
    const QString printed = printedBy(process);
    QVERIFY2(process.exitStatus() == QProcess::NormalExit, qPrintable(printed));
    QCOMPARE(process.exitCode(), 1);
    QVERIFY2(
        printed.contains(reason) && !printed.contains(QLatin1String("cannot open a display")), qPrintable(printed));
}

void tst_Programs::scarceResourcesEndInOneLineOrNotAtAll_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("resource");
    QTest::addColumn<qulonglong>("limit");

    for (const auto& [name, path] : everyProgram()) {
        // AddressSanitizer reserves far more address space than any of
        // these limits at start, before the program runs.
#if !defined(__SANITIZE_ADDRESS__)
        // Too little to start Qt's threads with their usual stacks, and
        // enough for a program that does not ask for more.
        for (const qulonglong kib : {100000ULL, 140000ULL})
            QTest::addRow("%s: %llu KiB of address space", name, kib) << path << int(RLIMIT_AS) << kib * 1024;
#endif
        for (const qulonglong descriptors : {12ULL, 16ULL})
            QTest::addRow("%s: %llu file descriptors", name, descriptors) << path << int(RLIMIT_NOFILE) << descriptors;
    }
}

// A program that the system refuses memory, a thread or a file descriptor
// neither hangs nor traps: it opens its window and closes as usual, or ends
// at once with one line and a failure status.
void tst_Programs::scarceResourcesEndInOneLineOrNotAtAll()
{
    QFETCH(QString, path);
    QFETCH(int, resource);
    QFETCH(qulonglong, limit);

    Session session;
    QVERIFY(session.isValid());
    RunningProgram process;
    process.setChildProcessModifier([resource, limit] {
        const rlimit bound{rlim_t(limit), rlim_t(limit)};
        if (setrlimit(resource, &bound) != 0)
            std::_Exit(125);
    });
    start(process, path, session, session.environment());
    const QDeadlineTimer deadline(windowTimeoutMs);
    QList<xcb_window_t> windows;
    while (windows.isEmpty() && !deadline.hasExpired() && !process.waitForFinished(pollIntervalMs))
        windows = X11::mappedTopLevelsOf(*m_x, process.processId());
    if (process.state() == QProcess::NotRunning) {
        const QString printed = printedBy(process);
        QVERIFY2(process.exitStatus() == QProcess::NormalExit,
            qPrintable(QStringLiteral("the program crashed: ") + printed));
        QVERIFY2(process.exitCode() != 0 && process.exitCode() != 125, qPrintable(printed));
        const QString name = QFileInfo(path).fileName();
        QVERIFY2(printed.startsWith(name + QStringLiteral(": ")) && !printed.contains(u'\n'), qPrintable(printed));
        return;
    }
    QVERIFY2(windows.size() == 1, "the program neither showed its window nor ended in time");
    requestClose(windows.first());
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(process.waitForFinished(exitTimeoutMs), "the program did not exit after the close request");
    const QString printed = printedBy(process);
    QVERIFY2(process.exitStatus() == QProcess::NormalExit, qPrintable(printed));
    QCOMPARE(printed, QString());
    QCOMPARE(process.exitCode(), 0);
}

// Starts the program as a fresh user would, in the session's folders.
void tst_Programs::start(
    QProcess& process, const QString& path, const Session& session, const QProcessEnvironment& environment)
{
    process.setProgram(path);
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(session.work());
    process.setStandardInputFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForStarted())
        QTest::qFail(qPrintable(process.errorString()), __FILE__, __LINE__);
}

// The one top-level window the program maps, once it is up; fails the test
// and returns none when the program exits first or shows no single window.
xcb_window_t tst_Programs::waitForWindow(X11::Connection& x, QProcess& process)
{
    if (QTest::currentTestFailed())
        return XCB_WINDOW_NONE;
    QList<xcb_window_t> windows;
    const QDeadlineTimer mapDeadline(windowTimeoutMs);
    while (windows.isEmpty() && !mapDeadline.hasExpired()) {
        // Waiting on the process also drains its output and notices an early exit.
        if (process.waitForFinished(pollIntervalMs)) {
            QTest::qFail(qPrintable(QStringLiteral(
                             "the program exited (status %1, code %2) before showing a window; stderr:\n%3")
                                        .arg(process.exitStatus())
                                        .arg(process.exitCode())
                                        .arg(printedBy(process))),
                __FILE__, __LINE__);
            return XCB_WINDOW_NONE;
        }
        windows = X11::mappedTopLevelsOf(x, process.processId());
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
    if (!X11::requestClose(*m_x, window))
        QTest::qFail("the X server refused the close request", __FILE__, __LINE__);
}

// Presses and releases the key of `keysym` with the given modifiers held.
void tst_Programs::sendKey(xcb_window_t window, xcb_keysym_t keysym, uint16_t modifiers)
{
    const auto key = X11::KeyboardMapping(m_x->get()).find(keysym);
    if (!key) {
        QTest::qFail("the X server has no key for a keysym the test needs", __FILE__, __LINE__);
        return;
    }
    X11::sendKey(*m_x, window, key->code, modifiers);
}

void tst_Programs::programWithoutMainFormReportsAndFails()
{
    Session session;
    QVERIFY(session.isValid());
    RunningProgram process;
    start(process, QStringLiteral(BROKENFORM_PATH), session, session.environment());

    // The only window is the error box, captioned with the program's title.
    const xcb_window_t box = waitForWindow(*m_x, process);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(QString::fromUtf8(readProperty(m_x->get(), box, m_x->atom("_NET_WM_NAME")).value),
        QStringLiteral("brokenform"));
    requestClose(box);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(process.waitForFinished(exitTimeoutMs), "the program did not exit after its error box closed");
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QVERIFY(process.exitCode() != 0);
}

// The programs installed once per run into a scratch root: from the package
// named by FORMS_PACKAGE when it is set, with dpkg, else from the build with
// cmake --install and DESTDIR. Returns the installed prefix, or an empty
// string after failing the test.
QString tst_Programs::installedPrefix()
{
    if (m_installRoot)
        return m_installRoot->filePath(QStringLiteral("usr"));
    auto root = std::make_unique<QTemporaryDir>();
    if (!root->isValid()) {
        QTest::qFail("cannot make a scratch root to install into", __FILE__, __LINE__);
        return QString();
    }
    const QString package = qEnvironmentVariable("FORMS_PACKAGE");
    QByteArray output;
    int status = 0;
    if (!package.isEmpty()) {
        // A root of its own, with an empty package database; the libraries
        // and fonts the package depends on are this machine's.
        const QDir dir(root->path());
        dir.mkpath(QStringLiteral("var/lib/dpkg/info"));
        dir.mkpath(QStringLiteral("var/lib/dpkg/updates"));
        QFile status(dir.filePath(QStringLiteral("var/lib/dpkg/status")));
        status.open(QIODevice::WriteOnly);
        status.close();
        const int installed = runTool(QStringLiteral("dpkg"),
            {QStringLiteral("--root=") + root->path(), QStringLiteral("--force-depends"),
                QStringLiteral("--log=/dev/null"), QStringLiteral("-i"), package},
            &output);
        if (installed != 0) {
            QTest::qFail(
                qPrintable(QStringLiteral("dpkg could not install %1:\n%2").arg(package, output)), __FILE__, __LINE__);
            return QString();
        }
        // Every dependency dpkg-shlibdeps computed names a package that this
        // machine has, and the fonts are among them.
        runTool(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), package, QStringLiteral("Depends")}, &output);
        QStringList names;
        for (const QByteArray& item : output.trimmed().split(','))
            names << QString::fromUtf8(item.trimmed().split(' ').value(0));
        for (const QString& font : {QStringLiteral("fonts-dejavu-core"), QStringLiteral("fonts-liberation2")}) {
            if (!names.contains(font)) {
                QTest::qFail(qPrintable(QStringLiteral("the package does not depend on ") + font), __FILE__, __LINE__);
                return QString();
            }
        }
        if (!std::any_of(
                names.cbegin(), names.cend(), [](const QString& n) { return n.startsWith(u"libqt6widgets"); })) {
            QTest::qFail("the package does not depend on Qt Widgets", __FILE__, __LINE__);
            return QString();
        }
        for (const QString& name : names) {
            QByteArray state;
            runTool(QStringLiteral("dpkg-query"), {QStringLiteral("-W"), QStringLiteral("-f=${Status}"), name}, &state);
            if (!state.contains("install ok installed")) {
                QTest::qFail(
                    qPrintable(QStringLiteral("the package depends on %1, which is not installed here").arg(name)),
                    __FILE__, __LINE__);
                return QString();
            }
        }
    } else {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DESTDIR"), root->path());
        status = runTool(QStringLiteral(CMAKE_COMMAND_PATH),
            {QStringLiteral("--install"), QStringLiteral(BUILD_DIR), QStringLiteral("--prefix"),
                QStringLiteral("/usr")},
            &output, environment);
        if (status != 0) {
            QTest::qFail(qPrintable(QStringLiteral("cmake --install failed:\n") + QString::fromUtf8(output)), __FILE__,
                __LINE__);
            return QString();
        }
    }
    m_installRoot = std::move(root);
    return m_installRoot->filePath(QStringLiteral("usr"));
}

// The installed tree holds, for each shipped program, its link, executable,
// the files it reads, its desktop entry, its icons, its manual page and its
// software-centre entry; once, setpassword with its link and manual page,
// the licence and the changelog; and nothing else. pwdform's configuration
// lies in the system's configuration folder, where pwdform looks for it
// from its executable's folder (in the prefix for /usr/local, /etc for
// /usr), and the package names it as a conffile.
void tst_Programs::installedTreeHoldsWhatTheProgramsNeed()
{
    const QString prefix = installedPrefix();
    if (prefix.isEmpty())
        return;
    const QString programDir = QStringLiteral(PROGRAM_DIR "/");
    QStringList expected;
    for (const QString& program : shippedPrograms()) {
        expected << QStringLiteral("bin/") + program << programDir + program
                 << QStringLiteral("share/applications/%1.desktop").arg(program)
                 << QStringLiteral("share/man/man1/%1.1.gz").arg(program)
                 << QStringLiteral("share/metainfo/" FORMS_METAINFO_ID_PREFIX ".%1.metainfo.xml").arg(program);
        for (const QString& file : shippable().value(program).beside)
            expected << programDir + file;
        for (const QString& size : iconSizes)
            expected << QStringLiteral("share/icons/hicolor/%1/apps/%2.png").arg(size, program);
    }
    expected << QStringLiteral("bin/formprograms-setpassword") << programDir + QStringLiteral("setpassword")
             << QStringLiteral("share/man/man1/formprograms-setpassword.1.gz")
             << QStringLiteral("share/doc/formprograms/copyright")
             << QStringLiteral("share/doc/formprograms/changelog.Debian.gz")
             << QStringLiteral("share/lintian/overrides/formprograms");
    const QString configuration = QDir::cleanPath(
        prefix + QStringLiteral("/" PROGRAM_DIR "/" FORMS_CONFIGURATION_FROM_EXECUTABLE "/pwdform.ini"));
    QFile installed(configuration);
    QVERIFY2(installed.open(QIODevice::ReadOnly), qPrintable(configuration + QLatin1String(" is missing")));
    QFile shipped(QStringLiteral(SHIPPED_CONFIGURATION));
    QVERIFY(shipped.open(QIODevice::ReadOnly));
    QCOMPARE(installed.readAll(), shipped.readAll());
    if (configuration.startsWith(prefix + u'/'))
        expected << QDir(prefix).relativeFilePath(configuration);
    if (const QString package = qEnvironmentVariable("FORMS_PACKAGE"); !package.isEmpty()) {
        QByteArray conffiles;
        QCOMPARE(runTool(QStringLiteral("dpkg-deb"), {QStringLiteral("-I"), package, QStringLiteral("conffiles")},
                     &conffiles),
            0);
        QCOMPARE(conffiles.trimmed(), u'/' + QDir(m_installRoot->path()).relativeFilePath(configuration).toUtf8());
    }
    QStringList found;
    QDirIterator it(
        prefix, QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(prefix).relativeFilePath(it.next());
    expected.sort();
    found.sort();
    QCOMPARE(found, expected);

    // What cmake --install lays out, the links of bin/ too, it records for
    // whoever removes it again, as the paths under the prefix /usr.
    if (qEnvironmentVariableIsEmpty("FORMS_PACKAGE")) {
        QFile manifest(QStringLiteral(BUILD_DIR "/install_manifest.txt"));
        QVERIFY(manifest.open(QIODevice::ReadOnly | QIODevice::Text));
        QStringList recorded;
        for (const QByteArray& line : manifest.readAll().split('\n')) {
            if (!line.isEmpty())
                recorded << QDir(QStringLiteral("/usr")).relativeFilePath(QString::fromUtf8(line));
        }
        recorded.sort();
        QCOMPARE(recorded, expected);
    }
}

void tst_Programs::installedProgramStartsThroughItsLink_data()
{
    QTest::addColumn<QString>("program");
    for (const QString& program : shippedPrograms())
        QTest::newRow(qPrintable(program)) << program;
}

// Started through its link in bin/ from a folder of its own, each program
// finds the files it reads from its real executable's folder: panview its
// picture beside it, pwdform its configuration in the system's folder,
// without which it would open an error box first.
void tst_Programs::installedProgramStartsThroughItsLink()
{
    QFETCH(QString, program);
    const Shipped shipped = shippable().value(program);
    const QString prefix = installedPrefix();
    if (prefix.isEmpty())
        return;
    const QDir usr(prefix);

    const QFileInfo link(usr.filePath(QStringLiteral("bin/") + program));
    QVERIFY2(link.isSymLink(), qPrintable(link.filePath() + QLatin1String(" is not a link")));
    QCOMPARE(link.symLinkTarget(), usr.filePath(QStringLiteral(PROGRAM_DIR "/") + program));
    // A relative link keeps working wherever the tree is unpacked.
    std::error_code error;
    QVERIFY2(std::filesystem::read_symlink(QFile::encodeName(link.filePath()).toStdString(), error).is_relative(),
        "the link's target is not relative");

    // The desktop entry is valid, names the program and its icon, and is
    // labelled with the window's own caption in Russian.
    const QString entry = usr.filePath(QStringLiteral("share/applications/%1.desktop").arg(program));
    QByteArray complaints;
    QCOMPARE(runTool(QStringLiteral(DESKTOP_FILE_VALIDATE), {entry}, &complaints), 0);
    QVERIFY2(complaints.trimmed().isEmpty(), complaints.constData());
    QFile entryFile(entry);
    QVERIFY(entryFile.open(QIODevice::ReadOnly | QIODevice::Text));
    QHash<QString, QString> keys;
    for (const QByteArray& line : entryFile.readAll().split('\n')) {
        const qsizetype equals = line.indexOf('=');
        if (equals > 0)
            keys.insert(QString::fromUtf8(line.left(equals)), QString::fromUtf8(line.mid(equals + 1)));
    }
    QCOMPARE(keys.value(QStringLiteral("Name[ru]")), shipped.caption);
    QCOMPARE(keys.value(QStringLiteral("Exec")), program);
    QVERIFY(!keys.value(QStringLiteral("Name")).isEmpty());
    QVERIFY(!keys.value(QStringLiteral("GenericName")).isEmpty());
    QVERIFY(!keys.value(QStringLiteral("Comment")).isEmpty());
    QVERIFY(!keys.value(QStringLiteral("Comment[ru]")).isEmpty());
    QVERIFY(!keys.value(QStringLiteral("Keywords")).isEmpty());
    // Every program is in the one section of the menu for such examples,
    // none among the system's settings.
    QCOMPARE(keys.value(QStringLiteral("Categories")), QStringLiteral("Development;"));
    QCOMPARE(keys.value(QStringLiteral("StartupWMClass")), program);
    for (const QString& size : iconSizes) {
        const QImage icon(usr.filePath(
            QStringLiteral("share/icons/hicolor/%1/apps/%2.png").arg(size, keys.value(QStringLiteral("Icon")))));
        QVERIFY2(!icon.isNull(), qPrintable(size + QLatin1String(" icon is missing")));
        QCOMPARE(QStringLiteral("%1x%2").arg(icon.width()).arg(icon.height()), size);
    }

    Session session;
    QVERIFY(session.isValid());
    RunningProgram process;
    start(process, link.filePath(), session, session.environment());
    const xcb_window_t window = waitForWindow(*m_x, process);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(QString::fromUtf8(readProperty(m_x->get(), window, m_x->atom("_NET_WM_NAME")).value), shipped.caption);
    if (program == QLatin1String("panview")) {
        const QImage picture(usr.filePath(QStringLiteral(PROGRAM_DIR "/image.bmp")));
        QVERIFY(!picture.isNull());
        const QString mismatch
            = pictureMismatch(settledCapture(window), picture, panviewPicture, 1, panviewPictureShown);
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    }
    requestClose(window);
    QVERIFY2(process.waitForFinished(exitTimeoutMs), "the program did not exit after the close request");
    QCOMPARE(printedBy(process), QString());
    QCOMPARE(process.exitCode(), 0);
}

// A pwdform.ini beside the installed executable is the one read, though the
// system's lies where pwdform looks next: one that is broken opens the
// error box, captioned with the program's title, before the form.
void tst_Programs::installedPwdformReadsTheFileBesideItFirst()
{
    if (!shippedPrograms().contains(QStringLiteral("pwdform")))
        QSKIP("pwdform is not shipped");
    const QString prefix = installedPrefix();
    if (prefix.isEmpty())
        return;
    const QDir usr(prefix);
    const QString beside = usr.filePath(QStringLiteral(PROGRAM_DIR "/pwdform.ini"));
    QFile file(beside);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::NewOnly));
    const auto removeBeside = qScopeGuard([&beside] { QFile::remove(beside); });
    QVERIFY(file.write("[Password]\n") > 0);
    file.close();

    Session session;
    QVERIFY(session.isValid());
    RunningProgram process;
    start(process, usr.filePath(QStringLiteral("bin/pwdform")), session, session.environment());
    const xcb_window_t box = waitForWindow(*m_x, process);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(
        QString::fromUtf8(readProperty(m_x->get(), box, m_x->atom("_NET_WM_NAME")).value), QStringLiteral("pwdform"));
}

// A folder's name is bytes, which need not be UTF-8: a program copied into
// one named in a Windows code page still finds the file it reads beside it
// (panview its picture, pwdform its configuration, whose error box would
// come before the form), and keeps its title. It is started through a link,
// as a name QProcess could pass on, and the system resolves the link to the
// folder.
void tst_Programs::programFindsItsFileInAFolderNamedInAnyEncoding_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("caption");
    for (const ProgramUnderTest& program : programsUnderTest) {
        const QStringList beside = QString::fromUtf8(program.beside).split(u' ', Qt::SkipEmptyParts);
        if (!beside.isEmpty())
            QTest::newRow(program.name) << QString::fromUtf8(program.path) << beside.first()
                                        << QString::fromUtf8(program.caption);
    }
}

void tst_Programs::programFindsItsFileInAFolderNamedInAnyEncoding()
{
    QFETCH(QString, path);
    QFETCH(QString, file);
    QFETCH(QString, caption);
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    namespace fs = std::filesystem;
    const fs::path base = QFile::encodeName(scratch.path()).toStdString();
    const fs::path folder = base / "\xcf\xf0\xe8\xec\xe5\xf0"; // "Пример" in code page 1251
    const fs::path built = QFile::encodeName(path).toStdString();
    const std::string name = built.filename().string();
    std::error_code error;
    fs::create_directory(folder, error);
    QVERIFY2(!error, error.message().c_str());
    // QTemporaryDir cannot remove what Qt cannot name.
    const auto removeFolder = qScopeGuard([&folder] {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    });
    fs::copy_file(built, folder / name, error);
    QVERIFY2(!error, error.message().c_str());
    fs::copy_file(built.parent_path() / file.toStdString(), folder / file.toStdString(), error);
    QVERIFY2(!error, error.message().c_str());
    fs::create_symlink(folder / name, base / "start", error);
    QVERIFY2(!error, error.message().c_str());

    Session session;
    QVERIFY(session.isValid());
    RunningProgram process;
    start(process, QDir(scratch.path()).filePath(QStringLiteral("start")), session, session.environment());
    const xcb_window_t window = waitForWindow(*m_x, process);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(QString::fromUtf8(readProperty(m_x->get(), window, m_x->atom("_NET_WM_NAME")).value), caption);
    QCOMPARE(QString::fromUtf8(readProperty(m_x->get(), window, m_x->atom("_NET_WM_ICON_NAME")).value),
        QString::fromStdString(name));
    if (file == QLatin1String("image.bmp")) {
        const QImage picture(QFileInfo(path).dir().filePath(file));
        QVERIFY(!picture.isNull());
        const QString mismatch
            = pictureMismatch(settledCapture(window), picture, panviewPicture, 1, panviewPictureShown);
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    }
    requestClose(window);
    QVERIFY2(process.waitForFinished(exitTimeoutMs), "the program did not exit after the close request");
    QCOMPARE(printedBy(process), QString());
    QCOMPARE(process.exitCode(), 0);
}

QTEST_GUILESS_MAIN(tst_Programs)
#include "tst_programs.moc"
