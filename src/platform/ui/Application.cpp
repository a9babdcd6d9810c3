/*
 * Wraps every event delivery in a try block: an exception from a handler or slot goes to
 * reportError, and the event is then treated as unhandled.
 */
#include "Application.h"

#include "ErrorReporter.h"

#include <stdexcept>

namespace qui
{

Application::Application(int& argc, char** argv)
    : QApplication(argc, argv)
{
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        reportError(e);
    } catch (...) {
        reportError(std::runtime_error("An unexpected error occurred."));
    }
    return false;
}

} // namespace qui
