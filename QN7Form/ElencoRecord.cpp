/*
 * Takes a list query apart into its SELECT ... FROM part, its FROM part, its own WHERE condition
 * and its order terms, and makes sure the key closes the order. It then builds the fixed queries
 * for one record, the first record and a record's order values. passi asks modelli for the keyset
 * statements that reach a neighbour, caching them by direction, NULL placement and the pattern of
 * NULL values. passoDiretto turns the all-values-known statement into one that reads the row's
 * values by key in subqueries. The caches are mutable so the const methods can fill them on first
 * use.
 */
#include "ElencoRecord.h"

#include "Dialetto.h"

#include <QRegularExpression>

namespace {

// The query with everything inside brackets and quotes blanked and the rest in upper case, same
// length: keywords found in it stand at the top level of the statement.
QString livelloPrincipale(const QString& sql) {
    // The mask has the same length as `sql`, so a position found in it indexes `sql` directly. For
    // example, "select a from (select b) t" gives "SELECT A FROM            T".
    QString m(sql.size(), QLatin1Char(' '));
    int profondita = 0;
    QChar virgolette;
    for (int i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        // Inside quotes only the opening quote character closes them. A doubled quote closes and
        // reopens at once, so 'it''s' stays blank throughout.
        if (!virgolette.isNull()) {
            if (c == virgolette)
                virgolette = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            virgolette = c;
            continue;
        }
        if (c == QLatin1Char('(')) {
            ++profondita;
            continue;
        }
        // An unmatched ')' drives the depth below zero, and nothing after it counts as top level.
        if (c == QLatin1Char(')')) {
            --profondita;
            continue;
        }
        if (profondita == 0)
            m[i] = c.toUpper();
    }
    return m;
}

// The word boundaries keep FROM from matching inside DATE_FROM, since '_' counts as a word
// character.
QRegularExpression parola(const char* schema) {
    return QRegularExpression(QStringLiteral("\\b") + QString::fromLatin1(schema) + QStringLiteral("\\b"));
}

// The column a term names, without table and quotes ("VEN_Head.IDDoc" -> "IDDoc").
QString nomeColonna(const QString& espressione) {
    // lastIndexOf gives -1 when there is no dot, and -1 + 1 = 0 keeps the whole string.
    QString n = espressione.mid(espressione.lastIndexOf(QLatin1Char('.')) + 1).trimmed();
    // The size check stops a lone '"', which both starts and ends with a quote, from becoming
    // mid(1, -1).
    if (n.startsWith(QLatin1Char('"')) && n.endsWith(QLatin1Char('"')) && n.size() >= 2)
        n = n.mid(1, n.size() - 2);
    return n;
}

} // namespace

std::optional<ElencoRecord> ElencoRecord::analizza(const QString& lista, const QString& campoChiave) {
    // The key name goes into the SQL text unbound, so anything other than letters, digits and '_'
    // is refused.
    static const QRegularExpression identificatore(QStringLiteral("^[A-Za-z0-9_]+$"));
    if (!identificatore.match(campoChiave).hasMatch())
        return std::nullopt;
    QString sql = lista.trimmed();
    // Trailing semicolons are dropped so that the appended WHERE, ORDER BY and LIMIT clauses stay
    // inside the statement.
    while (sql.endsWith(QLatin1Char(';')))
        sql.chop(1);
    const QString m = livelloPrincipale(sql);
    static const QRegularExpression vietate(
        QStringLiteral("\\b(UNION|INTERSECT|EXCEPT|GROUP\\s+BY|HAVING|DISTINCT|LIMIT|OFFSET|FETCH)\\b"));
    // The tests run on the mask, so a DISTINCT inside a subquery or inside a string literal does
    // not refuse the list.
    if (!m.trimmed().startsWith(QLatin1String("SELECT")) || vietate.match(m).hasMatch())
        return std::nullopt;

    static const QRegularExpression ordinaPer(QStringLiteral("\\bORDER\\s+BY\\b"));
    static const QRegularExpression da = parola("FROM");
    static const QRegularExpression doveParola = parola("WHERE");
    QRegularExpressionMatch mo;
    qsizetype posOrdine = -1, fineOrdine = -1;
    // The loop keeps the last top-level ORDER BY, which is the one that orders the list.
    for (auto it = ordinaPer.globalMatch(m); it.hasNext();) {
        mo = it.next();
        posOrdine = mo.capturedStart();
        fineOrdine = mo.capturedEnd();
    }
    const QRegularExpressionMatch mda = da.match(m);
    // The first top-level FROM must come before the ORDER BY.
    if (posOrdine < 0 || !mda.hasMatch() || mda.capturedStart() > posOrdine)
        return std::nullopt;
    // A WHERE counts only between the FROM and the ORDER BY. For "SELECT a FROM t WHERE x=1 ORDER
    // BY a", m_selezione is "SELECT a FROM t", m_condizione is "x=1" and m_da is "FROM t".
    const QRegularExpressionMatch mdove = doveParola.match(m, mda.capturedEnd());
    const bool conDove = mdove.hasMatch() && mdove.capturedStart() < posOrdine;

    ElencoRecord e;
    e.m_selezione = sql.left(conDove ? mdove.capturedStart() : posOrdine).trimmed();
    if (conDove)
        e.m_condizione = sql.mid(mdove.capturedEnd(), posOrdine - mdove.capturedEnd()).trimmed();
    e.m_da = sql.mid(mda.capturedStart(), (conDove ? mdove.capturedStart() : posOrdine) - mda.capturedStart())
                 .trimmed();

    // The order terms, split at the top-level commas.
    static const QRegularExpression direzione(QStringLiteral("\\s+(ASC|DESC)$"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression altroOrdine(QStringLiteral("\\b(NULLS|COLLATE)\\b"));
    qsizetype inizio = fineOrdine;
    // `i` runs up to sql.size() so the last term closes at the end of the string. Commas are
    // looked up in the mask, so COALESCE(a, b) stays one term.
    for (qsizetype i = fineOrdine; i <= sql.size(); ++i) {
        if (i < sql.size() && m[i] != QLatin1Char(','))
            continue;
        QString termine = sql.mid(inizio, i - inizio).trimmed();
        inizio = i + 1;
        // A trailing comma refuses the list. So does NULLS or COLLATE, because ordine rebuilds
        // each term only as its expression plus an optional DESC.
        if (termine.isEmpty() || altroOrdine.match(termine.toUpper()).hasMatch())
            return std::nullopt;
        Termine t;
        // The direction is matched case-insensitively and removed from the expression. ASC leaves
        // `discendente` false.
        const QRegularExpressionMatch md = direzione.match(termine);
        if (md.hasMatch()) {
            t.discendente = md.captured(1).compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0;
            termine = termine.left(md.capturedStart()).trimmed();
        }
        t.espressione = termine;
        e.m_termini << t;
    }
    if (e.m_termini.isEmpty())
        return std::nullopt;

    // The key: the order term naming the key column, else the key column of the first table
    // (qualified, as a join may have it twice), closing the order.
    for (const Termine& t : std::as_const(e.m_termini))
        if (nomeColonna(t.espressione).compare(campoChiave, Qt::CaseInsensitive) == 0)
            e.m_chiave = t.espressione;
    if (e.m_chiave.isEmpty()) {
        // Captures the first table and any alias. "FROM VEN_Head h JOIN ..." qualifies the key
        // with h. In "FROM VEN_Head INNER JOIN ..." the word INNER is captured as the alias, then
        // rejected by nonAlias, so VEN_Head is used.
        static const QRegularExpression primaTabella(
            QStringLiteral("^FROM\\s+([A-Za-z_][A-Za-z0-9_]*|\"[A-Za-z0-9_]+\")(?:\\s+(?:AS\\s+)?([A-Za-z_][A-Za-z0-9_]*))?"),
            QRegularExpression::CaseInsensitiveOption);
        static const QStringList nonAlias = {QStringLiteral("INNER"), QStringLiteral("LEFT"),  QStringLiteral("RIGHT"),
                                             QStringLiteral("FULL"),  QStringLiteral("CROSS"), QStringLiteral("JOIN"),
                                             QStringLiteral("NATURAL"), QStringLiteral("WHERE"), QStringLiteral("ORDER"),
                                             QStringLiteral("ON"),    QStringLiteral("OUTER")};
        const QRegularExpressionMatch mt = primaTabella.match(e.m_da);
        // A FROM that begins with a subquery, as in "FROM (", does not match and refuses the list.
        if (!mt.hasMatch())
            return std::nullopt;
        QString qualifica = mt.captured(1);
        const QString alias = mt.captured(2);
        if (!alias.isEmpty() && !nonAlias.contains(alias.toUpper()))
            qualifica = alias;
        e.m_chiave = qualifica + QLatin1Char('.') + Dialetto::nome(campoChiave);
        // The appended key takes the direction of the last term, so the two can share one
        // row-value comparison in modelli.
        e.m_termini << Termine{e.m_chiave, e.m_termini.last().discendente};
    }
    // For example: "SELECT a FROM t WHERE (x=1) AND t.ID = :qg_k LIMIT 1". queryPrimo uses
    // ordine(false), which is the list's own order.
    e.m_queryChiave = e.m_selezione + e.dove({e.m_chiave + QStringLiteral(" = :qg_k")}) + QStringLiteral(" LIMIT 1");
    e.m_queryPrimo = e.m_selezione + e.dove({}) + e.ordine(false) + QStringLiteral(" LIMIT 1");
    QStringList colonne;
    // Aliasing the terms qg_0, qg_1, ... in term order lines the values that are read up with the
    // indices passi binds them to.
    for (int i = 0; i < e.m_termini.size(); ++i)
        colonne << e.m_termini[i].espressione + QStringLiteral(" AS qg_%1").arg(i);
    e.m_queryValori = QStringLiteral("SELECT ") + colonne.join(QStringLiteral(", ")) + QLatin1Char(' ') + e.m_da +
                      e.dove({e.m_chiave + QStringLiteral(" = :qg_k")}) + QStringLiteral(" LIMIT 1");
    return e;
}

// The list's condition is bracketed so that an OR inside it cannot absorb the appended conditions.
// With no condition and nothing in `altro`, the result is an empty string.
QString ElencoRecord::dove(const QStringList& altro) const {
    QStringList condizioni;
    if (!m_condizione.isEmpty())
        condizioni << QLatin1Char('(') + m_condizione + QLatin1Char(')');
    condizioni << altro;
    return condizioni.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condizioni.join(QStringLiteral(" AND "));
}

// A term gets DESC when its direction differs from `rovescia`. An ascending term with rovescia
// true becomes DESC, which makes LIMIT 1 return the nearest previous row.
QString ElencoRecord::ordine(bool rovescia) const {
    QStringList parti;
    for (const Termine& t : m_termini)
        parti << t.espressione + ((t.discendente != rovescia) ? QStringLiteral(" DESC") : QString());
    return QStringLiteral(" ORDER BY ") + parti.join(QStringLiteral(", "));
}

QString ElencoRecord::queryChiave() const {
    return m_queryChiave;
}

QString ElencoRecord::queryPrimo() const {
    return m_queryPrimo;
}

QString ElencoRecord::queryValori() const {
    return m_queryValori;
}

QVector<ElencoRecord::Passo> ElencoRecord::passi(const QVariantList& valori, bool versoLaFine,
                                                 bool nullPrimiAscendente) const {
    // For a forward step with NULLs first and three values whose second is NULL, the key is
    // "11vnv". Only the NULL pattern is cached; the values themselves are bound afterwards.
    QString chiave = QStringLiteral("%1%2").arg(int(versoLaFine)).arg(int(nullPrimiAscendente));
    for (int i = 0; i < m_termini.size(); ++i)
        chiave += valori.value(i).isNull() ? QLatin1Char('n') : QLatin1Char('v');
    auto it = m_modelli.constFind(chiave);
    if (it == m_modelli.constEnd())
        it = m_modelli.insert(chiave, modelli(valori, versoLaFine, nullPrimiAscendente));
    QVector<Passo> risultato;
    risultato.reserve(it->size());
    for (const Modello& m : *it) {
        Passo p;
        p.sql = m.sql;
        // Each model binds only the terms it compares. valori.value(j) yields a null QVariant for
        // an index past the end of the list.
        for (int j : m.valori)
            p.parametri.insert(QStringLiteral("qg_%1").arg(j), valori.value(j));
        risultato << p;
    }
    return risultato;
}

QString ElencoRecord::passoDiretto(bool versoLaFine, bool nullPrimiAscendente) const {
    // The cache key is 0–3: bit 1 is the direction and bit 0 is the engine's NULL placement.
    const int chiave = int(versoLaFine) * 2 + int(nullPrimiAscendente);
    auto it = m_passiDiretti.constFind(chiave);
    if (it != m_passiDiretti.constEnd())
        return it.value();
    // The nearest statement of a step whose order values are all known, each value taken from the
    // row's own, read by key (and only while the row is in the list) in the same statement.
    const QVector<Modello> m = modelli(QVariantList(m_termini.size(), 0), versoLaFine, nullPrimiAscendente);
    static const QRegularExpression valore(QStringLiteral(":qg_(\\d+)\\b"));
    // The trailing ')' closes the "(SELECT " opening that each replacement writes in front of the
    // column list.
    const QString dellaRiga = QLatin1Char(' ') + m_da + dove({m_chiave + QStringLiteral(" = :qg_k")}) + QStringLiteral(" LIMIT 1)");
    QString sql = m.value(0).sql;
    // A pair compared as one row value takes both of the row's values from one read.
    static const QRegularExpression coppia(QStringLiteral("\\(:qg_(\\d+), :qg_(\\d+)\\)"));
    QString risultato;
    qsizetype da = 0;
    // Pairs go first; the single-value pass would otherwise split "(:qg_0, :qg_1)" into two
    // subqueries. "(a, t.ID) > (:qg_0, :qg_1)" becomes "(a, t.ID) > (SELECT a, t.ID FROM t WHERE
    // ... LIMIT 1)".
    for (auto it = coppia.globalMatch(sql); it.hasNext();) {
        const QRegularExpressionMatch v = it.next();
        risultato += sql.mid(da, v.capturedStart() - da);
        risultato += QStringLiteral("(SELECT ") + m_termini.value(v.captured(1).toInt()).espressione +
                     QStringLiteral(", ") + m_termini.value(v.captured(2).toInt()).espressione + dellaRiga;
        da = v.capturedEnd();
    }
    risultato += sql.mid(da);
    sql = risultato;
    risultato.clear();
    da = 0;
    // Only numbered names match, so the :qg_k inside the inserted subqueries stays a bound
    // parameter.
    for (auto it = valore.globalMatch(sql); it.hasNext();) {
        const QRegularExpressionMatch v = it.next();
        risultato += sql.mid(da, v.capturedStart() - da);
        risultato += QStringLiteral("(SELECT ") + m_termini.value(v.captured(1).toInt()).espressione + dellaRiga;
        da = v.capturedEnd();
    }
    risultato += sql.mid(da);
    sql = risultato;
    m_passiDiretti.insert(chiave, sql);
    return sql;
}

QVector<ElencoRecord::Modello> ElencoRecord::modelli(const QVariantList& valori, bool versoLaFine,
                                                     bool nullPrimiAscendente) const {
    QVector<Modello> risultato;
    // ordine(!versoLaFine) keeps the list's order when stepping forward and reverses it when
    // stepping back, so LIMIT 1 returns the nearest row.
    const QString coda = ordine(!versoLaFine) + QStringLiteral(" LIMIT 1");
    const int n = m_termini.size();
    // The key closing the order and the term before it, both known and in the same direction:
    // one row-value comparison finds the nearest row equal on that term with the key beyond, or
    // beyond on that term, in one statement instead of two.
    const bool unisci = n >= 2 && m_termini[n - 1].espressione == m_chiave && !valori.value(n - 1).isNull() &&
                        !valori.value(n - 2).isNull() &&
                        m_termini[n - 1].discendente == m_termini[n - 2].discendente;
    // From the deepest term up: rows equal on every term before i and beyond the row on term i
    // are nearer than any row that differs earlier.
    for (int i = n - 1; i >= 0; --i) {
        // For the merged pair, the statement at n-2 already covers both "equal on the term, key
        // beyond" and "beyond on the term".
        if (unisci && i == n - 1)
            continue;
        QStringList uguali;
        QVector<int> p;
        // Earlier terms must equal the row's values. A NULL value is matched with IS NULL, since
        // "= NULL" is never true, and only non-NULL values are bound.
        for (int j = 0; j < i; ++j) {
            const QString nomeP = QStringLiteral("qg_%1").arg(j);
            if (valori.value(j).isNull()) {
                uguali << m_termini[j].espressione + QStringLiteral(" IS NULL");
            } else {
                uguali << m_termini[j].espressione + QStringLiteral(" = :") + nomeP;
                p << j;
            }
        }
        const Termine& t = m_termini[i];
        const bool chiave = t.espressione == m_chiave;
        // Where this term's NULLs stand in the list: first when the engine sorts them that way.
        const bool nullPrima = t.discendente ? !nullPrimiAscendente : nullPrimiAscendente;
        const QVariant a = valori.value(i);
        QVector<std::pair<QString, QVector<int>>> oltre; // the parts beyond the row, nearest first
        if (!a.isNull()) {
            // Forward on an ascending term compares with ">", backward with "<". A descending term
            // swaps the two.
            const bool maggiore = versoLaFine != t.discendente;
            const QString verso = maggiore ? QStringLiteral(" > ") : QStringLiteral(" < ");
            if (unisci && i == n - 2)
                oltre.append({QLatin1Char('(') + t.espressione + QStringLiteral(", ") + m_chiave + QLatin1Char(')') +
                                  verso + QStringLiteral("(:qg_%1, :qg_%2)").arg(i).arg(n - 1),
                              {i, n - 1}});
            else
                oltre.append({t.espressione + verso + QStringLiteral(":qg_%1").arg(i), {i}});
            // The term's NULL rows lie beyond a known value when they sort after values in the
            // step's direction. They come after the value comparison because they are farther
            // away. The key term gets no IS NULL part. With terms (data, key) stepping forward,
            // SQLite yields one statement and PostgreSQL adds "data IS NULL".
            if (!chiave && nullPrima != versoLaFine)
                oltre.append({t.espressione + QStringLiteral(" IS NULL"), {}});
        } else if (nullPrima == versoLaFine) {
            // When the row's own value is NULL, only a step toward the non-NULL side finds rows
            // beyond on this term, namely all the non-NULL ones. Otherwise the term adds no
            // statement.
            oltre.append({t.espressione + QStringLiteral(" IS NOT NULL"), {}});
        }
        for (const auto& [parte, legati] : std::as_const(oltre)) {
            Modello s;
            // The bound indices follow the order of the text: the equalities first, then this
            // part's values.
            s.valori = p + legati;
            s.sql = m_selezione + dove(QStringList(uguali) << parte) + coda;
            risultato << s;
        }
    }
    return risultato;
}
