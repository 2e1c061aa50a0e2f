#include "ModelloReport.h"

#include "Errori.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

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
        if (uguale < 0 || chiave.isEmpty() || valore.isEmpty())
            malformato(nome,
                       QStringLiteral("nella sezione [%1] la riga \"%2\" non è nella forma nome = valore.")
                           .arg(sezione, riga.trimmed()));
        r.append({chiave, valore});
    }
    return r;
}

} // namespace

QHash<QString, QString> ModelloReport::campiFormula() const {
    QHash<QString, QString> h;
    for (const auto& c : campi)
        h.insert(c.first, c.second);
    return h;
}

bool ModelloReport::accettaFormula() const {
    return query.contains(QLatin1String("{filtro}"));
}

ModelloReport ModelloReport::carica(const QString& percorso) {
    QFile f(percorso);
    if (!QFileInfo(percorso).isFile() || !f.open(QIODevice::ReadOnly))
        throw ErroreApplicazione(ErroreModello,
                                 QStringLiteral("Impossibile aprire il report %1").arg(percorso));
    ModelloReport m = daTesto(QString::fromUtf8(f.readAll()), QFileInfo(percorso).fileName());
    m.file = percorso;
    return m;
}

ModelloReport ModelloReport::daTesto(const QString& testo, const QString& nome) {
    static const QRegularExpression intestazione(
        QStringLiteral("^\\[(query|campi|gruppi|totali|pagina|html)\\]\\s*$"));
    ModelloReport m;
    m.file = nome;
    QHash<QString, QStringList> sezioni;
    QString corrente;
    QStringList html;
    bool corpo = false;
    const QStringList righe = testo.split(QLatin1Char('\n'));
    for (QString riga : righe) {
        if (riga.endsWith(QLatin1Char('\r')))
            riga.chop(1);
        if (corpo) {
            html << riga;
            continue;
        }
        const auto h = intestazione.match(riga.trimmed());
        if (h.hasMatch()) {
            corrente = h.captured(1);
            if (sezioni.contains(corrente))
                malformato(nome, QStringLiteral("la sezione [%1] compare due volte.").arg(corrente));
            sezioni.insert(corrente, {});
            corpo = corrente == QLatin1String("html");
            continue;
        }
        if (riga.trimmed().isEmpty() || riga.trimmed().startsWith(QLatin1Char('#')))
            continue;
        if (corrente.isEmpty())
            malformato(nome, QStringLiteral("la riga \"%1\" è fuori da ogni sezione.").arg(riga.trimmed()));
        sezioni[corrente] << riga;
    }

    m.query = sezioni.value(QStringLiteral("query")).join(QLatin1Char('\n')).trimmed();
    while (m.query.endsWith(QLatin1Char(';')))
        m.query = m.query.chopped(1).trimmed();
    if (m.query.isEmpty())
        malformato(nome, QStringLiteral("manca la sezione [query]."));
    if (m.query.contains(QLatin1Char(';')))
        malformato(nome, QStringLiteral("la sezione [query] deve contenere una sola istruzione."));
    if (!corpo)
        malformato(nome, QStringLiteral("manca la sezione [html]."));
    m.html = html.join(QLatin1Char('\n'));

    m.campi = coppie(sezioni.value(QStringLiteral("campi")), nome, QStringLiteral("campi"));
    m.totali = coppie(sezioni.value(QStringLiteral("totali")), nome, QStringLiteral("totali"));
    static const QRegularExpression identificatore(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    for (const auto& t : std::as_const(m.totali))
        if (!identificatore.match(t.first).hasMatch())
            malformato(nome, QStringLiteral("\"%1\" non è un nome di totale valido.").arg(t.first));
    for (const QString& g : sezioni.value(QStringLiteral("gruppi"))) {
        if (!identificatore.match(g.trimmed()).hasMatch())
            malformato(nome, QStringLiteral("\"%1\" non è il nome di una colonna.").arg(g.trimmed()));
        m.gruppi << g.trimmed();
    }
    for (const auto& p : coppie(sezioni.value(QStringLiteral("pagina")), nome, QStringLiteral("pagina"))) {
        bool numero = false;
        const double millimetri = p.second.toDouble(&numero);
        if (p.first == QLatin1String("orientamento") && p.second == QLatin1String("orizzontale"))
            m.orientamento = QPageLayout::Landscape;
        else if (p.first == QLatin1String("orientamento") && p.second == QLatin1String("verticale"))
            m.orientamento = QPageLayout::Portrait;
        else if (p.first == QLatin1String("margine") && numero && millimetri >= 0 && millimetri < 100)
            m.margineMm = millimetri;
        else
            malformato(
                nome,
                QStringLiteral("impostazione di pagina sconosciuta \"%1 = %2\".").arg(p.first, p.second));
    }
    return m;
}
