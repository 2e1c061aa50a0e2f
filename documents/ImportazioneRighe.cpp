/*
 * Builds the SQL text, bindings and grid rows that the import window and the copy of a sales
 * document use, and only ever runs SELECTs. fonte turns a document kind into its table family,
 * names and caption. queryElenco, colonneElenco and parametriElenco feed the documents list, and
 * queryRigheAperte with colonneRigheAperte feeds the rows list. righeDaImportare and righeCopiate
 * read stored rows into RigaGriglia lists, which aggiungiRighe writes into a FlexGrid by column
 * key, after which ricalcolaImporti can recompute the amounts. giaRegistrato, giaImportato and
 * inGriglia look for an earlier import of the same source in stored rows, the edit's list and the
 * grid, and valoriTesta and avvisoSaldata give the head values and the settled-invoice notice.
 */
#include "ImportazioneRighe.h"

#include "Arrotondamento.h"
#include "CalcoloRighe.h"
#include "FlexGrid.h"
#include "QN7Form.h"
#include "RegistrazioniComuni.h"
#include "Sql.h"

#include <QHash>
#include <QSqlQuery>
#include <QSqlRecord>

namespace ImportazioneRighe {

namespace {

// The kind of a text row: riga() gives it only its naming cells, ricalcolaImporti skips it, and
// righeDaImportare selects it whatever its quantities.
constexpr int RigaNota = 3;

// The columns a row is read with, for the import and for the copy.
const QString ColonneRighe = QStringLiteral("IDRiga,TipoRiga,CodArt,Descrizione,CodUnMis,Qta,QtaFatturata,"
                                            "CodLotto,CodVariante,PesoNetto,ValoreUnitario,"
                                            "PercSconto1,PercSconto2,CodIVA,CodConto,Imponibile,Imposta,"
                                            "Totale,Annotazioni,FattoreConversione,LinkDocHead,"
                                            "IDDoc");

// Reads a head column by name, so a NULL value gives an empty QString.
QString testoDi(const QSqlQuery& q, const char* colonna) {
    const QVariant v = q.value(QString::fromLatin1(colonna));
    return v.isNull() ? QString() : v.toString();
}

// The positions of the row columns in a result, looked up once for all its rows.
class Colonne {
public:
    // The indices are looked up once per result. A column absent from the result gets -1 from
    // indexOf, and QSqlQuery::value(-1) returns an invalid QVariant, so it reads as null. m_q is a
    // reference: the object reads whatever row the query currently stands on and must not outlive
    // the query.
    explicit Colonne(const QSqlQuery& q) : m_q(q) {
        const QSqlRecord rec = q.record();
        for (const QString& c : ColonneRighe.split(QLatin1Char(',')))
            m_indici.insert(c, rec.indexOf(c));
    }
    QVariant valore(const char* colonna) const {
        // A name outside ColonneRighe also falls back to -1 and reads as null.
        return m_q.value(m_indici.value(QString::fromLatin1(colonna), -1));
    }
    QString testo(const char* colonna) const {
        const QVariant v = valore(colonna);
        return v.isNull() ? QString() : v.toString();
    }
    double numero(const char* colonna) const { return RegistrazioniComuni::numero(valore(colonna)); }

private:
    const QSqlQuery& m_q;
    QHash<QString, int> m_indici;
};

// The cells of a row read from a rows table; `quantita` and the links differ between the
// import and the copy. A text row keeps only what names it.
RigaGriglia riga(const Colonne& q, const QVariant& nr, double quantita, const QVariant& linkRiga,
                 const QVariant& linkTesta, qlonglong destinazione) {
    const int tipo = int(q.numero("TipoRiga"));
    RigaGriglia r{{QStringLiteral("Nr"), nr},
                  {QStringLiteral("Tipo"), tipo},
                  {QStringLiteral("Articolo"), q.testo("CodArt")},
                  {QStringLiteral("Descrizione"), q.testo("Descrizione")}};
    // Data rows get the remaining cells, so a text row carries only Nr, Tipo, Articolo,
    // Descrizione, LinkDocHead and IDDoc.
    if (tipo != RigaNota) {
        r << std::pair{QStringLiteral("UnMis"), QVariant(q.testo("CodUnMis"))}
          << std::pair{QStringLiteral("Lotto"), QVariant(q.testo("CodLotto"))}
          << std::pair{QStringLiteral("Variante"), QVariant(q.testo("CodVariante"))}
          << std::pair{QStringLiteral("Qta"), QVariant(quantita)}
          << std::pair{QStringLiteral("Peso"), QVariant(q.numero("PesoNetto"))}
          << std::pair{QStringLiteral("ValoreUnitario"), QVariant(q.numero("ValoreUnitario"))}
          << std::pair{QStringLiteral("Sconto1 %"), QVariant(q.numero("PercSconto1"))}
          << std::pair{QStringLiteral("Sconto2 %"), QVariant(q.numero("PercSconto2"))}
          << std::pair{QStringLiteral("CodIVA"), QVariant(q.testo("CodIVA"))}
          << std::pair{QStringLiteral("CodConto"), QVariant(q.testo("CodConto"))}
          << std::pair{QStringLiteral("Imponibile"), QVariant(q.numero("Imponibile"))}
          << std::pair{QStringLiteral("Imposta"), QVariant(q.numero("Imposta"))}
          << std::pair{QStringLiteral("Totale"), QVariant(q.numero("Totale"))}
          << std::pair{QStringLiteral("Annotazioni"), QVariant(q.testo("Annotazioni"))}
          << std::pair{QStringLiteral("FattoreConversione"), QVariant(q.numero("FattoreConversione"))}
          << std::pair{QStringLiteral("LinkDocRow"), linkRiga};
    }
    // Every row, text rows included, is linked to the head passed in and takes the target's key.
    r << std::pair{QStringLiteral("LinkDocHead"), linkTesta}
      << std::pair{QStringLiteral("IDDoc"), QVariant(destinazione)};
    return r;
}

// The table names of a family; the prefix is one of the two fixed ones.
QString tabella(const FonteDocumenti& f, const char* nome) {
    // The prefix follows vendita(): "VEN_" when the prefix is the sales one, otherwise "ACQ_".
    return (f.vendita() ? QStringLiteral("VEN_") : QStringLiteral("ACQ_")) + QString::fromLatin1(nome);
}

} // namespace

// Kinds 3 and 12 share the name "DDT", and 4 and 13 share "Fattura", so only the prefix tells the
// family apart. Any other kind returns empty texts, and valida() is false for it.
FonteDocumenti fonte(int tipoDocumento) {
    const QString ven = QStringLiteral("VEN_"), acq = QStringLiteral("ACQ_");
    switch (tipoDocumento) {
    case 1:
        return {1, ven, QStringLiteral("Offerta"), QStringLiteral("Importazione Offerte a Cliente")};
    case 2:
        return {2, ven, QStringLiteral("Ordine da Cliente"),
                QStringLiteral("Importazione Ordini da Cliente")};
    case 3:
        return {3, ven, QStringLiteral("DDT"), QStringLiteral("Importazione DDT Emessi")};
    case 4:
        return {4, ven, QStringLiteral("Fattura"), QStringLiteral("Importazione Fatture a Cliente")};
    case 22:
        return {22, ven, QStringLiteral("Fattura Acc."),
                QStringLiteral("Importazione Fatture Accompagnatorie")};
    case 11:
        return {11, acq, QStringLiteral("Ordini a Fornitore"),
                QStringLiteral("Importazione Ordini a Fornitore")};
    case 12:
        return {12, acq, QStringLiteral("DDT"), QStringLiteral("Importazione DDT Ricevuti")};
    case 13:
        return {13, acq, QStringLiteral("Fattura"), QStringLiteral("Importazione Fatture da Fornitore")};
    default:
        return {tipoDocumento, {}, {}, {}};
    }
}

// The WHERE on the rows table makes the LEFT JOIN act as a filter: a document shows only if some
// row has Qta above QtaFatturata, and a NULL in either column never counts as open. DISTINCT folds
// the per-row matches into one line per document, so a document with rows (5, 2) and (3, 3)
// appears once. %3 carries its own trailing comma, so a purchase query has no suffix column, and
// the order must match colonneElenco.
QString queryElenco(const FonteDocumenti& f) {
    const QString h = tabella(f, "Head"), r = tabella(f, "Rows");
    const QString suffisso = f.vendita() ? h + QStringLiteral(".Suffisso,") : QString();
    return QStringLiteral(
               "SELECT DISTINCT %1.DataDocumento,%1.NumeroDocumento,%3TAB_Anagrafiche.RagioneSociale,"
               "%1.IDDoc FROM %1 LEFT OUTER JOIN TAB_Anagrafiche ON %1.IDAnagrafica = "
               "TAB_Anagrafiche.IDAnagrafica LEFT OUTER JOIN %2 ON %1.IDDoc = %2.IDDoc "
               "WHERE %1.TipoDocumento = :Tipo AND %1.IDAnagrafica = :Parte AND %2.Qta > %2.QtaFatturata "
               "ORDER BY %1.DataDocumento DESC, %1.NumeroDocumento DESC")
        .arg(h, r, suffisso);
}

// The keys follow the SELECT order of queryElenco for each family.
QString colonneElenco(const FonteDocumenti& f) {
    return f.vendita() ? QStringLiteral("DataDocumento,NumeroDocumento,Suffisso,RagioneSociale,IDDoc")
                       : QStringLiteral("DataDocumento,NumeroDocumento,RagioneSociale,IDDoc");
}

// The party key is trimmed before parsing, so " 42 " binds 42. An empty or non-numeric key binds a
// null :Parte, and "IDAnagrafica = NULL" matches nothing, so the list comes out empty.
Parametri parametriElenco(const FonteDocumenti& f, const QString& chiaveParte) {
    bool ok = false;
    const qlonglong parte = chiaveParte.trimmed().toLongLong(&ok);
    return {{QStringLiteral("Tipo"), f.tipo}, {QStringLiteral("Parte"), ok ? QVariant(parte) : QVariant()}};
}

// Unlike righeDaImportare, there is no TipoRiga test, so a text row is listed only when its
// quantities compare as open.
QString queryRigheAperte(const FonteDocumenti& f) {
    return QStringLiteral(
               "SELECT IDRiga,CodArt,Descrizione,CodUnMis,Qta,QtaFatturata,ValoreUnitario,IDDoc FROM %1 "
               "WHERE IDDoc = :ID AND Qta > QtaFatturata ORDER BY IDRiga")
        .arg(tabella(f, "Rows"));
}

// The keys match the SELECT by position under the grid's names: IDRiga shows as Riga, CodUnMis as
// UnMis and QtaFatturata as QtaImportata.
QString colonneRigheAperte() {
    return QStringLiteral("Riga,CodArt,Descrizione,UnMis,Qta,QtaImportata,ValoreUnitario,IDDoc");
}

QList<RigaGriglia> righeDaImportare(QN7Form& form, const FonteDocumenti& f, qlonglong sorgente,
                                    qlonglong destinazione) {
    // "TipoRiga = 3" is RigaNota written into the SQL, so text rows come along in row order among
    // the open ones.
    QSqlQuery q = Sql::esegui(RegistrazioniComuni::connessione(form),
                              QStringLiteral("SELECT %1 FROM %2 WHERE IDDoc = :ID AND (Qta > QtaFatturata OR "
                                             "TipoRiga = 3) ORDER BY IDRiga")
                                  .arg(ColonneRighe, tabella(f, "Rows")),
                              {{QStringLiteral("ID"), sorgente}});
    const Colonne c(q);
    QList<RigaGriglia> righe;
    while (q.next()) {
        const QVariant qta = c.valore("Qta"), evasa = c.valore("QtaFatturata");
        // The quantity carried is what is still open, so Qta 10 with QtaFatturata 4 gives 6. A
        // NULL in either column gives 0.
        const double residuo = (qta.isNull() || evasa.isNull()) ? 0.0 : qta.toDouble() - evasa.toDouble();
        // Every row gets Nr 1. LinkDocRow takes the source IDRiga and LinkDocHead the source
        // IDDoc, which is what inGriglia and giaRegistrato later look for.
        righe << riga(c, 1, residuo, c.valore("IDRiga"), c.valore("IDDoc"), destinazione);
    }
    return righe;
}

QString testoRiferimento(const FonteDocumenti& f, const QString& numero, const QString& suffisso,
                         const QString& data) {
    // The suffix is appended straight after the number with no separator. Number 15 with suffix
    // "/A" on a sales order gives "Rif. Ordine da Cliente N° 15/A del " followed by the date text.
    return QStringLiteral("Rif. ") + f.nomeTipo + QStringLiteral(" N° ") + numero +
           (f.vendita() ? suffisso : QString()) + QStringLiteral(" del ") + data;
}

// The reference row links to the source head, so inGriglia finds the source through it too. It has
// no item code, so giaRegistrato never counts it.
RigaGriglia rigaRiferimento(const QString& testo, qlonglong sorgente, qlonglong destinazione) {
    return {{QStringLiteral("Nr"), 1},
            {QStringLiteral("Tipo"), RigaNota},
            {QStringLiteral("Descrizione"), testo},
            {QStringLiteral("LinkDocHead"), sorgente},
            {QStringLiteral("IDDoc"), destinazione}};
}

// The rows always come from VEN_Rows and are read whatever their open quantity.
QList<RigaGriglia> righeCopiate(QN7Form& form, qlonglong origine, qlonglong nuovo) {
    QSqlQuery q = Sql::esegui(
        RegistrazioniComuni::connessione(form),
        QStringLiteral("SELECT %1 FROM VEN_Rows WHERE IDDoc = :ID ORDER BY IDRiga").arg(ColonneRighe),
        {{QStringLiteral("ID"), origine}});
    const Colonne c(q);
    QList<RigaGriglia> righe;
    while (q.next())
        righe << riga(c, c.valore("IDRiga"), c.numero("Qta"), 0, 0, nuovo);
    return righe;
}

void aggiungiRighe(FlexGrid* griglia, const QList<RigaGriglia>& righe) {
    // Values, not texts: a quantity such as 1,234 cannot be read back as a thousand.
    QHash<QString, int> colonne;
    QList<QVector<QVariant>> valori;
    valori.reserve(righe.size());
    for (const RigaGriglia& riga : righe) {
        // Each row starts with one empty QVariant per grid column, so a column no key names stays
        // empty. The index of each key is looked up once and cached for all rows, with -1 meaning
        // the key is skipped.
        QVector<QVariant> celle(griglia->Cols());
        for (const auto& [chiave, valore] : riga) {
            auto it = colonne.constFind(chiave);
            if (it == colonne.cend())
                it = colonne.insert(chiave, griglia->ColIndex(chiave));
            if (*it >= 0)
                celle[*it] = valore;
        }
        valori << celle;
    }
    griglia->aggiungiRighe(valori);
}

void ricalcolaImporti(QN7Form& form, FlexGrid* griglia) {
    auto col = [griglia](const char* k) { return griglia->ColIndex(QString::fromLatin1(k)); };
    const int tipo = col("Tipo"), imponibile = col("Imponibile"), imposta = col("Imposta"),
              totale = col("Totale");
    // Without any one of these four columns the grid is left untouched.
    if (tipo < 0 || imponibile < 0 || imposta < 0 || totale < 0)
        return;
    const CalcoloRighe::ParametriRighe parametri = CalcoloRighe::leggiParametri(form);
    QHash<QString, double> aliquote;
    const int qta = col("Qta"), peso = col("Peso"), valoreUnitario = col("ValoreUnitario"),
              sconto1 = col("Sconto1 %"), sconto2 = col("Sconto2 %"), iva = col("CodIVA");
    // Any other missing column reads as 0 for the calculation.
    auto valore = [griglia](int r, int c) { return c < 0 ? 0.0 : griglia->ValueMatrix(r, c); };
    // Row 0 is the heading, so data starts at 1. Text rows keep whatever amounts they hold.
    for (int r = 1; r < griglia->Rows(); ++r) {
        CalcoloRighe::Riga riga;
        riga.tipo = int(griglia->ValueMatrix(r, tipo));
        if (riga.tipo == RigaNota)
            continue;
        const QString codIVA = iva < 0 ? QString() : griglia->TextMatrix(r, iva);
        // Each VAT code's rate is fetched once per call and reused for later rows with the same
        // code. Without a CodIVA column every row uses the rate of the empty code.
        if (!aliquote.contains(codIVA))
            aliquote.insert(codIVA, CalcoloRighe::aliquotaIVA(form, codIVA));
        riga.qta = valore(r, qta);
        riga.peso = valore(r, peso);
        riga.valoreUnitario = valore(r, valoreUnitario);
        riga.sconto1 = valore(r, sconto1);
        riga.sconto2 = valore(r, sconto2);
        riga.aliquota = aliquote.value(codIVA);
        const CalcoloRighe::ImportiRiga importi = CalcoloRighe::importi(riga, parametri);
        griglia->setValueMatrix(r, imponibile, importi.imponibile);
        griglia->setValueMatrix(r, imposta, importi.imposta);
        griglia->setValueMatrix(r, totale, importi.totale);
    }
}

// Reads the stored rows of the target only, so rows added in the current, unsaved edit are not
// seen here; those are caught by inGriglia and giaImportato. Rows without an item code, such as
// the reference row, do not count.
bool giaRegistrato(QN7Form& form, const FonteDocumenti& f, qlonglong destinazione, qlonglong sorgente) {
    QSqlQuery q =
        Sql::esegui(RegistrazioniComuni::connessione(form),
                    QStringLiteral("SELECT COUNT(*) FROM %1 WHERE IDDoc = :d AND LinkDocHead = :s AND "
                                   "COALESCE(CodArt, '') <> ''")
                        .arg(tabella(f, "Rows")),
                    {{QStringLiteral("d"), destinazione}, {QStringLiteral("s"), sorgente}});
    return q.next() && q.value(0).toLongLong() > 0;
}

QList<std::pair<CampoDocumento, QVariant>> valoriTesta(QN7Form& form, const FonteDocumenti& f,
                                                       qlonglong sorgente) {
    using C = CampoDocumento;
    QList<std::pair<CampoDocumento, QVariant>> valori;
    const QSqlDatabase db = RegistrazioniComuni::connessione(form);
    const QString h = tabella(f, "Head");
    // Payment terms and price list come only from kinds 1, 2, 3, 11 and 12. When the head row is
    // missing, both are still written as empty strings.
    if (QList<int>{1, 2, 3, 11, 12}.contains(f.tipo)) {
        QSqlQuery q =
            Sql::esegui(db, QStringLiteral("SELECT CodPagamento, CodListino FROM %1 WHERE IDDoc = :k").arg(h),
                        {{QStringLiteral("k"), sorgente}});
        const bool trovata = q.next();
        valori << std::pair{C::Pagamento, QVariant(trovata ? testoDi(q, "CodPagamento") : QString())}
               << std::pair{C::Listino, QVariant(trovata ? testoDi(q, "CodListino") : QString())};
    }
    // The INNER JOIN needs a footer row as well. Without one, only the payment and price-list
    // pairs added above are returned.
    QSqlQuery q = Sql::esegui(
        db,
        QStringLiteral("SELECT * FROM %1 INNER JOIN %2 ON %1.IDDoc = %2.IDDoc WHERE %1.IDDoc = :k")
            .arg(h, tabella(f, "Footer")),
        {{QStringLiteral("k"), sorgente}});
    if (!q.next())
        return valori;
    const QSqlRecord rec = q.record();
    const QList<std::pair<const char*, C>> coppie = {
        {"NostroRif", C::NostroRif},   {"VostroRif", C::VostroRif},
        {"Commento", C::Commento},     {"IDIndirizzoMerce", C::IndirizzoMerce},
        {"SpeseBolli", C::SpeseBolli}, {"SpeseIncasso", C::SpeseIncasso},
        {"SpeseSped", C::SpeseSped},   {"ImportoSconto", C::ImportoSconto},
        {"PercSconto", C::PercSconto}, {"IDagente", C::Agente},
        {"Perc1", C::Perc1},           {"Perc2", C::Perc2},
        {"RagSocSped", C::RagSocSped}, {"IndirizzoSped", C::IndirizzoSped},
        {"CapSped", C::CapSped},       {"CittaSped", C::CittaSped},
        {"ProvSped", C::ProvSped}};
    for (const auto& [colonna, ruolo] : coppie) {
        const int i = rec.indexOf(QString::fromLatin1(colonna));
        if (i < 0)
            continue;
        const QVariant v = q.value(i);
        // A NULL or empty-text value is skipped. A numeric 0 prints as "0" and is therefore
        // copied.
        if (!v.isNull() && !v.toString().isEmpty())
            valori << std::pair{ruolo, v};
    }
    return valori;
}

std::optional<Avviso> avvisoSaldata(QN7Form& form, const FonteDocumenti& f, qlonglong sorgente) {
    // Only accompanying invoices (22) and received invoices (13) are checked, so an import of kind
    // 4 never gives a notice.
    if (f.tipo != 22 && f.tipo != 13)
        return std::nullopt;
    const bool vendita = f.tipo == 22;
    QSqlQuery q = Sql::esegui(
        RegistrazioniComuni::connessione(form),
        QStringLiteral("SELECT SUM(ImportoAvere), SUM(ImportoDare) FROM Scadenze WHERE IDDoc = :k "
                       "AND TipoAnagrafica = :t"),
        {{QStringLiteral("k"), sorgente}, {QStringLiteral("t"), vendita ? 1 : 2}});
    const bool riga = q.next();
    const double avere = riga ? RegistrazioniComuni::numero(q.value(0)) : 0;
    const double dare = riga ? RegistrazioniComuni::numero(q.value(1)) : 0;
    // The invoice counts as settled when the rounded credit and debit sums of its instalments are
    // equal. TipoAnagrafica is 1 for the sales side and 2 for the purchase side.
    if (arrotonda(avere, 2) != arrotonda(dare, 2))
        return std::nullopt;
    if (vendita)
        return Avviso{QStringLiteral("Note Credito a Cliente"),
                      QStringLiteral("Attenzione! La fattura importata è stata già incassata")};
    return Avviso{QStringLiteral("Note Credito da Fornitore"),
                  QStringLiteral("Attenzione! La fattura importata è stata già pagata")};
}

bool giaImportato(const QString& elenco, qlonglong chiave) {
    // Each entry is parsed whole, so "-12-40" holds 12 and 40, and key 1 does not match the "1"
    // inside "12".
    const QStringList voci = elenco.split(QLatin1Char('-'), Qt::SkipEmptyParts);
    for (const QString& v : voci)
        if (v.trimmed().toLongLong() == chiave)
            return true;
    return false;
}

bool inGriglia(FlexGrid* griglia, qlonglong sorgente) {
    const int col = griglia->ColIndex(QStringLiteral("LinkDocHead"));
    // With no LinkDocHead column the loop never runs and the result is false. The heading row is
    // skipped.
    for (int r = 1; r < griglia->Rows() && col >= 0; ++r)
        if (qlonglong(griglia->ValueMatrix(r, col)) == sorgente)
            return true;
    return false;
}

} // namespace ImportazioneRighe
