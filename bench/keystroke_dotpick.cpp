/*
 * Runs the shared keystroke benchmark on Form1, whose text and list are handled through the
 * layer's objects, while the key presses and paint events are followed on the Qt widgets beneath
 * them.
 */
#include "Unit1.h"
#include "keystroke_bench.h"

#include <QPlainTextEdit>

int main(int argc, char** argv)
{
    Application->Initialize();
    Application->CreateForm<TForm1>(Form1);
    Form1->Show();
    auto* editor = qobject_cast<QPlainTextEdit*>(Form1->Editor->widget());
    return runKeystrokeBench({"layer", editor->window(), editor, Form1->WordList->widget(),
                                 [](const QString& text) { Form1->Editor->Lines()->SetText(text); },
                                 [] { return Form1->WordList->Visible() && Form1->WordList->widget()->isVisible(); },
                                 [] { Form1->WordList->Hide(); }},
        argc, argv);
}
