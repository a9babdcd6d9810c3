/*
 * Asks the user to confirm, then sets DatDeb and DatFin to the period, switches on the filter of
 * TabTemTmp, reads its rows again and deletes them all, keeping a wait window painted meanwhile.
 * The filter is switched off and the wait window closed on both outcomes. Only on success is
 * TabTem read again and the timesheet totals recounted.
 */
#include "Purge.h"

#include "Data.h"
#include "DialogService.h"
#include "ErrorReporter.h"
#include "Res.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>

void PurgeTimesheets(const QDate& first, const QDate& last)
{
    const auto answer = qui::DialogService::instance().message(nullptr, Res::CaptionWarning,
        QStringLiteral("This operation will delete all the timesheets between the selected dates. Do you want to continue?"),
        qui::Icon::Question, qui::Buttons::YesNo);
    if (answer != qui::Answer::Yes)
        return;
    QPointer<QWidget> wait = FData->ShowWait ? FData->ShowWait(1) : nullptr;
    QElapsedTimer painted;
    painted.start();
    // Called by deleteAll as it goes. It repaints and pumps events at most once every 40 ms, so a
    // call 10 ms after the last one does nothing. The QPointer turns null if the wait window is
    // destroyed meanwhile.
    auto keepPainted = [&] {
        if (painted.elapsed() < 40)
            return;
        if (wait)
            wait->repaint();
        QCoreApplication::processEvents();
        painted.restart();
    };
    try {
        FData->DatDeb = first;
        FData->DatFin = last;
        FData->TabTemTmp->setFiltered(true);
        FData->TabTemTmp->refresh();
        FData->TabTemTmp->deleteAll(keepPainted);
    } catch (const std::exception& e) {
        FData->TabTemTmp->setFiltered(false);
        if (wait)
            wait->close();
        qui::reportError(e);
        return;
    }
    FData->TabTemTmp->setFiltered(false);
    FData->TabTem->refresh();
    // The totals of the timesheet window count what is left.
    FData->SouEmpDataChange(nullptr);
    if (wait)
        wait->close();
}
