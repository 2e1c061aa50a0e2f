#include "DocumentoReport.h"

#include "CorpoAFette.h"
#include "DatiReport.h"
#include "Errori.h"
#include "IvaSpese.h"
#include "Mustache.h"
#include "QN7Form.h"
#include "RigheTemporanee.h"

#include <QBuffer>
#include <QDate>
#include <QDateTime>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSet>
#include <QTextDocument>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace {

[[noreturn]] void errore(const QString& testo) {
    throw ErroreApplicazione(DocumentoReport::ErroreRendering, testo);
}

// Where the bands show the page number and the page count; each page puts its own in.
const QString SegnoPagina = QStringLiteral("\u2063pagina\u2063");
const QString SegnoPagine = QStringLiteral("\u2063pagine\u2063");

// A band or a body laid out at the page's width; an empty band is no text at all.
std::unique_ptr<QTextDocument> impagina(const QString& html, QPaintDevice& dispositivo, const QString& stile,
                                        double larghezza) {
    if (html.trimmed().isEmpty())
        return nullptr;
    auto doc = std::make_unique<QTextDocument>();
    preparaTesto(*doc, dispositivo, stile);
    doc->setTextWidth(larghezza);
    doc->setHtml(html);
    return doc;
}

double altezza(const std::unique_ptr<QTextDocument>& doc) {
    return doc ? doc->size().height() : 0;
}

// The statement without its closing ORDER BY, for the totals, which do not depend on the order
// (so the database need not sort the rows again); as it stands when the order also limits the
// rows or is not plainly the last clause.
QString senzaOrdine(const QString& sql) {
    static const QRegularExpression ordine(QStringLiteral("\\bORDER\\s+BY\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression limite(QStringLiteral("\\b(LIMIT|OFFSET|FETCH)\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
    // The text with what lies in quotes, comments and parentheses blanked out.
    QString piano = sql;
    int livello = 0;
    for (qsizetype i = 0; i < piano.size(); ++i) {
        const QChar c = piano[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            qsizetype j = i + 1;
            while (j < piano.size() && piano[j] != c)
                ++j;
            for (qsizetype k = i; k <= j && k < piano.size(); ++k)
                piano[k] = QLatin1Char(' ');
            i = j;
        } else if (c == QLatin1Char('-') && i + 1 < piano.size() && piano[i + 1] == QLatin1Char('-')) {
            while (i < piano.size() && piano[i] != QLatin1Char('\n'))
                piano[i++] = QLatin1Char(' ');
        } else if (c == QLatin1Char('/') && i + 1 < piano.size() && piano[i + 1] == QLatin1Char('*')) {
            const qsizetype fine = piano.indexOf(QLatin1String("*/"), i + 2);
            for (qsizetype k = i; k < (fine < 0 ? piano.size() : fine + 2); ++k)
                piano[k] = QLatin1Char(' ');
            i = fine < 0 ? piano.size() : fine + 1;
        } else {
            if (c == QLatin1Char('('))
                ++livello;
            const bool dentro = livello > 0;
            if (c == QLatin1Char(')'))
                --livello;
            if (dentro)
                piano[i] = QLatin1Char(' ');
        }
    }
    if (livello != 0)
        return sql;
    qsizetype ultimo = -1;
    for (auto it = ordine.globalMatch(piano); it.hasNext();)
        ultimo = it.next().capturedStart();
    if (ultimo < 0 || limite.match(piano, ultimo).hasMatch())
        return sql;
    return sql.left(ultimo);
}

} // namespace

// What a report keeps of its data to render its body when it is laid out.
struct DocumentoReport::Contenuto {
    DatiReport dati;
    std::unique_ptr<Mustache::Modello> corpo;
    QVector<Mustache::Nodo> contesti; // one per document
    QString file;

    // The body of document i, handed over in pieces of whole lines.
    void corpoIn(int i, const Mustache::Modello::Versamento& versa, qsizetype soglia) const {
        QString problema;
        corpo->rendi(dati, contesti.value(i, DatiReport::nodo(DatiReport::Radice)), versa, soglia, &problema);
        if (!problema.isEmpty())
            errore(QStringLiteral("Il corpo del report %1 non è valido: %2").arg(file, problema));
    }
    QString corpoIntero(int i) const {
        QString t;
        corpoIn(
            i, [&t](QString& pezzo) { t += pezzo; }, 1 << 16);
        return t;
    }
};

FormulaSelezione::Condizione DocumentoReport::istruzione(const ModelloReport& m, const QString& formula) {
    QString f = formula.trimmed();
    while (f.endsWith(QLatin1Char(';')))
        f = f.chopped(1).trimmed();
    if (!f.isEmpty() && !m.accettaFormula())
        throw ErroreApplicazione(
            FormulaSelezione::ErroreFormula,
            QStringLiteral("Il report %1 non prevede una formula di selezione.").arg(m.file));
    return conFiltro(m.query, FormulaSelezione::traduci(formula, m.campiFormula()));
}

FormulaSelezione::Condizione DocumentoReport::conFiltro(const QString& sql,
                                                        const FormulaSelezione::Condizione& condizione) {
    if (!sql.contains(QLatin1String("{filtro}")))
        return {sql, {}};
    return {
        QString(sql).replace(QLatin1String("{filtro}"), QLatin1Char('(') + condizione.sql + QLatin1Char(')')),
        condizione.parametri};
}

namespace {

// The report's totals when every one is a plain SUM of a numeric column of the rows already read:
// added up here instead of running the whole query again. Decimals are kept to four places, as
// the database stores them; a column with no value gives NULL, as SUM does. Anything else (other
// aggregates, expressions, texts) is left to the database.
std::optional<QVector<QVariant>> sommeDelleRighe(const Tabella& righe, const QVector<QPair<QString, QString>>& totali) {
    static const QRegularExpression somma(QStringLiteral("^\\s*SUM\\s*\\(\\s*([A-Za-z_][A-Za-z0-9_]*)\\s*\\)\\s*$"),
                                          QRegularExpression::CaseInsensitiveOption);
    QVector<QVariant> risultato;
    for (const auto& t : totali) {
        const auto a = somma.match(t.second);
        if (!a.hasMatch())
            return std::nullopt;
        const int colonna = righe.colonna(a.captured(1));
        if (colonna < 0)
            return std::nullopt;
        bool intero = true;
        bool qualcuno = false;
        qlonglong totaleIntero = 0;
        double totale = 0;
        for (int r = 0; r < righe.righe; ++r) {
            const QVariant v = righe.valore(r, colonna);
            if (v.isNull())
                continue;
            const int tipo = v.metaType().id();
            if (tipo == QMetaType::Int || tipo == QMetaType::LongLong || tipo == QMetaType::UInt ||
                tipo == QMetaType::ULongLong || tipo == QMetaType::Short) {
                totaleIntero += v.toLongLong();
            } else if (tipo == QMetaType::Double || tipo == QMetaType::Float) {
                intero = false;
                totale += v.toDouble();
            } else {
                return std::nullopt;
            }
            qualcuno = true;
        }
        if (!qualcuno)
            risultato << QVariant();
        else if (intero)
            risultato << QVariant(totaleIntero);
        else
            risultato << QVariant(std::round((totale + double(totaleIntero)) * 10000.0) / 10000.0);
    }
    return risultato;
}

// The rows of each value of the link column (`collegamento`; -1: every row under one key), in
// the order read; `ordine` gets the keys in the order they first appear. A list read in the
// order of that column has each value's rows one after the other, so its key is worked out once
// per value, not once per row.
QHash<QString, QVector<int>> righePerChiave(const Tabella& t, int collegamento,
                                            QStringList* ordine = nullptr) {
    QHash<QString, QVector<int>> perChiave;
    QString chiave;
    QVariant precedente;
    QVector<int> seguito;
    const auto versa = [&] {
        if (seguito.isEmpty())
            return;
        QVector<int>& righe = perChiave[chiave];
        if (righe.isEmpty() && ordine)
            *ordine << chiave;
        righe += seguito;
        seguito.clear();
    };
    for (int r = 0; r < t.righe; ++r) {
        const QVariant v = collegamento < 0 ? QVariant() : t.valore(r, collegamento);
        if (r == 0 || v.typeId() != precedente.typeId() || v != precedente) {
            versa();
            chiave = collegamento < 0 ? QString() : chiaveValore(v);
            precedente = v;
        }
        seguito.append(r);
    }
    versa();
    return perChiave;
}

// The costs lines of a VAT breakdown completed where they were read (leggiCompletando): by row, the
// code and rate of their costs as the update will fill the footer with.
using Completati = QHash<int, IvaSpese::Completato>;

// A list that returns the column AliquotaSpese is a VAT breakdown: lines of CodIVA, Imponibile
// and Imposta, and on each document's costs line the rate of their VAT (see IvaSpese). Its lines
// are merged per code within each key of `perChiave` (the rows of each value of the link
// column, which then lists the merged lines); each merged line keeps the other columns of the
// first line of its code. A line of `completati` counts, and shows, with the code and rate given
// there, and names no footer to fill.
void uniscoSpese(Tabella& t, QHash<QString, QVector<int>>& perChiave, const QStringList& ordine,
                 const QString& file, const QString& elenco, const Completati& completati) {
    const int aliquota = t.colonna(QStringLiteral("AliquotaSpese"));
    if (aliquota < 0)
        return;
    const int codice = t.colonna(QStringLiteral("CodIVA"));
    const int imponibile = t.colonna(QStringLiteral("Imponibile"));
    const int imposta = t.colonna(QStringLiteral("Imposta"));
    if (codice < 0 || imponibile < 0 || imposta < 0)
        errore(
            QStringLiteral("L'elenco %1 del report %2 restituisce AliquotaSpese senza CodIVA, Imponibile e "
                           "Imposta.")
                .arg(elenco, file));
    const int piede = t.colonna(QStringLiteral("PiedeDaCompletare"));
    Tabella u;
    u.colonne = t.colonne;
    u.tipi = t.tipi;
    u.tipi[imponibile] = u.tipi[imposta] = QMetaType::fromType<double>();
    u.larghezza = t.larghezza;
    u.perNome = t.perNome;
    u.celle = ElencoPaginato::Celle(t.larghezza);
    QVector<IvaSpese::Voce> voci;
    QVector<QVariant> riga(t.larghezza);
    for (const QString& k : ordine) {
        QVector<int>& righe = perChiave[k];
        voci.clear();
        for (const int r : std::as_const(righe)) {
            const auto c = completati.constFind(r);
            if (c != completati.cend()) {
                voci.append({c->codice.toString(), t.valore(r, imponibile).toDouble(), 0, c->aliquota});
                continue;
            }
            const QVariant a = t.valore(r, aliquota);
            voci.append({t.valore(r, codice).toString(), t.valore(r, imponibile).toDouble(),
                         t.valore(r, imposta).toDouble(),
                         a.isNull() ? std::nullopt : std::optional<double>(a.toDouble())});
        }
        const QVector<int> lette = std::exchange(righe, {});
        for (const IvaSpese::Riga& x : IvaSpese::perCodice(voci)) {
            const int prima = lette[x.prima];
            for (int c = 0; c < t.larghezza; ++c)
                riga[c] = t.valore(prima, c);
            if (const auto c = completati.constFind(prima); c != completati.cend()) {
                if (!c->codice.isNull())
                    riga[codice] = c->codice;
                riga[aliquota] = c->aliquota;
                riga[piede] = QVariant(t.tipi.value(piede));
            }
            riga[imponibile] = x.imponibile;
            riga[imposta] = x.imposta;
            u.celle.aggiungiRiga(riga.constData());
            righe.append(u.righe++);
        }
    }
    t = std::move(u);
}

// A statement of a report read, and its costs lines completed. A VAT breakdown that finds footers
// the update has not filled yet (their costs line names the footer table in the column
// PiedeDaCompletare, with the document in IDDoc) has their costs' code and rate worked out, as the
// update will fill them, into Report_IvaSpese (IvaSpese::completa) for those footers alone, where
// the statements read after it find them (a footer another connection filled meanwhile gives the
// code and rate it holds). A list linked by `collegamento` counts on those lines as read here
// (uniscoSpese), without being read again: its lines keep their place, which follows the
// document, not the code. When it reads the VAT codes' table, whose columns describe the code
// beside it (its description, its rate), a line given another code than it was read with takes
// them from the list's first line read with that code; the list is read again only when none is.
// A query of the whole report (ordered by code) is read again.
Tabella leggiCompletando(const QSqlDatabase& db, const FormulaSelezione::Condizione& c, const QString& file,
                         const QString& nome, const QString& collegamento, Completati& completati) {
    completati.clear();
    Tabella t = leggiTabella(db, c);
    const int piede = t.colonna(QStringLiteral("PiedeDaCompletare"));
    if (piede < 0)
        return t;
    const int chiave = t.colonna(QStringLiteral("IDDoc"));
    // By footer table, the documents and the lines that name them.
    QHash<QString, QVector<qlonglong>> daCompletare;
    QHash<QString, QVector<std::pair<int, qlonglong>>> righe;
    for (int r = 0; r < t.righe; ++r) {
        const QString p = t.valore(r, piede).toString();
        if (p.isEmpty())
            continue;
        if (chiave < 0)
            errore(QStringLiteral("L'elenco %1 del report %2 restituisce PiedeDaCompletare senza IDDoc.")
                       .arg(nome, file));
        const qlonglong id = t.valore(r, chiave).toLongLong();
        daCompletare[p].append(id);
        righe[p].append({r, id});
    }
    if (daCompletare.isEmpty())
        return t;
    for (auto it = daCompletare.begin(); it != daCompletare.end(); ++it) {
        const std::optional<IvaSpese::Tabelle> tabelle = IvaSpese::tabelle(it.key());
        if (!tabelle)
            errore(QStringLiteral(
                       "L'elenco %1 del report %2 indica in PiedeDaCompletare la tabella %3, che non è "
                       "un piede di documenti.")
                       .arg(nome, file, it.key()));
        QVector<qlonglong>& documenti = it.value();
        std::sort(documenti.begin(), documenti.end());
        documenti.erase(std::unique(documenti.begin(), documenti.end()), documenti.end());
        const QHash<qlonglong, IvaSpese::Completato> valori = IvaSpese::completa(db, *tabelle, documenti);
        // A footer the fill gives nothing for (no head row) keeps its costs under no code and rate.
        for (const auto& [r, id] : std::as_const(righe[it.key()]))
            completati.insert(r, valori.value(id));
    }
    const int link = collegamento.isEmpty() ? -1 : t.colonna(collegamento);
    const int codice = t.colonna(QStringLiteral("CodIVA"));
    const int aliquota = t.colonna(QStringLiteral("AliquotaSpese"));
    const auto diNuovo = [&] {
        completati.clear();
        return leggiTabella(db, c);
    };
    if (link < 0 || codice < 0 || aliquota < 0)
        return diNuovo();
    if (!c.sql.contains(QLatin1String("TAB_IVA"), Qt::CaseInsensitive))
        return t;
    // A list that reads TAB_IVA describes each line's code in its other columns. A completed line
    // whose code is the one it was read with (none, as read before the filling, when the costs bear
    // no code) shows what it was read with; one given another code takes that code's columns from
    // a line read with it, the first of the list, or the list is read again when none is.
    QSet<int> daDescrivere;
    for (auto it = completati.cbegin(); it != completati.cend(); ++it)
        if (it->codice.toString() != t.valore(it.key(), codice).toString())
            daDescrivere.insert(it.key());
    if (daDescrivere.isEmpty())
        return t;
    QHash<QString, int> lettaCon;
    for (int r = 0; r < t.righe; ++r) {
        const QVariant v = t.valore(r, codice);
        if (!v.isNull() && !daDescrivere.contains(r) && !lettaCon.contains(v.toString()))
            lettaCon.insert(v.toString(), r);
    }
    for (const int r : std::as_const(daDescrivere))
        if (!lettaCon.contains(completati.value(r).codice.toString()))
            return diNuovo();
    const QSet<int> proprie{link,
                            chiave,
                            codice,
                            aliquota,
                            piede,
                            t.colonna(QStringLiteral("Imponibile")),
                            t.colonna(QStringLiteral("Imposta"))};
    Tabella u;
    u.colonne = t.colonne;
    u.tipi = t.tipi;
    u.larghezza = t.larghezza;
    u.perNome = t.perNome;
    u.celle = ElencoPaginato::Celle(t.larghezza);
    QVector<QVariant> riga(t.larghezza);
    for (int r = 0; r < t.righe; ++r) {
        const int descritta =
            daDescrivere.contains(r) ? lettaCon.value(completati.value(r).codice.toString()) : r;
        for (int k = 0; k < t.larghezza; ++k)
            riga[k] = t.valore(proprie.contains(k) ? r : descritta, k);
        u.celle.aggiungiRiga(riga.constData());
        ++u.righe;
    }
    return u;
}

} // namespace

DocumentoReport DocumentoReport::prepara(QN7Form& form, const ModelloReport& m, const QString& formula,
                                         const Intestazione& intestazione) {
    const FormulaSelezione::Condizione c = istruzione(m, formula);
    const FormulaSelezione::Condizione selezione = FormulaSelezione::traduci(formula, m.campiFormula());
    // The print lists and scratch rows it reads as written in the connection's session.
    QString letture = c.sql;
    for (const ModelloReport::Elenco& e : m.elenchi)
        letture += QLatin1Char('\n') + e.query;
    for (const ModelloReport::QueryNominata& q : m.queryNominate)
        letture += QLatin1Char('\n') + q.query;
    RigheTemporanee::controlla(form.parametri(), letture);
    if (m.etichette) {
        DocumentoReport foglio;
        foglio.m_foglio = std::make_shared<const FoglioEtichette>(
            FoglioEtichette::leggi(form, *m.etichette, c.sql, c.parametri));
        foglio.m_titolo = intestazione.titolo;
        foglio.m_righe = foglio.m_foglio->etichette().size();
        return foglio;
    }
    const QSqlDatabase db = Connessioni::apri(form.parametri());

    const auto contenuto = std::make_shared<Contenuto>();
    DatiReport& d = contenuto->dati;
    d.principale = leggiTabella(db, c);
    for (const QString& g : m.gruppi) {
        const int i = d.principale.colonna(g);
        if (i < 0)
            errore(QStringLiteral("Il report %1 raggruppa per %2, che la sua query non restituisce.")
                       .arg(m.file, g));
        d.indiciGruppi << i;
    }
    d.raggruppa();

    QStringList aggregati;
    for (const auto& t : m.totali) {
        aggregati << t.second + QStringLiteral(" AS ") + t.first;
        d.nomiTotali << t.first;
    }
    if (!aggregati.isEmpty()) {
        const QString righe = senzaOrdine(c.sql);
        if (const auto somme = sommeDelleRighe(d.principale, m.totali)) {
            d.totaliReport = *somme;
        } else {
            const Tabella t = leggiTabella(
                db, {QStringLiteral("SELECT %1 FROM (%2) AS t").arg(aggregati.join(QStringLiteral(", ")), righe),
                     c.parametri});
            if (t.righe > 0)
                d.totaliReport = t.riga(0);
        }
        for (int livello = 0; livello < m.gruppi.size(); ++livello) {
            const QString colonne = m.gruppi.mid(0, livello + 1).join(QStringLiteral(", "));
            const Tabella tg =
                leggiTabella(db, {QStringLiteral("SELECT %1, %2 FROM (%3) AS t GROUP BY %1")
                                      .arg(colonne, aggregati.join(QStringLiteral(", ")), righe),
                                  c.parametri});
            QHash<QString, QVector<QVariant>> perChiave;
            QVector<int> indici;
            for (int l = 0; l <= livello; ++l)
                indici << l;
            for (int r = 0; r < tg.righe; ++r) {
                const QVector<QVariant> v = tg.riga(r);
                perChiave.insert(chiaveGruppo(v, indici, livello + 1), v.mid(livello + 1));
            }
            d.totaliGruppi << perChiave;
        }
    }
    // A SUM, MIN, MAX or AVG of one column shows as that column does (AVG always with decimals),
    // whatever type the engine gives the aggregate.
    static const QRegularExpression aggregato(
        QStringLiteral("^\\s*(SUM|MIN|MAX|AVG)\\s*\\(\\s*([A-Za-z_][A-Za-z0-9_]*)\\s*\\)\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    for (const auto& t : m.totali) {
        QMetaType tipo;
        const auto a = aggregato.match(t.second);
        if (a.hasMatch()) {
            const int i = d.principale.colonna(a.captured(2));
            if (i >= 0)
                tipo = d.principale.tipi.value(i);
            if (a.captured(1).compare(QLatin1String("AVG"), Qt::CaseInsensitive) == 0)
                tipo = QMetaType::fromType<double>();
        }
        d.tipiTotali << tipo;
    }

    // The linked lists, one statement each for the whole report. A VAT breakdown reads the
    // costs of footers not filled yet from the connection's Report_IvaSpese, filled afresh.
    const auto completati = [](const QString& sql) {
        return sql.contains(QLatin1String("Report_IvaSpese"), Qt::CaseInsensitive);
    };
    if (std::any_of(m.elenchi.cbegin(), m.elenchi.cend(),
                    [&](const ModelloReport::Elenco& e) { return completati(e.query); }) ||
        std::any_of(m.queryNominate.cbegin(), m.queryNominate.cend(),
                    [&](const ModelloReport::QueryNominata& q) { return completati(q.query); }))
        IvaSpese::preparaCompletati(db);
    d.collegati.reserve(std::size_t(m.elenchi.size()));
    for (const ModelloReport::Elenco& e : m.elenchi) {
        const int indice = d.principale.colonna(e.colonna);
        if (indice < 0)
            errore(
                QStringLiteral("Il report %1 collega l'elenco %2 per %3, che la sua query non restituisce.")
                    .arg(m.file, e.nome, e.colonna));
        Completati completati;
        DatiReport::Collegato l{
            e.nome, indice, leggiCompletando(db, conFiltro(e.query, selezione), m.file, e.nome, e.colonna, completati),
            {}};
        const auto stessoNome = [&e](const QString& c) {
            return c.compare(e.colonna, Qt::CaseInsensitive) == 0;
        };
        const auto trovata = std::find_if(l.tabella.colonne.cbegin(), l.tabella.colonne.cend(), stessoNome);
        const int collegamento =
            trovata == l.tabella.colonne.cend() ? -1 : int(trovata - l.tabella.colonne.cbegin());
        if (collegamento < 0)
            errore(QStringLiteral("L'elenco %1 del report %2 non restituisce la colonna %3.")
                       .arg(e.nome, m.file, e.colonna));
        QStringList ordine;
        l.perChiave = righePerChiave(l.tabella, collegamento, &ordine);
        uniscoSpese(l.tabella, l.perChiave, ordine, m.file, e.nome, completati);
        d.collegati.push_back(std::move(l));
    }

    // The further queries of the whole report, each once with the same condition.
    d.nominate.reserve(std::size_t(m.queryNominate.size()));
    for (const ModelloReport::QueryNominata& q : m.queryNominate) {
        Completati completati;
        d.nominate.push_back(
            {q.nome, leggiCompletando(db, conFiltro(q.query, selezione), m.file, q.nome, {}, completati)});
        Tabella& t = d.nominate.back().tabella;
        if (t.colonna(QStringLiteral("AliquotaSpese")) >= 0) {
            QStringList ordine;
            QHash<QString, QVector<int>> tutte = righePerChiave(t, -1, &ordine);
            uniscoSpese(t, tutte, ordine, m.file, q.nome, completati);
        }
    }

    // The heading names the company as its parameters do; the database name until it has one.
    QString azienda = form.GetTesto(QStringLiteral("SELECT RagioneSociale FROM TAB_ParametriAzienda"),
                                    QStringLiteral("RagioneSociale"))
                          .trimmed();
    if (azienda.isEmpty())
        azienda = intestazione.nomeDatabase.trimmed();
    d.comuni = {
        {QStringLiteral("@Criterio"), intestazione.criterio.trimmed()},
        {QStringLiteral("@NomeDatabase"), intestazione.nomeDatabase.trimmed()},
        {QStringLiteral("@NomeAzienda"), azienda},
        {QStringLiteral("Titolo"), intestazione.titolo},
        {QStringLiteral("DataStampa"), testoValore(QDate::currentDate())},
        {QStringLiteral("Pagina"), SegnoPagina},
        {QStringLiteral("Pagine"), SegnoPagine},
    };
    d.indicizza();

    // The body and the bands, each filled from one context: the whole report, or each
    // outermost group when every group is a document of its own.
    contenuto->contesti =
        m.saltoPerGruppo ? d.documenti() : QVector<Mustache::Nodo>{DatiReport::nodo(DatiReport::Radice)};
    const auto compila = [&m](const QString& testo, const QString& parte) {
        auto modello = std::make_unique<Mustache::Modello>(testo);
        if (!modello->valido())
            errore(QStringLiteral("%1 del report %2 non è valido: %3").arg(parte, m.file, modello->errore()));
        return modello;
    };
    contenuto->corpo = compila(m.html, QStringLiteral("Il corpo"));
    contenuto->file = m.file;

    DocumentoReport doc;
    doc.m_aBande = m.aBande();
    if (doc.m_aBande) {
        const auto testata = compila(m.testata, QStringLiteral("La testata"));
        const auto chiusura = compila(m.chiusura, QStringLiteral("La chiusura"));
        const auto piede = compila(m.piede, QStringLiteral("Il piede"));
        const auto riempi = [&](const Mustache::Modello& modello, const Mustache::Nodo& contesto,
                                const QString& parte) {
            QString problema;
            QString testo = modello.rendi(d, contesto, &problema);
            if (!problema.isEmpty())
                errore(QStringLiteral("%1 del report %2 non è valido: %3").arg(parte, m.file, problema));
            return testo;
        };
        for (const Mustache::Nodo& contesto : std::as_const(contenuto->contesti))
            doc.m_fascicoli << Fascicolo{riempi(*testata, contesto, QStringLiteral("La testata")),
                                         riempi(*chiusura, contesto, QStringLiteral("La chiusura")),
                                         riempi(*piede, contesto, QStringLiteral("Il piede"))};
    }
    doc.m_contenuto = contenuto;
    doc.m_stile = m.stile;
    doc.m_titolo = intestazione.titolo;
    doc.m_righe = d.principale.righe;
    doc.m_orientamento = m.orientamento;
    doc.m_margineMm = m.margineMm;
    return doc;
}

const QString& DocumentoReport::html() const {
    if (!m_html) {
        QString h;
        if (m_contenuto && !m_aBande) {
            h = m_contenuto->corpoIntero(0);
        } else if (m_contenuto) {
            for (int i = 0; i < m_fascicoli.size(); ++i)
                h += m_fascicoli[i].testata + m_contenuto->corpoIntero(i) + m_fascicoli[i].chiusura +
                     m_fascicoli[i].piede;
            h.remove(SegnoPagina).remove(SegnoPagine);
        }
        m_html = std::move(h);
    }
    return *m_html;
}

QPageLayout DocumentoReport::impaginazione() const {
    if (m_foglio)
        return m_foglio->impaginazione();
    return QPageLayout(QPageSize(QPageSize::A4), m_orientamento,
                       QMarginsF(m_margineMm, m_margineMm, m_margineMm, m_margineMm),
                       QPageLayout::Millimeter);
}

int DocumentoReport::disegna(QPagedPaintDevice& dispositivo, const Avanzamento& avanzamento, int da,
                             int a) const {
    if (m_foglio)
        return m_foglio->disegna(dispositivo, avanzamento, da, a);
    if (!m_fascicoli.isEmpty())
        return disegnaABande(dispositivo, avanzamento, da, a);
    QTextDocument doc;
    preparaTesto(doc, dispositivo, m_stile);
    const QRect pagina = dispositivo.pageLayout().paintRectPixels(dispositivo.logicalDpiX());
    doc.setPageSize(QSizeF(pagina.size()));
    doc.setHtml(html());
    const int pagine = doc.pageCount();
    const int prima = std::clamp(da, 1, pagine);
    const int ultima = a <= 0 ? pagine : std::clamp(a, prima, pagine);

    QPainter p;
    if (!p.begin(&dispositivo))
        errore(QStringLiteral("Impossibile scrivere il report %1.").arg(m_titolo));
    const double altezza = pagina.height();
    for (int i = prima; i <= ultima; ++i) {
        if (i > prima)
            dispositivo.newPage();
        p.save();
        p.translate(0, -(i - 1) * altezza);
        doc.drawContents(&p, QRectF(0, (i - 1) * altezza, pagina.width(), altezza));
        p.restore();
        if (avanzamento)
            avanzamento(i, pagine);
    }
    p.end();
    return pagine;
}

QByteArray DocumentoReport::pdf(const Avanzamento& avanzamento) const {
    QByteArray byte;
    QBuffer buffer(&byte);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter w(&buffer);
        w.setPageLayout(impaginazione());
        w.setTitle(m_titolo);
        w.setResolution(300);
        disegna(w, avanzamento);
    }
    return byte;
}

int DocumentoReport::disegnaABande(QPagedPaintDevice& dispositivo, const Avanzamento& avanzamento, int da,
                                   int a) const {
    const QRect area = dispositivo.pageLayout().paintRectPixels(dispositivo.logicalDpiX());
    const double larghezza = area.width();
    const double altezzaPagina = area.height();
    // Characters of body HTML whose slices may stay laid out between measuring and painting:
    // about a thousand rows.
    qsizetype memoria = 1000000;
    bool oltre = false;
    const auto numerata = [](QString html, const QString& pagina, const QString& pagine) {
        return html.replace(SegnoPagina, pagina).replace(SegnoPagine, pagine);
    };

    // Each document laid out, and cut into pages: the body fills the room between head and foot,
    // each page ends before the first element that would not fit whole (an element taller than
    // the room is cut), and the closing band needs room on the last page or gets a page of its
    // own.
    struct Impaginato {
        CorpoImpaginato corpo;
        std::unique_ptr<QTextDocument> chiusura;
        std::unique_ptr<QTextDocument> piede;
        double altezzaTestata = 0;
        QVector<QPair<double, double>> pagine;
    };
    std::vector<Impaginato> documenti;
    int totale = 0;
    for (int i = 0; i < m_fascicoli.size(); ++i) {
        const Fascicolo& f = m_fascicoli[i];
        Impaginato d;
        d.chiusura = impagina(f.chiusura, dispositivo, m_stile, larghezza);
        d.piede = impagina(numerata(f.piede, QStringLiteral("888"), QStringLiteral("888")), dispositivo,
                           m_stile, larghezza);
        d.altezzaTestata = altezza(impagina(numerata(f.testata, QStringLiteral("888"), QStringLiteral("888")),
                                            dispositivo, m_stile, larghezza));
        const double spazio = altezzaPagina - d.altezzaTestata - altezza(d.piede);
        const double chiusura = altezza(d.chiusura);
        if (spazio < altezzaPagina / 10 || chiusura > spazio)
            errore(QStringLiteral("Le fasce del report %1 non lasciano spazio sulla pagina.").arg(m_titolo));
        // The body is measured a few pages at a time and kept as HTML; a short report keeps its
        // slices laid out for painting, a long one lays each page out when painting it, so it
        // takes memory for its HTML only and a page costs the same however long the report.
        Affettatrice fette(dispositivo, m_stile, larghezza, spazio, memoria);
        m_contenuto->corpoIn(
            i, [&fette](QString& pezzo) { fette.aggiungi(pezzo); }, Affettatrice::FettaMinima);
        d.corpo = fette.fine();
        QVector<double> inizi = d.corpo.inizi;
        std::sort(inizi.begin(), inizi.end());
        const double fine = d.corpo.fine;
        double y = d.corpo.inizio;
        do {
            double fino = fine;
            if (fino > y + spazio) {
                fino = y + spazio;
                // The last element that begins on the page, past its top.
                const auto k = std::upper_bound(inizi.cbegin(), inizi.cend(), y + spazio);
                if (k != inizi.cbegin() && *(k - 1) > y + 0.5)
                    fino = *(k - 1);
            }
            d.pagine.append({y, fino});
            y = fino;
        } while (y < fine - 0.5);
        if (chiusura > 0 && d.pagine.last().second - d.pagine.last().first + chiusura > spazio)
            d.pagine.append({fine, fine});
        totale += d.pagine.size();
        documenti.push_back(std::move(d));
        // Past the budget no document keeps its slices: the ones before drop theirs once.
        if (memoria < 0 && !oltre) {
            oltre = true;
            for (Impaginato& x : documenti)
                x.corpo.fette.clear();
        }
    }

    const int prima = std::clamp(da, 1, std::max(totale, 1));
    const int ultima = a <= 0 ? totale : std::clamp(a, prima, totale);
    QPainter p;
    if (!p.begin(&dispositivo))
        errore(QStringLiteral("Impossibile scrivere il report %1.").arg(m_titolo));
    int numero = 0;
    bool iniziata = false;
    for (std::size_t i = 0; i < documenti.size(); ++i) {
        const Impaginato& d = documenti[i];
        for (int n = 0; n < d.pagine.size(); ++n) {
            ++numero;
            if (numero < prima || numero > ultima)
                continue;
            if (iniziata)
                dispositivo.newPage();
            iniziata = true;
            const auto testata = impagina(
                numerata(m_fascicoli[i].testata, QString::number(n + 1), QString::number(d.pagine.size())),
                dispositivo, m_stile, larghezza);
            if (testata)
                testata->drawContents(&p);
            const auto [inizio, fine] = d.pagine[n];
            if (!d.corpo.vuoto() && fine > inizio)
                documenti[i].corpo.disegna(p, inizio, fine, d.altezzaTestata);
            const double piede = altezza(d.piede);
            if (d.chiusura && n == d.pagine.size() - 1) {
                p.save();
                p.translate(0, altezzaPagina - piede - altezza(d.chiusura));
                d.chiusura->drawContents(&p);
                p.restore();
            }
            if (!m_fascicoli[i].piede.trimmed().isEmpty()) {
                const auto numerato = impagina(
                    numerata(m_fascicoli[i].piede, QString::number(n + 1), QString::number(d.pagine.size())),
                    dispositivo, m_stile, larghezza);
                p.save();
                p.translate(0, altezzaPagina - piede);
                numerato->drawContents(&p);
                p.restore();
            }
            if (avanzamento)
                avanzamento(numero, totale);
        }
    }
    p.end();
    return totale;
}
