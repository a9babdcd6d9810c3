#include "Application.h"
#include "ErrorReporter.h"
#include "TestEnv.h"

#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <stdexcept>

// An exception leaving an event handler or a slot is reported, and the program goes on.
class TestApplication : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        reported.clear();
        qui::setErrorHook([this](const std::exception& e) { reported << QString::fromUtf8(e.what()); });
    }
    void cleanup() { qui::setErrorHook({}); }

    void escapingExceptionIsReported_data()
    {
        QTest::addColumn<bool>("standard"); // a std::exception, else anything else thrown
        QTest::addColumn<QString>("message");
        QTest::newRow("engine or library error") << true << "Disk full";
        QTest::newRow("anything else") << false << "An unexpected error occurred.";
    }

    void escapingExceptionIsReported()
    {
        QFETCH(bool, standard);
        QFETCH(QString, message);
        QPushButton button;
        connect(&button, &QPushButton::clicked, this, [standard] {
            if (standard)
                throw std::runtime_error("Disk full");
            throw 42;
        });
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(reported, QStringList { message });

        // The event loop runs on: a timer's slot throwing is reported the same way.
        QTimer::singleShot(0, this, [] { throw std::runtime_error("Later"); });
        QTRY_COMPARE(reported.size(), 2);
        QCOMPARE(reported.last(), QStringLiteral("Later"));
    }

private:
    QStringList reported;
};

int main(int argc, char** argv)
{
    qui::Application app(argc, argv);
    TestEnv env;
    TestApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_application.moc"
