#include "app/frmmainform.h"
#include "app/qtprompts.h"

#include <QApplication>
#include <QStyleFactory>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Fusion paints a button's palette colour, so the state faces show.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QtPrompts prompts;
    frmMainForm window(prompts);
    prompts.setParentWidget(&window);
    window.show();
    return app.exec();
}
