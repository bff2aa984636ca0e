#include "forms/TApplication.h"

#include "core/Exception.h"
#include "core/TEvent.h"
#include "forms/FormReader.h"
#include "forms/TForm.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QMessageBox>
#include <QStyleFactory>
#include <QXmlStreamReader>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

using namespace Qt::StringLiterals;

namespace {

TApplication theApplication;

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

QString messageOf(const std::exception& error)
{
    if (const auto* exception = dynamic_cast<const Exception*>(&error))
        return exception->Message();
    return QString::fromLocal8Bit(error.what());
}

} // namespace

TApplication* const Application = &theApplication;

TApplication::TApplication()
    : TComponent(nullptr)
{
    Platform::SetExceptionReporter([](const std::exception& error) { Application->ShowException(error); });
}

TApplication::~TApplication() = default;

QString TApplication::TitleFromFileName(const QString& fileName)
{
    QString title = fileName.section(u'.', 0, 0);
    if (title.isEmpty())
        return title;
    return title.left(1).toUpper() + title.mid(1).toLower();
}

QString TApplication::ExeName() const
{
    return QCoreApplication::applicationFilePath();
}

QString TApplication::ErrorBoxText(const QString& message)
{
    if (message.isEmpty() || message.endsWith(u'.'))
        return message;
    return message + u'.';
}

void TApplication::Initialize()
{
    if (!QCoreApplication::instance()) {
        static std::string path = executablePath();
        static int argc = 1;
        static char* argv[] = {path.data(), nullptr};
        m_qtApplication = std::make_unique<QApplication>(argc, argv);
    }
    m_title = TitleFromFileName(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    // The application name becomes the class of every window on X11, which
    // is what task bars label a program's windows with.
    QCoreApplication::setApplicationName(m_title);
    QGuiApplication::setQuitOnLastWindowClosed(false);
    QApplication::setKeyboardInputInterval(500);
    if (QFile::exists(u":/MAINICON"_s))
        QApplication::setWindowIcon(QIcon(u":/MAINICON"_s));
    QApplication::setStyle(QStyleFactory::create(manifestAsksForThemes() ? u"Fusion"_s : u"Windows"_s));
}

bool TApplication::createForm(TForm* form)
{
    try {
        ReadFormResource(form);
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
    box.exec();
}
