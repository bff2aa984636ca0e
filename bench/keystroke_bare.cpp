/*
 * Runs the shared keystroke benchmark on a BareForm, handing it the editor, the list and callbacks
 * that reset the text and show or hide state.
 */
#include "bare_form.h"
#include "keystroke_bench.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    bareSetStyle();
    BareForm form;
    form.show();
    BareEditor* editor = form.editor();
    QListWidget* list = editor->wordList();
    return runKeystrokeBench(
        {"bare", &form, editor, list, [editor](const QString& text) { editor->setPlainText(text); },
            [list] { return list->isVisible(); }, [list] { list->hide(); }},
        argc, argv);
}
