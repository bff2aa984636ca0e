/*
 * Shows a BareForm, setting the icon and style before it is built.
 */
#include "bare_form.h"
#include "bare_icon.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    bareSetWindowIcon();
    bareSetStyle();
    BareForm form;
    form.show();
    return app.exec();
}
