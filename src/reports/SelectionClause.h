#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The selection clause of the report dialogs: the codes ticked in a list, turned into a
// condition put right after the "Where" of a statement, before its first condition.
//
// BuildSelectionClause returns
// - "FULL" when every line is ticked (an empty list included): no restriction;
// - an empty text when nothing is ticked: nothing selected;
// - otherwise the smaller of the ticked and unticked sets (exactly half: the unticked one), as
//   " Tem.PrjCod In ( 'A','B' ) And " or " Tem.PrjCod Not In ( 'C' ) And ".
//
// Each code is written as an SQL string literal with its quotes doubled, so that a code holding
// a quote ("O'BRIEN") selects exactly itself and no code can change the statement.
namespace SelectionClause {

inline const QString Full = QStringLiteral("FULL");

// column: the qualified column the codes are compared with ("Tem.PrjCod", "Tem.EmpCod").
QString Build(const QString& column, const QStringList& codes, const QList<bool>& ticked);
QString QuoteLiteral(const QString& code);
// The clause to insert: "FULL" becomes empty.
inline QString ForStatement(const QString& clause) { return clause == Full ? QString() : clause; }

} // namespace SelectionClause
