#pragma once

#include "forms/TApplication.h"
#include "support/ErrorBoxWatch.h"
#include "support/ShowForm.h"

#include <QStringList>
#include <QtTest>

#include <utility>

// How open() shows the form: as the active window, so that keys typed at
// it reach its focused control, or only on the screen.
enum class FormShown { Active, Exposed };

// What close() makes of the error boxes that no test function took: a
// failure of the test, or nothing, where the functions judge their own.
enum class ErrorBoxesLeft { FailTheTest, Discard };

// What every test of a program's own form does around its functions: the
// application started once, as the program's main block starts it; the
// form created as that block creates it, and shown, before each function
// and freed after it; and every error box the application opens closed and
// its text kept, for the function to expect or to fail on. An error box is
// modal and would otherwise stop the run.
template <class Form>
class ProgramFixture {
public:
    // `form` is the program's own pointer, which Application->CreateForm()
    // sets.
    explicit ProgramFixture(Form*& form)
        : m_form(form)
    {
    }

    // From initTestCase().
    void start()
    {
        Application->Initialize();
        m_watch.start(&m_errorBoxes);
    }

    // From init(), or from a function that first prepares what the form
    // reads as it is created.
    void open(FormShown shown = FormShown::Active)
    {
        Application->CreateForm<Form>(m_form);
        QVERIFY(m_form);
        QVERIFY(shown == FormShown::Active ? showActive(m_form) : showExposed(m_form));
    }

    // From cleanup().
    void close(ErrorBoxesLeft left = ErrorBoxesLeft::FailTheTest)
    {
        delete m_form;
        m_form = nullptr;
        const QStringList errors = takeErrorBoxes();
        if (left == ErrorBoxesLeft::FailTheTest)
            QVERIFY2(errors.isEmpty(), qPrintable(QStringLiteral("error box: ") + errors.join(QStringLiteral("; "))));
    }

    // The texts of the error boxes opened since they were last taken.
    const QStringList& errorBoxes() const { return m_errorBoxes; }
    QStringList takeErrorBoxes() { return std::exchange(m_errorBoxes, {}); }

private:
    Form*& m_form;
    QStringList m_errorBoxes;
    ErrorBoxWatch m_watch;
};
