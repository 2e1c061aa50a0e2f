/*
 * Turns a report template's text into a ModelloReport and refuses any malformed one. daTesto first
 * splits the lines into sections keyed by their bracketed header: style and band sections keep
 * every line, the others drop blank and "#" lines, and every line after "[html]" becomes the body.
 * It then checks and converts each section into single statements, name = value pairs, identifiers
 * and page settings. carica reads a file as UTF-8 and passes it to daTesto. Every refusal goes
 * through malformato, which throws ErroreApplicazione with ErroreModello and names the template.
 */
#include "ModelloReport.h"

#include "Errori.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// Never returns, so each check that calls it needs no else branch after it.
[[noreturn]] void malformato(const QString& nome, const QString& dettaglio) {
    throw ErroreApplicazione(ModelloReport::ErroreModello,
                             QStringLiteral("Il modello di report %1 non è valido: %2").arg(nome, dettaglio));
}

// "name = value" lines of a section.
QVector<QPair<QString, QString>> coppie(const QStringList& righe, const QString& nome,
                                        const QString& sezione) {
    QVector<QPair<QString, QString>> r;
    for (const QString& riga : righe) {
        const int uguale = riga.indexOf(QLatin1Char('='));
        const QString chiave = riga.left(uguale).trimmed();
        const QString valore = riga.mid(uguale + 1).trimmed();
        // With no "=", indexOf gives -1, so left(-1) and mid(0) both yield the whole line, and the
        // test on uguale is what catches it. Only the first "=" splits, so "a = b = c" gives the
        // key "a" and the value "b = c".
        if (uguale < 0 || chiave.isEmpty() || valore.isEmpty())
            malformato(nome,
                       QStringLiteral("nella sezione [%1] la riga \"%2\" non è nella forma nome = valore.")
                           .arg(sezione, riga.trimmed()));
        r.append({chiave, valore});
    }
    return r;
}

// One statement of a query section: trailing ";" removed, any other refused.
QString istruzioneUnica(const QStringList& righe, const QString& nome, const QString& sezione) {
    QString q = righe.join(QLatin1Char('\n')).trimmed();
    // Strips every trailing semicolon and the spaces between them: "SELECT 1 ; ;" becomes "SELECT
    // 1".
    while (q.endsWith(QLatin1Char(';')))
        q = q.chopped(1).trimmed();
    // An absent section reaches here as an empty list, so it is reported as missing.
    if (q.isEmpty())
        malformato(nome, QStringLiteral("manca la sezione [%1].").arg(sezione));
    // Any semicolon left is refused, even one inside a quoted SQL string.
    if (q.contains(QLatin1Char(';')))
        malformato(nome, QStringLiteral("la sezione [%1] deve contenere una sola istruzione.").arg(sezione));
    return q;
}

} // namespace

// A field declared twice keeps the value of its last line, since insert overwrites the earlier
// one.
QHash<QString, QString> ModelloReport::campiFormula() const {
    QHash<QString, QString> h;
    for (const auto& c : campi)
        h.insert(c.first, c.second);
    return h;
}

// Only the main query is checked for the marker; the lists and named queries are not.
bool ModelloReport::accettaFormula() const {
    return query.contains(QLatin1String("{filtro}"));
}

ModelloReport ModelloReport::carica(const QString& percorso) {
    QFile f(percorso);
    if (!QFileInfo(percorso).isFile() || !f.open(QIODevice::ReadOnly))
        throw ErroreApplicazione(ErroreModello,
                                 QStringLiteral("Impossibile aprire il report %1").arg(percorso));
    // The bare file name is the name the error messages show; file then holds the full path.
    ModelloReport m = daTesto(QString::fromUtf8(f.readAll()), QFileInfo(percorso).fileName());
    m.file = percorso;
    return m;
}

// A band holding only whitespace does not count as a band.
bool ModelloReport::aBande() const {
    return saltoPerGruppo || !testata.trimmed().isEmpty() || !piede.trimmed().isEmpty() ||
           !chiusura.trimmed().isEmpty();
}

ModelloReport ModelloReport::daTesto(const QString& testo, const QString& nome) {
    // "[elenco Nome: Colonna]" names a list and its link column.
    static const QRegularExpression intestazione(
        QStringLiteral("^\\[(query|campi|gruppi|totali|pagina|etichette|stile|testata|piede|chiusura|html|"
                       "elenco\\s+%1\\s*:\\s*%1|query\\s+%1)\\]\\s*$")
            .arg(QStringLiteral("([A-Za-z_][A-Za-z0-9_]*)")));
    // HTML and CSS sections keep their lines as written.
    static const QStringList grezze = {QStringLiteral("stile"), QStringLiteral("testata"),
                                       QStringLiteral("piede"), QStringLiteral("chiusura")};
    ModelloReport m;
    m.file = nome;
    QHash<QString, QStringList> sezioni;
    QStringList ordineElenchi;
    QStringList ordineQuery;
    QString corrente;
    QStringList html;
    // Once the html header is seen, every later line goes verbatim into the body, even one that
    // looks like a header or a comment.
    bool corpo = false;
    const QStringList righe = testo.split(QLatin1Char('\n'));
    for (QString riga : righe) {
        // Drops the carriage return of files saved with CRLF line ends.
        if (riga.endsWith(QLatin1Char('\r')))
            riga.chop(1);
        if (corpo) {
            html << riga;
            continue;
        }
        // Capture 1 holds a plain section name, captures 2 and 3 a list's name and column, and
        // capture 4 a named query's name. The header match is case-sensitive, so section names
        // must be written in lower case.
        const auto h = intestazione.match(riga.trimmed());
        if (h.hasMatch()) {
            corrente = h.captured(1);
            if (!h.captured(2).isEmpty()) {
                corrente = QStringLiteral("elenco ") + h.captured(2) + QLatin1Char(':') + h.captured(3);
                // Lists are compared by name alone and without regard to case, so "[elenco Righe:
                // A]" and "[elenco righe: B]" clash.
                for (const QString& e : std::as_const(ordineElenchi))
                    if (e.section(QLatin1Char(':'), 0, 0)
                            .compare(corrente.section(QLatin1Char(':'), 0, 0), Qt::CaseInsensitive) == 0)
                        malformato(nome, QStringLiteral("l'elenco %1 compare due volte.").arg(h.captured(2)));
                ordineElenchi << corrente;
            } else if (!h.captured(4).isEmpty()) {
                corrente = QStringLiteral("query ") + h.captured(4);
                for (const QString& q : std::as_const(ordineQuery))
                    if (q.compare(h.captured(4), Qt::CaseInsensitive) == 0)
                        malformato(nome, QStringLiteral("la query %1 compare due volte.").arg(h.captured(4)));
                ordineQuery << h.captured(4);
            }
            // This catches a repeated plain section such as a second "[campi]".
            if (sezioni.contains(corrente))
                malformato(nome, QStringLiteral("la sezione [%1] compare due volte.").arg(corrente));
            sezioni.insert(corrente, {});
            corpo = corrente == QLatin1String("html");
            continue;
        }
        // Raw sections keep blank lines and lines starting with "#", since CSS and HTML may need
        // them.
        if (grezze.contains(corrente)) {
            sezioni[corrente] << riga;
            continue;
        }
        if (riga.trimmed().isEmpty() || riga.trimmed().startsWith(QLatin1Char('#')))
            continue;
        // A line before the first header belongs to no section and is refused.
        if (corrente.isEmpty())
            malformato(nome, QStringLiteral("la riga \"%1\" è fuori da ogni sezione.").arg(riga.trimmed()));
        sezioni[corrente] << riga;
    }

    // The base query is required; an absent section fails in istruzioneUnica.
    m.query = istruzioneUnica(sezioni.value(QStringLiteral("query")), nome, QStringLiteral("query"));
    if (sezioni.contains(QStringLiteral("etichette"))) {
        QString errore;
        m.etichette = FoglioEtichette::Formato::leggi(
            coppie(sezioni.value(QStringLiteral("etichette")), nome, QStringLiteral("etichette")), errore);
        if (!errore.isEmpty())
            malformato(nome, errore);
    }
    // The body may be missing only when the template is a sheet of labels.
    if (!corpo && !m.etichette)
        malformato(nome, QStringLiteral("manca la sezione [html]."));
    m.html = html.join(QLatin1Char('\n'));
    m.stile = sezioni.value(QStringLiteral("stile")).join(QLatin1Char('\n'));
    m.testata = sezioni.value(QStringLiteral("testata")).join(QLatin1Char('\n'));
    m.piede = sezioni.value(QStringLiteral("piede")).join(QLatin1Char('\n'));
    m.chiusura = sezioni.value(QStringLiteral("chiusura")).join(QLatin1Char('\n'));
    for (const QString& e : std::as_const(ordineElenchi)) {
        // mid(7) removes the "elenco " prefix. The header pattern keeps ":" out of names, so
        // section(':', 1) is exactly the column.
        const QString nomeElenco = e.section(QLatin1Char(':'), 0, 0).mid(7);
        m.elenchi.append({nomeElenco, e.section(QLatin1Char(':'), 1),
                          istruzioneUnica(sezioni.value(e), nome, QStringLiteral("elenco ") + nomeElenco)});
    }

    for (const QString& q : std::as_const(ordineQuery))
        m.queryNominate.append(
            {q, istruzioneUnica(sezioni.value(QStringLiteral("query ") + q), nome, QStringLiteral("query ") + q)});

    m.campi = coppie(sezioni.value(QStringLiteral("campi")), nome, QStringLiteral("campi"));
    m.totali = coppie(sezioni.value(QStringLiteral("totali")), nome, QStringLiteral("totali"));
    // The \z anchor also refuses a trailing newline, which a $ anchor would let through.
    static const QRegularExpression identificatore(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*\\z"));
    for (const auto& t : std::as_const(m.totali))
        if (!identificatore.match(t.first).hasMatch())
            malformato(nome, QStringLiteral("\"%1\" non è un nome di totale valido.").arg(t.first));
    // Each remaining line of [gruppi] must be a bare column name.
    for (const QString& g : sezioni.value(QStringLiteral("gruppi"))) {
        if (!identificatore.match(g.trimmed()).hasMatch())
            malformato(nome, QStringLiteral("\"%1\" non è il nome di una colonna.").arg(g.trimmed()));
        m.gruppi << g.trimmed();
    }
    for (const auto& p : coppie(sezioni.value(QStringLiteral("pagina")), nome, QStringLiteral("pagina"))) {
        bool numero = false;
        const double millimetri = p.second.toDouble(&numero);
        // Each key accepts only the values listed here. The margin must be a number from 0 up to
        // but excluding 100, and anything else is refused as an unknown setting.
        if (p.first == QLatin1String("orientamento") && p.second == QLatin1String("orizzontale"))
            m.orientamento = QPageLayout::Landscape;
        else if (p.first == QLatin1String("orientamento") && p.second == QLatin1String("verticale"))
            m.orientamento = QPageLayout::Portrait;
        else if (p.first == QLatin1String("margine") && numero && millimetri >= 0 && millimetri < 100)
            m.margineMm = millimetri;
        else if (p.first == QLatin1String("salto") && p.second == QLatin1String("gruppo"))
            m.saltoPerGruppo = true;
        else
            malformato(
                nome,
                QStringLiteral("impostazione di pagina sconosciuta \"%1 = %2\".").arg(p.first, p.second));
    }
    // A document per group needs groups to split on.
    if (m.saltoPerGruppo && m.gruppi.isEmpty())
        malformato(nome, QStringLiteral("\"salto = gruppo\" richiede la sezione [gruppi]."));
    return m;
}
