// Quillmark: the program's entry.
#include "Data.h"
#include "Main.h"
#include "Res.h"
#include "Startup.h"

#include "Application.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    // The two conventional questions a package's user may ask; answered before the window system
    // is reached, so that they work without a display.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("%s\n", qPrintable(Res::AppTitle));
            return 0;
        }
        if (std::strcmp(argv[i], "--help") == 0) {
            std::printf("Usage: quillmark\n"
                        "Time tracking for a small office: employees, projects, activities and timesheets.\n"
                        "The database is the one of the alias QUILLMARK in ~/.config/qdb/engine.cfg.\n"
                        "\n"
                        "  --help     show this text\n"
                        "  --version  show the program's version\n");
            return 0;
        }
    }

    qui::Application app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillmark"));
    QApplication::setOrganizationName(QStringLiteral("Veltrix Inc."));
    // Lets a desktop match the windows to the menu entry (and its icon) on Wayland.
    QGuiApplication::setDesktopFileName(QStringLiteral("example.quillmark.Quillmark"));
    int status = 0;
    const bool run = StartUp(&status);
    const int rc = run ? app.exec() : status;
    delete FMain;
    delete FData;
    return rc;
}
