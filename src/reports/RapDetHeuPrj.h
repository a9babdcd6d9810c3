#pragma once

#include <QObject>
#include <QString>

namespace qdb {
class MemTable;
}
namespace qrep {
class Report;
}

// The detail of worked hours by project: the report QuickRep1 over the report work table
// (TabMemGen of the data module) as the detail build leaves it, grouped by project and date,
// one row per entry with its note under it when the note has text.
class TRapDetHeuPrj : public QObject {
    Q_OBJECT
public:
    explicit TRapDetHeuPrj(QObject* parent = nullptr);
    ~TRapDetHeuPrj() override;

    qrep::Report* QuickRep1 = nullptr;

    // The period label of the title band (QRLabel6).
    void SetPeriodCaption(const QString& caption);
    void Preview();

    // Whether a note prints: something must remain once blanks and control characters are cut
    // from both ends.
    static bool NoteHasText(const QString& note);
};
