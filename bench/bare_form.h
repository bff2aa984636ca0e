#pragma once

#include <QListWidget>
#include <QPlainTextEdit>
#include <QWidget>

// The dotpick window written straight against Qt Widgets, as the reference
// that the layer's start-up, memory and keystroke figures are compared with.

class BareEditor : public QPlainTextEdit {
public:
    explicit BareEditor(QWidget* parent);

    QListWidget* wordList() const { return m_wordList; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QListWidget* m_wordList;
};

class BareForm : public QWidget {
public:
    BareForm();

    BareEditor* editor() const { return m_editor; }

private:
    BareEditor* m_editor;
};

// The editor's text at start-up, one line per entry.
QString bareInitialText();

// Sets the Fusion style. It is called once the application object exists and
// before any widget does, so that no widget is polished twice.
void bareSetStyle();
