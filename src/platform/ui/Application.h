#pragma once

#include <QApplication>

namespace qui
{

// The program's application object. An exception that escapes an event handler or a slot is
// reported (reportError) instead of ending the program: the user sees the error's own message
// and goes on working.
class Application : public QApplication
{
    Q_OBJECT
public:
    Application(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace qui
