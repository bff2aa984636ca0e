#pragma once

#include <QPlainTextEdit>
#include <QString>
#include <QWidget>

#include <functional>

// What the keystroke benchmark needs from a program's window: the editor that
// receives the full stop, the widget of the list it shows, and how to reset
// it and read the list's state in the program's own terms.
struct KeystrokeSubject {
    const char* variant;
    QWidget* window;
    QPlainTextEdit* editor;
    QWidget* list;
    std::function<void(const QString&)> setText;
    std::function<bool()> listVisible;
    std::function<void()> hideList;
};

// Times a full stop typed into the editor until the list is painted on the
// screen, and until the key press returns with the list shown, many times
// over, and prints the figures. Ends with status 1 when a key press did not
// show the list, paint it or insert the full stop.
int runKeystrokeBench(const KeystrokeSubject& subject, int argc, char** argv);
