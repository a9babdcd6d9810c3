/*
 * Runs a SQL SELECT through the database's connection and shows its result as a read-only dataset.
 * syncSql parses the SQL text whenever it changes: it turns each :Name into a positional "?",
 * keeps one Param per name, and reads the select list and the FROM clause. typeOf then uses these
 * to find each column's type in the stored table definitions. doOpen runs execute, and bindFields
 * matches result columns to fields. After that, loadRows converts every row into memory, or in
 * unidirectional mode the statement stays live and only the current row is held and read forward.
 * setRange limits browsing to the rows whose key equals given values, through a hash built once
 * per key field list, and each write hook throws.
 */
#include "Query.h"

#include "Database.h"
#include "EngineError.h"
#include "MemTable.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <limits>

namespace qdb {

// ---- Param ------------------------------------------------------------------------------------

void Param::assign(FieldType type, const QVariant& value)
{
    // Marks the parameter as given; execute refuses to run while any parameter it binds is
    // unbound.
    m_type = type;
    m_value = value;
    m_bound = true;
}

void Param::setValue(const QVariant& value)
{
    // The value's own type says how it binds; a null keeps the type given before.
    FieldType type = m_type;
    // The bind type comes from the value: a QDateTime becomes Date, any integer width Integer, and
    // float or double Float. Other types keep the earlier type.
    switch (value.typeId()) {
    case QMetaType::QDate:
    case QMetaType::QDateTime: type = FieldType::Date; break;
    case QMetaType::Bool: type = FieldType::Boolean; break;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: type = FieldType::Integer; break;
    case QMetaType::Double:
    case QMetaType::Float: type = FieldType::Float; break;
    case QMetaType::QString: type = FieldType::String; break;
    default: break;
    }
    // A null value is stored as an invalid QVariant, so isNull holds for it.
    assign(type, value.isNull() ? QVariant() : value);
}

QVariant Param::bindValue() const
{
    // A null binds as a null QVariant whatever the parameter's type.
    if (isNull())
        return QVariant();
    switch (m_value.typeId()) {
    // Dates are bound as ISO text, and a QDateTime loses its time: a date and time on some day
    // binds as "YYYY-MM-DD".
    case QMetaType::QDate: return m_value.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime: return m_value.toDateTime().date().toString(Qt::ISODate);
    case QMetaType::Bool: return m_value.toBool() ? 1 : 0;
    default: break;
    }
    // A Boolean parameter given as another type, for example the int 2, still binds as 1 or 0.
    if (m_type == FieldType::Boolean)
        return m_value.toBool() ? 1 : 0;
    return m_value;
}

// ---- SQL text ---------------------------------------------------------------------------------

namespace {

// Used for ":Name" parameters: a name starts with a letter or '_' and goes on with letters, digits
// or '_'.
bool isIdentStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
bool isIdentChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

// Index just past a quoted section starting at i (the quote character doubled escapes itself).
qsizetype skipQuoted(const QString& s, qsizetype i, QChar close)
{
    // Starts just after the opening quote. A doubled quote such as '' inside a string is part of
    // it, except for ']', which ends the section at once.
    for (++i; i < s.size(); ++i) {
        if (s[i] != close)
            continue;
        if (i + 1 < s.size() && s[i + 1] == close && close != QLatin1Char(']')) {
            ++i;
            continue;
        }
        return i + 1;
    }
    // An unclosed quote runs to the end of the text.
    return s.size();
}

// Index just past a comment starting at i, or i when there is none.
qsizetype skipComment(const QString& s, qsizetype i)
{
    if (s.mid(i, 2) == QLatin1String("--")) {
        const qsizetype nl = s.indexOf(QLatin1Char('\n'), i);
        return nl < 0 ? s.size() : nl;
    }
    if (s.mid(i, 2) == QLatin1String("/*")) {
        const qsizetype end = s.indexOf(QLatin1String("*/"), i + 2);
        return end < 0 ? s.size() : end + 2;
    }
    return i;
}

// Gives the character that closes a quote, or a null QChar when c opens none.
QChar closingQuote(QChar c)
{
    if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`'))
        return c;
    if (c == QLatin1Char('['))
        return QLatin1Char(']');
    return QChar();
}

// Replaces each ":Name" outside quotes and comments with "?"; names lists them in order.
QString replaceParams(const QString& s, QStringList& names)
{
    // Example: "a = :Code AND b = ':x' -- :y" becomes "a = ? AND b = ':x' -- :y" and names gets
    // "Code". A name used twice is listed twice, once for each "?".
    QString out;
    out.reserve(s.size());
    qsizetype i = 0;
    while (i < s.size()) {
        const QChar c = s[i];
        const QChar close = closingQuote(c);
        qsizetype end = i;
        // Quoted sections and comments are copied unchanged, so a ':' inside them is never a
        // parameter.
        if (!close.isNull())
            end = skipQuoted(s, i, close);
        else
            end = skipComment(s, i);
        if (end > i) {
            out += QStringView(s).mid(i, end - i);
            i = end;
            continue;
        }
        // "::" is kept as it stands and never starts a parameter.
        if (c == QLatin1Char(':') && i + 1 < s.size() && s[i + 1] == QLatin1Char(':')) {
            out += QLatin1String("::");
            i += 2;
            continue;
        }
        // A ':' that is not followed by a name start stays in the text.
        if (c == QLatin1Char(':') && i + 1 < s.size() && isIdentStart(s[i + 1])) {
            qsizetype j = i + 1;
            while (j < s.size() && isIdentChar(s[j]))
                ++j;
            // The name is recorded without its ':'.
            names << s.mid(i + 1, j - i - 1);
            out += QLatin1Char('?');
            i = j;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

struct Token {
    enum Kind { Word, Quoted, Punct, Literal } kind;
    QString text; // a quoted identifier without its quotes
    int depth;
};

// Splits the SQL into words, quoted names, literals and single punctuation, each with its depth of
// parentheses, so that the select and FROM parsing only look at top-level tokens.
QList<Token> tokenize(const QString& s)
{
    QList<Token> tokens;
    int depth = 0;
    qsizetype i = 0;
    while (i < s.size()) {
        const QChar c = s[i];
        // Whitespace and comments produce no tokens.
        if (c.isSpace()) {
            ++i;
            continue;
        }
        const qsizetype comment = skipComment(s, i);
        if (comment > i) {
            i = comment;
            continue;
        }
        const QChar close = closingQuote(c);
        if (!close.isNull()) {
            const qsizetype end = skipQuoted(s, i, close);
            // Single-quoted text is a literal and keeps its quotes.
            if (c == QLatin1Char('\''))
                tokens << Token { Token::Literal, s.mid(i, end - i), depth };
            else
                tokens << Token { Token::Quoted, s.mid(i + 1, end - i - 2).replace(QString(2, close), QString(close)), depth };
            i = end;
            continue;
        }
        if (isIdentChar(c)) {
            qsizetype j = i;
            // Words may also contain '$' after their first character.
            while (j < s.size() && (isIdentChar(s[j]) || s[j] == QLatin1Char('$')))
                ++j;
            // A run starting with a digit, such as 12 or 3e5, is a literal, not a name.
            tokens << Token { c.isDigit() ? Token::Literal : Token::Word, s.mid(i, j - i), depth };
            i = j;
            continue;
        }
        // A ')' gets the depth outside its parentheses and a '(' the depth before it, so each
        // matching pair shares one depth.
        if (c == QLatin1Char(')'))
            --depth;
        tokens << Token { Token::Punct, QString(c), depth };
        if (c == QLatin1Char('('))
            ++depth;
        ++i;
    }
    return tokens;
}

// Matches only Word tokens, ignoring case; a quoted "FROM" is a name and never a keyword.
bool isWord(const Token& t, const char* word)
{
    return t.kind == Token::Word && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}
bool isName(const Token& t) { return t.kind == Token::Word || t.kind == Token::Quoted; }
bool isPunct(const Token& t, char c) { return t.kind == Token::Punct && t.text == QLatin1Char(c); }

// Words that end the FROM clause.
bool isClauseEnd(const Token& t)
{
    for (const char* w : { "WHERE", "GROUP", "ORDER", "HAVING", "LIMIT", "UNION", "EXCEPT", "INTERSECT", "WINDOW" })
        if (isWord(t, w))
            return true;
    return false;
}

// Join keywords between tables; they reset the alias tracking in syncSql.
bool isJoinWord(const Token& t)
{
    for (const char* w : { "JOIN", "LEFT", "RIGHT", "FULL", "INNER", "OUTER", "CROSS", "NATURAL", "ON", "USING" })
        if (isWord(t, w))
            return true;
    return false;
}

// Aggregates whose result type typeOf can tell without looking at values.
bool isAggregate(const QString& word)
{
    for (const char* w : { "SUM", "COUNT", "MIN", "MAX", "AVG", "TOTAL" })
        if (word.compare(QLatin1String(w), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// "Sum(x)", "Sum(T.x)" -> "SUM OF x"; "T.x" -> "x"; anything else as it is.
QString columnName(const QString& raw)
{
    // Matches an aggregate over one column, with an optional DISTINCT, table prefix or double
    // quotes, and also over "*". "Count(*)" gives "COUNT OF *".
    static const QRegularExpression aggregate(
        QStringLiteral("^\\s*(sum|count|min|max|avg|total)\\s*\\(\\s*(?:distinct\\s+)?(?:[\\w$]+\\s*\\."
                       "\\s*)?\"?([\\w$]+|\\*)\"?\\s*\\)\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    // A "table.column" name keeps only the column.
    static const QRegularExpression qualified(QStringLiteral("^[\\w$]+\\.([\\w$]+)$"));
    auto m = aggregate.match(raw);
    if (m.hasMatch())
        return m.captured(1).toUpper() + QLatin1String(" OF ") + m.captured(2);
    m = qualified.match(raw);
    if (m.hasMatch())
        return m.captured(1);
    return raw;
}

} // namespace

// ---- Query ------------------------------------------------------------------------------------

Query::Query(QObject* parent)
    : Dataset(parent)
{
}

// Closes before leaving the database, so that a live statement is finished while the connection is
// known.
Query::~Query()
{
    close();
    if (m_db)
        m_db->unregisterDataset(this);
}

void Query::setDatabase(Database* db)
{
    if (db == m_db)
        return;
    // Any open result belongs to the old connection, so the query closes and has to be prepared
    // again.
    close();
    if (m_db)
        m_db->unregisterDataset(this);
    m_db = db;
    m_prepared = false;
    if (m_db)
        m_db->registerDataset(this);
}

// Closes first, so a result never stays open for SQL that has been replaced.
void Query::setSql(const QStringList& lines)
{
    close();
    m_sql = lines;
    syncSql();
}

// The parse is skipped when the text has not changed since the last one, so callers may call this
// before every use.
void Query::syncSql()
{
    const QString text = sqlText();
    if (text == m_parsedFrom)
        return;
    close();
    m_prepared = false;
    m_parsedFrom = text;
    m_bindOrder.clear();
    // m_bindOrder keeps one entry per "?", in order, including repeated names.
    m_statement = replaceParams(text, m_bindOrder);

    std::vector<std::unique_ptr<Param>> params;
    for (const QString& name : m_bindOrder) {
        // Each distinct name, ignoring case, gets one Param.
        const bool seen = std::any_of(params.begin(), params.end(),
            [&](const std::unique_ptr<Param>& p) { return p->name().compare(name, Qt::CaseInsensitive) == 0; });
        if (seen)
            continue;
        // An existing Param of the same name is moved over, so values already given survive an
        // edit of the SQL. Entries already moved out are null, which the check for p skips.
        auto old = std::find_if(m_params.begin(), m_params.end(),
            [&](const std::unique_ptr<Param>& p) { return p && p->name().compare(name, Qt::CaseInsensitive) == 0; });
        // Names that are new get an unbound Param.
        params.push_back(old != m_params.end() ? std::move(*old) : std::make_unique<Param>(name));
    }
    // Params whose names no longer appear are dropped here.
    m_params = std::move(params);

    // What the select list and the FROM clause say about the columns' origin.
    m_items.clear();
    m_aliases.clear();
    m_fromTables.clear();
    const QList<Token> tokens = tokenize(text);
    qsizetype i = 0;
    // The select list starts at the first SELECT outside parentheses; without one, no items or
    // tables are recorded.
    while (i < tokens.size() && !(tokens[i].depth == 0 && isWord(tokens[i], "SELECT")))
        ++i;
    if (i >= tokens.size())
        return;
    ++i;
    // DISTINCT or ALL only qualifies the rows and is skipped.
    if (i < tokens.size() && (isWord(tokens[i], "DISTINCT") || isWord(tokens[i], "ALL")))
        ++i;
    // Items are split at top-level commas, so the commas inside "Sum(a, b)" stay within one item.
    QList<QList<Token>> items(1);
    for (; i < tokens.size() && !(tokens[i].depth == 0 && isWord(tokens[i], "FROM")); ++i) {
        if (tokens[i].depth == 0 && isPunct(tokens[i], ','))
            items.append(QList<Token>());
        else
            items.last() << tokens[i];
    }
    // Each item gives one SelectItem; an expression gives an empty one, which typeOf types from
    // its values.
    bool understood = true;
    for (const QList<Token>& item : items) {
        QList<Token> t = item;
        // A trailing alias names the column; what it reads stays the same.
        if (t.size() >= 2 && isName(t.last())
            && (isWord(t[t.size() - 2], "AS") || isName(t[t.size() - 2]) || isPunct(t[t.size() - 2], ')'))) {
            // "SUM(x) AS total", "T.x Code" and "COUNT(*) n" lose their alias. "T.x" keeps its x,
            // because a '.' comes before it.
            t.removeLast();
            if (!t.isEmpty() && isWord(t.last(), "AS"))
                t.removeLast();
        }
        SelectItem s;
        if (t.size() == 1 && isName(t[0])) {
            s.column = t[0].text;
        } else if (t.size() == 3 && isName(t[0]) && isPunct(t[1], '.') && isName(t[2])) {
            s.qualifier = t[0].text;
            s.column = t[2].text;
        } else if (t.size() >= 4 && t[0].kind == Token::Word && isAggregate(t[0].text) && isPunct(t[1], '(') && isPunct(t.last(), ')')) {
            QList<Token> inner = t.mid(2, t.size() - 3);
            if (!inner.isEmpty() && isWord(inner[0], "DISTINCT"))
                inner.removeFirst();
            s.aggregate = t[0].text.toUpper();
            if (inner.size() == 1 && isName(inner[0])) {
                s.column = inner[0].text;
            } else if (inner.size() == 3 && isName(inner[0]) && isPunct(inner[1], '.') && isName(inner[2])) {
                s.qualifier = inner[0].text;
                s.column = inner[2].text;
            }
        } else if ((t.size() == 1 && isPunct(t[0], '*')) || (t.size() == 3 && isPunct(t[1], '.') && isPunct(t[2], '*'))) {
            understood = false; // "*" and "T.*": the items no longer match the columns one to one
        }
        m_items << s;
    }
    // With no items left, typeOf falls back to the result's column names.
    if (!understood)
        m_items.clear();

    // FROM: "Tem, Emp E, Prj AS P", joins included.
    if (i < tokens.size())
        ++i;
    // Example: "FROM Tem, Emp E, Prj AS P" gives the tables Tem, Emp and Prj, and the aliases tem,
    // emp, e (Emp), prj and p (Prj).
    bool expectTable = true;
    QString lastTable;
    // Tokens inside parentheses, such as subqueries or ON conditions, are skipped.
    for (; i < tokens.size() && !(tokens[i].depth == 0 && isClauseEnd(tokens[i])); ++i) {
        const Token& t = tokens[i];
        if (t.depth != 0)
            continue;
        // After a comma or JOIN the next name is a table.
        if (isPunct(t, ',') || isWord(t, "JOIN")) {
            expectTable = true;
            lastTable.clear();
            continue;
        }
        // Other join words end any alias of the table before them.
        if (isJoinWord(t)) {
            lastTable.clear();
            continue;
        }
        // AS is skipped, so "Prj AS P" and "Prj P" read the same.
        if (!isName(t) || isWord(t, "AS"))
            continue;
        // A table also maps from its own lower-case name to itself.
        if (expectTable) {
            lastTable = t.text;
            m_fromTables << t.text;
            m_aliases.insert(t.text.toLower(), t.text);
            expectTable = false;
        } else if (!lastTable.isEmpty()) {
            m_aliases.insert(t.text.toLower(), lastTable);
            lastTable.clear();
        }
    }
}

// Every use of the connection needs a database, so it is checked first.
void Query::checkDatabase() const
{
    if (!m_db)
        throw EngineError(ErrorCode::NotInitialized, QStringLiteral("%1: No database given for the query").arg(objectName()));
}

// Checks that the SQL compiles, without binding or running it, and reports database errors through
// the backend's translation.
void Query::prepare()
{
    checkDatabase();
    syncSql();
    if (m_statement.trimmed().isEmpty())
        throw EngineError(ErrorCode::InvalidState, QStringLiteral("%1: The query has no SQL").arg(objectName()));
    QSqlQuery q(m_db->connection());
    // Forward-only: the statement is read once, in order.
    q.setForwardOnly(true);
    if (!q.prepare(m_statement))
        throw m_db->backend().translate(q.lastError(), QStringLiteral("%1: Invalid SQL").arg(objectName()));
    // The statement only has to compile, so it is released at once.
    q.finish();
    m_prepared = true;
}

// Parses first, so a name from SQL set a moment ago is found. The name is matched ignoring case;
// returns null when there is none.
Param* Query::findParam(const QString& name)
{
    syncSql();
    for (const auto& p : m_params)
        if (p->name().compare(name, Qt::CaseInsensitive) == 0)
            return p.get();
    return nullptr;
}

// Like findParam, but a missing name throws.
Param& Query::paramByName(const QString& name)
{
    Param* p = findParam(name);
    if (!p)
        throw EngineError(ErrorCode::NoSuchObject, QStringLiteral("%1: Parameter '%2' not found").arg(objectName(), name));
    return *p;
}

// One pointer per distinct name, in first-use order; they stay valid until a change of SQL drops
// their names.
QList<Param*> Query::params()
{
    syncSql();
    QList<Param*> out;
    for (const auto& p : m_params)
        out << p.get();
    return out;
}

// Binds each parameter, runs the statement and reads the column names. It reads all the rows, or
// hands the running statement to m_live when unidirectional. m_statement must be parsed already:
// doOpen and doRefresh call syncSql or rely on it having run.
Query::Result Query::execute()
{
    checkDatabase();
    const QString context = QStringLiteral("%1: The query cannot be run").arg(objectName());
    QSqlQuery q(m_db->connection());
    q.setForwardOnly(true);
    // Database errors go through the backend's translation, with the context text.
    if (!q.prepare(m_statement))
        throw m_db->backend().translate(q.lastError(), context);
    m_prepared = true;
    // Binds in "?" order, so a name that appears twice is bound twice with the same value.
    for (const QString& name : m_bindOrder) {
        const auto it = std::find_if(m_params.begin(), m_params.end(),
            [&](const std::unique_ptr<Param>& p) { return p->name().compare(name, Qt::CaseInsensitive) == 0; });
        Q_ASSERT(it != m_params.end());
        const Param& p = **it;
        // Every parameter the SQL uses must have been given, even as null.
        if (!p.isBound())
            throw EngineError(ErrorCode::InvalidParameter, QStringLiteral("%1: No value for parameter '%2'").arg(objectName(), p.name()));
        // bindValue turns dates into ISO text and booleans into 1 or 0.
        q.addBindValue(p.bindValue());
    }
    // The statement is finished before the error is thrown, as on success.
    if (!q.exec()) {
        const EngineError e = m_db->backend().translate(q.lastError(), context);
        q.finish();
        throw e;
    }
    // rawNames keeps the driver's names; names has the shorter ones from columnName: "Sum(T.x)"
    // gives "SUM OF x" and "T.x" gives "x".
    Result r;
    const QSqlRecord rec = q.record();
    for (int c = 0; c < rec.count(); ++c) {
        r.rawNames << rec.fieldName(c);
        r.names << columnName(rec.fieldName(c));
    }
    const int n = rec.count();
    // The result keeps its names but no rows; fetchLive reads them one at a time, and the row
    // count starts at 0.
    if (m_unidirectional) {
        m_live = std::make_unique<QSqlQuery>(std::move(q));
        m_rowsRead = 0;
        return r;
    }
    // Null columns stay invalid QVariants, which the fields treat as null.
    while (q.next()) {
        QVector<QVariant> row(n);
        for (int c = 0; c < n; ++c)
            if (!q.isNull(c))
                row[c] = q.value(c);
        r.rows.push_back(std::move(row));
    }
    // Released before anything else reads the storage: the shared lock goes with it.
    q.finish();
    return r;
}

// Reads the stored table names once per open or refresh and caches each definition under its
// lower-case name. Returns null for a name not stored; storageTableName maps the name first.
const TableDef* Query::tableDef(const QString& table)
{
    if (!m_tableNamesRead) {
        m_tableNames = m_db->tableNames();
        m_tableNamesRead = true;
    }
    const auto stored = std::find_if(m_tableNames.begin(), m_tableNames.end(),
        [&](const QString& t) { return t.compare(storageTableName(table), Qt::CaseInsensitive) == 0; });
    if (stored == m_tableNames.end())
        return nullptr;
    const QString key = stored->toLower();
    auto it = m_defs.find(key);
    if (it == m_defs.end())
        it = m_defs.insert(key, m_db->tableDef(*stored));
    return &*it;
}

// Finds a column's stored type: first in the qualified table, then in each FROM table in order,
// then in any stored table. Fills *size only when a type is found.
FieldType Query::storedType(const QString& qualifier, const QString& column, int* size)
{
    // A table that does not exist, a column it lacks, or a column stored with an unknown type all
    // give Unknown, so the search goes on.
    auto typeIn = [&](const QString& table) {
        const TableDef* def = tableDef(table);
        const int fi = def ? def->fieldIndex(column) : -1;
        if (fi < 0 || def->fields[fi].type == FieldType::Unknown)
            return FieldType::Unknown;
        *size = def->fields[fi].size;
        return def->fields[fi].type;
    };
    // The qualifier goes through the aliases, so "E.x" is looked up in Emp; an unknown qualifier
    // is taken as a table name.
    if (!qualifier.isEmpty()) {
        const FieldType t = typeIn(m_aliases.value(qualifier.toLower(), qualifier));
        if (t != FieldType::Unknown)
            return t;
    }
    for (const QString& table : m_fromTables) {
        const FieldType t = typeIn(table);
        if (t != FieldType::Unknown)
            return t;
    }
    // For columns no FROM table declares, the names of every stored table are read, and the first
    // table that has the column gives its type.
    if (!m_tableNamesRead) {
        m_tableNames = m_db->tableNames();
        m_tableNamesRead = true;
    }
    // Iterates a copy, so the list cannot change under the loop while tableDef runs.
    for (const QString& table : QStringList(m_tableNames)) {
        const FieldType t = typeIn(table);
        if (t != FieldType::Unknown)
            return t;
    }
    return FieldType::Unknown;
}

// Picks a field type for a result column: by aggregate, from the stored definition, or failing
// both from the values the column holds.
FieldType Query::typeOf(int column, const Result& result, int* size)
{
    *size = 0;
    SelectItem item;
    // The parsed items are used only when there is one per result column; otherwise the "SUM OF x"
    // names from columnName are parsed back into aggregate and column.
    if (m_items.size() == result.names.size()) {
        item = m_items[column];
    } else {
        static const QRegularExpression ofName(QStringLiteral("^(SUM|COUNT|MIN|MAX|AVG|TOTAL) OF (.+)$"));
        const auto m = ofName.match(result.names[column]);
        if (m.hasMatch()) {
            item.aggregate = m.captured(1);
            item.column = m.captured(2);
        } else {
            item.column = result.names[column];
        }
    }
    // SUM, AVG and TOTAL are always Float and COUNT is Integer. MIN and MAX take the type of their
    // column.
    FieldType type = FieldType::Unknown;
    if (item.aggregate == QLatin1String("SUM") || item.aggregate == QLatin1String("AVG") || item.aggregate == QLatin1String("TOTAL"))
        type = FieldType::Float;
    else if (item.aggregate == QLatin1String("COUNT"))
        type = FieldType::Integer;
    else if (!item.column.isEmpty() && item.column != QLatin1String("*"))
        type = storedType(item.qualifier, item.column, size);
    if (type != FieldType::Unknown)
        return type;

    // An expression: what its values are.
    bool anyInt = false, anyDouble = false, anyText = false;
    // Looks at every row: one text value gives String, and one double, or one integer beyond the
    // range of int, gives Float. Rows 1 and 2.5 give Float; 3000000000 gives Float too.
    for (const auto& row : result.rows) {
        const QVariant& v = row[column];
        switch (v.typeId()) {
        case QMetaType::UnknownType: break;
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong: {
            const qlonglong n = v.toLongLong();
            if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
                anyDouble = true;
            else
                anyInt = true;
            break;
        }
        case QMetaType::Double:
        case QMetaType::Float: anyDouble = true; break;
        default: anyText = true; break;
        }
    }
    *size = 0;
    // A column with only nulls, or with no rows, is typed String.
    if (anyText || (!anyInt && !anyDouble))
        return FieldType::String;
    return anyDouble ? FieldType::Float : FieldType::Integer;
}

// Ties each data field to a result column through m_columnOfField, indexed by field index; -1
// means the field is not read from the result.
void Query::bindFields(const Result& result)
{
    // A field name matches either the short or the raw column name, ignoring case, so "x" and
    // "T.x" both find a column named T.x.
    auto columnNamed = [&](const QString& name) {
        for (int c = 0; c < result.names.size(); ++c)
            if (result.names[c].compare(name, Qt::CaseInsensitive) == 0 || result.rawNames[c].compare(name, Qt::CaseInsensitive) == 0)
                return c;
        return -1;
    };
    m_columnOfField.assign(m_fieldList.size(), -1);
    // Declared data fields must each find their column, or opening fails. Fields declared without
    // a type get one from typeOf.
    if (hasDeclaredDataFields()) {
        for (Field* f : m_fieldList) {
            if (f->kind() != Field::Kind::Data)
                continue;
            const int c = columnNamed(f->fieldName());
            if (c < 0)
                throw EngineError(ErrorCode::NoSuchObject, QStringLiteral("%1: Field '%2' not found").arg(objectName(), f->fieldName()));
            m_columnOfField[size_t(f->index())] = c;
            if (f->m_type == FieldType::Unknown) {
                int size = 0;
                f->m_type = typeOf(c, result, &size);
                f->m_size = size;
            }
        }
        return;
    }
    // Without declared fields, one field is made per column. Repeated names get suffixes while
    // findField finds the name: "CODE", "CODE" become "CODE" and "CODE_1".
    for (int c = 0; c < result.names.size(); ++c) {
        QString name = result.names[c];
        // Each new field's column is appended, so entry i belongs to the field with index i, as
        // the assert checks.
        for (int n = 1; findField(name); ++n)
            name = result.names[c] + QLatin1Char('_') + QString::number(n);
        int size = 0;
        const FieldType type = typeOf(c, result, &size);
        Field* f = createField(name, Field::Kind::Data, type, size);
        m_columnOfField.push_back(c);
        Q_ASSERT(int(m_columnOfField.size()) == f->index() + 1);
    }
}

// Computes a lookup field from a record's key fields. It is null when the field has no target
// dataset or a key value is invalid.
QVariant Query::lookup(const Field* f, const Record& r) const
{
    const Field::Lookup& l = f->lookup();
    if (!l.dataset)
        return QVariant();
    QVariantList key;
    for (const QString& k : l.keyFields) {
        key << r.value(fieldByName(k)->index());
        if (!key.last().isValid())
            return QVariant();
    }
    return l.dataset->lookupValue(l.lookupKeyFields.join(QLatin1Char(';')), key, l.resultField);
}

// Converts every raw row into a record of the fields. Lookup fields come after the data fields
// they read, and calculated fields last.
void Query::loadRows(Result&& result)
{
    QVector<Record> rows;
    rows.reserve(qsizetype(result.rows.size()));
    // Both checks are made once for the whole result, not once per row.
    const bool calc = hasCalcHandler();
    const bool lookups = std::any_of(m_fieldList.begin(), m_fieldList.end(), [](Field* f) { return f->kind() == Field::Kind::Lookup; });
    for (auto& raw : result.rows) {
        Record r = blankRecord();
        for (Field* f : m_fieldList) {
            const int c = m_columnOfField[size_t(f->index())];
            if (c >= 0)
                r[f->index()] = f->convert(raw[c]);
        }
        if (lookups)
            for (Field* f : m_fieldList)
                if (f->kind() == Field::Kind::Lookup)
                    r[f->index()] = lookup(f, r);
        if (calc)
            computeCalcFields(r);
        rows.append(std::move(r));
        // Each raw row is released once it is converted, so the raw and converted forms of the
        // whole result are not held together.
        raw = {};
    }
    m_rows = std::move(rows);
}

// Same steps as loadRows, for one row read by fetchLive.
Record Query::convertRow(QVector<QVariant>& raw)
{
    Record r = blankRecord();
    for (Field* f : m_fieldList) {
        const int c = m_columnOfField[size_t(f->index())];
        if (c >= 0)
            r[f->index()] = f->convert(raw[c]);
    }
    for (Field* f : m_fieldList)
        if (f->kind() == Field::Kind::Lookup)
            r[f->index()] = lookup(f, r);
    if (hasCalcHandler())
        computeCalcFields(r);
    return r;
}

// Reads the next row of the live statement into m_rows[0], so a unidirectional query holds exactly
// one converted row.
bool Query::fetchLive()
{
    if (!m_live)
        return false;
    // At the end, or on an error, the statement is finished and dropped. m_rows[0] keeps the last
    // row read, and a database error is thrown only after the release.
    if (!m_live->next()) {
        const QSqlError error = m_live->lastError();
        m_live->finish();
        m_live.reset();
        // Only an error is thrown; a plain end of rows returns false.
        if (error.isValid())
            throw m_db->backend().translate(error, QStringLiteral("%1: The query cannot be run").arg(objectName()));
        return false;
    }
    // Only the columns the fields read (asking the statement for its record costs more than
    // reading the row).
    int n = 0;
    // Reads columns up to the highest one a field uses; with columns 0 and 4 mapped, it reads
    // five.
    for (const int c : m_columnOfField)
        n = std::max(n, c + 1);
    QVector<QVariant> raw(n);
    for (int c = 0; c < n; ++c)
        if (!m_live->isNull(c))
            raw[c] = m_live->value(c);
    // The single slot is made on the first read and then overwritten by each row.
    if (m_rows.isEmpty())
        m_rows.resize(1);
    m_rows[0] = convertRow(raw);
    ++m_rowsRead;
    return true;
}

// Runs the statement again and reads its first row. Fields are not rebound, so the new result must
// still have a column for every mapped field.
void Query::restartLive()
{
    if (m_live) {
        m_live->finish();
        m_live.reset();
    }
    m_rows.clear();
    Result result = execute();
    // Throws when the result has fewer columns than there are fields tied to columns.
    if (result.names.size() < int(std::count_if(m_columnOfField.begin(), m_columnOfField.end(), [](int c) { return c >= 0; })))
        throw EngineError(ErrorCode::InvalidState, QStringLiteral("%1: The result of the query changed shape").arg(objectName()));
    // The position is 0 while a row is held, -1 when there is none.
    m_cur = fetchLive() ? 0 : -1;
}

// The mode applies from the next open: the query closes whenever the mode changes.
void Query::setUnidirectional(bool on)
{
    if (on == m_unidirectional)
        return;
    close();
    m_unidirectional = on;
}

// Always throws; callers use it for operations that need rows held in memory.
void Query::uniOnly(const char* what) const
{
    throw EngineError(ErrorCode::NotSupported, QStringLiteral("%1: A unidirectional query cannot %2").arg(objectName(), QLatin1String(what)));
}

// Clears the caches of table names and definitions, so types are read fresh for this open.
void Query::doOpen()
{
    checkDatabase();
    syncSql();
    if (m_statement.trimmed().isEmpty())
        throw EngineError(ErrorCode::InvalidState, QStringLiteral("%1: The query has no SQL").arg(objectName()));
    // The range index points into the previous rows, so it goes with them.
    m_defs.clear();
    m_tableNames.clear();
    m_tableNamesRead = false;
    dropRange();
    try {
        Result result = execute();
        bindFields(result);
        // In unidirectional mode the rows are not kept: only the first row is read now.
        if (m_unidirectional) {
            m_rows.clear();
            m_cur = fetchLive() ? 0 : -1;
            return;
        }
        // The result moves into loadRows, which frees its raw rows one at a time.
        loadRows(std::move(result));
    } catch (...) {
        // Opening failed: the dataset stays closed and must not keep fields made for it.
        removeDynamicFields();
        m_rows.clear();
        m_live.reset();
        throw;
    }
    // Opens on the first row, or with no current row (-1) when the result is empty.
    m_cur = m_rows.isEmpty() ? -1 : 0;
}

// Releases the running statement and all memory of rows and the field map; the fields stay.
void Query::doClose()
{
    dropRange();
    if (m_live) {
        m_live->finish();
        m_live.reset();
    }
    m_rows.clear();
    // squeeze gives back the capacity that clear keeps.
    m_rows.squeeze();
    m_columnOfField.clear();
    m_cur = -1;
}

// Runs the SQL again. It keeps the current position clamped to the new row count, but goes to the
// first row when a range was set, since the range is dropped.
void Query::doRefresh()
{
    // With a range the position is inside the range, so it cannot be carried over.
    const int keep = m_ranged ? -1 : m_cur;
    dropRange();
    m_defs.clear();
    m_tableNamesRead = false;
    if (m_unidirectional) {
        // Still on the first row of a running statement: other workstations cannot have
        // committed since it ran, as it holds the read lock; running it again would only
        // repeat its work (a sort of every row).
        if (m_live && m_rowsRead == 1)
            return;
        restartLive();
        return;
    }
    Result result = execute();
    if (result.names.size() < int(std::count_if(m_columnOfField.begin(), m_columnOfField.end(), [](int c) { return c >= 0; })))
        throw EngineError(ErrorCode::InvalidState, QStringLiteral("%1: The result of the query changed shape").arg(objectName()));
    loadRows(std::move(result));
    // With 10 rows at position 7 and 5 rows after refresh, the position becomes 4.
    m_cur = m_rows.isEmpty() ? -1 : std::min(keep < 0 ? 0 : keep, int(m_rows.size()) - 1);
}

// A unidirectional query cannot go back, so it runs again, unless it is still on its first row.
void Query::doFirst()
{
    if (m_unidirectional) {
        if (m_rowsRead != 1 || !m_live)
            restartLive();
        return;
    }
    // In memory, the first visible row, or -1 when none is visible.
    m_cur = visibleCount() == 0 ? -1 : 0;
}

void Query::doLast()
{
    if (m_unidirectional) {
        // Reads to the end; the last row read stays in m_rows[0].
        while (fetchLive()) { }
        return;
    }
    m_cur = visibleCount() - 1;
}

// Unidirectional: each step replaces the held row, and the position stays 0.
bool Query::doNext()
{
    if (m_unidirectional)
        return fetchLive();
    if (m_cur + 1 >= visibleCount())
        return false;
    ++m_cur;
    return true;
}

// A unidirectional query never moves back.
bool Query::doPrior()
{
    if (m_unidirectional)
        return false;
    if (m_cur <= 0)
        return false;
    --m_cur;
    return true;
}

// In range mode visibleCount counts only the rows in the range.
bool Query::hasCurrent() const { return m_cur >= 0 && m_cur < visibleCount(); }

const Record& Query::currentRecord() const
{
    static const Record none;
    return hasCurrent() ? m_rows[rowAt(m_cur)] : none;
}

// Unidirectional: the rows read so far, not the size of the result.
int Query::recordCount() { return m_unidirectional ? m_rowsRead : visibleCount(); }

// Unidirectional: the number of rows read, which is the 1-based number of the held one.
int Query::recNo() { return active() && hasCurrent() ? (m_unidirectional ? m_rowsRead : m_cur + 1) : 0; }

// Clamped like MemTable's: 0 goes to the first visible record and a value past the end to the
// last.
void Query::setRecNo(int recNo)
{
    checkBrowseMode();
    if (m_unidirectional)
        uniOnly("move to a record number");
    if (visibleCount() == 0)
        return;
    m_cur = std::clamp(recNo, 1, visibleCount()) - 1;
    setBof(false);
    setEof(false);
    afterMove();
}

// Builds a hash key from values. A control character marks a null and another ends each value, so
// a null and "" differ, and ("a","bc") differs from ("ab","c").
QString Query::keyText(const QList<const QVariant*>& values)
{
    // Exact text of each value; a null differs from every text, the empty one included.
    QString key;
    // Values become text with toString, so the key is only as exact as that text.
    for (const QVariant* v : values) {
        if (!v->isValid() || v->isNull())
            key += QChar(0x1);
        else
            key += v->toString();
        key += QChar(0x1f);
    }
    return key;
}

// Limits browsing to the rows whose key fields equal the given values, then moves to the first of
// them. Needs an open, in-memory query in browse mode.
void Query::setRange(const QString& keyFields, const QVariantList& values)
{
    checkActive();
    if (m_unidirectional)
        uniOnly("take a range");
    checkBrowseMode();
    QList<Field*> fields;
    for (const QString& name : splitFieldList(keyFields))
        fields << fieldByName(name);
    if (fields.isEmpty() || fields.size() != values.size())
        throw EngineError(ErrorCode::InvalidParameter, QStringLiteral("A range needs one value per field"));
    // The index is keyed by the field list as written, lower-cased; "A;B" and "a;b" share one
    // index, while "B;A" builds another.
    const QString indexFields = keyFields.toLower();
    // The hash maps each key text to the positions of its rows, in row order. It is built again
    // only when the field list changes.
    if (indexFields != m_rangeIndexFields) {
        m_rangeIndex.clear();
        for (int pos = 0; pos < m_rows.size(); ++pos) {
            QList<const QVariant*> key;
            for (Field* f : fields)
                key << &m_rows[pos][f->index()];
            m_rangeIndex[keyText(key)].push_back(pos);
        }
        m_rangeIndexFields = indexFields;
    }
    // A value a field cannot hold leaves the range empty instead of throwing.
    QVariantList wanted;
    QList<const QVariant*> key;
    try {
        for (int i = 0; i < fields.size(); ++i)
            wanted << fields[i]->convert(values[i]);
    } catch (const EngineError&) {
        wanted.clear(); // a value the field cannot hold matches no row
    }
    for (const QVariant& v : wanted)
        key << &v;
    m_ranged = true;
    // An empty wanted list gives an empty range, whatever the index holds.
    const auto it = wanted.isEmpty() ? m_rangeIndex.constEnd() : m_rangeIndex.constFind(keyText(key));
    m_rangeRows = it == m_rangeIndex.constEnd() ? std::vector<int>() : it.value();
    // first() then goes to the range's first row, or finds none.
    first();
}

// Leaves range mode, staying on the same row when there is one, and otherwise going to the first
// row.
void Query::cancelRange()
{
    if (!m_ranged)
        return;
    // The row is read through the range before it is dropped; unranged, that row's index is its
    // position.
    const int row = hasCurrent() ? rowAt(m_cur) : -1;
    m_ranged = false;
    m_rangeRows.clear();
    if (active()) {
        // Only an open query moves and tells its observers.
        m_cur = row >= 0 ? row : (m_rows.isEmpty() ? -1 : 0);
        afterMove();
    }
}

// Clears the range and its index, so a later setRange builds the index again.
void Query::dropRange()
{
    m_ranged = false;
    m_rangeRows.clear();
    m_rangeIndex.clear();
    m_rangeIndexFields.clear();
}

// Scans the visible rows, so a range limits the search. The first match becomes current; a value
// no field can hold finds nothing.
bool Query::doLocate(const QList<Field*>& fields, const QVariantList& values, LocateOptions options)
{
    if (m_unidirectional)
        uniOnly("locate");
    QVariantList wanted;
    try {
        for (int i = 0; i < fields.size(); ++i)
            wanted << fields[i]->convert(values[i]);
    } catch (const EngineError&) {
        return false; // a value the field cannot hold matches no record
    }
    // Positions here count within the range, and rowAt turns them into rows.
    for (int pos = 0; pos < visibleCount(); ++pos) {
        bool match = true;
        for (int i = 0; match && i < fields.size(); ++i)
            match = locateMatches(m_rows[rowAt(pos)].value(fields[i]->index()), wanted[i], fields[i]->dataType(), options);
        if (match) {
            m_cur = pos;
            return true;
        }
    }
    return false;
}

// Searches every loaded row whatever the range, compares case-sensitively with whole values, and
// returns the result field of the first match or null. Here, unlike in doLocate, a value a field
// cannot hold throws.
QVariant Query::lookupValue(const QString& keyFields, const QVariantList& values, const QString& resultField)
{
    checkActive();
    if (m_unidirectional)
        uniOnly("look up values");
    QList<Field*> fields;
    for (const QString& name : splitFieldList(keyFields))
        fields << fieldByName(name);
    if (fields.isEmpty() || fields.size() != values.size())
        throw EngineError(ErrorCode::InvalidParameter, QStringLiteral("Lookup needs one value per field"));
    const int result = fieldByName(resultField)->index();
    // Converted before the scan so each comparison sees canonical values.
    QVariantList wanted;
    for (int i = 0; i < fields.size(); ++i)
        wanted << fields[i]->convert(values[i]);
    for (const Record& r : m_rows) {
        bool match = true;
        for (int i = 0; match && i < fields.size(); ++i)
            match = locateMatches(r.value(fields[i]->index()), wanted[i], fields[i]->dataType(), {});
        if (match)
            return r.value(result);
    }
    return QVariant();
}

// Each write hook throws this error, so the query's rows can only be read.
void Query::readOnly() const { throw EngineError(ErrorCode::NotSupported, QStringLiteral("Cannot modify a read-only dataset")); }

void Query::doBeginEdit(Record&) { readOnly(); }
void Query::doPost(Record&, bool) { readOnly(); }
void Query::doDelete() { readOnly(); }
void Query::doInitRecord(Record&) { readOnly(); }

} // namespace qdb
