/*
 * Closes the data module's tables and then the database in a fixed order, behind a progress
 * window. After each close the gauge is advanced and the window gets a short pause so it can
 * repaint. Returns the final gauge value and clears the error hook.
 */
#include "Shutdown.h"

#include "Data.h"
#include "ErrorReporter.h"
#include "Fin.h"
#include "Gauge.h"

#include <QApplication>
#include <QThread>

namespace {
// Sleeps 10 ms, then processes events so the gauge repaints between steps.
void pauseBriefly()
{
    QThread::msleep(10);
    QApplication::processEvents();
}
}

int ShutDown()
{
    auto* fin = new TFFin;
    fin->show();
    fin->repaint();
    QApplication::processEvents();
    if (FData) {
        const struct {
            std::function<void()> close;
            bool pauseAfter;
            bool step;
        } steps[] = {
            { [] { FData->TabEmp->close(); }, true, true },
            { [] { FData->TabPrj->close(); }, true, true },
            { [] { FData->TabAct->close(); }, true, true },
            { [] { FData->TabPrjAct->close(); }, true, true },
            { [] { FData->TabTem->close(); }, true, false },
            { [] { FData->TabTemTmp->close(); }, false, true },
            { [] { FData->TabSys->close(); }, true, true },
            { [] { FData->Db->close(); }, true, true },
        };
        // Seven of the eight steps add 10, which gives 70. TabTem adds nothing and TabTemTmp does
        // not pause, so the two together count as one step. Without a data module the gauge is not
        // advanced.
        for (const auto& s : steps) {
            s.close();
            if (s.step)
                fin->Gauge1()->addProgress(10);
            if (s.pauseAfter)
                pauseBriefly();
        }
    }
    pauseBriefly();
    // Read before the window is closed and deleted.
    const int progress = fin->Gauge1()->progress();
    fin->close();
    delete fin;
    qui::setErrorHook({}); // no window is left to show them in
    return progress;
}
