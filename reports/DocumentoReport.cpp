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
#include <QTextDocument>

namespace mustache = kainjow::mustache;

namespace {

[[noreturn]] void errore(const QString& testo) {
    throw ErroreApplicazione(DocumentoReport::ErroreRendering, testo);
}

std::string utf8(const QString& s) {
    return s.toStdString();
}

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
            imposta(r, colonne[i], mustache::data(utf8(testoValore(valori[i], tipi.value(i)))));
        return r;
    }

    void totali(mustache::data& oggetto, const QVector<QVariant>& valori) const {
        for (int i = 0; i < m_modello.totali.size(); ++i)
            imposta(oggetto, m_modello.totali[i].first,
                    mustache::data(utf8(testoValore(valori.value(i), m_tipiTotali.value(i)))));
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

mustache::data gruppi(const Riempitore& r, const Dati& d, int livello, int da, int a) {
    mustache::data lista(mustache::data::type::list);
    const int livelli = d.indiciGruppi.size();
    int inizio = da;
    while (inizio < a) {
        const QString chiave = chiaveGruppo(d.righe[inizio], d.indiciGruppi, livello + 1);
        int fine = inizio + 1;
        while (fine < a && chiaveGruppo(d.righe[fine], d.indiciGruppi, livello + 1) == chiave)
            ++fine;
        mustache::data g = r.riga(d.colonne, d.tipi, d.righe[inizio]);
        r.totali(g, d.totaliGruppi.value(livello).value(chiave));
        mustache::data righe(mustache::data::type::list);
        for (int i = inizio; i < fine; ++i)
            righe.push_back(r.riga(d.colonne, d.tipi, d.righe[i]));
        g.set("righe", righe);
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

} // namespace

FormulaSelezione::Condizione DocumentoReport::istruzione(const ModelloReport& m, const QString& formula) {
    QString f = formula.trimmed();
    while (f.endsWith(QLatin1Char(';')))
        f = f.chopped(1).trimmed();
    if (!f.isEmpty() && !m.accettaFormula())
        throw ErroreApplicazione(
            FormulaSelezione::ErroreFormula,
            QStringLiteral("Il report %1 non prevede una formula di selezione.").arg(m.file));
    FormulaSelezione::Condizione c = FormulaSelezione::traduci(formula, m.campiFormula());
    c.sql = QString(m.query).replace(QLatin1String("{filtro}"), QLatin1Char('(') + c.sql + QLatin1Char(')'));
    return c;
}

DocumentoReport DocumentoReport::prepara(QN7Form& form, const ModelloReport& m, const QString& formula,
                                         const Intestazione& intestazione) {
    const FormulaSelezione::Condizione c = istruzione(m, formula);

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

    const QMultiHash<QString, QString> nomi = nomiNelCorpo(m.html);
    Riempitore r(m, nomi);
    r.tipiTotali(d.colonne, d.tipi);
    mustache::data dati(mustache::data::type::object);
    r.imposta(dati, QStringLiteral("@Criterio"), mustache::data(utf8(intestazione.criterio.trimmed())));
    r.imposta(dati, QStringLiteral("@NomeDatabase"),
              mustache::data(utf8(intestazione.nomeDatabase.trimmed())));
    r.imposta(dati, QStringLiteral("Titolo"), mustache::data(utf8(intestazione.titolo)));
    r.imposta(dati, QStringLiteral("DataStampa"), mustache::data(utf8(testoValore(QDate::currentDate()))));
    r.totali(dati, totaliReport);
    mustache::data righe(mustache::data::type::list);
    for (const auto& v : std::as_const(d.righe))
        righe.push_back(r.riga(d.colonne, d.tipi, v));
    dati.set("righe", righe);
    if (!d.indiciGruppi.isEmpty())
        dati.set("gruppi", gruppi(r, d, 0, 0, d.righe.size()));

    mustache::mustache modello(utf8(m.html));
    if (!modello.is_valid())
        errore(QStringLiteral("Il corpo del report %1 non è valido: %2")
                   .arg(m.file, QString::fromStdString(modello.error_message())));
    const std::string corpo = modello.render(dati);
    if (!modello.is_valid())
        errore(QStringLiteral("Il corpo del report %1 non è valido: %2")
                   .arg(m.file, QString::fromStdString(modello.error_message())));

    DocumentoReport doc;
    doc.m_html = QString::fromStdString(corpo);
    doc.m_titolo = intestazione.titolo;
    doc.m_righe = d.righe.size();
    doc.m_orientamento = m.orientamento;
    doc.m_margineMm = m.margineMm;
    return doc;
}

QPageLayout DocumentoReport::impaginazione() const {
    return QPageLayout(QPageSize(QPageSize::A4), m_orientamento,
                       QMarginsF(m_margineMm, m_margineMm, m_margineMm, m_margineMm),
                       QPageLayout::Millimeter);
}

int DocumentoReport::disegna(QPagedPaintDevice& dispositivo, const Avanzamento& avanzamento, int da,
                             int a) const {
    QTextDocument doc;
    doc.documentLayout()->setPaintDevice(&dispositivo);
    QFont carattere = doc.defaultFont();
    carattere.setPointSizeF(9);
    doc.setDefaultFont(carattere);
    doc.setDocumentMargin(0);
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
