#include "forms/TApplication.h"

#include "controls/PasteGuard.h"
#include "controls/TListBox.h"
#include "core/Exception.h"
#include "core/FileName.h"
#include "core/TEvent.h"
#include "forms/FormReader.h"
#include "forms/ResourceFailures.h"
#include "forms/SystemCalls.h"
#include "forms/TForm.h"
#include "forms/X11IconName.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImageReader>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPixmap>
#include <QStyleFactory>
#include <QTranslator>
#include <QXmlStreamReader>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// The running executable's path, for Qt's argv[0]. The command line itself
// is never read.
std::string executablePath()
{
    std::error_code error;
    const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string("program") : path.string();
}

// Whether the program carries a manifest that asks for version 6 of the
// common controls, which is what selects the themed look.
bool manifestAsksForThemes()
{
    QFile file(u":/MANIFEST"_s);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QXmlStreamReader xml(&file);
    bool inDependency = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"dependentAssembly")
            inDependency = true;
        else if (xml.isEndElement() && xml.name() == u"dependentAssembly")
            inDependency = false;
        else if (inDependency && xml.isStartElement() && xml.name() == u"assemblyIdentity") {
            const QXmlStreamAttributes attributes = xml.attributes();
            if (attributes.value(u"name"_s) == u"Microsoft.Windows.Common-Controls"
                && attributes.value(u"version"_s).startsWith(u"6."))
                return true;
        }
    }
    return false;
}

// The executable's file name as it is shown, bytes that are not UTF-8 as
// U+FFFD; without the system's word for it, the name it was started by.
QString shownExecutableName()
{
    QString name;
    try {
        name = QFileInfo(executableFileName()).fileName();
    } catch (const Exception&) {
        name = decodeFileName(program_invocation_short_name);
    }
    return QString::fromUtf8(encodeFileName(name));
}

// What the program says when Qt can reach no display, in place of Qt's own
// advice about reinstalling.
QString noDisplayText()
{
    const QString x11 = qEnvironmentVariable("DISPLAY");
    const QString wayland = qEnvironmentVariable("WAYLAND_DISPLAY");
    QString reason;
    if (x11.isEmpty() && wayland.isEmpty())
        reason = u"neither DISPLAY nor WAYLAND_DISPLAY names one"_s;
    else if (wayland.isEmpty())
        reason = u"DISPLAY names \"%1\", which cannot be reached"_s.arg(x11);
    else if (x11.isEmpty())
        reason = u"WAYLAND_DISPLAY names \"%1\", which cannot be reached"_s.arg(wayland);
    else
        reason = u"neither DISPLAY (\"%1\") nor WAYLAND_DISPLAY (\"%2\") can be reached"_s.arg(x11, wayland);
    return u"%1: cannot open a display: %2."_s.arg(shownExecutableName(), reason);
}

// Qt's messages while it opens the display are held back, so that a failure
// to reach the display reads as the one line above; once the display is
// open, or when Qt fails for another reason, they go on as usual.
struct HeldMessage {
    QtMsgType type;
    QByteArray file;
    int line;
    QByteArray function;
    QByteArray category;
    QString text;
};
QList<HeldMessage>* heldMessages = nullptr;
QtMessageHandler handlerBeforeHolding = nullptr;

// Hands the held messages to the handler that was there before.
void releaseHeldMessages()
{
    qInstallMessageHandler(handlerBeforeHolding);
    const QList<HeldMessage> held = std::exchange(*heldMessages, {});
    heldMessages = nullptr;
    for (const HeldMessage& message : held) {
        const QMessageLogContext context(
            message.file.constData(), message.line, message.function.constData(), message.category.constData());
        qt_message_output(message.type, context, message.text);
    }
}

// Whether Qt's platform plugins failed because the display they were to
// connect to is not there: the X11 plugin says so in its own category, the
// Wayland plugin with the reason from the system. Any other failure (a
// plugin that does not exist, or that fails in some other way) is Qt's to
// explain.
bool displayIsUnreachable(const QList<HeldMessage>& held)
{
    return std::any_of(held.begin(), held.end(), [](const HeldMessage& message) {
        return (message.category == "qt.qpa.xcb" && message.text.startsWith(u"could not connect to display"))
            || message.text.startsWith(u"Failed to create wl_display");
    });
}

void holdMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtFatalMsg) {
        // Qt cannot make the application and would abort.
        if (displayIsUnreachable(*heldMessages)) {
            std::fprintf(stderr, "%s\n", qPrintable(noDisplayText()));
        } else {
            releaseHeldMessages();
            std::fprintf(stderr, "%s: %s\n", qPrintable(shownExecutableName()), qPrintable(text));
        }
        std::fflush(stderr);
        std::_Exit(EXIT_FAILURE);
    }
    heldMessages->append({type, context.file, context.line, context.function, context.category, text});
}

std::unique_ptr<QApplication> openQtApplication()
{
    static std::string path = executablePath();
    static int argc = 1;
    static char* argv[] = {path.data(), nullptr};
    QList<HeldMessage> held;
    heldMessages = &held;
    handlerBeforeHolding = qInstallMessageHandler(&holdMessage);
    auto application = std::make_unique<QApplication>(argc, argv);
    releaseHeldMessages();
    return application;
}

QString messageOf(const std::exception& error)
{
    if (const auto* exception = dynamic_cast<const Exception*>(&error))
        return exception->Message();
    return QString::fromLocal8Bit(error.what());
}

} // namespace

// The application object lives as long as the process and is never
// destroyed. Qt itself ends the process with exit() from inside the event
// loop when the connection to the display is lost; a static object's
// destructor would then free the Qt application while it is still running.
TApplication* const Application = new TApplication;

TApplication::TApplication()
    : TComponent(nullptr)
{
    Platform::SetExceptionReporter([](const std::exception& error) { Application->ShowException(error); });
}

TApplication::~TApplication() = default;

QString TApplication::TitleFromFileName(const QString& fileName)
{
    // The first letter stays as it is. A letter outside the Basic
    // Multilingual Plane is two code units, and lowering a lone second half
    // leaves it as it is, so the split cannot break it.
    const QString title = fileName.section(u'.', 0, 0);
    return title.left(1) + title.mid(1).toLower();
}

QString TApplication::ExeName() const
{
    return executableFileName();
}

QString TApplication::ErrorBoxText(const QString& message)
{
    if (message.isEmpty() || message.endsWith(u'.'))
        return message;
    return message + u'.';
}

void TApplication::Initialize()
{
    Platform::ReportResourceFailures();
    // Qt's device-pixel scaling stays as the screen asks: every size a form
    // stores is in logical pixels, and on a high-density screen Qt enlarges
    // the whole form evenly. Only a form's stored PixelsPerInch is ignored.
    if (!QCoreApplication::instance())
        m_qtApplication = openQtApplication();
    Platform::StartPaintThreads();
    m_title = TitleFromFileName(shownExecutableName());
    // The application name becomes the class of every window on X11, which
    // is what task bars label a program's windows with.
    QCoreApplication::setApplicationName(m_title);
    QGuiApplication::setQuitOnLastWindowClosed(false);
    // A combo box's list searches through Qt, as long as a list box does.
    QApplication::setKeyboardInputInterval(TListBox::TypeAheadInterval);
    // The icon is always a PNG, which Qt reads itself. Told so, and told not
    // to guess, Qt neither asks the MIME database what the file is nor loads
    // every image plugin to ask each whether it can read it.
    QImageReader iconReader(u":/MAINICON"_s, "png");
    iconReader.setAutoDetectImageFormat(false);
    const QImage icon = iconReader.read();
    if (!icon.isNull())
        QApplication::setWindowIcon(QIcon(QPixmap::fromImage(icon)));
    QApplication::setStyle(QStyleFactory::create(manifestAsksForThemes() ? u"Fusion"_s : u"Windows"_s));
    // Qt's own texts, such as the editors' context menus and the error box's
    // button, follow the user's language.
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(QLocale(), u"qtbase"_s, u"_"_s, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
    PasteGuard::install();
    X11IconName::install();
}

bool TApplication::createForm(TForm* form)
{
    try {
        ReadFormResource(form);
    } catch (const std::bad_alloc&) {
        Platform::ExitOutOfMemory();
    } catch (const std::exception& error) {
        delete form;
        ShowException(error);
        return false;
    }
    form->DoCreate();
    if (!m_mainForm)
        m_mainForm = form;
    return true;
}

void TApplication::Run()
{
    if (!m_mainForm) {
        finish();
        std::exit(EXIT_FAILURE);
    }
    m_mainForm->Show();
    if (!m_terminated)
        QApplication::exec();
    finish();
}

void TApplication::finish()
{
    m_mainForm = nullptr;
    qDeleteAll(findChildren<TComponent*>(Qt::FindDirectChildrenOnly));
    m_qtApplication.reset();
}

void TApplication::Terminate()
{
    m_terminated = true;
    QCoreApplication::quit();
}

void TApplication::ShowException(const std::exception& error)
{
    const QString text = ErrorBoxText(messageOf(error));
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        std::fprintf(stderr, "%s\n", qPrintable(text));
        return;
    }
    QMessageBox box(QMessageBox::Critical, m_title, text, QMessageBox::Ok, QApplication::activeWindow());
    // A message says what failed in the program's own words, file names
    // included, and is never read as markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}
