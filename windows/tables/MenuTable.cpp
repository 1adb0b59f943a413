/*
 * Turns compiled-in TSV text into checked menu rows and answers lookups on them. build() reads the
 * menu rows in order and checks each against the rows before it. It then merges an optional second
 * table of item values. Any fault throws std::logic_error. The constructor fills m_rows before
 * m_index, which is declared after it, so the index covers the finished rows, values included.
 */
#include "MenuTable.h"

#include "TsvTable.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>

#include <stdexcept>

namespace {

// Messages read as "table line N: message".
[[noreturn]] void fail(const char* table, int line, const QString& message)
{
    throw std::logic_error(
        QStringLiteral("%1 line %2: %3").arg(QLatin1String(table)).arg(line).arg(message).toStdString());
}

// The parser reports through its out-parameter. Any non-empty error throws, prefixed with the
// table's name.
QList<TsvTable::Row> rowsOf(std::string_view text, int columns, const char* name)
{
    QString error;
    auto rows = TsvTable::parse(text, columns, &error);
    if (!error.isEmpty())
        throw std::logic_error(std::string(name) + ' ' + error.toStdString());
    return rows;
}

// With no isValue given, every value fails, so a table that carries values must supply a checker.
void checkValue(const MenuTable::Source& source, const char* table, int line, const QString& key, const QString& value)
{
    if (!source.isValue || !source.isValue(value))
        fail(table, line,
             QStringLiteral("'%1': value '%2' is not %3").arg(key, value, QLatin1String(source.valueForm)));
}

QList<MenuRow> build(const MenuTable::Source& source)
{
    static const QRegularExpression keyForm(QStringLiteral("^[A-Za-z0-9_-]+$"));
    QList<MenuRow> rows;
    // lines runs parallel to rows, so a fault found later about an earlier row cites that row's
    // own line.
    QHash<QString, qsizetype> at; // key -> index in rows
    QList<int> lines;
    // The fourth column is read only when menuHasValues is set; otherwise the row's value stays
    // empty.
    for (const auto& tsv : rowsOf(source.menu, source.menuHasValues ? 4 : 3, source.name)) {
        MenuRow r{tsv.fields[0], tsv.fields[1], tsv.fields[2], source.menuHasValues ? tsv.fields[3] : QString()};
        if (!keyForm.match(r.key).hasMatch())
            fail(source.name, tsv.line, QStringLiteral("key '%1' is not letters, digits, '-' and '_'").arg(r.key));
        if (at.contains(r.key))
            fail(source.name, tsv.line, QStringLiteral("key '%1' occurs twice").arg(r.key));
        if (r.caption.trimmed().isEmpty())
            fail(source.name, tsv.line, QStringLiteral("'%1' has no caption").arg(r.key));
        // A parent must already be indexed. This keeps children after their menu and rules out
        // cycles. After "a TAB A TAB" comes "b TAB B TAB a", row a at index 0 becomes a sub-menu.
        if (!r.parentKey.isEmpty()) {
            const auto parent = at.constFind(r.parentKey);
            if (parent == at.cend())
                fail(source.name, tsv.line,
                     QStringLiteral("parent '%1' of '%2' is not an earlier row").arg(r.parentKey, r.key));
            MenuRow& menu = rows[*parent];
            if (!menu.value.isEmpty())
                fail(source.name, lines[*parent], QStringLiteral("'%1' holds entries but has a value").arg(menu.key));
            menu.isMenu = true;
        }
        if (!r.value.isEmpty())
            checkValue(source, source.name, tsv.line, r.key, r.value);
        // The index is taken before the push, so it equals the new row's position.
        at.insert(r.key, rows.size());
        rows.push_back(std::move(r));
        lines.push_back(tsv.line);
    }

    if (source.valuesName) {
        QHash<QString, int> seen; // key -> line
        for (const auto& tsv : rowsOf(source.values, 2, source.valuesName)) {
            const QString& key = tsv.fields[0];
            const auto it = at.constFind(key);
            // Values are merged only after all menu rows are read, because only then is it known
            // which rows are sub-menus.
            if (it == at.cend() || rows[*it].isMenu)
                fail(source.valuesName, tsv.line,
                     QStringLiteral("'%1' is not an item of %2").arg(key, QLatin1String(source.name)));
            if (seen.contains(key))
                fail(source.valuesName, tsv.line, QStringLiteral("key '%1' occurs twice").arg(key));
            // An item may take its value from one table only.
            if (!rows[*it].value.isEmpty())
                fail(source.valuesName, tsv.line,
                     QStringLiteral("'%1' already has a value in %2").arg(key, QLatin1String(source.name)));
            seen.insert(key, tsv.line);
            checkValue(source, source.valuesName, tsv.line, key, tsv.fields[1]);
            rows[*it].value = tsv.fields[1];
        }
    }
    return rows;
}

} // namespace

MenuTable::MenuTable(const Source& source) : m_rows(build(source)), m_index(m_rows) {}

// An empty value counts as no value.
const QString* MenuTable::value(const QString& key) const
{
    const MenuRow* r = row(key);
    return r && !r->value.isEmpty() ? &r->value : nullptr;
}

// Walks up the parent chain, prepending each key. Entry c under b under a gives "a/b". The walk
// ends because each parent is an earlier row.
QString MenuTable::menuPath(const MenuRow& entry) const
{
    QStringList keys;
    for (const MenuRow* r = row(entry.parentKey); r; r = row(r->parentKey))
        keys.prepend(r->key);
    return keys.join(u'/');
}
