/*
 * Translates a selection formula such as {Tabella.Campo} >= 10 AND {Tabella.Campo} = 'x' into a
 * SQL condition with named parameters. Lettore scans the text once, left to right, with a single
 * cursor m_i: leggi splits the comparisons on AND, confronto reads a field, an operator and a
 * value, and each literal becomes a parameter named by the caller's prefix plus a running number.
 * Fields are looked up in the caller's map, which turns each declared name into the template's SQL
 * expression. Text that leaves this grammar throws ErroreApplicazione with ErroreFormula and a
 * message naming where reading stopped.
 */
#include "FormulaSelezione.h"

#include "Errori.h"

#include <QDate>
#include <QRegularExpression>
#include <QStringList>

namespace FormulaSelezione {

namespace {

// All parse errors pass through here, so every message shares the same leading text.
[[noreturn]] void rifiuta(const QString& dettaglio) {
    throw ErroreApplicazione(ErroreFormula, QStringLiteral("Formula di selezione non valida: ") + dettaglio);
}

class Lettore {
public:
    // Keys are lowered so field names in the formula match whatever their case.
    Lettore(const QString& testo, const QHash<QString, QString>& campi, const QString& prefisso)
        : m_t(testo), m_prefisso(prefisso) {
        for (auto it = campi.begin(); it != campi.end(); ++it)
            m_campi.insert(it.key().toLower(), it.value());
    }

    Condizione leggi() {
        QStringList parti;
        spazi();
        // An empty formula, or one that is only ";", selects every row: the condition "1 = 1" with
        // no parameters.
        if (fine() || (m_t.at(m_i) == QLatin1Char(';') && restoVuotoDopoPuntoEVirgola()))
            return {QStringLiteral("1 = 1"), {}};
        for (;;) {
            parti << confronto();
            spazi();
            if (fine())
                break;
            // A semicolon may only close the formula; text after it is rejected rather than
            // ignored.
            if (m_t.at(m_i) == QLatin1Char(';')) {
                if (!restoVuotoDopoPuntoEVirgola())
                    rifiuta(QStringLiteral("dopo \";\" la formula deve finire (%1).").arg(resto()));
                break;
            }
            if (!parolaAnd())
                rifiuta(
                    QStringLiteral("atteso AND oppure la fine della formula a partire da %1.").arg(resto()));
            spazi();
        }
        // Only AND joins comparisons; there is no OR and no grouping.
        return {parti.join(QStringLiteral(" AND ")), m_parametri};
    }

private:
    bool fine() const { return m_i >= m_t.size(); }
    void spazi() {
        while (!fine() && m_t.at(m_i).isSpace())
            ++m_i;
    }
    // Quoted text for error messages, cut at 40 characters.
    QString resto() const {
        QString r = m_t.mid(m_i).trimmed();
        if (r.isEmpty())
            return QStringLiteral("la fine del testo");
        if (r.size() > 40)
            r = r.left(40) + QStringLiteral("...");
        return QLatin1Char('"') + r + QLatin1Char('"');
    }
    bool restoVuotoDopoPuntoEVirgola() const { return m_t.mid(m_i + 1).trimmed().isEmpty(); }

    bool parolaAnd() {
        // AND in any case, followed by a space, a field's brace or the end, so a word that merely
        // starts with AND is not taken for it.
        if (m_t.mid(m_i, 3).compare(QLatin1String("AND"), Qt::CaseInsensitive) != 0)
            return false;
        const int dopo = m_i + 3;
        if (dopo < m_t.size() && !m_t.at(dopo).isSpace() && m_t.at(dopo) != QLatin1Char('{'))
            return false;
        m_i = dopo;
        return true;
    }

    QString campo() {
        if (fine() || m_t.at(m_i) != QLatin1Char('{'))
            rifiuta(QStringLiteral("atteso un campo {Tabella.Campo} a partire da %1.").arg(resto()));
        // The first closing brace ends the name, so braces cannot nest.
        const int chiusa = m_t.indexOf(QLatin1Char('}'), m_i);
        if (chiusa < 0)
            rifiuta(QStringLiteral("manca la parentesi graffa di chiusura in %1.").arg(resto()));
        const QString nome = m_t.mid(m_i + 1, chiusa - m_i - 1).trimmed();
        static const QRegularExpression forma(QStringLiteral("^[A-Za-z0-9_]+\\.[A-Za-z0-9_]+\\z"));
        if (!forma.match(nome).hasMatch())
            rifiuta(QStringLiteral("{%1} non è un campo nella forma {Tabella.Campo}.").arg(nome));
        const auto it = m_campi.constFind(nome.toLower());
        if (it == m_campi.constEnd())
            rifiuta(QStringLiteral("il campo {%1} non è tra quelli di questo report.").arg(nome));
        // The cursor moves past the field only once it is valid; m_nomeCampo then names it in
        // later messages about its operator and value.
        m_i = chiusa + 1;
        m_nomeCampo = nome;
        // Bare identifiers, dotted and double-quoted names go in as they are; any other expression
        // is wrapped in parentheses so the comparison applies to all of it, e.g. a + b becomes (a
        // + b).
        static const QRegularExpression semplice(QStringLiteral("^[A-Za-z0-9_.\"]+\\z"));
        return semplice.match(it.value()).hasMatch() ? it.value()
                                                     : QLatin1Char('(') + it.value() + QLatin1Char(')');
    }

    QString operatore() {
        // Two-character operators are tried first, so <= is not read as < followed by a stray =.
        for (const char* op : {"<=", ">=", "<>", "=", "<", ">"}) {
            const QLatin1String o(op);
            if (m_t.mid(m_i, o.size()) == o) {
                m_i += o.size();
                return QString(o);
            }
        }
        rifiuta(QStringLiteral("atteso un operatore di confronto (=, <>, <, <=, >, >=) dopo {%1}.")
                    .arg(m_nomeCampo));
    }

    QString segnaposto(const QVariant& v) {
        // Names count up from 1 after the caller's prefix: prefix p gives :p1, :p2 and so on; a
        // date equality takes two of them.
        const QString nome = m_prefisso + QString::number(m_parametri.size() + 1);
        m_parametri.insert(nome, v);
        return QLatin1Char(':') + nome;
    }

    QString testo() {
        // Either quote may open the text and only the same quote closes it; a doubled quote stands
        // for one, so 'l''anno' yields l'anno.
        const QChar apice = m_t.at(m_i);
        QString valore;
        int i = m_i + 1;
        for (;;) {
            if (i >= m_t.size())
                rifiuta(QStringLiteral("il testo confrontato con {%1} non ha l'apice di chiusura.")
                            .arg(m_nomeCampo));
            if (m_t.at(i) == apice) {
                if (i + 1 < m_t.size() && m_t.at(i + 1) == apice) {
                    valore += apice;
                    i += 2;
                    continue;
                }
                break;
            }
            valore += m_t.at(i++);
        }
        m_i = i + 1;
        return valore;
    }

    QDate data() {
        const int chiusa = m_t.indexOf(QLatin1Char('#'), m_i + 1);
        if (chiusa < 0)
            rifiuta(QStringLiteral("la data confrontata con {%1} non ha il # di chiusura.").arg(m_nomeCampo));
        const QString testo = m_t.mid(m_i + 1, chiusa - m_i - 1).trimmed();
        // The first number is the month and the second the day; a day that does not exist in that
        // month gives an invalid QDate and is rejected.
        static const QRegularExpression forma(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4})\\z"));
        const auto m = forma.match(testo);
        const QDate d = m.hasMatch()
                            ? QDate(m.captured(3).toInt(), m.captured(1).toInt(), m.captured(2).toInt())
                            : QDate();
        if (!d.isValid())
            rifiuta(QStringLiteral("#%1# non è una data valida nella forma #mese/giorno/anno#.").arg(testo));
        m_i = chiusa + 1;
        return d;
    }

    QVariant numero() {
        // An optional sign, digits and an optional fraction; no exponent.
        static const QRegularExpression forma(QStringLiteral("^[+-]?\\d+(\\.\\d+)?"));
        const auto m = forma.match(m_t.mid(m_i));
        if (!m.hasMatch())
            rifiuta(QStringLiteral("atteso un valore (numero, 'testo' o #data#) dopo {%1} a partire da %2.")
                        .arg(m_nomeCampo, resto()));
        const QString n = m.captured(0);
        const int dopo = m_i + n.size();
        // A number must end at a boundary: 12abc or 1.2.3 is rejected rather than split.
        if (dopo < m_t.size() && (m_t.at(dopo).isLetterOrNumber() || m_t.at(dopo) == QLatin1Char('.')))
            rifiuta(QStringLiteral("%1 non è un numero valido.").arg(resto()));
        m_i = dopo;
        bool ok = false;
        // Integers become qlonglong; one too large for it, and any number with a fraction, becomes
        // a double.
        if (!m.hasCaptured(1)) {
            const qlonglong intero = n.toLongLong(&ok);
            if (ok)
                return intero;
        }
        return n.toDouble();
    }

    // A date compared by ranges of whole days, so a column that also holds a time of day
    // compares as the date it falls on.
    QString confrontoData(const QString& e, const QString& op, const QDate& d) {
        // For day D, = becomes e >= D AND e < D+1 and <> its opposite; <= becomes e < D+1 and >
        // becomes e >= D+1, while < and >= compare with D as they stand, which already holds for
        // times within the day.
        if (op == QLatin1String("=") || op == QLatin1String("<>")) {
            const QString da = segnaposto(d);
            const QString a = segnaposto(d.addDays(1));
            return op == QLatin1String("=") ? QStringLiteral("(%1 >= %2 AND %1 < %3)").arg(e, da, a)
                                            : QStringLiteral("(%1 < %2 OR %1 >= %3)").arg(e, da, a);
        }
        if (op == QLatin1String("<="))
            return QStringLiteral("%1 < %2").arg(e, segnaposto(d.addDays(1)));
        if (op == QLatin1String(">"))
            return QStringLiteral("%1 >= %2").arg(e, segnaposto(d.addDays(1)));
        return QStringLiteral("%1 %2 %3").arg(e, op, segnaposto(d));
    }

    QString confronto() {
        const QString e = campo();
        spazi();
        const QString op = operatore();
        spazi();
        if (fine())
            rifiuta(QStringLiteral("manca il valore dopo {%1}%2.").arg(m_nomeCampo, op));
        const QChar c = m_t.at(m_i);
        if (c == QLatin1Char('{')) {
            // Another declared field: both sides are the template's own expressions.
            const QString sinistro = m_nomeCampo;
            const QString destro = campo();
            m_nomeCampo = sinistro;
            return QStringLiteral("%1 %2 %3").arg(e, op, destro);
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"'))
            return QStringLiteral("%1 %2 %3").arg(e, op, segnaposto(testo()));
        if (c == QLatin1Char('#'))
            return confrontoData(e, op, data());
        // Anything else must be a number; numero raises the error if it is not.
        return QStringLiteral("%1 %2 %3").arg(e, op, segnaposto(numero()));
    }

    const QString m_t;
    const QString m_prefisso;
    QHash<QString, QString> m_campi;
    Parametri m_parametri;
    QString m_nomeCampo;
    int m_i = 0;
};

} // namespace

Condizione traduci(const QString& formula, const QHash<QString, QString>& campi, const QString& prefisso) {
    // Each call builds a new Lettore, so parameter numbering restarts at 1 for every formula.
    return Lettore(formula, campi, prefisso).leggi();
}

} // namespace FormulaSelezione
