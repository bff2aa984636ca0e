#include "bare_form.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    bareSetStyle();
    BareForm form;
    form.show();
    return app.exec();
}
