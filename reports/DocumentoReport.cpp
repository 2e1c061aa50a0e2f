#include "DocumentoReport.h"

#include "Errori.h"
#include "QN7Form.h"

#include <kainjow/mustache.hpp>

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QMultiHash>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>

#include <algorithm>
#include <memory>

namespace mustache = kainjow::mustache;

namespace {

[[noreturn]] void errore(const QString& testo) {
    throw ErroreApplicazione(DocumentoReport::ErroreRendering, testo);
}

std::string utf8(const QString& s) {
    return s.toStdString();
}

// A value for the template: an empty one is false, so {{#Campo}} shows only when it has one.
mustache::data valore(const QString& testo) {
    return testo.isEmpty() ? mustache::data(false) : mustache::data(utf8(testo));
}

// Where the bands show the page number and the page count; each page puts its own in.
const QString SegnoPagina = QStringLiteral("\u2063pagina\u2063");
const QString SegnoPagine = QStringLiteral("\u2063pagine\u2063");

// A value as the report shows it: dates day/month/year, decimals with the Italian separators and
// two to four decimals, NULL as nothing.
QString testoValore(const QVariant& v, QMetaType tipo = {}) {
    if (!v.isValid() || v.isNull())
        return {};
    // A decimal column keeps its decimals when the engine gives a whole value as an integer.
    const bool decimale = tipo.id() == QMetaType::Double || tipo.id() == QMetaType::Float;
    switch (decimale && v.canConvert<double>() && v.typeId() != QMetaType::QString ? int(QMetaType::Double)
                                                                                   : v.typeId()) {
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm"));
    case QMetaType::Double:
    case QMetaType::Float: {
        QString t = QLocale().toString(v.toDouble(), 'f', 4);
        const QChar virgola = QLocale().decimalPoint().at(0);
        while (t.endsWith(QLatin1Char('0')) && t.indexOf(virgola) < t.size() - 3)
            t.chop(1);
        return t;
    }
    case QMetaType::QByteArray:
        return {};
    default:
        return v.toString();
    }
}

// Key of a value for grouping: text without regard to case, numbers by value, dates as ISO.
QString chiaveValore(const QVariant& v) {
    if (!v.isValid() || v.isNull())
        return QStringLiteral("\x01");
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(v.toDouble(), 'g', 15);
    case QMetaType::QDate:
        return v.toDate().toString(Qt::ISODate);
    default:
        return v.toString().toLower();
    }
}

// The spellings the body uses for each name (lower case -> as written), so a column read as
// "ragionesociale" still fills {{RagioneSociale}}.
QMultiHash<QString, QString> nomiNelCorpo(const QString& html) {
    static const QRegularExpression tag(QStringLiteral("\\{\\{\\{?\\s*[#^/&]?\\s*([^}\\s]+)\\s*\\}?\\}\\}"));
    QMultiHash<QString, QString> nomi;
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const QString n = it.next().captured(1);
        if (!nomi.contains(n.toLower(), n))
            nomi.insert(n.toLower(), n);
    }
    return nomi;
}

class Riempitore {
public:
    Riempitore(const ModelloReport& m, const QMultiHash<QString, QString>& nomi)
        : m_modello(m), m_nomi(nomi) {}

    void imposta(mustache::data& oggetto, const QString& nome, const mustache::data& valore) const {
        oggetto.set(utf8(nome), valore);
        for (const QString& scritto : m_nomi.values(nome.toLower()))
            if (scritto != nome)
                oggetto.set(utf8(scritto), valore);
    }

    mustache::data riga(const QStringList& colonne, const QVector<QMetaType>& tipi,
                        const QVector<QVariant>& valori) const {
        mustache::data r(mustache::data::type::object);
        for (int i = 0; i < colonne.size(); ++i)
            imposta(r, colonne[i], valore(testoValore(valori[i], tipi.value(i))));
        return r;
    }

    // A row of the main query: its columns and, for every linked list, the list's rows whose
    // link column equals this row's.
    mustache::data rigaPrincipale(const QStringList& colonne, const QVector<QMetaType>& tipi,
                                  const QVector<QVariant>& valori) const {
        mustache::data r = riga(colonne, tipi, valori);
        for (const ElencoDati& e : m_elenchi) {
            const auto trovato = e.perChiave.constFind(chiaveValore(valori.value(e.indice)));
            imposta(r, e.nome,
                    trovato == e.perChiave.cend() ? mustache::data(mustache::data::type::list) : *trovato);
        }
        return r;
    }

    struct ElencoDati {
        QString nome;
        int indice; // of the link column in the main query
        QHash<QString, mustache::data> perChiave;
    };
    QVector<ElencoDati> m_elenchi;

    void totali(mustache::data& oggetto, const QVector<QVariant>& valori) const {
        for (int i = 0; i < m_modello.totali.size(); ++i)
            imposta(oggetto, m_modello.totali[i].first,
                    valore(testoValore(valori.value(i), m_tipiTotali.value(i))));
    }

    // A SUM, MIN, MAX or AVG of one column shows as that column does (AVG always with decimals),
    // whatever type the engine gives the aggregate.
    void tipiTotali(const QStringList& colonne, const QVector<QMetaType>& tipi) {
        static const QRegularExpression aggregato(
            QStringLiteral("^\\s*(SUM|MIN|MAX|AVG)\\s*\\(\\s*([A-Za-z_][A-Za-z0-9_]*)\\s*\\)\\s*$"),
            QRegularExpression::CaseInsensitiveOption);
        m_tipiTotali.clear();
        for (const auto& t : m_modello.totali) {
            QMetaType tipo;
            const auto m = aggregato.match(t.second);
            if (m.hasMatch()) {
                for (int i = 0; i < colonne.size(); ++i)
                    if (colonne[i].compare(m.captured(2), Qt::CaseInsensitive) == 0)
                        tipo = tipi.value(i);
                if (m.captured(1).compare(QLatin1String("AVG"), Qt::CaseInsensitive) == 0)
                    tipo = QMetaType::fromType<double>();
            }
            m_tipiTotali << tipo;
        }
    }

    const ModelloReport& m_modello;
    const QMultiHash<QString, QString>& m_nomi;
    QVector<QMetaType> m_tipiTotali;
};

struct Dati {
    QStringList colonne;
    QVector<QMetaType> tipi;
    QVector<QVector<QVariant>> righe;
    QVector<int> indiciGruppi;
    // Totals per group, by level and by the group's key.
    QVector<QHash<QString, QVector<QVariant>>> totaliGruppi;
};

QString chiaveGruppo(const QVector<QVariant>& riga, const QVector<int>& indici, int livelli) {
    QStringList k;
    for (int l = 0; l < livelli; ++l)
        k << chiaveValore(riga[indici[l]]);
    return k.join(QChar(0x1f));
}

// The library's lists copy every element each time they grow (their elements' move is not
// noexcept): a list whose size is known is sized once before it is filled.
void riserva(const mustache::data& lista, qsizetype n) {
    const_cast<mustache::list&>(lista.list_value()).reserve(size_t(n));
}

// An empty list set under `nome` in `oggetto`, to be filled in place (not copied in whole).
mustache::data& nuovaLista(mustache::data& oggetto, const char* nome, qsizetype n) {
    oggetto.set(nome, mustache::data(mustache::data::type::list));
    auto& lista = const_cast<mustache::data&>(*oggetto.get(nome));
    riserva(lista, n);
    return lista;
}

mustache::data gruppi(const Riempitore& r, const Dati& d, int livello, int da, int a) {
    mustache::data lista(mustache::data::type::list);
    const int livelli = d.indiciGruppi.size();
    int inizio = da;
    while (inizio < a) {
        const QString chiave = chiaveGruppo(d.righe[inizio], d.indiciGruppi, livello + 1);
        int fine = inizio + 1;
        while (fine < a && chiaveGruppo(d.righe[fine], d.indiciGruppi, livello + 1) == chiave)
            ++fine;
        mustache::data g = r.rigaPrincipale(d.colonne, d.tipi, d.righe[inizio]);
        r.totali(g, d.totaliGruppi.value(livello).value(chiave));
        mustache::data& righe = nuovaLista(g, "righe", fine - inizio);
        for (int i = inizio; i < fine; ++i)
            righe.push_back(r.rigaPrincipale(d.colonne, d.tipi, d.righe[i]));
        if (livello + 1 < livelli)
            g.set("gruppi", gruppi(r, d, livello + 1, inizio, fine));
        lista.push_back(g);
        inizio = fine;
    }
    return lista;
}

QVector<QVariant> valoriRiga(Recordset& rs) {
    QVector<QVariant> v(rs.FieldCount());
    for (int i = 0; i < rs.FieldCount(); ++i)
        v[i] = rs.Field(i);
    return v;
}

// A text laid out on the device: the report's font and style, no margin of its own.
void preparaTesto(QTextDocument& doc, QPaintDevice& dispositivo, const QString& stile) {
    doc.documentLayout()->setPaintDevice(&dispositivo);
    QFont carattere = doc.defaultFont();
    carattere.setPointSizeF(9);
    doc.setDefaultFont(carattere);
    doc.setDocumentMargin(0);
    doc.setDefaultStyleSheet(stile);
}

// A band or a body laid out at the page's width; an empty band is no text at all.
std::unique_ptr<QTextDocument> impagina(const QString& html, QPaintDevice& dispositivo, const QString& stile,
                                        double larghezza) {
    if (html.trimmed().isEmpty())
        return nullptr;
    auto doc = std::make_unique<QTextDocument>();
    preparaTesto(*doc, dispositivo, stile);
    doc->setHtml(html);
    doc->setTextWidth(larghezza);
    return doc;
}

double altezza(const std::unique_ptr<QTextDocument>& doc) {
    return doc ? doc->size().height() : 0;
}

// Where the body may go on to a new page: the top of each top-level element (tables and
// paragraphs; the empty blocks the layout keeps between tables take no room), and where the
// content begins and ends.
struct Tagli {
    QVector<double> inizi;
    double inizio = 0;
    double fine = 0;
};

Tagli tagli(const QTextDocument* doc) {
    Tagli t;
    if (!doc)
        return t;
    QAbstractTextDocumentLayout* l = doc->documentLayout();
    for (auto it = doc->rootFrame()->begin(); !it.atEnd(); ++it) {
        QRectF r;
        if (QTextFrame* f = it.currentFrame()) {
            r = l->frameBoundingRect(f);
        } else {
            const QTextBlock b = it.currentBlock();
            if (b.text().isEmpty() &&
                !b.blockFormat().hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth))
                continue;
            r = l->blockBoundingRect(b);
        }
        if (r.height() <= 0)
            continue;
        t.inizi << r.top();
        t.fine = std::max(t.fine, r.bottom());
    }
    std::sort(t.inizi.begin(), t.inizi.end());
    t.inizio = t.inizi.isEmpty() ? 0 : t.inizi.first();
    t.fine = std::max(t.fine, t.inizio);
    return t;
}

} // namespace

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
    return {QString(sql).replace(QLatin1String("{filtro}"), QLatin1Char('(') + condizione.sql + QLatin1Char(')')),
            condizione.parametri};
}

DocumentoReport DocumentoReport::prepara(QN7Form& form, const ModelloReport& m, const QString& formula,
                                         const Intestazione& intestazione) {
    const FormulaSelezione::Condizione c = istruzione(m, formula);
    const FormulaSelezione::Condizione selezione = FormulaSelezione::traduci(formula, m.campiFormula());
    if (m.etichette) {
        DocumentoReport foglio;
        foglio.m_foglio = std::make_shared<const FoglioEtichette>(
            FoglioEtichette::leggi(form, *m.etichette, c.sql, c.parametri));
        foglio.m_titolo = intestazione.titolo;
        foglio.m_righe = foglio.m_foglio->etichette().size();
        return foglio;
    }

    Dati d;
    RecordsetPtr rs = form.GetRecordset(c.sql, c.parametri);
    d.colonne = rs->nomiCampi();
    for (int i = 0; i < rs->FieldCount(); ++i)
        d.tipi << rs->tipoCampo(i);
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
        d.righe.append(valoriRiga(*rs));
    rs->Close();

    for (const QString& g : m.gruppi) {
        int i = d.colonne.size() - 1;
        while (i >= 0 && d.colonne[i].compare(g, Qt::CaseInsensitive) != 0)
            --i;
        if (i < 0)
            errore(QStringLiteral("Il report %1 raggruppa per %2, che la sua query non restituisce.")
                       .arg(m.file, g));
        d.indiciGruppi << i;
    }

    QStringList aggregati;
    for (const auto& t : m.totali)
        aggregati << t.second + QStringLiteral(" AS ") + t.first;
    QVector<QVariant> totaliReport;
    if (!aggregati.isEmpty()) {
        RecordsetPtr t = form.GetRecordset(
            QStringLiteral("SELECT %1 FROM (%2) AS t").arg(aggregati.join(QStringLiteral(", ")), c.sql),
            c.parametri);
        if (!t->Eof())
            totaliReport = valoriRiga(*t);
        for (int livello = 0; livello < m.gruppi.size(); ++livello) {
            const QString colonne = m.gruppi.mid(0, livello + 1).join(QStringLiteral(", "));
            RecordsetPtr tg =
                form.GetRecordset(QStringLiteral("SELECT %1, %2 FROM (%3) AS t GROUP BY %1")
                                      .arg(colonne, aggregati.join(QStringLiteral(", ")), c.sql),
                                  c.parametri);
            QHash<QString, QVector<QVariant>> perChiave;
            QVector<int> indici;
            for (int l = 0; l <= livello; ++l)
                indici << l;
            for (; !tg->Eof(); tg->MoveNext()) {
                const QVector<QVariant> v = valoriRiga(*tg);
                perChiave.insert(chiaveGruppo(v, indici, livello + 1), v.mid(livello + 1));
            }
            d.totaliGruppi << perChiave;
        }
    }

    const QMultiHash<QString, QString> nomi = nomiNelCorpo(m.html + m.testata + m.chiusura + m.piede);
    Riempitore r(m, nomi);
    r.tipiTotali(d.colonne, d.tipi);

    // The linked lists, one statement each for the whole report.
    for (const ModelloReport::Elenco& e : m.elenchi) {
        int indice = d.colonne.size() - 1;
        while (indice >= 0 && d.colonne[indice].compare(e.colonna, Qt::CaseInsensitive) != 0)
            --indice;
        if (indice < 0)
            errore(
                QStringLiteral("Il report %1 collega l'elenco %2 per %3, che la sua query non restituisce.")
                    .arg(m.file, e.nome, e.colonna));
        const FormulaSelezione::Condizione ce = conFiltro(e.query, selezione);
        RecordsetPtr re = form.GetRecordset(ce.sql, ce.parametri);
        const QStringList colonne = re->nomiCampi();
        QVector<QMetaType> tipi;
        for (int i = 0; i < re->FieldCount(); ++i)
            tipi << re->tipoCampo(i);
        const int collegamento = colonne.indexOf(
            QRegularExpression(QStringLiteral("^%1$").arg(QRegularExpression::escape(e.colonna)),
                               QRegularExpression::CaseInsensitiveOption));
        if (collegamento < 0)
            errore(QStringLiteral("L'elenco %1 del report %2 non restituisce la colonna %3.")
                       .arg(e.nome, m.file, e.colonna));
        Riempitore::ElencoDati dati{e.nome, indice, {}};
        for (re->MoveFirst(); !re->Eof(); re->MoveNext()) {
            const QVector<QVariant> v = valoriRiga(*re);
            auto it = dati.perChiave.find(chiaveValore(v[collegamento]));
            if (it == dati.perChiave.end())
                it = dati.perChiave.insert(chiaveValore(v[collegamento]),
                                           mustache::data(mustache::data::type::list));
            it->push_back(r.riga(colonne, tipi, v));
        }
        re->Close();
        r.m_elenchi << dati;
    }

    // The further queries of the whole report, each once with the same condition.
    std::vector<std::pair<QString, mustache::data>> nominate;
    for (const ModelloReport::QueryNominata& q : m.queryNominate) {
        const FormulaSelezione::Condizione cq = conFiltro(q.query, selezione);
        RecordsetPtr rq = form.GetRecordset(cq.sql, cq.parametri);
        const QStringList colonne = rq->nomiCampi();
        QVector<QMetaType> tipi;
        for (int i = 0; i < rq->FieldCount(); ++i)
            tipi << rq->tipoCampo(i);
        mustache::data elenco(mustache::data::type::list);
        for (rq->MoveFirst(); !rq->Eof(); rq->MoveNext())
            elenco.push_back(r.riga(colonne, tipi, valoriRiga(*rq)));
        rq->Close();
        nominate.emplace_back(q.nome, elenco);
    }

    // The heading names the company as its parameters do; the database name until it has one.
    QString azienda = form.GetTesto(QStringLiteral("SELECT RagioneSociale FROM TAB_ParametriAzienda"),
                                    QStringLiteral("RagioneSociale"))
                          .trimmed();
    if (azienda.isEmpty())
        azienda = intestazione.nomeDatabase.trimmed();

    // The values every part of the report sees; a group keeps its own of the same name.
    QVector<QPair<QString, mustache::data>> comuni = {
        {QStringLiteral("@Criterio"), valore(intestazione.criterio.trimmed())},
        {QStringLiteral("@NomeDatabase"), valore(intestazione.nomeDatabase.trimmed())},
        {QStringLiteral("@NomeAzienda"), valore(azienda)},
        {QStringLiteral("Titolo"), valore(intestazione.titolo)},
        {QStringLiteral("DataStampa"), valore(testoValore(QDate::currentDate()))},
        {QStringLiteral("Pagina"), mustache::data(utf8(SegnoPagina))},
        {QStringLiteral("Pagine"), mustache::data(utf8(SegnoPagine))},
    };
    mustache::data dati(mustache::data::type::object);
    for (const auto& v : std::as_const(comuni))
        r.imposta(dati, v.first, v.second);
    for (const auto& v : std::as_const(nominate))
        r.imposta(dati, v.first, v.second);
    r.totali(dati, totaliReport);
    mustache::data& righe = nuovaLista(dati, "righe", d.righe.size());
    for (const auto& v : std::as_const(d.righe))
        righe.push_back(r.rigaPrincipale(d.colonne, d.tipi, v));
    mustache::data elencoGruppi(mustache::data::type::list);
    if (!d.indiciGruppi.isEmpty()) {
        elencoGruppi = gruppi(r, d, 0, 0, d.righe.size());
        dati.set("gruppi", elencoGruppi);
    }

    // The body and the bands, each filled from one context: the whole report, or each
    // outermost group when every group is a document of its own.
    std::vector<mustache::data> documenti;
    std::vector<const mustache::data*> contesti;
    if (m.saltoPerGruppo) {
        documenti.reserve(elencoGruppi.list_value().size());
        for (mustache::data g : elencoGruppi.list_value()) {
            for (const auto& v : std::as_const(comuni))
                if (!g.get(utf8(v.first)))
                    r.imposta(g, v.first, v.second);
            for (const auto& v : std::as_const(nominate))
                if (!g.get(utf8(v.first)))
                    r.imposta(g, v.first, v.second);
            documenti.push_back(std::move(g));
            contesti.push_back(&documenti.back());
        }
    } else {
        contesti.push_back(&dati);
    }
    const auto compila = [&m](const QString& testo, const QString& parte) {
        auto modello = std::make_shared<mustache::mustache>(utf8(testo));
        if (!modello->is_valid())
            errore(QStringLiteral("%1 del report %2 non è valido: %3")
                       .arg(parte, m.file, QString::fromStdString(modello->error_message())));
        return modello;
    };
    const auto riempi = [&m](mustache::mustache& modello, const mustache::data& contesto,
                             const QString& parte) {
        const std::string testo = modello.render(contesto);
        if (!modello.is_valid())
            errore(QStringLiteral("%1 del report %2 non è valido: %3")
                       .arg(parte, m.file, QString::fromStdString(modello.error_message())));
        return QString::fromStdString(testo);
    };
    const auto corpo = compila(m.html, QStringLiteral("Il corpo"));

    DocumentoReport doc;
    if (m.aBande()) {
        const auto testata = compila(m.testata, QStringLiteral("La testata"));
        const auto chiusura = compila(m.chiusura, QStringLiteral("La chiusura"));
        const auto piede = compila(m.piede, QStringLiteral("Il piede"));
        for (const mustache::data* contesto : contesti) {
            Fascicolo f{riempi(*testata, *contesto, QStringLiteral("La testata")),
                        riempi(*corpo, *contesto, QStringLiteral("Il corpo")),
                        riempi(*chiusura, *contesto, QStringLiteral("La chiusura")),
                        riempi(*piede, *contesto, QStringLiteral("Il piede"))};
            doc.m_fascicoli << f;
            doc.m_html += f.testata + f.corpo + f.chiusura + f.piede;
        }
        doc.m_html.remove(SegnoPagina).remove(SegnoPagine);
    } else {
        doc.m_html = riempi(*corpo, dati, QStringLiteral("Il corpo"));
    }
    doc.m_stile = m.stile;
    doc.m_titolo = intestazione.titolo;
    doc.m_righe = d.righe.size();
    doc.m_orientamento = m.orientamento;
    doc.m_margineMm = m.margineMm;
    return doc;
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
    doc.setHtml(m_html);
    const QRect pagina = dispositivo.pageLayout().paintRectPixels(dispositivo.logicalDpiX());
    doc.setPageSize(QSizeF(pagina.size()));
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
    const auto numerata = [](QString html, const QString& pagina, const QString& pagine) {
        return html.replace(SegnoPagina, pagina).replace(SegnoPagine, pagine);
    };

    // Each document laid out, and cut into pages: the body fills the room between head and foot,
    // each page ends before the first element that would not fit whole (an element taller than
    // the room is cut), and the closing band needs room on the last page or gets a page of its
    // own.
    struct Impaginato {
        std::unique_ptr<QTextDocument> corpo;
        std::unique_ptr<QTextDocument> chiusura;
        std::unique_ptr<QTextDocument> piede;
        double altezzaTestata = 0;
        QVector<QPair<double, double>> pagine;
    };
    std::vector<Impaginato> documenti;
    int totale = 0;
    for (const Fascicolo& f : m_fascicoli) {
        Impaginato d;
        d.corpo = impagina(f.corpo, dispositivo, m_stile, larghezza);
        d.chiusura = impagina(f.chiusura, dispositivo, m_stile, larghezza);
        d.piede = impagina(numerata(f.piede, QStringLiteral("888"), QStringLiteral("888")), dispositivo,
                           m_stile, larghezza);
        d.altezzaTestata = altezza(impagina(numerata(f.testata, QStringLiteral("888"), QStringLiteral("888")),
                                            dispositivo, m_stile, larghezza));
        const double spazio = altezzaPagina - d.altezzaTestata - altezza(d.piede);
        const double chiusura = altezza(d.chiusura);
        if (spazio < altezzaPagina / 10 || chiusura > spazio)
            errore(QStringLiteral("Le fasce del report %1 non lasciano spazio sulla pagina.").arg(m_titolo));
        const Tagli t = tagli(d.corpo.get());
        double y = t.inizio;
        do {
            double fino = t.fine;
            if (fino > y + spazio) {
                fino = y + spazio;
                for (auto i = t.inizi.crbegin(); i != t.inizi.crend(); ++i)
                    if (*i > y + 0.5 && *i <= y + spazio) {
                        fino = *i;
                        break;
                    }
            }
            d.pagine.append({y, fino});
            y = fino;
        } while (y < t.fine - 0.5);
        if (chiusura > 0 && d.pagine.last().second - d.pagine.last().first + chiusura > spazio)
            d.pagine.append({t.fine, t.fine});
        totale += d.pagine.size();
        documenti.push_back(std::move(d));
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
            if (d.corpo && fine > inizio) {
                p.save();
                p.translate(0, d.altezzaTestata - inizio);
                // The layout draws what touches the clip's edges, so the rectangle stays just inside
                // the slice: the element that opens the next page leaves no trace on this one.
                d.corpo->drawContents(&p, QRectF(0, inizio + 0.5, larghezza, fine - inizio - 1));
                p.restore();
            }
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
