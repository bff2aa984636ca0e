#pragma once

#include "forms/TForm.h"

#include <QtTest>

// Shows `form` and waits until its window is on the screen. False when it
// never gets there.
[[nodiscard]] inline bool showExposed(TForm* form)
{
    form->Show();
    return QTest::qWaitForWindowExposed(form->widget());
}

// Shows `form` and makes its window the active one, as a user's click on it
// would, so that keys typed at it reach its focused control. False when the
// window system never activates it.
[[nodiscard]] inline bool showActive(TForm* form)
{
    form->Show();
    form->widget()->activateWindow();
    return QTest::qWaitForWindowActive(form->widget());
}
