/*
 * Turns ticks over a code list into an SQL fragment. All ticked gives Full and none gives an empty
 * string. Otherwise the smaller set is written as quoted literals in an In or Not In test ending
 * in And.
 */
#include "SelectionClause.h"

namespace SelectionClause {

QString QuoteLiteral(const QString& code)
{
    QString quoted = code;
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString Build(const QString& column, const QStringList& codes, const QList<bool>& ticked)
{
    Q_ASSERT(codes.size() == ticked.size());
    const int n = int(codes.size());
    const int k = int(ticked.count(true));
    if (k == n)
        return Full;
    if (k == 0)
        return QString();
    // List whichever set is smaller; at exactly half, the unticked one.
    const bool listTicked = k < n - k;
    QStringList listed;
    for (int i = 0; i < n; ++i)
        if (ticked[i] == listTicked)
            listed << QuoteLiteral(codes[i]);
    // With codes A, B and C and only B ticked, k=1 and n=3, so the result is " Tem.PrjCod In ( 'B'
    // ) And ". With A and B ticked, it is " Tem.PrjCod Not In ( 'C' ) And ".
    return QLatin1Char(' ') + column + (listTicked ? QLatin1String(" In ( ") : QLatin1String(" Not In ( "))
        + listed.join(QLatin1Char(',')) + QLatin1String(" ) And ");
}

} // namespace SelectionClause
