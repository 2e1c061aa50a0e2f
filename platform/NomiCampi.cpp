#include "NomiCampi.h"

#include <QHash>
#include <QRegularExpression>

namespace {

bool carattereNome(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// Whether the word `parola` stands at `i` of `s` as a whole word.
bool parolaIn(const QString& s, int i, QLatin1StringView parola) {
    const int n = int(parola.size());
    if (i + n > s.size() || QStringView(s).mid(i, n).compare(parola, Qt::CaseInsensitive) != 0)
        return false;
    return (i == 0 || !carattereNome(s[i - 1])) && (i + n == s.size() || !carattereNome(s[i + n]));
}

// The position of the quote closing the one at `i` (a doubled quote stays inside), or the end.
int fineVirgolette(const QString& sql, int i) {
    const QChar c = sql[i];
    for (++i; i < sql.size(); ++i) {
        if (sql[i] == c) {
            if (i + 1 < sql.size() && sql[i + 1] == c)
                ++i;
            else
                break;
        }
    }
    return i;
}

// The items of the first select list of `sql` (between its SELECT and the FROM at the same
// depth), split at the commas outside parentheses and quotes; `dopoFrom` gets the position after
// that FROM (-1: none). Empty when there is no SELECT.
QStringList vociSelezione(const QString& sql, int* dopoFrom) {
    *dopoFrom = -1;
    QStringList voci;
    int profondita = 0;
    int inizio = -1;
    int livello = 0; // depth of the SELECT whose list is read
    for (int i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            i = fineVirgolette(sql, i);
            continue;
        }
        if (c == QLatin1Char('(')) {
            ++profondita;
            continue;
        }
        if (c == QLatin1Char(')')) {
            --profondita;
            continue;
        }
        if (inizio < 0) {
            if (parolaIn(sql, i, QLatin1StringView("SELECT"))) {
                inizio = i + 6;
                livello = profondita;
                i = inizio - 1;
            }
            continue;
        }
        if (profondita != livello)
            continue;
        if (c == QLatin1Char(',')) {
            voci << sql.mid(inizio, i - inizio).trimmed();
            inizio = i + 1;
        } else if (parolaIn(sql, i, QLatin1StringView("FROM"))) {
            voci << sql.mid(inizio, i - inizio).trimmed();
            *dopoFrom = i + 4;
            return voci;
        }
    }
    if (inizio >= 0)
        voci << sql.mid(inizio).trimmed();
    return voci;
}

// The text inside the parentheses opening at `i` of `sql` (after blanks), or "" when none opens there.
QString traParentesi(const QString& sql, int i) {
    while (i < sql.size() && sql[i].isSpace())
        ++i;
    if (i >= sql.size() || sql[i] != QLatin1Char('('))
        return {};
    int profondita = 0;
    for (int j = i; j < sql.size(); ++j) {
        if (sql[j] == QLatin1Char('\'') || sql[j] == QLatin1Char('"'))
            j = fineVirgolette(sql, j);
        else if (sql[j] == QLatin1Char('('))
            ++profondita;
        else if (sql[j] == QLatin1Char(')') && --profondita == 0)
            return sql.mid(i + 1, j - i - 1);
    }
    return {};
}

QString senzaVirgolette(const QString& nome) {
    return nome.startsWith(QLatin1Char('"'))
               ? nome.mid(1, nome.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""))
               : nome;
}

// The name a select item gives its field: its alias, or the column it reads; empty for a "*"
// or an expression without an alias.
QString nomeVoce(QString voce) {
    static const QRegularExpression modificatore(QStringLiteral("^(DISTINCT|ALL)\\s+"),
                                                 QRegularExpression::CaseInsensitiveOption);
    voce.remove(modificatore);
    static const QString nome = QStringLiteral("(\"(?:[^\"]|\"\")+\"|[^\\W\\d]\\w*)");
    static const QRegularExpression alias(QStringLiteral("\\sAS\\s+") + nome + QStringLiteral("$"),
                                          QRegularExpression::CaseInsensitiveOption |
                                              QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression colonna(QStringLiteral("^(?:") + nome + QStringLiteral("\\s*\\.\\s*)*") +
                                                nome + QStringLiteral("$"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    // An alias without AS, after a value that ends in a name, a number, a quote or a bracket.
    static const QRegularExpression aliasNudo(QStringLiteral("[\\w')\"]\\s+") + nome + QStringLiteral("$"),
                                              QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression parolaChiave(
        QStringLiteral("^(END|NULL|TRUE|FALSE|AND|OR|NOT|ELSE|THEN|WHEN|IS|IN|LIKE|ASC|DESC)$"),
        QRegularExpression::CaseInsensitiveOption);
    QRegularExpressionMatch m = alias.match(voce);
    if (m.hasMatch())
        return senzaVirgolette(m.captured(1));
    m = colonna.match(voce);
    if (m.hasMatch())
        return senzaVirgolette(m.captured(2));
    m = aliasNudo.match(voce);
    if (m.hasMatch() && !parolaChiave.match(m.captured(1)).hasMatch())
        return senzaVirgolette(m.captured(1));
    return {};
}

} // namespace

namespace NomiCampi {

QStringList comeScritti(const QString& sql, const QStringList& campi) {
    int dopoFrom = -1;
    const QStringList voci = vociSelezione(sql, &dopoFrom);
    // Every field of one sub-query ("SELECT * FROM (...) filtro"): the sub-query names them.
    if (voci.size() == 1 && voci[0] == QLatin1String("*") && dopoFrom >= 0) {
        const QString interna = traParentesi(sql, dopoFrom);
        if (!interna.isEmpty())
            return comeScritti(interna, campi);
    }
    QStringList nomi;
    bool stella = false;
    for (const QString& v : voci) {
        stella = stella || v == QLatin1String("*") || v.endsWith(QLatin1String(".*"));
        nomi << nomeVoce(v);
    }
    QStringList risultato = campi;
    if (!stella && nomi.size() == campi.size()) {
        // One item per field, in order.
        for (int i = 0; i < campi.size(); ++i)
            if (campi[i].compare(nomi[i], Qt::CaseInsensitive) == 0)
                risultato[i] = nomi[i];
        return risultato;
    }
    QHash<QString, QString> scritti;
    for (const QString& n : std::as_const(nomi))
        if (!n.isEmpty() && !scritti.contains(n.toLower()))
            scritti.insert(n.toLower(), n);
    for (QString& c : risultato)
        c = scritti.value(c.toLower(), c);
    return risultato;
}

} // namespace NomiCampi
