#pragma once

#include "core/TComponent.h"
#include "forms/TForm.h"

#include <QPointer>
#include <QString>

#include <exception>
#include <memory>

class QApplication;

// The program-wide application object: it owns the Qt application and the
// forms, knows the program's title, and shows the error box for exceptions
// that escape a handler.
class TApplication : public TComponent {
    Q_OBJECT
public:
    TApplication();
    ~TApplication() override;

    // Starts the Qt application, giving it the program's name and nothing
    // else from the command line, or ends the process with one line of
    // explanation and a failure status when no display can be opened;
    // chooses the look and the icon from the program's resources, and Qt's
    // translations from the user's language. Qt's device-pixel scaling is
    // left on: a form's sizes are logical pixels.
    void Initialize();

    // Creates a form of class T owned by the application and builds it from
    // its description, the resource named after the class; `reference` is
    // set before the form's creation handler runs, and reset if the form
    // cannot be built. The first form created becomes the main form.
    template <class T>
    void CreateForm(T*& reference)
    {
        T* form = new T(this);
        reference = form;
        if (!createForm(form))
            reference = nullptr;
    }

    // Shows the main form and processes events until the application is
    // told to terminate. Without a main form the process ends at once with
    // a failure status.
    void Run();
    void Terminate();
    bool Terminated() const { return m_terminated; }

    QString Title() const { return m_title; }
    // The full path of the running executable, as executableFileName()
    // gives it.
    QString ExeName() const;
    TForm* MainForm() const { return m_mainForm; }

    // Shows `error` in a modal error box captioned with the title.
    void ShowException(const std::exception& error);

    // The title a program whose executable is called `fileName` gets.
    static QString TitleFromFileName(const QString& fileName);
    // The text the error box shows for an exception's message.
    static QString ErrorBoxText(const QString& message);

private:
    bool createForm(TForm* form);
    void finish();

    std::unique_ptr<QApplication> m_qtApplication;
    QPointer<TForm> m_mainForm;
    bool m_terminated = false;
    QString m_title;
};

extern TApplication* const Application;
